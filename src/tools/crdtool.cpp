// crdtool: looks at, exports, imports, checks, repairs and searches card files
// from the command line, through the same card-file layer and search engine
// as the program.
//
// Exit codes: 0 done (check: the file is whole); 1 the file is damaged, left
// open, in use by another program or refused, or the input was refused; 2 the
// command line was wrong.
// find: 0 cards match, 1 none does, 2 wrong criteria or an unreadable file.
//
// Every command locks the file as the program does (reading: shared, writing:
// exclusive), so none of them works on a file that the program has open.

#include <CLI/CLI.hpp>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cards/card_file.h"
#include "cards/card_file_image.h"
#include "cards/card_layout.h"
#include "cards/card_text.h"
#include "cards/idea_card.h"
#include "cards/search_engine.h"
#include "platform/clock.h"
#include "platform/dos_charset.h"
#include "platform/file_problem.h"
#include "platform/file_system.h"
#include "platform/little_endian.h"
#include "platform/memory_file_system.h"
#include "platform/multi_line_text.h"
#include "platform/unicode_names.h"

namespace notionex {
namespace {

// The command functions return one of these and main passes it on as the exit status of the
// process. cmd_find reads them differently: there kExitFailed stands for no match, so its failures
// use kExitUsage instead.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// What an import reads at most: more is refused before anything is parsed.
constexpr size_t kMaxImportBytes = size_t{16} << 20;
// parse_cards goes on counting past this limit but stores nothing more, so that the refusal can
// name the real number of cards.
constexpr size_t kMaxImportCards = 65535;
// Faults told of one by one before the rest are only counted.
constexpr size_t kMaxFaultsShown = 20;

using Json = nlohmann::ordered_json;

// The JSON names of the idea card's fields, in export order.
struct IdeaKey {
    // `key` is the name used in JSON, CSV headings and the find options; `field` is looked up in
    // the built-in idea layout, never in the file's own.
    const char* key;
    const char* field;
};
// cmd_list, cmd_export, fill_card and the criteria in main name these keys as literals, so a key
// renamed here must be renamed there as well. Each `field` must exist in CardLayout::ideas(),
// because json_fields uses the lookup's result without a null test.
constexpr IdeaKey kIdeaKeys[] = {
    {"weekday", "DAYVARIABLE"},
    {"month", "MONTHVARIABLE"},
    {"day", "DAY_NO"},
    {"year", "YEARNO"},
    {"title", "IDEA_TITLE"},
    {"category", "Category"},
    {"description", "IDEA_DESCRIPTION"},
};

// Returns the exit code so that a command can report and leave in one statement, `return
// fail(...)`.
int fail(const std::string& message) {
    std::cerr << "crdtool: " << message << "\n";
    return kExitFailed;
}

// A card file read without changing it.
struct OpenedImage {
    // Stays open beside the image, because the index only says where the records lie:
    // for_each_record, cmd_find and cmd_check read them through this handle later.
    std::unique_ptr<File> file;
    CardFileImage image;
};

// Why a request on `path` failed, for a message: the plain words for what a
// user can act on, else the system's reason.
std::string reason(const FsStatus& st, FileRequest request) {
    // A missing file is answered before problem_of is asked, so it has the same words whatever the
    // request was.
    if (st.code() == FsCode::NotFound) {
        return "no such file";
    }
    const std::string_view words = to_string(problem_of(st, request));
    return words.empty() ? st.message() : std::string(words);
}

// Turns a problem into words, falling back to `otherwise` when to_string has none for it.
// cmd_import passes the open status or a sentence of its own as the fallback.
std::string problem_words(FileProblem problem, std::string_view otherwise) {
    const std::string_view words = to_string(problem);
    return std::string(words.empty() ? otherwise : words);
}

// Opens a card file for reading, with a shared lock: a file that another
// program has open is refused.
std::optional<OpenedImage> read_image(const std::string& path, DamagedIndex damaged, std::string* error) {
    // Gives nullopt only when the file cannot be opened or locked. A file that opens but is
    // damaged still yields an image, so a caller must look at image.status before using the layout
    // or the index.
    OpenedImage out;
    FsStatus st = FileSystem::real().open_locked(path, OpenMode::OpenExisting, Access::ReadOnly,
                                                 LockKind::Shared, &out.file);
    if (!st.is_ok()) {
        *error = path + ": " + reason(st, FileRequest::OpenFile);
        return std::nullopt;
    }
    out.image = read_card_file_image(FileSystem::real(), *out.file, path, nullptr, damaged, nullptr);
    return out;
}

// Chooses between the fixed JSON names of kIdeaKeys and names made from the file's own fields, and
// enables the title and category rule on import.
bool is_idea_layout(const CardLayout& layout) {
    return CardLayout::ideas().matches(layout);
}

// The data fields of a layout under their JSON names.
std::vector<std::pair<std::string, const FieldDef*>> json_fields(const CardLayout& layout) {
    // The pointers in the result point into `layout`, so that very object must outlive them. This
    // is why cmd_list and cmd_export copy the layout first and then ask for the fields of the
    // copy.
    std::vector<std::pair<std::string, const FieldDef*>> out;
    if (is_idea_layout(layout)) {
        // Serves only as a reference for offsets; the pointers handed out come from the caller's
        // layout, not from this local one.
        CardLayout ideas = CardLayout::ideas();
        for (const auto& k : kIdeaKeys) {
            // The file's own definition at the same place in the buffer.
            const FieldDef* mine = ideas.find_field(k.field);
            for (const auto& f : layout.fields()) {
                // The match is by data offset and not by name, with buttons skipped, so the result
                // holds the file's own type and size for the field.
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
        // A linear search through the keys given out so far, run again for each candidate name.
        return std::any_of(out.begin(), out.end(), [&](const auto& e) { return e.first == key; });
    };
    for (const auto& f : layout.fields()) {
        if (f.is_button()) {
            continue;
        }
        // N counts data fields only, since skipped buttons never enter `out`: an unnamed field
        // that follows two data fields and a button becomes "field 3".
        std::string key = f.name.empty() ? "field " + std::to_string(out.size() + 1) : dos_to_utf8(f.name);
        const std::string base = key;
        // Each try starts again from `base`, so suffixes do not pile up. Three fields called
        // "Note" become "Note", "Note (2)" and "Note (3)": for the third, both "Note" and "Note
        // (2)" are taken, so n reaches 3.
        for (int n = 2; taken(key); ++n) {
            key = base + " (" + std::to_string(n) + ")";
        }
        out.emplace_back(std::move(key), &f);
    }
    return out;
}

// Reads from the buffer of `layout`, not from a record, so the record must have been copied into
// that buffer first, as card_json does.
Json field_value(const CardLayout& layout, const FieldDef& f) {
    auto data = layout.field_data(f);
    // Stored as an unsigned 16-bit number, so the JSON value lies between 0 and 65535.
    if (f.type == kFieldTypeInteger) {
        return load_u16(data, 0);
    }
    if (f.is_multi_line()) {
        std::string text;
        // The lines are joined by "\n" with none after the last: "a" and "b" give "a\nb", and no
        // lines give an empty text. fill_card splits by the same rule.
        auto lines = MultiLineText::lines(data, f.max_lines);
        for (size_t i = 0; i < lines.size(); ++i) {
            if (i > 0) {
                text += '\n';
            }
            text += dos_to_utf8(lines[i]);
        }
        return text;
    }
    return dos_to_utf8(field_text(data));
}

// Records read at a time when walking every card: the memory used stays the
// same whatever the size of the file.
constexpr uint32_t kRecordsPerRead = 512;

// Reads the cards of the image in order and calls `each` with each card's
// 1-based number and record, neighbouring records in one read. On a read
// failure says which card.
template <class Each>
bool for_each_record(OpenedImage& opened, Each&& each, std::string* error) {
    // Returns false at the first card that cannot be read. By then `each` has been called for
    // every card before it, so callers may already have produced output. The error names the card
    // but not the path.
    const auto& index = opened.image.index;
    const size_t r = opened.image.record_size();
    auto read = records_from(*opened.file, index, static_cast<uint32_t>(r), nullptr);
    std::vector<uint8_t> chunk;
    // For 1000 cards the first round reads 512 from position 0 and the second reads the remaining
    // 488 from position 512. An empty index reads nothing and succeeds.
    for (size_t first = 0; first < index.size(); first += kRecordsPerRead) {
        const auto n = static_cast<uint32_t>(std::min<size_t>(kRecordsPerRead, index.size() - first));
        chunk.resize(n * r);
        // One bad record fails the whole batch, so the batch is then read again card by card to
        // find out which one it is.
        if (!read(static_cast<uint32_t>(first), n, chunk).is_ok()) {
            // Find the card that cannot be read; those before it are shown.
            for (size_t card = first; card < first + n; ++card) {
                // The front of `chunk` serves as a one-record buffer here and is overwritten by
                // each card in turn.
                if (!read(static_cast<uint32_t>(card), 1, std::span(chunk).first(r)).is_ok()) {
                    *error = "card " + std::to_string(card + 1) + " cannot be read";
                    return false;
                }
                each(card + 1, std::span<const uint8_t>(chunk).first(r));
            }
            // Every card of the batch could be read singly and has already been passed to `each`,
            // so the walk goes on with the next batch.
            continue;
        }
        for (uint32_t i = 0; i < n; ++i) {
            // The span points into `chunk`, which the next read overwrites, so `each` must use or
            // copy the record before it returns.
            each(first + i + 1, std::span<const uint8_t>(chunk).subspan(i * r, r));
        }
    }
    return true;
}

// The card `record` as a JSON object; it is read into the buffer of `layout`
// (the file's layout).
Json card_json(CardLayout& layout, const std::vector<std::pair<std::string, const FieldDef*>>& fields,
               std::span<const uint8_t> record) {
    // Overwrites the card held in the layout before. `fields` must have been made from this same
    // layout object, and the record must be no longer than its buffer.
    std::copy(record.begin(), record.end(), layout.buffer().begin());
    Json card = Json::object();
    for (const auto& [key, f] : fields) {
        // The ordered JSON type keeps keys as they are inserted, so the object follows the order
        // of `fields`. cmd_export relies on this to line CSV cells up with their headings.
        card[key] = field_value(layout, *f);
    }
    return card;
}

// The stricter opening used by list, export and find: a status other than Success becomes an
// error, while a file left open is accepted with a notice.
std::optional<OpenedImage> readable(const std::string& path, std::string* error) {
    auto opened = read_image(path, DamagedIndex::Refuse, error);
    if (!opened) {
        return std::nullopt;
    }
    if (opened->image.status != OpenStatus::Success) {
        *error =
            path + ": " + opened->image.reason + " (" + std::string(to_string(opened->image.status)) + ")";
        return std::nullopt;
    }
    if (opened->image.left_open) {
        // Goes to standard error so that listed or exported data on standard output stays free of
        // messages.
        std::cerr << "crdtool: " << path << " was left open; showing the cards recovered from "
                  << (opened->image.index_source == IndexSource::WorkIndex ? "its work index file"
                                                                           : "its records")
                  << " (crdtool repair writes them back)\n";
    }
    return opened;
}

const char* state_of(const CardFileImage& image) {
    return image.left_open ? "left open" : "closed";
}

int cmd_info(const std::string& path) {
    std::string error;
    // Asks for a damaged index to be rebuilt from the records, unlike list, export, find and
    // check, so that there are counts to show for such a file too.
    auto opened = read_image(path, DamagedIndex::RebuildFromRecords, &error);
    if (!opened) {
        return fail(error);
    }
    const CardFileImage& im = opened->image;
    std::cout << "file:          " << path << "\n"
              << "size:          " << im.file_size << " bytes\n";
    // PasswordRefused is let through here because the layout can still be described; it ends the
    // command further down, before the card counts.
    if (im.status != OpenStatus::Success && im.status != OpenStatus::PasswordRefused) {
        std::cout << "damaged:       " << im.reason << "\n";
        return kExitFailed;
    }
    std::cout << "layout:        \"" << im.layout.name() << "\" (" << im.layout.buffer_size()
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
        // Only the file name of the work index is shown, not its path. An empty problem text means
        // that it can be used as it stands.
        std::cout << " (work index file " << path_basename(im.work_index_path) << ", "
                  << (im.work_index_problem.empty() ? "intact" : im.work_index_problem) << ")";
    }
    std::cout << "\n";
    for (const auto& w : im.warnings) {
        std::cout << "note:          " << w << "\n";
    }
    return kExitOk;
}

// "Monday, January 6, 1992", leaving out the parts a card does not have.
std::string date_text(std::string date, std::string month, int day, int year) {
    // Zero means that the part is absent. The parameters are copies and double as work strings:
    // ("", "January", 0, 1992) gives "January, 1992", and ("Monday", "", 6, 0) gives "Monday, 6".
    if (day > 0) {
        month += (month.empty() ? "" : " ") + std::to_string(day);
    }
    if (!month.empty()) {
        date += (date.empty() ? "" : ", ") + month;
    }
    if (year > 0) {
        date += (date.empty() ? "" : ", ") + std::to_string(year);
    }
    return date;
}

std::string pad(std::string s, size_t width) {
    // Width in characters, not bytes, of UTF-8 text.
    size_t chars = 0;
    for (unsigned char c : s) {
        // Bytes of the form 10xxxxxx continue a character and are not counted. "café" has 5 bytes
        // but 4 characters, so padding it to 6 adds two blanks.
        chars += (c & 0xC0) != 0x80;
    }
    // A longer text is kept whole, so a wide value pushes the later columns to the right instead
    // of losing its end.
    if (chars < width) {
        s.append(width - chars, ' ');
    }
    return s;
}

// Output is gathered in pieces of about this size before it is written.
constexpr size_t kOutputPiece = 1 << 16;

// The field of an idea layout's data fields under its JSON name.
const FieldDef& idea_field(const std::vector<std::pair<std::string, const FieldDef*>>& fields,
                           std::string_view key) {
    // The result of the search is dereferenced without a test for the end, so call this only with
    // the fields of an idea layout and a key from kIdeaKeys.
    return *std::find_if(fields.begin(), fields.end(), [&](const auto& f) { return f.first == key; })->second;
}

// A text field of a record as UTF-8; printable ASCII, which needs no
// conversion, is taken as it is.
std::string utf8_text(std::span<const uint8_t> record, const FieldDef& f) {
    // Takes the bytes straight from the record, which spares cmd_list the copy into the layout
    // buffer that field_value would need for each card.
    const auto field = record.subspan(f.data_offset, f.data_size);
    // The text ends at the first zero byte, or fills the field when there is none.
    const auto end = std::find(field.begin(), field.end(), uint8_t{0});
    // Bytes 0x20 to 0x7E mean the same in ASCII and UTF-8. An empty field passes this test as well
    // and gives an empty string.
    if (std::all_of(field.begin(), end, [](uint8_t c) { return c >= 0x20 && c < 0x7F; })) {
        return std::string(field.begin(), end);
    }
    return dos_to_utf8(field_text(field));
}

int cmd_list(const std::string& path) {
    std::string error;
    auto opened = readable(path, &error);
    if (!opened) {
        return fail(error);
    }
    // A copy of its own, because the branch for other layouts writes each record into its buffer
    // and `fields` points into it.
    CardLayout layout = opened->image.layout;
    const auto fields = json_fields(layout);
    const bool ideas = is_idea_layout(layout);
    // The seven-field lookup is done once here rather than for each card. Under another layout
    // these pointers stay null and list_card does not touch them.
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
        // to_chars writes no terminating zero, so the length comes from the end pointer. 24
        // characters hold the 20 digits of the largest 64-bit number.
        const auto length =
            static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, n).ptr - digits);
        // Card 42 gets three blanks in front; card 123456 gets none and is written in full, since
        // the subtraction is made only for lengths below 5.
        out.append(length < 5 ? 5 - length : 0, ' ');
        out.append(digits, length);
        out += "  ";
        if (ideas) {
            auto number_in = [&](const FieldDef& f) { return int{load_u16(record, f.data_offset)}; };
            // 29 is the width of "Wednesday, September 30, 1992", the longest date with English
            // names and a four-digit year.
            out += pad(date_text(utf8_text(record, *weekday), utf8_text(record, *month), number_in(*day),
                                 number_in(*year)),
                       29);
            out += "  ";
            out += pad(utf8_text(record, *category), 25);
            out += "  ";
            out += utf8_text(record, *title);
        } else if (!fields.empty()) {
            // Other layouts: the first line of the first field.
            std::copy(record.begin(), record.end(), layout.buffer().begin());
            // An integer field is not a string, so it is written as JSON prints it, such as 7.
            const Json v = field_value(layout, *fields.front().second);
            const std::string first = v.is_string() ? v.get<std::string>() : v.dump();
            // When there is no line break, find gives npos and the whole text is appended.
            out.append(first, 0, first.find('\n'));
        }
        out += '\n';
        if (out.size() >= kOutputPiece) {
            std::cout << out;
            out.clear();
        }
    };
    const bool ok = for_each_record(*opened, list_card, &error);
    // Writes what is left below the piece size. It comes before the result is looked at, so the
    // cards read before a failure are still shown.
    std::cout << out;
    return ok ? kExitOk : fail(error);
}

