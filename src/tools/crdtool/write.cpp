#include "tools/crdtool/write.h"

#include <cstdio>
#include <iostream>

#include "cards/card_text.h"
#include "cards/count_text.h"
#include "platform/base/clock.h"
#include "platform/base/little_endian.h"
#include "platform/display/screen_objects.h"
#include "platform/text/byte_runs.h"
#include "platform/text/dos_charset.h"
#include "platform/text/multi_line_text.h"
#include "platform/text/unicode_names.h"

namespace notionex::crdtool {

namespace {

constexpr char32_t kNotUtf8 = 0xFFFFFFFF;

// Why the character at bytes [start, end) of `utf8` (decoded as `ch`, which
// has the DOS code `code`, if any) is refused; counted from 1 among the
// characters of `utf8`, which are well formed before it.
std::string refusal_of(std::string_view utf8, size_t start, size_t end, char32_t ch,
                       std::optional<uint8_t> code) {
    size_t n = 1;
    for (size_t pos = 0; pos < start; ++n) {
        (void)next_utf8(utf8, &pos);
    }
    const std::string which = "character " + std::to_string(n);
    if (ch == kNotUtf8) {
        char byte[8];
        std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned>(static_cast<uint8_t>(utf8[start])));
        return which + " is not valid UTF-8 (byte " + byte + ")";
    }
    // The character itself is shown only when it is visible.
    std::string shown = describe_character(ch);
    if (!(ch < 0x20 || (ch >= 0x7F && ch < 0xA0))) {
        shown = std::string("\"")
                    .append(utf8.substr(start, end - start))
                    .append("\" (")
                    .append(shown)
                    .append(")");
    }
    if (!code) {
        return which + ", " + shown + ", has no DOS form";
    }
    if (*code == 0) {
        return which + ", " + shown + ", ends a text and cannot be stored inside one";
    }
    return ch == *code ? which + ", " + shown + ", is a control character, which cannot be typed"
                       : which + ", " + shown + ", is what DOS shows for the control code " +
                             std::to_string(*code) + ", which cannot be typed";
}

}  // namespace

namespace {

constexpr size_t kAllTaken = std::string_view::npos;

// Appends the DOS form of `utf8` to `dos` when every character has one that
// a text of `purpose` holds; otherwise the byte offset of the first that has
// not (and `dos` holds the ones before it). With `line_ends`, the text is the
// lines of a multi-line field: a LF (or CR LF) ends a line instead, where each
// line ends in `dos` is noted, and a CR inside a line is refused.
size_t append_dos(std::string_view utf8, std::string* dos, Purpose purpose,
                  std::vector<size_t>* line_ends = nullptr) {
    size_t pos = 0;
    while (pos < utf8.size()) {
        // Printable ASCII is its own DOS code, whatever the text is for: a
        // run of it is taken at once.
        const size_t run = plain_run(
            utf8, pos,
            // Below 0x20, or 0x7F and above (0x7F + 1 carries into the high bit).
            [](uint64_t x) { return any_below(x, 0x20) | any_high(x + kEachByte) | any_high(x); },
            [](uint8_t b) { return b >= 0x20 && b < 0x7F; });
        dos->append(utf8.substr(pos, run));
        pos += run;
        if (pos == utf8.size()) {
            break;
        }
        if (line_ends != nullptr && (utf8[pos] == '\n' || utf8.substr(pos).starts_with("\r\n"))) {
            line_ends->push_back(dos->size());
            pos += utf8[pos] == '\n' ? 1 : 2;
            continue;
        }
        const size_t start = pos;
        const char32_t ch = next_utf8(utf8, &pos);
        const std::optional<uint8_t> code = ch == kNotUtf8 ? std::nullopt : dos_from_unicode(ch);
        if (!code || *code == 0 || (purpose == Purpose::Typed && !is_typeable_dos(*code)) ||
            (line_ends != nullptr && *code == '\r')) {
            return start;
        }
        dos->push_back(static_cast<char>(*code));
    }
    if (line_ends != nullptr && !utf8.empty()) {
        line_ends->push_back(dos->size());
    }
    return kAllTaken;
}

}  // namespace

bool to_dos(std::string_view utf8, std::string* dos, std::string* why, Purpose purpose) {
    dos->clear();
    const size_t start = append_dos(utf8, dos, purpose);
    if (start == kAllTaken) {
        return true;
    }
    size_t end = start;
    const char32_t ch = next_utf8(utf8, &end);
    *why = refusal_of(utf8, start, end, ch, ch == kNotUtf8 ? std::nullopt : dos_from_unicode(ch));
    return false;
}

