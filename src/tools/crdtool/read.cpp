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
    StandardOutput& out = standard_output();
    out << "file:          " << shown_text(path) << "\n"
        << "size:          " << im.file_size << " bytes\n";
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
    explicit ListSink(const CardsToRead& cards) : fields_(cards.fields), ideas_(cards.ideas) {
        if (ideas_) {
            weekday_ = &idea_field(fields_, "weekday");
            month_ = &idea_field(fields_, "month");
            day_ = &idea_field(fields_, "day");
            year_ = &idea_field(fields_, "year");
            title_ = &idea_field(fields_, "title");
            category_ = &idea_field(fields_, "category");
        }
    }

    void card(size_t n, std::span<const uint8_t> record) {
        // The card number right-aligned in five columns.
        char digits[24];
        const auto length =
            static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, n).ptr - digits);
        out_.append(length < 5 ? 5 - length : 0, ' ');
        out_.append(digits, length);
        out_ += "  ";
        if (ideas_) {
            auto number_in = [&](const FieldDef& f) { return int{load_u16(record, f.data_offset)}; };
            out_ += pad(date_text(shown_field(record, *weekday_), shown_field(record, *month_),
                                  number_in(*day_), number_in(*year_)),
                        29);
            out_ += "  ";
            out_ += pad(shown_field(record, *category_), 25);
            out_ += "  ";
            out_ += shown_field(record, *title_);
        } else if (!fields_.empty()) {
            // Other layouts: the first line of the first field.
            const FieldDef& f = *fields_.front().second;
            const auto data = record.subspan(f.data_offset, f.data_size);
            if (f.type == kFieldTypeInteger) {
                out_ += std::to_string(load_u16(data, 0));
            } else {
                out_ += shown_dos(f.is_multi_line() ? MultiLineText::line(data, 1) : field_text(data));
            }
        }
        out_ += '\n';
    }

    bool put_out() {
        const bool written = standard_output().write(out_);
        out_.clear();
        return written;
    }

  private:
    const JsonFields& fields_;
    bool ideas_;
    const FieldDef* weekday_ = nullptr;
    const FieldDef* month_ = nullptr;
    const FieldDef* day_ = nullptr;
    const FieldDef* year_ = nullptr;
    const FieldDef* title_ = nullptr;
    const FieldDef* category_ = nullptr;
    std::string out_;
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
    if (!walked.written) {
        return kExitFailed;
    }
    return walked.read_all ? kExitOk : fail(unreadable_card(path, walked.error));
}

}  // namespace notionex::crdtool