std::string csv_cell(const Json& v) {
    // Numbers have no string form in JSON and go through dump(), while texts are taken without
    // JSON's quotes and escapes.
    std::string s = v.is_string() ? v.get<std::string>() : v.dump();
    if (s.find_first_of(",\"\n\r") == std::string::npos) {
        return s;
    }
    // Quotes inside the cell are doubled: say "hi" becomes "say ""hi""". A cell without commas,
    // quotes or line breaks was returned unquoted above.
    std::string out = "\"";
    for (char c : s) {
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    }
    return out + "\"";
}

std::string md_escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        // Works byte by byte, which leaves UTF-8 intact: the characters searched for are all
        // ASCII, and no byte of a multi-byte character is. "a*b" becomes "a\*b".
        if (std::string_view("\\`*_[]<>#|").find(c) != std::string_view::npos) {
            out += '\\';
        }
        out += c;
    }
    return out;
}

// Writes the lines of `text` for Markdown: the first after an empty line,
// the others after a hard line break.
void md_lines(const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    bool first = true;
    while (std::getline(lines, line)) {
        // The two blanks before the newline make Markdown's hard line break: "a\nb" is written as
        // "\na  \nb". The caller must have ended the line before, and must end the last one
        // itself; an empty text writes nothing.
        std::cout << (first ? "\n" : "  \n") << md_escape(line);
        first = false;
    }
}

