// The reading commands: info (header, layout, counts, open state) and list
// (one line a card).

#include <charconv>

#include "cards/card_file_image.h"
#include "cards/card_text.h"
#include "platform/base/file_system.h"
#include "platform/base/little_endian.h"
#include "platform/text/multi_line_text.h"
#include "tools/crdtool/commands.h"

namespace notionex::crdtool {
namespace {

const char* state_of(const CardFileImage& image) {
    return image.left_open ? "left open" : "closed";
}

// Text that is already wide enough is never cut; it pushes the columns after it to the right.
std::string pad(std::string s, size_t width) {
    // Width in characters, not bytes, of UTF-8 text.
    size_t chars = 0;
    for (unsigned char c : s) {
        // Bytes of the form 10xxxxxx continue a character and are not counted. "é" is 0xC3 0xA9:
        // the first counts, the second does not, so a width of 3 adds two spaces.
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
    // Asks for a rebuilt index where readable() refuses a damaged one, and judges the returned
    // status itself, so that size and damage can still be reported.
    auto opened = read_image(path, DamagedIndex::RebuildFromRecords, &error);
    if (!opened) {
        return fail(error);
    }
    const CardFileImage& im = opened->image;
    StandardOutput& out = standard_output();
    out << "file:          " << shown_text(path) << "\n"
        << "size:          " << im.file_size << " bytes\n";
    // A file refused for its password passes this test, because its layout can still be described.
    // Any other failure ends here, before the layout is used. The reason is part of the report on
    // standard output, so fail() is not called.
    if (im.status != OpenStatus::Success && im.status != OpenStatus::PasswordRefused) {
        out << "damaged:       " << shown_text(im.reason) << "\n";
        return kExitFailed;
    }
    out << "layout:        \"" << shown_dos(im.layout.name()) << "\" (" << im.layout.buffer_size()
        << "-byte cards, " << im.layout.block().size() << "-byte layout block, "
        << int(im.layout.field_count()) << " field definitions)\n";
    if (im.status == OpenStatus::PasswordRefused) {
        out << "password:      yes (not supported)\n";
        return kExitFailed;
    }
    out << "cards:         " << im.index.size() << "\n"
        << "dead space:    " << im.dead_space << " bytes\n"
        << "index offset:  " << im.header.index_offset << "\n"
        << "state:         " << state_of(im);
    // The state line has no line end yet: a file left open gets its work index file added to the
    // same line, and the break after this block ends it in both cases.
    if (im.left_open) {
        out << " (work index file " << path_basename(im.work_index_path) << ", "
            << (im.work_index_problem.empty() ? "intact" : shown_text(im.work_index_problem)) << ")";
    }
    out << "\n";
    for (const auto& w : im.warnings) {
        out << "note:          " << shown_text(w) << "\n";
    }
    return kExitOk;
}

namespace {

// One walker's share of a list: a line a card, gathered and written to
// standard output when its turn comes.
class ListSink {
  public:
    // The fields are looked up once for each sink instead of once for each card. For other layouts
    // the pointers stay null, and card() uses them only when m_ideas is set.
    explicit ListSink(const CardsToRead& cards) : m_fields(cards.fields), m_ideas(cards.ideas) {
        if (m_ideas) {
            m_weekday = &idea_field(m_fields, "weekday");
            m_month = &idea_field(m_fields, "month");
            m_day = &idea_field(m_fields, "day");
            m_year = &idea_field(m_fields, "year");
            m_title = &idea_field(m_fields, "title");
            m_category = &idea_field(m_fields, "category");
        }
    }

    void card(size_t n, std::span<const uint8_t> record) {
        // The card number right-aligned in five columns.
        char digits[24];
        const auto length =
            static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, n).ptr - digits);
        // Card 42 gets three spaces before it. Card 123456 gets none and makes its line one column
        // wider; without the test the unsigned subtraction would wrap.
        m_out.append(length < 5 ? 5 - length : 0, ' ');
        m_out.append(digits, length);
        m_out += "  ";
        if (m_ideas) {
            // Day and year are stored as 16-bit numbers, and a 0 makes date_text leave that part
            // out.
            auto number_in = [&](const FieldDef& f) { return int{load_u16(record, f.data_offset)}; };
            // 29 columns hold a date as long as "Wednesday, September 30, 1992" exactly.
            m_out += pad(date_text(shown_field(record, *m_weekday), shown_field(record, *m_month),
                                   number_in(*m_day), number_in(*m_year)),
                         29);
            m_out += "  ";
            m_out += pad(shown_field(record, *m_category), 25);
            m_out += "  ";
            m_out += shown_field(record, *m_title);
        } else if (!m_fields.empty()) {
            // Other layouts: the first line of the first field.
            const FieldDef& f = *m_fields.front().second;
            const auto data = record.subspan(f.data_offset, f.data_size);
            if (f.type == kFieldTypeInteger) {
                m_out += std::to_string(load_u16(data, 0));
            } else {
                // Lines are counted from 1 here, and a field with a single line is shown whole.
                m_out += shown_dos(f.is_multi_line() ? MultiLineText::line(data, 1) : field_text(data));
            }
        }
        m_out += '\n';
    }

    // walk_cards calls this with its mutex held and in the order of the runs, which is what lets
    // all sinks share one unlocked output. The buffer is emptied because the same sink goes on to
    // another run.
    bool put_out() {
        const bool written = standard_output().write(m_out);
        m_out.clear();
        return written;
    }

  private:
    // This reference and the pointers below lead into the CardsToRead, which must outlive the
    // sink. In cmd_list it does, as walk_cards joins its threads before it returns.
    const JsonFields& m_fields;
    bool m_ideas;
    const FieldDef* m_weekday = nullptr;
    const FieldDef* m_month = nullptr;
    const FieldDef* m_day = nullptr;
    const FieldDef* m_year = nullptr;
    const FieldDef* m_title = nullptr;
    const FieldDef* m_category = nullptr;
    std::string m_out;
};

}  // namespace

int cmd_list(const std::string& path) {
    std::string error;
    auto cards = open_cards(path, &error);
    if (!cards) {
        return fail(error);
    }
    // The walkers put their lines out in turn, one at a time, through the
    // standard output (finish_run says when they could not be written).
    const WalkResult walked = walk_cards(cards->opened, side_by_side_parts(cards->opened.image.index.size()),
                                         [&] { return std::make_unique<ListSink>(*cards); });
    // Tested before read_all because one run can set both. No message is printed here, as
    // finish_run reports the lost output.
    if (!walked.written) {
        return kExitFailed;
    }
    // The cards before the unreadable one are already listed, and fail() writes them out ahead of
    // its message.
    return walked.read_all ? kExitOk : fail(unreadable_card(path, walked.error));
}

}  // namespace notionex::crdtool