namespace {

std::string where(std::string_view key) {
    return "field " + shown_text(key);
}

// Stores the paragraphs of `text` (separated by a line feed, or a carriage
// return and a line feed), each wrapped as the field wraps it, in the
// multi-line field `f`; returns the fault or nothing.
std::optional<std::string> store_paragraphs(CardLayout& layout, const FieldDef& f, std::string_view key,
                                            std::string_view text, Purpose purpose) {
    std::vector<std::string> paragraphs;
    size_t start = 0;
    while (!text.empty() && start <= text.size()) {
        const size_t nl = text.find('\n', start);
        size_t end = nl == std::string::npos ? text.size() : nl;
        if (nl != std::string::npos && end > start && text[end - 1] == '\r') {
            --end;
        }
        const auto line_no = [&] {
            return where(key) + ", line " + std::to_string(paragraphs.size() + 1) + ": ";
        };
        std::string dos, why;
        if (!to_dos(text.substr(start, end - start), &dos, &why, purpose)) {
            return line_no() + why;
        }
        if (const size_t cr = dos.find('\r'); cr != std::string::npos) {
            return line_no() + "character " + std::to_string(cr + 1) +
                   ", U+000D CARRIAGE RETURN, ends a line and cannot be stored inside one";
        }
        paragraphs.push_back(std::move(dos));
        if (nl == std::string::npos) {
            break;
        }
        start = nl + 1;
    }
    std::vector<std::string_view> lines;
    uint64_t soft = 0;
    for (const std::string& p : paragraphs) {
        MultiLineText::wrap(p, f.cell_width(), &lines, &soft);
    }
    if (lines.size() > f.max_lines) {
        return where(key) + ": " + std::to_string(lines.size()) + " lines" +
               (lines.size() > paragraphs.size()
                    ? " once wrapped at " + std::to_string(f.cell_width()) + " characters"
                    : "") +
               ", at most " + std::to_string(f.max_lines) + " fit";
    }
    const auto data = layout.field_data(f);
    if (!MultiLineText::set_lines(data, std::span<const std::string_view>(lines), f.max_lines,
                                  f.cell_width())) {
        return where(key) + ": does not fit";
    }
    MultiLineText::mark_breaks(data, soft, f.cell_width(), lines);
    return std::nullopt;
}

}  // namespace

std::optional<std::string> FieldFiller::fill(CardLayout& layout, const FieldDef& f, std::string_view key,
                                             const FieldValue& value, Purpose purpose) {
    auto data = layout.field_data(f);
    if (f.type == kFieldTypeInteger) {
        // A card holds any 16-bit number, and a criterion is what the search
        // screen's number field takes (0 asking for nothing).
        const int64_t lo = 0;
        const int64_t hi =
            purpose == Purpose::Typed ? largest_field_number(f.cell_width()) : kLargestFieldNumber;
        if (value.kind != FieldValue::Kind::Integer || value.number < lo || value.number > hi) {
            return where(key) + ": must be a whole number from " + std::to_string(lo) + " to " +
                   std::to_string(hi);
        }
        store_u16(data, 0, static_cast<uint16_t>(value.number));
        return std::nullopt;
    }
    if (value.kind != FieldValue::Kind::Text) {
        return where(key) + ": must be a text";
    }
    if (value.cut) {
        return where(key) + ": more than " + std::to_string(kMaxTextBytes) + " bytes of text, at most " +
               (f.is_multi_line() ? std::to_string(f.max_lines) + " lines of " +
                                        std::to_string(f.cell_width()) + " characters"
                                  : std::to_string(data.size() - 1) + " characters") +
               " fit";
    }
    // Most values are stored as they come, in one pass and without a word
    // of a message; one that is refused goes the careful way again, which
    // says where and why.
    m_dos.clear();
    if (!f.is_multi_line()) {
        if (append_dos(value.text, &m_dos, purpose) == kAllTaken && set_field_text(data, m_dos)) {
            return std::nullopt;
        }
        std::string dos, why;
        if (!to_dos(value.text, &dos, &why, purpose)) {
            return where(key) + ": " + why;
        }
        if (!set_field_text(data, dos)) {
            return where(key) + ": " + std::to_string(dos.size()) + " characters, at most " +
                   std::to_string(data.size() - 1) + " fit";
        }
        return std::nullopt;
    }
    // Each line of the text is a paragraph, wrapped as the field wraps it.
    const std::string_view text = value.text;
    m_line_ends.clear();
    if (append_dos(text, &m_dos, purpose, &m_line_ends) == kAllTaken && m_line_ends.size() <= f.max_lines) {
        m_lines.clear();
        uint64_t soft = 0;
        size_t from = 0;
        for (const size_t to : m_line_ends) {
            const std::string_view p = std::string_view(m_dos).substr(from, to - from);
            if (p.size() <= f.cell_width()) {
                m_lines.push_back(p);
            } else {
                MultiLineText::wrap(p, f.cell_width(), &m_lines, &soft);
            }
            from = to;
        }
        if (MultiLineText::set_lines(data, m_lines, f.max_lines, f.cell_width())) {
            MultiLineText::mark_breaks(data, soft, f.cell_width(), m_lines);
            return std::nullopt;
        }
    }
    return store_paragraphs(layout, f, key, text, purpose);
}