int cmd_export(const std::string& path, const std::string& format) {
    std::string error;
    auto opened = readable(path, &error);
    if (!opened) {
        return fail(error);
    }
    // The copy is the scratch buffer that card_json fills for each card; `fields` points into it.
    CardLayout layout = opened->image.layout;
    const auto fields = json_fields(layout);
    const bool ideas = is_idea_layout(layout);
    // The same text as the whole array written with an indent of 2, one card
    // at a time.
    auto json_card = [&](size_t n, std::span<const uint8_t> record) {
        // Every text was made UTF-8 before; should one not be, it is mended
        // rather than the export given up.
        std::string text =
            card_json(layout, fields, record).dump(2, ' ', false, Json::error_handler_t::replace);
        // The separator goes in front of a card, because the callback cannot know whether another
        // one follows. Card 1 opens the array instead.
        std::string out = n == 1 ? "[\n  " : ",\n  ";
        for (char c : text) {
            out += c;
            // Only line breaks of the layout are met here, since dump writes a line break inside a
            // text as the two characters \n. The two added blanks bring the card to its depth
            // inside the array.
            if (c == '\n') {
                out += "  ";
            }
        }
        std::cout << out;
    };
    auto csv_card = [&](size_t, std::span<const uint8_t> record) {
        const Json card = card_json(layout, fields, record);
        size_t i = 0;
        for (const auto& [key, value] : card.items()) {
            // The comma is left out for the first cell only. The cells come in the order of
            // `fields`, as the heading row does, and the keys are unique, so both have the same
            // number of columns.
            std::cout << (i++ ? "," : "") << csv_cell(value);
        }
        std::cout << "\r\n";
    };
    auto md_card = [&](size_t n, std::span<const uint8_t> record) {
        const Json card = card_json(layout, fields, record);
        std::cout << "\n## " << n << ".";
        if (ideas) {
            // The JSON values convert themselves to the string and int parameters, which works
            // because an idea card has all these keys with these types.
            std::string date = date_text(card["weekday"], card["month"], card["day"], card["year"]);
            std::cout << " " << md_escape(card["title"]) << "\n\n";
            if (!date.empty()) {
                std::cout << "*" << md_escape(date) << "* · ";
            }
            std::cout << "Category: " << md_escape(card["category"]) << "\n";
            md_lines(card["description"].get<std::string>());
            if (!card["description"].get<std::string>().empty()) {
                std::cout << "\n";
            }
        } else {
            std::cout << "\n";
            for (const auto& [key, value] : card.items()) {
                md_lines(value.is_string() ? value.get<std::string>() : value.dump());
                std::cout << "\n";
            }
        }
    };
    bool ok = true;
    if (format == "json") {
        ok = for_each_record(*opened, json_card, &error);
        if (ok) {
            // With no cards json_card never ran and no bracket was opened, so the whole array is
            // written here. After a failure the closing bracket is left out, and the output cannot
            // pass for a complete array.
            std::cout << (opened->image.index.empty() ? "[]\n" : "\n]\n");
        }
    } else if (format == "csv") {
        for (size_t i = 0; i < fields.size(); ++i) {
            // The headings go through csv_cell too, since field names from a file may contain
            // commas or quotes.
            std::cout << (i ? "," : "") << csv_cell(fields[i].first);
        }
        std::cout << "\r\n";
        ok = for_each_record(*opened, csv_card, &error);
    } else {
        std::cout << "# " << md_escape(path_basename(path)) << "\n";
        ok = for_each_record(*opened, md_card, &error);
    }
    return ok ? kExitOk : fail(error);
}

