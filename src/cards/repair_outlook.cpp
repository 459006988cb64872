/*
 * Finds out what repair would mend in a card file and puts it into words, in two steps that share
 * only the RepairOutlook between them. repair_outlook reads the file and fills in the findings;
 * repair_outlook_text works from those alone, without touching the file. A file that cannot be
 * opened or read as an image gives the default outlook, whose repairable is false, and from that
 * the text comes out empty.
 */
#include "cards/repair_outlook.h"

#include <algorithm>
#include <iterator>
#include <memory>

#include "cards/count_text.h"

namespace notionex {
namespace {

// "card 12 of 40 <one>" or "3 of 40 cards <many> (the first is card 12)".
std::string cards_that(const std::vector<uint32_t>& numbers, uint32_t cards, const std::string& one,
                       const std::string& many) {
    // `numbers` must hold at least one card, since both forms name its first; the callers check
    // for an empty list before they come here.
    const std::string of = " of " + std::to_string(cards);
    if (numbers.size() == 1)
        return "card " + std::to_string(numbers.front()) + of + " " + one;
    return std::to_string(numbers.size()) + of + " cards " + many + " (the first is card " +
           std::to_string(numbers.front()) + ")";
}

std::string joined(const std::vector<std::string>& parts, std::string_view between) {
    std::string out;
    for (const std::string& part : parts) {
        if (!out.empty())
            out += between;
        out += part;
    }
    return out;
}

}  // namespace

RepairOutlook repair_outlook(FileSystem& fs, const std::string& path, const CardLayout* expected) {
    RepairOutlook outlook;
    std::unique_ptr<File> file;
    if (!fs.open_locked(path, OpenMode::OpenExisting, Access::ReadOnly, LockKind::Shared, &file).is_ok())
        return outlook;
    const CardFileImage image =
        read_card_file_image(fs, *file, path, expected, DamagedIndex::RebuildFromRecords, nullptr);
    if (image.status != OpenStatus::Success)
        return outlook;
    outlook.cards = static_cast<uint32_t>(image.index.size());
    // A file left open is recovered by the program's own open: only what is
    // wrong with its cards keeps it from being used.
    if (!image.left_open) {
        // An index rebuilt from the records counts as damage by itself; trailing bytes and dead
        // space are judged only against an index taken from the data file.
        outlook.index_damaged = image.index_source == IndexSource::Records;
        if (image.index_source == IndexSource::DataFile) {
            outlook.bytes_after_end = image.trailing_bytes;
            outlook.dead_space_miscounted = image.dead_space != image.header.dead_space;
        }
    }
    outlook.to_mend = cards_to_mend(*file, image, nullptr);
    // A file left open whose cards need no mending gets false here, though its count of cards is
    // set.
    outlook.repairable = outlook.index_damaged || outlook.bytes_after_end != 0 ||
                         outlook.dead_space_miscounted || !outlook.to_mend.empty();
    return outlook;
}

RepairOutlookText repair_outlook_text(const RepairOutlook& o) {
    if (!o.repairable)
        return {};
    const CardsToMend& m = o.to_mend;
    // The cards made whole that lose nothing: their line count was too high.
    std::vector<uint32_t> recounted;
    // set_difference needs both lists in ascending order. With cards 3, 7 and 9 mended and 7 cut,
    // recounted becomes 3 and 9, so card 7 is reported only as cut.
    std::set_difference(m.mended.begin(), m.mended.end(), m.cut.begin(), m.cut.end(),
                        std::back_inserter(recounted));
    std::vector<std::string> damage, actions;
    if (o.index_damaged)
        damage.push_back("its index is damaged");
    if (!m.unreadable.empty()) {
        damage.push_back(cards_that(m.unreadable, o.cards, "cannot be read", "cannot be read"));
        actions.push_back("dropping " + (m.unreadable.size() == 1
                                             ? "card " + std::to_string(m.unreadable.front())
                                             : "those " + counted(m.unreadable.size(), "card")));
    }
    if (!m.cut.empty()) {
        damage.push_back(
            cards_that(m.cut, o.cards, "has a field without its end", "have a field without its end"));
        actions.push_back(m.cut.size() == 1 ? "cutting that field's last character"
                                            : "cutting the last character of each such field");
    }
    // No action goes with this finding, nor with the dead space below; a file with only these gets
    // the remedy "without dropping anything".
    if (!recounted.empty())
        damage.push_back(cards_that(recounted, o.cards, "counts more lines than it holds",
                                    "count more lines than they hold"));
    if (o.bytes_after_end != 0) {
        damage.push_back(counted(o.bytes_after_end, "byte") +
                         (o.bytes_after_end == 1 ? " follows" : " follow") + " its end");
        actions.push_back("dropping the " + counted(o.bytes_after_end, "byte") + " after its end");
    }
    if (o.dead_space_miscounted)
        damage.push_back("its count of dead space is wrong");
    // With card 12 unreadable and one field to cut, the remedy is "can make it whole by dropping
    // card 12 and cutting that field's last character".
    std::string remedy = "can make it whole";
    if (!actions.empty())
        remedy += " by " + joined(actions, " and ");
    else if (!o.index_damaged)
        remedy += " without dropping anything";
    if (o.index_damaged)
        remedy += "; ideas deleted before may come back";
    return {joined(damage, "; "), remedy};
}

}  // namespace notionex
