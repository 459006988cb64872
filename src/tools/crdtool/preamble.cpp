/*
 * Opens card files under a shared lock, gives the fields of their layouts names, and turns stored
 * values and failures into text for the commands. The opening calls build on one another:
 * open_cards uses readable, which uses read_image, and each hands its error text up and returns
 * nothing on failure. Printed text gathers in a single StandardOutput for the whole process, and
 * say() writes that out before its own message so the two streams keep their order. A failed write
 * is remembered there, and finish_run, which has to come last, turns it into the exit code.
 */
#include "tools/crdtool/preamble.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "cards/card_text.h"
#include "cards/repair_outlook.h"
#include "platform/text/dos_charset.h"

namespace notionex::crdtool {
namespace {

// The JSON names of the idea card's fields, in export order.
struct IdeaKey {
    const char* key;
    const char* field;
};
// The order here is the order json_fields gives out. The second name is looked up in the built-in
// idea layout, not in the file's, and the first is what idea_field is asked for, so a changed key
// has to be changed at its callers too.
constexpr IdeaKey kIdeaKeys[] = {
    {"weekday", "DAYVARIABLE"},
    {"month", "MONTHVARIABLE"},
    {"day", "DAY_NO"},
    {"year", "YEARNO"},
    {"title", "IDEA_TITLE"},
    {"category", "Category"},
    {"description", "IDEA_DESCRIPTION"},
};

}  // namespace

void say(const std::string& message) {
    // What was printed before goes first (a failed write is kept for the end).
    (void)standard_output().write();
    // A file name or a stored text in it never breaks the line or steers
    // the terminal.
    std::cerr << "crdtool: " << shown_text(message) << "\n";
}

int fail(const std::string& message) {
    say(message);
    return kExitFailed;
}

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Zero counts as a failure as well, since trying again with the same bytes might never
        // end. errno is set for it because callers read the cause from there.
        if (n <= 0) {
            if (n == 0) {
                errno = EIO;  // nothing taken and no reason given
            }
            return false;
        }
        // A write may take only a part: of 65536 bytes with 4096 taken, the next round offers the
        // remaining 61440.
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

StandardOutput& StandardOutput::operator<<(std::string_view text) {
    // After a failure new text is dropped, so nothing follows a gap in the output and the buffer
    // stops growing.
    if (m_error == 0) {
        m_pending += text;
        // The limit is tested after appending, so a piece can be larger than it: 65530 bytes held
        // and 10 added go out as one piece of 65540.
        if (m_pending.size() >= kOutputPiece) {
            (void)write();
        }
    }
    return *this;
}

StandardOutput& StandardOutput::operator<<(char c) {
    return *this << std::string_view(&c, 1);
}

bool StandardOutput::write(std::string_view bytes) {
    // The gathered text goes first, and `bytes` is not tried when that fails. errno is copied at
    // once, before another call can change it, and a later failure does not replace the first.
    if (m_error == 0 && !(write_all(STDOUT_FILENO, m_pending) && write_all(STDOUT_FILENO, bytes))) {
        m_error = errno;
    }
    m_pending.clear();
    return m_error == 0;
}

std::string StandardOutput::reason() const {
    return std::strerror(m_error);
}

// Made on first use and shared by every command. It has no lock of its own, so walkers reach it
// only in their turn, under the mutex of walk_cards.
StandardOutput& standard_output() {
    static StandardOutput out;
    return out;
}

int finish_run(int code, int lost) {
    StandardOutput& out = standard_output();
    if (out.write()) {
        return code;
    }
    std::cerr << "crdtool: standard output could not be written (" << out.reason()
              << "): what the command printed is incomplete\n";
    // With `lost` 2, a run that ended with 0 returns 2, while one that ended with 1 keeps its 1.
    return code == kExitOk ? lost : code;
}

std::string reason(const FsStatus& st, FileRequest request) {
    if (st.code() == FsCode::NotFound) {
        return "no such file";
    }
    const std::string_view words = to_string(problem_of(st, request));
    return words.empty() ? st.message() : std::string(words);
}

std::string problem_words(FileProblem problem, std::string_view otherwise) {
    const std::string_view words = to_string(problem);
    return std::string(words.empty() ? otherwise : words);
}

// There are two kinds of failure: a file that cannot be opened gives nothing and sets `error`,
// while one that opens but is damaged gives an image whose status the caller has to test.
std::optional<OpenedImage> read_image(const std::string& path, DamagedIndex damaged, std::string* error,
                                      ImageScope scope) {
    OpenedImage out;
    FsStatus st = FileSystem::real().open_locked(path, OpenMode::OpenExisting, Access::ReadOnly,
                                                 LockKind::Shared, &out.file);
    if (!st.is_ok()) {
        *error = path + ": " + reason(st, FileRequest::OpenFile);
        return std::nullopt;
    }
    // `damaged` plays no part for HeadOnly. The open handle stays in the result, as walk_cards
    // reads the records through it later.
    out.image = scope == ImageScope::HeadOnly
                    ? read_card_file_head(*out.file, nullptr)
                    : read_card_file_image(FileSystem::real(), *out.file, path, nullptr, damaged, nullptr);
    return out;
}

std::string repair_sentence(const std::string& path, std::string* damage) {
    const RepairOutlookText text = repair_outlook_text(repair_outlook(FileSystem::real(), path, nullptr));
    // Filled in even when there is no remedy, so a caller can get the damage with an empty
    // sentence.
    if (damage != nullptr) {
        *damage = text.damage;
    }
    return text.remedy.empty() ? std::string() : "crdtool repair " + text.remedy;
}

bool is_idea_layout(const CardLayout& layout) {
    return CardLayout::ideas().matches(layout);
}

// The pointers lead into `layout`, which has to outlive the result and must not be replaced
// meanwhile.
JsonFields json_fields(const CardLayout& layout) {
    JsonFields out;
    if (is_idea_layout(layout)) {
        CardLayout ideas = CardLayout::ideas();
        for (const auto& k : kIdeaKeys) {
            // The file's own definition at the same place in the buffer.
            const FieldDef* mine = ideas.find_field(k.field);
            // Fields are paired by their offset in the buffer, whatever the file calls them;
            // buttons are passed over.
            for (const auto& f : layout.fields()) {
                if (!f.is_button() && f.data_offset == mine->data_offset) {
                    out.emplace_back(k.key, &f);
                    break;
                }
            }
        }
        return out;
    }
    // Other layouts: the field names, which are DOS text of a file's own
    // choosing, as UTF-8; an empty name becomes "field N", and names that come
    // twice get " (2)", " (3)" ..., so every field has a key of its own.
    const auto taken = [&](const std::string& key) {
        return std::any_of(out.begin(), out.end(), [&](const auto& e) { return e.first == key; });
    };
    for (const auto& f : layout.fields()) {
        if (f.is_button()) {
            continue;
        }
        // The number counts the data fields given out so far, not the buttons: an unnamed field
        // after one button and one data field is "field 2".
        std::string key = f.name.empty() ? "field " + std::to_string(out.size() + 1) : dos_to_utf8(f.name);
        const std::string base = key;
        // The suffix goes on `base`, not on the last try: three fields called "Name" become
        // "Name", "Name (2)" and "Name (3)", not "Name (2) (3)".
        for (int n = 2; taken(key); ++n) {
            key = base + " (" + std::to_string(n) + ")";
        }
        out.emplace_back(std::move(key), &f);
    }
    return out;
}

std::optional<OpenedImage> readable(const std::string& path, std::string* error) {
    auto opened = read_image(path, DamagedIndex::Refuse, error);
    if (!opened) {
        return std::nullopt;
    }
    if (opened->image.status != OpenStatus::Success) {
        *error = path + ": " + shown_text(opened->image.reason) + " (" +
                 std::string(to_string(opened->image.status)) + ")";
        if (opened->image.status == OpenStatus::NotCardFile) {
            // The handle is let go first, because repair_sentence examines the file again by its
            // path.
            opened.reset();
            if (const std::string repair = repair_sentence(path); !repair.empty()) {
                *error += "; " + repair + " (nothing has been changed)";
            }
        }
        return std::nullopt;
    }
    if (opened->image.left_open) {
        std::cerr << "crdtool: " << shown_text(path) << " was left open; showing the cards recovered from "
                  << (opened->image.index_source == IndexSource::WorkIndex ? "its work index file"
                                                                           : "its records")
                  << " (crdtool repair writes them back)\n";
    }
    return opened;
}

std::string unreadable_card(const std::string& path, const std::string& error) {
    std::string damage;
    // When repair can help, the damage it found takes the place of the walk's own error; otherwise
    // that error stands.
    const std::string repair = repair_sentence(path, &damage);
    return path + ": " + (repair.empty() ? error : damage + "; " + repair + " (nothing has been changed)");
}

std::unique_ptr<CardsToRead> open_cards(const std::string& path, std::string* error) {
    auto opened = readable(path, error);
    if (!opened) {
        return nullptr;
    }
    auto cards = std::make_unique<CardsToRead>();
    cards->opened = std::move(*opened);
    // The copy has to be in place before json_fields runs, since assigning the layout afterwards
    // would replace the definitions its pointers lead to.
    cards->layout = cards->opened.image.layout;
    cards->fields = json_fields(cards->layout);
    cards->ideas = is_idea_layout(cards->layout);
    return cards;
}

// A missing part takes its separator with it: "Monday", no month, day 0 and 1992 give "Monday,
// 1992", and a day without a month gives "Monday, 6".
std::string date_text(std::string date, std::string month, int day, int year) {
    if (day > 0) {
        if (!month.empty())
            month += ' ';
        month += std::to_string(day);
    }
    if (!month.empty()) {
        date += (date.empty() ? "" : ", ") + month;
    }
    if (year > 0) {
        date += (date.empty() ? "" : ", ") + std::to_string(year);
    }
    return date;
}

// The key must be present: the search result is used directly, so call this only with a key of
// kIdeaKeys on the fields of an idea layout.
const FieldDef& idea_field(const JsonFields& fields, std::string_view key) {
    return *std::find_if(fields.begin(), fields.end(), [&](const auto& f) { return f.first == key; })->second;
}

std::string shown_field(std::span<const uint8_t> record, const FieldDef& f) {
    const auto field = record.subspan(f.data_offset, f.data_size);
    // A text ends at its first zero byte, or at the end of the field when it fills it. What
    // follows the zero is not looked at, so leftover bytes there do not force the conversion.
    const auto end = std::find(field.begin(), field.end(), uint8_t{0});
    if (std::all_of(field.begin(), end, [](uint8_t c) { return c >= 0x20 && c < 0x7F; })) {
        return std::string(field.begin(), end);
    }
    return shown_dos(field_text(field));
}

}  // namespace notionex::crdtool