// Converts UTF-8 input to DOS text that a user could have typed; on failure
// says which character (counted from 1) is refused, by its Unicode name, and why.
bool to_dos(const std::string& utf8, std::string* dos, std::string* why) {
    // On failure `dos` holds the part converted so far, so it may be used only when the result is
    // true.
    dos->clear();
    size_t pos = 0;
    // `n` counts characters for the message while next_utf8 moves `pos` on by the bytes of each,
    // so the two differ after the first non-ASCII character.
    for (size_t n = 1; pos < utf8.size(); ++n) {
        const size_t start = pos;
        const char32_t ch = next_utf8(utf8, &pos);
        const std::string which = "character " + std::to_string(n);
        // This value is next_utf8's sign for bytes that form no character; the byte at the start
        // of the sequence is the one reported.
        if (ch == 0xFFFFFFFF) {
            char byte[8];
            std::snprintf(byte, sizeof byte, "0x%02X",
                          static_cast<unsigned>(static_cast<uint8_t>(utf8[start])));
            *why = which + " is not valid UTF-8 (byte " + byte + ")";
            return false;
        }
        // The character itself is shown only when it is visible.
        const std::string shown =
            ch < 0x20 || (ch >= 0x7F && ch < 0xA0)
                ? describe_character(ch)
                : "\"" + utf8.substr(start, pos - start) + "\" (" + describe_character(ch) + ")";
        const std::optional<uint8_t> code = dos_from_unicode(ch);
        if (!code) {
            *why = which + ", " + shown + ", has no DOS form";
            return false;
        }
        // Having a DOS code is not enough, since some codes cannot be typed. If the code equals
        // the character, the input held the control character itself; otherwise it held a symbol
        // whose DOS code is a control code. The message says which.
        if (!is_typeable_dos(*code)) {
            *why = ch == *code ? which + ", " + shown + ", is a control character, which cannot be stored"
                               : which + ", " + shown + ", is what DOS shows for the control code " +
                                     std::to_string(*code) + ", which cannot be stored";
            return false;
        }
        dos->push_back(static_cast<char>(*code));
    }
    return true;
}

