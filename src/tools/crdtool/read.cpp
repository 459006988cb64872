// The reading commands: info (header, layout, counts, open state) and list
// (one line a card).

#include <charconv>
#include <iostream>

#include "cards/card_file_image.h"
#include "cards/card_text.h"
#include "platform/file_system.h"
#include "platform/little_endian.h"
#include "platform/multi_line_text.h"
#include "tools/crdtool/commands.h"

namespace notionex::crdtool {
namespace {

const char* state_of(const CardFileImage& image) {
    return image.left_open ? "left open" : "closed";
}

std::string pad(std::string s, size_t width) {
    // Width in characters, not bytes, of UTF-8 text.
    size_t chars = 0;
    for (unsigned char c : s) {
        chars += (c & 0xC0) != 0x80;
    }
    if (chars < width) {
        s.append(width - chars, ' ');
    }
    return s;
}

}  // namespace

int cmd_info(const std::string& path) {
    std::string error;
    auto opened = read_image(path, DamagedIndex::RebuildFromRecords, &error);
    if (!opened) {
        return fail(error);
    }
    const CardFileImage& im = opened->image;
    std::cout << "file:          " << path << "\n"
              << "size:          " << im.file_size << " bytes\n";
    if (im.status != OpenStatus::Success && im.status != OpenStatus::PasswordRefused) {
        std::cout << "damaged:       " << shown_text(im.reason) << "\n";
        return kExitFailed;
    }
    std::cout << "layout:        \"" << shown_dos(im.layout.name()) << "\" (" << im.layout.buffer_size()
              << "-byte cards, " << im.layout.block().size() << "-byte layout block, "
              << int(im.layout.field_count()) << " field definitions)\n";
    if (im.status == OpenStatus::PasswordRefused) {
        std::cout << "password:      yes (not supported)\n";
        return kExitFailed;
    }
    std::cout << "cards:         " << im.index.size() << "\n"
              << "dead space:    " << im.dead_space << " bytes\n"
              << "index offset:  " << im.header.index_offset << "\n"
              << "state:         " << state_of(im);
    if (im.left_open) {
        std::cout << " (work index file " << path_basename(im.work_index_path) << ", "
                  << (im.work_index_problem.empty() ? "intact" : shown_text(im.work_index_problem)) << ")";
    }
    std::cout << "\n";
    for (const auto& w : im.warnings) {
        std::cout << "note:          " << shown_text(w) << "\n";
    }
    return kExitOk;
}

int cmd_list(const std::string& path) {
    std::string error;
    auto cards = open_cards(path, &error);
    if (!cards) {
        return fail(error);
    }
    const JsonFields& fields = cards->fields;
    const bool ideas = cards->ideas;
    const FieldDef* weekday = ideas ? &idea_field(fields, "weekday") : nullptr;
    const FieldDef* month = ideas ? &idea_field(fields, "month") : nullptr;
    const FieldDef* day = ideas ? &idea_field(fields, "day") : nullptr;
    const FieldDef* year = ideas ? &idea_field(fields, "year") : nullptr;
    const FieldDef* title = ideas ? &idea_field(fields, "title") : nullptr;
    const FieldDef* category = ideas ? &idea_field(fields, "category") : nullptr;
    std::string out;
    auto list_card = [&](size_t n, std::span<const uint8_t> record) {
        // The card number right-aligned in five columns.
        char digits[24];
        const auto length =
            static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, n).ptr - digits);
        out.append(length < 5 ? 5 - length : 0, ' ');
        out.append(digits, length);
        out += "  ";
        if (ideas) {
            auto number_in = [&](const FieldDef& f) { return int{load_u16(record, f.data_offset)}; };
            out += pad(date_text(shown_field(record, *weekday), shown_field(record, *month), number_in(*day),
                                 number_in(*year)),
                       29);
            out += "  ";
            out += pad(shown_field(record, *category), 25);
            out += "  ";
            out += shown_field(record, *title);
        } else if (!fields.empty()) {
            // Other layouts: the first line of the first field.
            const FieldDef& f = *fields.front().second;
            const auto data = record.subspan(f.data_offset, f.data_size);
            if (f.type == kFieldTypeInteger) {
                out += std::to_string(load_u16(data, 0));
            } else {
                out += shown_dos(f.is_multi_line() ? MultiLineText::line(data, 1) : field_text(data));
            }
        }
        out += '\n';
        if (out.size() >= kOutputPiece) {
            std::cout << out;
            out.clear();
        }
    };
    const bool ok = for_each_record(cards->opened, list_card, &error);
    std::cout << out;
    return ok ? kExitOk : fail(error);
}

}  // namespace notionex::crdtool
