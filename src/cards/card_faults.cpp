/*
 * Checks the fixed-size records of a card file against the layout that describes their fields, and
 * can put a faulty one right. card_fault judges one record and mend_card changes one in place,
 * while cards_to_mend and card_file_faults read the file through its index in runs of records and
 * report cards by number. Both fall back to single reads when a run fails, so one unreadable card
 * does not hide its neighbours. Neither writes to the file.
 */
#include <algorithm>
#include <cstring>

#include "cards/card_file_image.h"
#include "cards/card_file_io.h"
#include "platform/base/little_endian.h"
#include "platform/text/multi_line_text.h"

namespace notionex {

namespace {

bool all_zero(std::span<const uint8_t> bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; });
}

bool has_nul(std::span<const uint8_t> bytes) {
    // An empty span may carry a null pointer, which memchr must not be given; it counts as having
    // no NUL.
    return !bytes.empty() && std::memchr(bytes.data(), 0, bytes.size()) != nullptr;
}

}  // namespace

// Returns the first fault only, worded to follow "card N has ", or an empty string for a whole
// record.
std::string card_fault(const CardLayout& layout, std::span<const uint8_t> record) {
    if (record.size() != layout.buffer_size()) {
        return "a record of the wrong size";
    }
    for (const auto& f : layout.fields()) {
        if (f.is_button()) {
            continue;
        }
        auto data = record.subspan(f.data_offset, f.data_size);
        if (f.is_multi_line()) {
            if (const uint16_t lines = MultiLineText::line_count(data); lines > f.max_lines) {
                return "a field with more lines than it can hold (" + f.name + ": " + std::to_string(lines) +
                       ", at most " + std::to_string(f.max_lines) + ")";
            }
            // The search starts behind the header, since a zero byte in the line count would
            // otherwise pass for the end of the text.
            if (!has_nul(data.subspan(MultiLineText::kHeaderSize))) {
                return "a field without its end (" + f.name + " has no NUL)";
            }
        } else if (f.type == kFieldTypeText && !has_nul(data)) {
            return "a field without its end (" + f.name + " has no NUL)";
        }
    }
    return {};
}

// Works in place and returns whether any byte was changed. A record of the wrong size is left
// alone, as the field offsets would not fit it.
bool mend_card(const CardLayout& layout, std::span<uint8_t> record, bool* cut_text) {
    bool changed = false;
    if (cut_text != nullptr) {
        *cut_text = false;
    }
    for (const auto& f : layout.fields()) {
        if (f.is_button() || record.size() != layout.buffer_size()) {
            continue;
        }
        auto data = record.subspan(f.data_offset, f.data_size);
        if (f.is_multi_line()) {
            if (MultiLineText::line_count(data) > f.max_lines) {
                // The lines the text holds, as far as the field allows.
                const auto text = data.subspan(MultiLineText::kHeaderSize);
                const auto end = std::find(text.begin(), text.end(), uint8_t{0});
                // Separators stand between lines, so one separator means two lines, and only an
                // empty text has none. With a stored count of 9, a maximum of 4 and one separator
                // before the NUL, the count becomes 2.
                const size_t present =
                    end == text.begin()
                        ? 0
                        : 1 + size_t(std::count(text.begin(), end, MultiLineText::kLineSeparator));
                store_u16(data, MultiLineText::kLineCountOffset,
                          static_cast<uint16_t>(std::min<size_t>(present, f.max_lines)));
                changed = true;
            }
            data = data.subspan(MultiLineText::kHeaderSize);
        } else if (f.type != kFieldTypeText) {
            continue;
        }
        if (!has_nul(data)) {
            // The last byte gives way to the NUL: a plain text field of 10 bytes, all filled,
            // keeps its first 9. Only this loss sets cut_text; a corrected line count does not.
            data.back() = 0;
            changed = true;
            if (cut_text != nullptr) {
                *cut_text = true;
            }
        }
    }
    return changed;
}

CardsToMend cards_to_mend(File& file, const CardFileImage& image, DeviceErrorHandler* errors) {
    CardsToMend found;
    const uint32_t r = image.record_size();
    const auto count = static_cast<uint32_t>(image.index.size());
    const auto read_records = records_from(file, image.index, r, errors);
    std::vector<uint8_t> chunk;
    // Mends the copy in the chunk merely to learn whether text would be lost, so each number in
    // cut is also in mended. Indexes count from 0, reported cards from 1.
    const auto look_at = [&](uint32_t card, std::span<uint8_t> record) {
        if (card_fault(image.layout, record).empty()) {
            return;
        }
        bool cut = false;
        (void)mend_card(image.layout, record, &cut);
        found.mended.push_back(card + 1);
        if (cut) {
            found.cut.push_back(card + 1);
        }
    };
    for (uint32_t first = 0; first < count; first += kRecordsPerChunk) {
        // The last run may be shorter: with 100 records per chunk, 250 cards are read as 100, 100
        // and 50.
        const uint32_t n = std::min(kRecordsPerChunk, count - first);
        chunk.resize(size_t{n} * r);
        const bool read_all = read_records(first, n, chunk).is_ok();
        for (uint32_t i = 0; i < n; ++i) {
            auto record = std::span(chunk).subspan(size_t{i} * r, r);
            // One by one where the run could not be read, to find which.
            if (!read_all && !read_records(first + i, 1, record).is_ok()) {
                found.unreadable.push_back(first + i + 1);
                continue;
            }
            look_at(first + i, record);
        }
    }
    return found;
}

std::vector<std::string> card_file_faults(File& file, const CardFileImage& image,
                                          DeviceErrorHandler* errors) {
    // A file left open has its warnings in what recovery found, not in it.
    std::vector<std::string> faults = image.left_open ? std::vector<std::string>{} : image.warnings;
    const uint32_t r = image.record_size();
    const auto count = static_cast<uint32_t>(image.index.size());
    const auto read_records = records_from(file, image.index, r, errors);
    std::vector<uint8_t> chunk;
    for (uint32_t first = 0; first < count; first += kRecordsPerChunk) {
        const uint32_t n = std::min(kRecordsPerChunk, count - first);
        chunk.resize(size_t{n} * r);
        if (!read_records(first, n, chunk).is_ok()) {
            // One by one, to name the card that cannot be read.
            for (uint32_t i = 0; i < n; ++i) {
                auto record = std::span(chunk).subspan(size_t{i} * r, r);
                if (!read_records(first + i, 1, record).is_ok()) {
                    faults.push_back("card " + std::to_string(first + i + 1) + " cannot be read");
                } else if (std::string fault = card_fault(image.layout, record); !fault.empty()) {
                    faults.push_back("card " + std::to_string(first + i + 1) + " has " + fault);
                }
            }
            // These cards have been judged one by one already; going on would report their faults
            // twice and judge records that were never read.
            continue;
        }
        for (uint32_t i = 0; i < n; ++i) {
            const auto record = std::span(chunk).subspan(size_t{i} * r, r);
            if (std::string fault = card_fault(image.layout, record); !fault.empty()) {
                faults.push_back("card " + std::to_string(first + i + 1) + " has " + fault);
            }
        }
    }
    return faults;
}

bool looks_like_card(const CardLayout& layout, std::span<const uint8_t> record) {
    // Zeros alone put a NUL in every text field, so the search for an end cannot turn a blank
    // record away; it is ruled out here.
    return record.size() == layout.buffer_size() && !all_zero(record) && card_fault(layout, record).empty();
}

}  // namespace notionex