// Fills the card buffer of `layout` from one JSON card; returns the faults.
std::vector<std::string> fill_card(CardLayout& layout, const Json& card) {
    // Faults are collected instead of stopping at the first, so one run tells of as many as
    // possible. With any fault the buffer may be partly filled and must not be stored.
    std::vector<std::string> faults;
    // parse_cards uses one layout for all cards, so without this a field missing from a card would
    // keep the value of the card before.
    layout.clear_buffer();
    if (!card.is_object()) {
        return {"is not a JSON object"};
    }
    auto fields = json_fields(layout);
    // Walks the keys of the input, not the fields of the layout: a field left out is no fault and
    // stays as cleared, while an unknown key is one.
    for (const auto& [key, value] : card.items()) {
        auto it = std::find_if(fields.begin(), fields.end(), [&](const auto& f) { return f.first == key; });
        if (it == fields.end()) {
            faults.push_back("has no field \"" + key + "\"");
            continue;
        }
        const FieldDef& f = *it->second;
        auto data = layout.field_data(f);
        const std::string where = "field " + key;
        if (f.type == kFieldTypeInteger) {
            // The narrower ranges go by key, so they also hold in another layout whose integer
            // field is called "day" or "year". The widest range, 0 to 65535, is what the 16-bit
            // field can hold.
            const bool is_day = key == "day";
            const int64_t lo = is_day ? 1 : 0;
            const int64_t hi = is_day ? 31 : key == "year" ? 9999 : 65535;
            // The type is tested first because get would throw on a text. A fraction or 31.0 is
            // refused as no integer. An unsigned value too big for int64_t turns negative in the
            // conversion and so falls below `lo`.
            if (!value.is_number_integer() || value.get<int64_t>() < lo || value.get<int64_t>() > hi) {
                faults.push_back(where + ": must be a whole number from " + std::to_string(lo) + " to " +
                                 std::to_string(hi));
                continue;
            }
            store_u16(data, 0, static_cast<uint16_t>(value.get<int64_t>()));
            continue;
        }
        if (!value.is_string()) {
            faults.push_back(where + ": must be a text");
            continue;
        }
        std::string why;
        if (f.is_multi_line()) {
            std::vector<std::string> lines;
            std::string text = value.get<std::string>();
            size_t start = 0;
            bool ok = true;
            // An empty text gives no lines at all. The `<=` lets the part after a final line break
            // count as a line: "a\n" gives "a" and an empty line, since start is then 2, the size
            // of the text.
            while (ok && !text.empty() && start <= text.size()) {
                size_t nl = text.find('\n', start);
                std::string dos;
                std::string line =
                    text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
                if (!to_dos(line, &dos, &why)) {
                    faults.push_back(where + ", line " + std::to_string(lines.size() + 1) + ": " + why);
                    ok = false;
                    break;
                }
                // The DOS form has one byte per character, so its size is the number of characters
                // even where the UTF-8 text is longer.
                if (dos.size() > f.cell_width()) {
                    faults.push_back(where + ", line " + std::to_string(lines.size() + 1) + ": " +
                                     std::to_string(dos.size()) + " characters, at most " +
                                     std::to_string(f.cell_width()) + " fit");
                    // The first bad line ends the work on this field; the remaining fields are
                    // still checked.
                    ok = false;
                    break;
                }
                lines.push_back(std::move(dos));
                if (nl == std::string::npos) {
                    break;
                }
                start = nl + 1;
            }
            if (!ok) {
                continue;
            }
            // Counted here so that the message can give both numbers. The general "does not fit"
            // is left for what set_lines itself turns down.
            if (lines.size() > f.max_lines) {
                faults.push_back(where + ": " + std::to_string(lines.size()) + " lines, at most " +
                                 std::to_string(f.max_lines) + " fit");
            } else if (!MultiLineText::set_lines(data, lines, f.max_lines, f.cell_width())) {
                faults.push_back(where + ": does not fit");
            }
            continue;
        }
        std::string dos;
        if (!to_dos(value.get<std::string>(), &dos, &why)) {
            faults.push_back(where + ": " + why);
        } else if (!set_field_text(data, dos)) {
            // One byte of the field is kept for the zero that ends the text, so a field of 21
            // bytes takes 20 characters.
            faults.push_back(where + ": " + std::to_string(dos.size()) + " characters, at most " +
                             std::to_string(data.size() - 1) + " fit");
        }
    }
    return faults;
}

// Reads at most kMaxImportBytes of `from` (a file, or - for standard input).
bool read_import(const std::string& from, std::string* text, std::string* error) {
    std::ifstream file;
    // Points at standard input unless a file is opened. `file` is declared outside the branch so
    // that it is still open when the loop reads from it.
    std::istream* in = &std::cin;
    if (from != "-") {
        file.open(from, std::ios::binary);
        if (!file) {
            *error = from + ": cannot be read";
            return false;
        }
        in = &file;
    }
    text->clear();
    char chunk[65536];
    // Reading goes on at exactly the limit, to find out whether another byte follows. It stops
    // once the limit is passed, so `text` never grows beyond 16 MiB and one chunk of 64 KiB.
    while (*in && text->size() <= kMaxImportBytes) {
        in->read(chunk, sizeof chunk);
        // The last chunk is usually short and sets the fail state, so gcount and not the stream's
        // state tells how much of it to keep.
        text->append(chunk, static_cast<size_t>(in->gcount()));
    }
    // Reaching the end of the input also ends the loop but does not set the bad state; a read
    // error does.
    if (in->bad()) {
        *error = from + ": cannot be read";
        return false;
    }
    if (text->size() > kMaxImportBytes) {
        *error = from + ": more than " + std::to_string(kMaxImportBytes >> 20) + " MiB; nothing imported";
        return false;
    }
    return true;
}

