// The find command: the numbers of the idea cards that match, by the search
// engine's rule. Exit 0 with matches, 1 with none, 2 when the criteria are
// wrong or the file cannot be read.

#include <algorithm>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "cards/card_file_image.h"
#include "cards/search_engine.h"
#include "tools/crdtool/commands.h"
#include "tools/crdtool/write.h"

namespace notionex::crdtool {

namespace {

// What the search of one part found: the cards that match, in order, and how
// it ended (NoMatch: at the part's end), `next` the card it stopped before.
struct Part {
    std::vector<uint32_t> cards;
    SearchStatus status = SearchStatus::NoMatch;
    uint32_t next = 0;
};

}  // namespace

int cmd_find(const std::string& path, const Json& criteria) {
    auto refuse = [](const std::string& message) {
        say(message);
        return kExitUsage;
    };
    // With no criterion nothing could match: a mistake of the command line.
    if (criteria.empty()) {
        return refuse(
            "find needs at least one criterion, such as --title TEXT, --description TEXT or --year YEAR "
            "(crdtool find --help lists them)");
    }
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
            say(shown_text(fault));
        }
        return kExitUsage;
    }
    // The engine walks the index as it was read and checked (for a file left
    // open, as recovered), in memory. A big file is searched in a few parts
    // side by side, each part's cards in order: the time goes to reading the
    // cards and matching them, which then happen on several processors at
    // once. The numbers are printed part after part, so in card order, and
    // up to the first card that cannot be read, as one walk would.
    const auto count = static_cast<uint32_t>(im.index.size());
    const uint32_t parts = side_by_side_parts(count);
    const SearchQuery prepared(query);
    std::vector<Part> found(parts);
    const auto search_part = [&](uint32_t k) {
        Part& part = found[k];
        part.next = static_cast<uint32_t>(uint64_t{count} * k / parts);
        const CardSource source{*opened->file,    0,
                                *opened->file,    static_cast<uint32_t>(uint64_t{count} * (k + 1) / parts),
                                im.record_size(), nullptr,
                                im.index};
        // Every card is looked at, so the walk reads its largest pieces from
        // the start, and it goes on from where it stopped at each match: each
        // record is read once however many match.
        SearchWalk walk(source, prepared, part.next, SearchLimits::whole_file());
        uint32_t card = 0;
        try {
            while ((part.status = walk.next(&card)) == SearchStatus::Found) {
                part.cards.push_back(card);
                part.next = card + 1;
            }
        } catch (const std::bad_alloc&) {
            part.status = SearchStatus::NoMemory;
        }
    };
    {
        std::vector<std::jthread> helpers;
        for (uint32_t k = 1; k < parts; ++k) {
            try {
                helpers.emplace_back(search_part, k);
            } catch (const std::system_error&) {
                search_part(k);  // no thread to be had: searched here
            }
        }
        search_part(0);
    }
    StandardOutput& out = standard_output();
    size_t matches = 0;
    for (const Part& part : found) {
        for (const uint32_t card : part.cards) {
            out << card + 1 << '\n';
        }
        matches += part.cards.size();
        if (part.status != SearchStatus::NoMatch) {
            return refuse(unreadable_card(
                path, "the cards after card " + std::to_string(part.next) + " cannot be read"));
        }
    }
    return matches > 0 ? kExitOk : kExitFailed;
}

}  // namespace notionex::crdtool
