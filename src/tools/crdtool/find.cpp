// The find command: the numbers of the idea cards that match, by the search
// engine's rule. Exit 0 with matches, 1 with none, 2 when the criteria are
// wrong or the file cannot be read.

#include <iostream>

#include "cards/card_file_image.h"
#include "cards/search_engine.h"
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
    // The engine walks the index as it was read and checked (for a file left
    // open, as recovered), in memory.
    const CardSource source{*opened->file,    0,       *opened->file, static_cast<uint32_t>(im.index.size()),
                            im.record_size(), nullptr, im.index};
    const SearchQuery prepared(query);
    std::string out;
    size_t matches = 0;
    uint32_t next = 0;
    uint32_t found = 0;
    SearchStatus st;
    // Every card is looked at, so each search starts with its largest pieces.
    const SearchLimits limits = SearchLimits::whole_file();
    while ((st = search_cards(source, prepared, next, &found, limits)) == SearchStatus::Found) {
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