// The cards of an import, checked one by one as the parser finishes each, so
// that no more than one card's JSON is held at a time.
struct ImportedCards {
    // Each accepted card adds exactly one layout buffer, and append_all takes the bytes in this
    // form.
    std::vector<uint8_t> records;  // the card buffers, one after another
    // Counts every element of the array, including refused ones and those beyond kMaxImportCards.
    size_t count = 0;
    // Holds at most kMaxFaultsShown messages; those after them only raise the number below. With
    // 25 faults, 20 are kept and 5 counted.
    std::vector<std::string> faults;
    size_t faults_not_shown = 0;
    // Starts as true and is settled by the parser's first event.
    bool root_is_array = true;
};

// Fills the buffer of `layout` again for each card and leaves the last one in it. The result means
// something only if *valid_json is true, because cards ahead of a syntax error have already been
// taken.
ImportedCards parse_cards(const std::string& text, CardLayout& layout, bool* valid_json) {
    ImportedCards in;
    const bool ideas = is_idea_layout(layout);
    bool first = true;
    const auto take = [&](const Json& card) {
        ++in.count;
        if (in.count > kMaxImportCards) {
            return;
        }
        std::vector<std::string> faults = fill_card(layout, card);
        // Asked only when the fields themselves are in order, as a refused title would otherwise
        // be reported a second time as missing. IdeaCard looks at the buffer that fill_card has
        // just filled.
        if (faults.empty() && ideas && !IdeaCard(layout).has_title_and_category()) {
            faults.push_back(
                "has no title or no category (each must begin with a character other than a blank, as on the "
                "Add screen)");
        }
        for (auto& fault : faults) {
            if (in.faults.size() < kMaxFaultsShown) {
                in.faults.push_back("card " + std::to_string(in.count) + ": " + fault);
            } else {
                ++in.faults_not_shown;
            }
        }
        if (faults.empty()) {
            in.records.insert(in.records.end(), layout.buffer().begin(), layout.buffer().end());
        }
    };
    Json::parser_callback_t callback = [&](int depth, Json::parse_event_t event, Json& parsed) {
        // The first event concerns the outermost value: an array starts with array_start, while an
        // object or a single value brings another event.
        if (first) {
            first = false;
            in.root_is_array = event == Json::parse_event_t::array_start;
        }
        // Depth 0 is the outer array and depth 1 its elements. Deeper parts are kept until their
        // element is complete, so that take sees it whole. If the outermost value is no array,
        // nothing is taken.
        if (!in.root_is_array || depth != 1) {
            return true;
        }
        // An element of the top array is complete: take it and drop it.
        if (event == Json::parse_event_t::object_end || event == Json::parse_event_t::array_end ||
            event == Json::parse_event_t::value) {
            take(parsed);
            // False tells the parser to discard the element. For the events that only begin an
            // element the answer must be true, or its contents would never arrive.
            return false;
        }
        return true;
    };
    // With exceptions turned off, a syntax error gives a discarded value instead of a throw.
    const Json rest = Json::parse(text, callback, false);
    *valid_json = !rest.is_discarded();
    if (!rest.is_discarded() && !rest.is_array()) {
        in.root_is_array = false;
    }
    return in;
}

int cmd_import(const std::string& path, const std::string& from, const std::string& layout_name) {
    std::string text, error;
    if (!read_import(from, &text, &error)) {
        return fail(error);
    }

    CardLayout layout;
    // Decides two things: where the layout comes from, and further down whether CardFile may
    // create the file.
    const bool exists = FileSystem::real().file_exists(path);
    if (exists) {
        // The image and its shared lock end with this block. They have to be gone before CardFile
        // opens the same file for writing, which needs the lock for itself.
        auto opened = read_image(path, DamagedIndex::Refuse, &error);
        if (!opened) {
            return fail(error + "; nothing imported");
        }
        if (opened->image.status != OpenStatus::Success) {
            return fail(path + ": " + opened->image.reason + " (" +
                        std::string(to_string(opened->image.status)) + "); nothing imported");
        }
        // The layout of an existing file wins, and --layout is then not looked at.
        layout = opened->image.layout;
    } else if (layout_name == "ideas") {
        layout = CardLayout::ideas();
    } else if (layout_name == "quote") {
        layout = CardLayout::quote();
    } else {
        // The command line admits only three names, so what remains here is "resource".
        layout = CardLayout::resource();
    }

    // Every card is checked before anything is written.
    bool valid_json = false;
    ImportedCards cards = parse_cards(text, layout, &valid_json);
    text.clear();
    // Asked before the other results, which are incomplete after a syntax error. An empty array
    // passes all the checks that follow.
    if (!valid_json) {
        return fail(from + ": not valid JSON; nothing imported");
    }
    if (!cards.root_is_array) {
        return fail(from + ": expected a JSON array of cards; nothing imported");
    }
    if (cards.count > kMaxImportCards) {
        return fail(from + ": " + std::to_string(cards.count) + " cards, at most " +
                    std::to_string(kMaxImportCards) + " are imported at once; nothing imported");
    }
    for (const auto& fault : cards.faults) {
        std::cerr << "crdtool: " << fault << "\n";
    }
    if (cards.faults_not_shown != 0) {
        std::cerr << "crdtool: and " << cards.faults_not_shown << " more faults\n";
    }
    if (!cards.faults.empty()) {
        return fail("nothing imported");
    }

    CardFile file(FileSystem::real(), Clock::system());
    // An existing file is opened with the layout it holds, a new one is created with the layout
    // chosen above. In both cases the records were built for that layout.
    OpenStatus st =
        file.open(exists ? CardOpenMode::OpenWithFileLayout : CardOpenMode::OpenOrCreate, path, layout);
    if (st != OpenStatus::Success) {
        return fail(path + ": cannot be opened (" + problem_words(file.last_problem(), to_string(st)) +
                    "); nothing imported");
    }
    // Opening may itself have repaired the file. The user is told, because that change stays even
    // if the cards cannot be added.
    if (file.last_recovery().rewritten) {
        std::cerr << "crdtool: " << path
                  << " was left open and has been recovered: " << file.last_recovery().detail << "\n";
    }
    // All cards in one change: a new file with the old cards and the new ones
    // takes the old one's place, so they appear together or not at all.
    const CardStatus appended = file.append_all(cards.records);
    if (appended != CardStatus::Success) {
        // Taken before close(), which could put a problem of its own in place of the one that
        // stopped the append.
        const FileProblem problem = file.last_problem();
        (void)file.close();
        return fail(path + ": the cards could not be saved (" +
                    problem_words(problem, "the new file could not be written") + "); nothing imported");
    }
    // Read while the file is still open, for the closing message.
    const uint32_t total = file.count_and_position().count;
    if (file.close() != CloseStatus::Success) {
        // The cards have already been added at this point, so unlike the messages above this one
        // does not claim that nothing was imported.
        return fail(path + ": the index could not be written back; crdtool repair restores the file");
    }
    std::cout << "imported " << cards.count << " cards into " << path << " (" << total << " cards now)\n";
    return kExitOk;
}