std::vector<std::string> fill_card(CardLayout& layout, const Json& card, Purpose purpose) {
    std::vector<std::string> faults;
    layout.clear_buffer();
    if (!card.is_object()) {
        return {"is not a JSON object"};
    }
    auto fields = json_fields(layout);
    FieldFiller filler;
    for (const auto& item : card.items()) {
        const std::string& key = item.key();
        const Json& json = item.value();
        auto it = std::find_if(fields.begin(), fields.end(), [&](const auto& f) { return f.first == key; });
        if (it == fields.end()) {
            faults.push_back("has no field \"" + shown_text(key) + "\"");
            continue;
        }
        FieldValue value;
        if (json.is_string()) {
            value.kind = FieldValue::Kind::Text;
            value.text = json.get_ref<const std::string&>();
        } else if (json.is_number_integer()) {
            value.kind = FieldValue::Kind::Integer;
            value.number = json.get<int64_t>();
        }
        if (auto fault = filler.fill(layout, *it->second, key, value, purpose)) {
            faults.push_back(std::move(*fault));
        }
    }
    return faults;
}

ImportTarget::ImportTarget(std::string path, const CardLayout& layout, bool exists)
    : m_path(std::move(path)),
      m_layout(layout),
      m_exists(exists),
      m_file(FileSystem::real(), Clock::system()) {}

ImportTarget::~ImportTarget() {
    abandon();
}

bool ImportTarget::open() {
    // An existing file is opened with the layout read from it: the cards were
    // made for that one, and a file changed meanwhile is refused. A new one
    // is only made where no file has appeared meanwhile.
    const OpenStatus st =
        m_file.open(m_exists ? CardOpenMode::OpenExisting : CardOpenMode::CreateNew, m_path, m_layout);
    if (st != OpenStatus::Success) {
        const std::string why = m_file.last_reason().empty()
                                    ? problem_words(m_file.last_problem(), to_string(st))
                                    : m_file.last_reason();
        m_error = m_path + ": cannot be opened (" + why + "); nothing imported";
        if (st == OpenStatus::HeldElsewhere)
            m_error += "; crdtool repair takes it over, for a machine that is gone";
        if (st == OpenStatus::NotCardFile) {
            if (const std::string repair = repair_sentence(m_path); !repair.empty())
                m_error += "; " + repair;
        }
        return false;
    }
    if (m_file.last_recovery().rewritten) {
        std::cerr << "crdtool: " << shown_text(m_path)
                  << " was left open and has been recovered: " << shown_text(m_file.last_recovery().detail)
                  << "\n";
    }
    m_made = !m_exists;
    if (m_made && !m_file.read_access().data->identity(&m_made_identity).is_ok()) {
        m_made_identity = {};
    }
    return true;
}

bool ImportTarget::add(std::span<const uint8_t> records) {
    if (!m_file.is_open() && !open()) {
        return false;
    }
    // The cards go behind the others through the card file's batch append,
    // left for close to commit: their records are synced with the index at
    // close, so they appear together or not at all, at a cost that follows
    // them.
    if (m_file.append_all(records, CardFile::Commit::AtClose) != CardStatus::Success) {
        m_error = m_path + ": the cards could not be saved (" +
                  problem_words(m_file.last_problem(), "the new file could not be written") +
                  "); nothing imported";
        return false;
    }
    return true;
}

void ImportTarget::abandon() {
    if (!m_file.is_open()) {
        return;
    }
    m_file.discard_left_to_close();
    // A file made here goes again, while its lock keeps every other program
    // out, and only when the name still stands for it.
    FileIdentity now;
    if (m_made && m_made_identity != FileIdentity{} && FileSystem::real().identity(m_path, &now).is_ok() &&
        now == m_made_identity) {
        (void)FileSystem::real().remove(m_path);
    }
    (void)m_file.close();
}

int ImportTarget::commit(size_t count) {
    if (!m_file.is_open() && !open()) {
        return fail(m_error);
    }
    const uint32_t total = m_file.count_and_position().count;
    if (m_file.close() != CloseStatus::Success) {
        // Through a printf format, whose words stay whole in the release build
        // (a text copied by pieces is cut into misspelt words for lintian).
        std::string text(m_path.size() + 128, '\0');
        text.resize(static_cast<size_t>(std::snprintf(
            text.data(), text.size(),
            "%s: the index could not be written back; nothing imported (crdtool repair restores the file)",
            m_path.c_str())));
        return fail(text);
    }
    standard_output() << "imported " << counted(count, "card") << " into " << shown_text(m_path) << " ("
                      << counted(total, "card") << " now)\n";
    return kExitOk;
}

}  // namespace notionex::crdtool
