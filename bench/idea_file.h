#pragma once

// Writing big idea files for the benchmarks.

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "cards/card_file_image.h"
#include "cards/card_layout.h"
#include "cards/idea_card.h"
#include "platform/base/file_system.h"

namespace notionex::bench {

// A directory of the run's own for the benchmarks' files, made at the first
// call and removed with the files in it at exit. The name is never destroyed:
// the removal at exit runs after the destructors of statics made later.
inline const std::string& scratch_dir() {
    static const std::string& dir = *new std::string([] {
        std::string templ = "/tmp/notionex-bench-XXXXXX";
        if (mkdtemp(templ.data()) == nullptr) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        std::atexit([] {
            std::vector<DirEntry> entries;
            if (FileSystem::real().list_directory(scratch_dir(), &entries).is_ok()) {
                for (const auto& e : entries) {
                    (void)FileSystem::real().remove(path_join(scratch_dir(), e.name));
                }
            }
            ::rmdir(scratch_dir().c_str());
        });
        return templ;
    }());
    return dir;
}

// Writes a closed idea file of `count` cards at `path` in `fs`: card i
// (0-based) is what `fill` makes of a cleared card; its stamp is made of i.
// False when the file cannot be written.
[[nodiscard]] inline bool write_idea_file(FileSystem& fs, const std::string& path, uint32_t count,
                                          const std::function<void(uint32_t, IdeaCard&)>& fill) {
    CardLayout layout = CardLayout::ideas();
    CardFileContent content;
    content.layout_block = layout.block();
    content.record_size = static_cast<uint32_t>(layout.buffer_size());
    content.count = count;
    content.read_records = [&](uint32_t first, uint32_t n, std::span<uint8_t> out) {
        for (uint32_t i = 0; i < n; ++i) {
            layout.clear_buffer();
            IdeaCard card(layout);
            fill(first + i, card);
            std::copy(layout.buffer().begin(), layout.buffer().end(),
                      out.begin() + static_cast<ptrdiff_t>(size_t{i} * layout.buffer_size()));
        }
        return FsStatus::ok();
    };
    content.stamp = [](uint32_t i) {
        CardStamp s;
        s.set_word(1, static_cast<uint16_t>(i));
        s.set_word(2, static_cast<uint16_t>(i >> 16));
        return s;
    };
    return build_card_file(fs, nullptr, path, content, ReplaceExisting::Yes).ok();
}

// The same on the real disk; ends the program when the file cannot be written.
inline void write_idea_file(const std::string& path, uint32_t count,
                            const std::function<void(uint32_t, IdeaCard&)>& fill) {
    if (!write_idea_file(FileSystem::real(), path, count, fill)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

}  // namespace notionex::bench