// Prints the number of every idea card that matches `criteria` (JSON names
// as in export) by the search engine's rule, in card order. Exit 0 with
// matches, 1 with none, 2 when the criteria are wrong or the file cannot be
// read.
int cmd_find(const std::string& path, const Json& criteria) {
    // Takes the place of fail() in this command, where exit code 1 already means that no card
    // matches.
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
        return refuse(path + ": not an idea file (its layout is \"" + im.layout.name() + "\")");
    }
    // The copy's buffer holds the criteria, and the file's own layout stays untouched.
    CardLayout query = im.layout;
    // Criteria go through the same checks as an imported card, so a text too long for its field or
    // a day of 32 is refused here instead of never matching.
    const std::vector<std::string> faults = fill_card(query, criteria);
    if (!faults.empty()) {
        for (const auto& fault : faults) {
            std::cerr << "crdtool: " << fault << "\n";
        }
        return kExitUsage;
    }
    // The engine walks the index where a closed file keeps it; a file left
    // open has it only as recovered, which is handed over in memory.
    File* index = opened->file.get();
    uint64_t index_offset = im.header.index_offset;
    // Declared before the File opened from it, so that it is destroyed after that File. Both must
    // live until the search loop has ended.
    MemoryFileSystem recovered;
    std::unique_ptr<File> recovered_index;
    if (im.index_source != IndexSource::DataFile) {
        std::vector<uint8_t> bytes(im.index.size() * kIndexEntrySize);
        for (size_t i = 0; i < im.index.size(); ++i) {
            // Entries are written one after another in the file format, entry i at byte i *
            // kIndexEntrySize, which is the form the engine reads from a closed file.
            im.index[i].encode(std::span(bytes).subspan(i * kIndexEntrySize).first<kIndexEntrySize>());
        }
        recovered.set_contents("index", std::move(bytes));
        if (!recovered.open("index", OpenMode::OpenExisting, Access::ReadOnly, &recovered_index).is_ok()) {
            return refuse(path + ": the recovered index cannot be searched");
        }
        index = recovered_index.get();
        // The file in memory holds nothing but the index, so it starts at 0 instead of at the
        // header's offset.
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
    // `found` counts from 0 and the output from 1. With matches in cards 3 and 7, found is 2 and
    // then 6, "3" and "7" are printed, and the searches start at 0, 3 and 7. Starting at found + 1
    // keeps a card from being found twice.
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
    // NoMatch is the normal end, even after matches. Any other status means that the search broke
    // off, and the exit code is 2 although matches may have been printed.
    if (st != SearchStatus::NoMatch) {
        // `next` is the 0-based start of the failed search and so equals the 1-based number of the
        // last card found, or 0 if there was none.
        return refuse(path + ": the cards after card " + std::to_string(next) + " cannot be read");
    }
    return matches > 0 ? kExitOk : kExitFailed;
}

int cmd_check(const std::string& path) {
    std::string error;
    auto opened = read_image(path, DamagedIndex::Refuse, &error);
    if (!opened) {
        return fail(error);
    }
    const CardFileImage& im = opened->image;
    // Damage is the answer to this command's question, so it goes to standard output, while a file
    // that could not be opened is reported through fail().
    if (im.status != OpenStatus::Success) {
        std::cout << path << ": damaged: " << im.reason << "\n";
        return kExitFailed;
    }
    // Here a file left open fails the check even if its work index is intact; list and export
    // would show its cards with a notice.
    if (im.left_open) {
        std::cout << path << ": left open; ";
        if (im.work_index_problem.empty()) {
            std::cout << "its work index file " << path_basename(im.work_index_path) << " is intact ("
                      << im.index.size() << " cards)";
        } else {
            std::cout << im.work_index_problem << ", so the index must be rebuilt from the records";
        }
        std::cout << "; crdtool repair restores it\n";
        return kExitFailed;
    }
    // Warnings that cmd_info prints as mere notes count as inconsistencies here and lead to exit
    // code 1.
    std::vector<std::string> faults = im.warnings;
    std::vector<uint8_t> record(im.record_size());
    for (size_t i = 0; i < im.index.size(); ++i) {
        size_t got = 0;
        // Reads each record singly instead of through for_each_record, which stops at the first
        // failure, so all bad cards are listed. A read that ends early counts as a failure too.
        if (!opened->file->read_at(im.index[i].record_offset, record, &got).is_ok() || got != record.size()) {
            faults.push_back("card " + std::to_string(i + 1) + " cannot be read");
        } else if (std::string fault = card_fault(im.layout, record); !fault.empty()) {
            faults.push_back("card " + std::to_string(i + 1) + " has " + fault);
        }
    }
    if (!faults.empty()) {
        for (const auto& f : faults) {
            std::cout << path << ": inconsistent: " << f << "\n";
        }
        return kExitFailed;
    }
    std::cout << path << ": whole: " << im.index.size() << " cards, " << im.dead_space
              << " bytes of dead space\n";
    return kExitOk;
}

