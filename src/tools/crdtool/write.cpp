#include "tools/crdtool/write.h"

#include <cstdio>
#include <iostream>

#include "cards/card_file.h"
#include "cards/card_text.h"
#include "cards/count_text.h"
#include "platform/clock.h"
#include "platform/dos_charset.h"
#include "platform/little_endian.h"
#include "platform/multi_line_text.h"
#include "platform/unicode_names.h"

namespace notionex::crdtool {

bool to_dos(const std::string& utf8, std::string* dos, std::string* why, Purpose purpose) {
    dos->clear();
    size_t pos = 0;
    for (size_t n = 1; pos < utf8.size(); ++n) {
        const size_t start = pos;
        const char32_t ch = next_utf8(utf8, &pos);
        const std::string which = "character " + std::to_string(n);
        if (ch == 0xFFFFFFFF) {
            char byte[8];
            std::snprintf(byte, sizeof byte, "0x%02X",
                          static_cast<unsigned>(static_cast<uint8_t>(utf8[start])));
            *why = which + " is not valid UTF-8 (byte " + byte + ")";
            return false;
        }
        // The character itself is shown only when it is visible.
        std::string shown = describe_character(ch);
        if (!(ch < 0x20 || (ch >= 0x7F && ch < 0xA0)))
            shown =
                std::string("\"").append(utf8, start, pos - start).append("\" (").append(shown).append(")");
        const std::optional<uint8_t> code = dos_from_unicode(ch);
        if (!code) {
            *why = which + ", " + shown + ", has no DOS form";
            return false;
        }
        if (*code == 0) {
            *why = which + ", " + shown + ", ends a text and cannot be stored inside one";
            return false;
        }
        if (purpose == Purpose::Typed && !is_typeable_dos(*code)) {
            *why = ch == *code ? which + ", " + shown + ", is a control character, which cannot be typed"
                               : which + ", " + shown + ", is what DOS shows for the control code " +
                                     std::to_string(*code) + ", which cannot be typed";
            return false;
        }
        dos->push_back(static_cast<char>(*code));
    }
    return true;
}

namespace {

// Stores the lines of `text` (separated by a line feed, or a carriage return
// and a line feed) in the multi-line field `f`; returns the fault or nothing.
std::optional<std::string> store_lines(CardLayout& layout, const FieldDef& f, const std::string& where,
                                       const std::string& text, Purpose purpose) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (!text.empty() && start <= text.size()) {
        const size_t nl = text.find('\n', start);
        size_t end = nl == std::string::npos ? text.size() : nl;
        if (nl != std::string::npos && end > start && text[end - 1] == '\r') {
            --end;
        }
        const std::string line_no = where + ", line " + std::to_string(lines.size() + 1) + ": ";
        std::string dos, why;
        if (!to_dos(text.substr(start, end - start), &dos, &why, purpose)) {
            return line_no + why;
        }
        if (const size_t cr = dos.find('\r'); cr != std::string::npos) {
            return line_no + "character " + std::to_string(cr + 1) +
                   ", U+000D CARRIAGE RETURN, ends a line and cannot be stored inside one";
        }
        if (dos.size() > f.cell_width()) {
            return line_no + std::to_string(dos.size()) + " characters, at most " +
                   std::to_string(f.cell_width()) + " fit";
        }
        lines.push_back(std::move(dos));
        if (nl == std::string::npos) {
            break;
        }
        start = nl + 1;
    }
    if (lines.size() > f.max_lines) {
        return where + ": " + std::to_string(lines.size()) + " lines, at most " +
               std::to_string(f.max_lines) + " fit";
    }
    if (!MultiLineText::set_lines(layout.field_data(f), lines, f.max_lines, f.cell_width())) {
        return where + ": does not fit";
    }
    return std::nullopt;
}

}  // namespace

std::vector<std::string> fill_card(CardLayout& layout, const Json& card, Purpose purpose) {
    std::vector<std::string> faults;
    layout.clear_buffer();
    if (!card.is_object()) {
        return {"is not a JSON object"};
    }
    auto fields = json_fields(layout);
    for (const auto& item : card.items()) {
        const std::string& key = item.key();
        const Json& value = item.value();
        auto it = std::find_if(fields.begin(), fields.end(), [&](const auto& f) { return f.first == key; });
        if (it == fields.end()) {
            faults.push_back("has no field \"" + shown_text(key) + "\"");
            continue;
        }
        const FieldDef& f = *it->second;
        auto data = layout.field_data(f);
        const std::string where = "field " + shown_text(key);
        if (f.type == kFieldTypeInteger) {
            // A card holds any 16-bit number; a criterion is a day or a year.
            const bool is_day = key == "day";
            const bool typed = purpose == Purpose::Typed;
            const int64_t lo = typed && is_day ? 1 : 0;
            const int64_t hi = !typed ? 65535 : is_day ? 31 : key == "year" ? 9999 : 65535;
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
        if (f.is_multi_line()) {
            if (auto fault = store_lines(layout, f, where, value.get<std::string>(), purpose)) {
                faults.push_back(std::move(*fault));
            }
            continue;
        }
        std::string dos, why;
        if (!to_dos(value.get<std::string>(), &dos, &why, purpose)) {
            faults.push_back(where + ": " + why);
        } else if (!set_field_text(data, dos)) {
            faults.push_back(where + ": " + std::to_string(dos.size()) + " characters, at most " +
                             std::to_string(data.size() - 1) + " fit");
        }
    }
    return faults;
}

int write_imported_cards(const std::string& path, CardLayout layout, bool exists,
                         std::span<const uint8_t> records, size_t count) {
    CardFile file(FileSystem::real(), Clock::system());
    OpenStatus st =
        file.open(exists ? CardOpenMode::OpenWithFileLayout : CardOpenMode::OpenOrCreate, path, layout);
    if (st != OpenStatus::Success) {
        const std::string why = file.last_reason().empty() ? problem_words(file.last_problem(), to_string(st))
                                                           : file.last_reason();
        return fail(path + ": cannot be opened (" + why + "); nothing imported");
    }
    if (file.last_recovery().rewritten) {
        std::cerr << "crdtool: " << path
                  << " was left open and has been recovered: " << file.last_recovery().detail << "\n";
    }
    // All cards in one change through the card file's batch append, which
    // close commits: their records go behind the others and are synced with
    // the index, so they appear together or not at all, at a cost that
    // follows them.
    const CardStatus appended = file.append_all(records, CardFile::Commit::AtClose);
    if (appended != CardStatus::Success) {
        const FileProblem problem = file.last_problem();
        (void)file.close();
        return fail(path + ": the cards could not be saved (" +
                    problem_words(problem, "the new file could not be written") + "); nothing imported");
    }
    const uint32_t total = file.count_and_position().count;
    if (file.close() != CloseStatus::Success) {
        return fail(
            path +
            ": the index could not be written back; nothing imported (crdtool repair restores the file)");
    }
    standard_output() << "imported " << counted(count, "card") << " into " << path << " ("
                      << counted(total, "card") << " now)\n";
    return kExitOk;
}

}  // namespace notionex::crdtool
