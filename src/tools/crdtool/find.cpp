// The find command: the numbers of the idea cards that match, by the search
// engine's rule. Exit 0 with matches, 1 with none, 2 when the criteria are
// wrong or the file cannot be read.

#include <iostream>

#include "cards/card_file_image.h"
#include "cards/search_engine.h"
#include "platform/memory_file_system.h"
#include "tools/crdtool/commands.h"
#include "tools/crdtool/write.h"

namespace notionex::crdtool {

int cmd_find(const std::string& path, const Json& criteria) {
    auto refuse = [](const std::string& message) {
        std::cerr << "crdtool: " << message << "\n";
        return kExitUsage;
    };
    std::string error;
    auto opened = readable(path, &error);
    if (!opened) {
        return refuse(error);
    }
    const CardFileImage& im = opened->image;
    if (!is_idea_layout(im.layout)) {
        return refuse(path + ": not an idea file (its layout is \"" + shown_dos(im.layout.name()) + "\")");
    }
    CardLayout query = im.layout;
    const std::vector<std::string> faults = fill_card(query, criteria, Purpose::Typed);
    if (!faults.empty()) {
        for (const auto& fault : faults) {
            std::cerr << "crdtool: " << shown_text(fault) << "\n";
        }
        return kExitUsage;
    }
    // The engine walks the index where a closed file keeps it; a file left
    // open has it only as recovered, which is handed over in memory.
    File* index = opened->file.get();
    uint64_t index_offset = im.header.index_offset;
    MemoryFileSystem recovered;
    std::unique_ptr<File> recovered_index;
    if (im.index_source != IndexSource::DataFile) {
        std::vector<uint8_t> bytes(im.index.size() * kIndexEntrySize);
        for (size_t i = 0; i < im.index.size(); ++i) {
            im.index[i].encode(std::span(bytes).subspan(i * kIndexEntrySize).first<kIndexEntrySize>());
        }
        recovered.set_contents("index", std::move(bytes));
        if (!recovered.open("index", OpenMode::OpenExisting, Access::ReadOnly, &recovered_index).is_ok()) {
            return refuse(path + ": the recovered index cannot be searched");
        }
        index = recovered_index.get();
        index_offset = 0;
    }
    const CardSource source{*index, index_offset, *opened->file, static_cast<uint32_t>(im.index.size()),
                            im.record_size()};
    const SearchQuery prepared(query);
    std::string out;
    size_t matches = 0;
    uint32_t next = 0;
    uint32_t found = 0;
    SearchStatus st;
    while ((st = search_cards(source, prepared, next, &found)) == SearchStatus::Found) {
        out += std::to_string(found + 1);
        out += '\n';
        if (out.size() >= kOutputPiece) {
            std::cout << out;
            out.clear();
        }
        ++matches;
        next = found + 1;
    }
    std::cout << out;
    if (st != SearchStatus::NoMatch) {
        return refuse(path + ": the cards after card " + std::to_string(next) + " cannot be read");
    }
    return matches > 0 ? kExitOk : kExitFailed;
}

}  // namespace notionex::crdtool