int cmd_repair(const std::string& path) {
    RecoveryReport report;
    // Allows the index to be rebuilt from the records, where cmd_import refuses a damaged one.
    OpenStatus st = recover_card_file(FileSystem::real(), Clock::system(), nullptr, path, nullptr,
                                      DamagedIndex::RebuildFromRecords, &report);
    if (st != OpenStatus::Success) {
        // For a file in use the status words are the whole reason; any other failure gives the
        // report's detail with the status in brackets.
        const std::string why = st == OpenStatus::InUse
                                    ? std::string(to_string(st))
                                    : report.detail + " (" + std::string(to_string(st)) + ")";
        return fail(path + ": " + why + "; the file is unchanged");
    }
    // Success without a rewrite means that the file needed no repair, so it was left as it is.
    if (!report.rewritten) {
        std::cout << path << ": nothing to repair: the file is whole\n";
    } else {
        std::cout << path << ": " << report.detail << "\n";
    }
    return kExitOk;
}

}  // namespace
}  // namespace notionex

int main(int argc, char** argv) {
    using namespace notionex;
    CLI::App app{"Looks at, exports, imports, checks and repairs card files (.CRD)."};
    // Exactly one subcommand must be given, which lets the end of main take repair for granted
    // once the others are ruled out.
    app.require_subcommand(1);
    app.footer(
        "Exit codes: 0 done (check: whole), 1 damaged, left open, in use or refused, 2 wrong command line.\n"
        "find: 0 cards match, 1 none does, 2 wrong criteria or a file it cannot read.\n"
        "A file that another program (NOTIONEX) has open is in use: it is neither read nor changed.\n"
        "Texts are UTF-8 outside and the DOS character set inside the file.");
    // The options write into these during parsing. All subcommands share `path`, as only one of
    // them runs; the initial values are the defaults that the help texts name.
    std::string path, format = "json", from, layout = "ideas";

    auto* info = app.add_subcommand("info", "header, layout, counts, dead space, open state");
    auto* list = app.add_subcommand("list", "one line a card: number, date, category, title");
    auto* exp = app.add_subcommand("export", "all cards as JSON, CSV or Markdown on standard output");
    auto* imp =
        app.add_subcommand("import", "append cards from a JSON array (creates the file when missing)");
    auto* check = app.add_subcommand("check", "exit 0 when the file is whole, 1 with the reason when not");
    auto* repair = app.add_subcommand("repair", "recover a file left open or with a damaged index");
    auto* find = app.add_subcommand(
        "find",
        "numbers of the idea cards that match any one criterion (parts of texts, any case), one a line");
    for (auto* sub : {info, list, exp, imp, check, repair, find}) {
        sub->add_option("FILE", path, "card file")->required();
    }
    // Criteria of find, under the JSON names of export.
    struct Criterion {
        const char* key;
        const char* help;
    };
    // The keys become option names such as --title and are later passed to fill_card, so they must
    // be spelled as in kIdeaKeys.
    const Criterion text_criteria[] = {
        {"weekday", "part of the day of the week"},
        {"month", "part of the month's name"},
        {"title", "part of the title"},
        {"category", "part of the category"},
        {"description", "part of a line of the description (the first line of TEXT is used)"},
    };
    const Criterion number_criteria[] = {{"day", "the day of the month"}, {"year", "the year"}};
    // Each option keeps a reference to its value here until parsing. A map leaves its elements in
    // place when others are added; a vector would move them as it grows.
    std::map<std::string, std::string> find_texts;
    std::map<std::string, int> find_numbers;
    // Keeps the options so that their count can be asked for after parsing; the criteria are built
    // in this order.
    std::vector<std::pair<std::string, CLI::Option*>> find_options;
    for (const auto& c : text_criteria) {
        find_options.emplace_back(c.key,
                                  find->add_option(std::string("--") + c.key, find_texts[c.key], c.help));
    }
    for (const auto& c : number_criteria) {
        find_options.emplace_back(c.key,
                                  find->add_option(std::string("--") + c.key, find_numbers[c.key], c.help));
    }
    exp->add_option("--format", format, "json (default), csv or md")
        ->check(CLI::IsMember({"json", "csv", "md"}));
    imp->add_option(
           "--from", from,
           "JSON array of cards (at most 16 MiB and 65,535 cards), - for standard input; the cards are "
           "added together or, if one is refused or a write fails, not at all")
        ->required();
    imp->add_option("--layout", layout, "layout of a new file: ideas (default), quote or resource")
        ->check(CLI::IsMember({"ideas", "quote", "resource"}));
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help and version requests end with 0, real mistakes with 2.
        int code = app.exit(e);
        // The library has error codes of its own for different mistakes; all of them become 2
        // here.
        return code == 0 ? kExitOk : kExitUsage;
    }
    if (*info)
        return cmd_info(path);
    if (*list)
        return cmd_list(path);
    if (*exp)
        return cmd_export(path, format);
    if (*imp)
        return cmd_import(path, from, layout);
    if (*check)
        return cmd_check(path);
    if (*find) {
        nlohmann::ordered_json criteria = nlohmann::ordered_json::object();
        for (const auto& [key, option] : find_options) {
            // Only options that were given become criteria. A --day left out still has the value 0
            // in the map, which fill_card would refuse as out of range.
            if (option->count() > 0) {
                // Registering the options created an entry for each text key, so being in this map
                // tells a text criterion from a number.
                if (find_texts.count(key)) {
                    criteria[key] = find_texts[key];
                } else {
                    criteria[key] = find_numbers[key];
                }
            }
        }
        return cmd_find(path, criteria);
    }
    // Only repair is left, since the parser demands one subcommand and the six others have
    // returned above.
    return cmd_repair(path);
}
