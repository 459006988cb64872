/*
 * Reads a JSON array of cards in one forward pass, without building a tree, and gives each card to
 * a CardTaker as it is read. Each method starts at the next byte not yet taken and takes just what
 * belongs to its part of the grammar, leaving the byte after it for its caller to judge. The first
 * syntax error refuses the whole text and stops the reading, whereas a well-formed element that is
 * no object is refused as one card. Names and values are unescaped into two reused strings, so
 * memory does not grow with the input.
 */
#include "tools/crdtool/json_card_reader.h"

#include <cstdint>
#include <limits>
#include <string>

#include "platform/text/byte_runs.h"
#include "platform/text/dos_charset.h"

namespace notionex::crdtool {
namespace {

// Validates UTF-8 a byte at a time, across the pieces of the input: the
// well-formed sequences of RFC 3629 (no overlong forms, no surrogates,
// nothing past U+10FFFF), as JSON requires of its text.
class Utf8Check {
  public:
    // False when `b` cannot come next.
    bool take(uint8_t b) {
        // No sequence is open, so `b` must be ASCII or a lead byte. C0 and C1 could only begin
        // overlong forms and F5 and above would pass U+10FFFF, so these fail, as does a
        // continuation byte on its own.
        if (m_need == 0) {
            if (b < 0x80) {
                return true;
            }
            m_lo = 0x80;
            m_hi = 0xBF;
            if (b >= 0xC2 && b <= 0xDF) {
                m_need = 1;
            } else if (b >= 0xE0 && b <= 0xEF) {
                m_need = 2;
                // Only the first continuation byte has a narrower range. After E0 it starts at A0,
                // as E0 80 80 would be overlong; after ED it ends at 9F, as ED A0 80 would be the
                // surrogate U+D800.
                m_lo = b == 0xE0 ? 0xA0 : 0x80;
                m_hi = b == 0xED ? 0x9F : 0xBF;
            } else if (b >= 0xF0 && b <= 0xF4) {
                m_need = 3;
                // After F0, values below 90 would be overlong; after F4, 8F is the last that stays
                // within U+10FFFF.
                m_lo = b == 0xF0 ? 0x90 : 0x80;
                m_hi = b == 0xF4 ? 0x8F : 0xBF;
            } else {
                return false;
            }
            return true;
        }
        if (b < m_lo || b > m_hi) {
            return false;
        }
        // Later continuation bytes of the sequence may take the full range again.
        m_lo = 0x80;
        m_hi = 0xBF;
        --m_need;
        return true;
    }
    // Whether a sequence is still open.
    bool open() const { return m_need != 0; }

  private:
    int m_need = 0;  // continuation bytes still to come
    uint8_t m_lo = 0x80, m_hi = 0xBF;
};

// A recursive-descent parser. Its parsing methods return false only after a refusal has been given
// to the taker, so callers just pass the false on and report nothing themselves.
class JsonCardReader {
  public:
    JsonCardReader(ImportInput& input, CardTaker& taker) : m_in(input), m_taker(taker) {}

    // Reads the whole text: an optional byte-order mark, one array, and nothing but blanks after
    // it.
    void read() {
        // A byte-order mark before the text is not part of it.
        if (m_in.ensure(3) && m_in.rest().starts_with("\xEF\xBB\xBF")) {
            m_in.take(3);
        }
        int c = blank();
        // A text such as {"a":1} is read to its end to tell that it is valid JSON of the wrong
        // kind. An empty text, or one with more after the value, falls to invalid(); if value()
        // has already refused the text, that first reason stands.
        if (c != '[') {
            // Valid JSON of another kind is told apart from what is no JSON.
            if (c >= 0 && value(1, nullptr) && blank() < 0 && !m_failed) {
                refuse("expected a JSON array of cards");
            } else {
                invalid();
            }
            return;
        }
        m_in.take(1);
        c = blank();
        if (c == ']') {
            m_in.take(1);
        } else {
            for (;;) {
                // element() gives true for a card with faults, so the loop goes on to the next
                // one. It ends early only on a syntax error or when a batch could not be handed
                // on.
                if (!element() || m_taker.stopped()) {
                    return;
                }
                c = blank();
                if (c == ']') {
                    m_in.take(1);
                    break;
                }
                if (c != ',') {
                    invalid();
                    return;
                }
                m_in.take(1);
                // Leaves element() at the first byte of the next value. In [1,] that byte is the
                // closing bracket, which starts no value, so a trailing comma is refused.
                blank();
            }
        }
        if (blank() >= 0) {
            invalid();
        }
    }

  private:
    // Refuses the text with `why` (the first reason stands); returns false.
    bool refuse(std::string why) {
        if (!m_failed) {
            m_failed = true;
            m_taker.refuse(std::move(why));
        }
        return false;
    }
    // The text is no JSON at the next byte: a NUL there is said as such.
    bool invalid() {
        // peek() gives -1 at the end, so 0 is a real NUL. The byte at fault must not have been
        // taken yet, or the wrong one would be looked at. Messages count from 1: a NUL at offset 0
        // is byte 1.
        if (m_in.peek() == 0) {
            return refuse("a NUL byte (byte " + std::to_string(m_in.offset() + 1) + "), which no text holds");
        }
        return refuse("not valid JSON");
    }

    // Skips blanks; the byte after them, -1 at the end.
    int blank() {
        for (;;) {
            const int c = m_in.peek();
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
                return c;
            }
            m_in.take(1);
        }
    }

    // One element of the top array: a card.
    bool element() {
        // An element that is no object is still read through, so that the reader stands behind it
        // and the cards after it keep their right numbers.
        if (m_in.peek() != '{') {
            if (!value(2, nullptr)) {
                return false;
            }
            m_taker.refuse_card("is not a JSON object");
            return true;
        }
        m_in.take(1);
        // A syntax error further on returns without end_card, so a half-read card never reaches
        // the batch.
        m_taker.begin_card();
        int c = blank();
        if (c == '}') {
            m_in.take(1);
            m_taker.end_card();
            return true;
        }
        for (;;) {
            if (c != '"') {
                return invalid();
            }
            m_in.take(1);
            bool cut = false;
            if (!string(&m_key, &cut)) {
                return false;
            }
            if (blank() != ':') {
                return invalid();
            }
            m_in.take(1);
            blank();
            FieldValue v;
            // The array is at depth 1 and the card at 2, so a field's value is at 3. It is read
            // into m_text, which leaves the name in m_key intact for the lookup below.
            if (!value(3, &v)) {
                return false;
            }
            // A cut name counts as unknown, since its kept part might equal a real field's name.
            const int index = cut ? -1 : m_taker.field_index(m_key);
            if (index < 0) {
                m_taker.unknown_field(m_key);
            } else {
                m_taker.field(static_cast<size_t>(index), v);
            }
            c = blank();
            if (c == '}') {
                m_in.take(1);
                break;
            }
            if (c != ',') {
                return invalid();
            }
            m_in.take(1);
            c = blank();
        }
        m_taker.end_card();
        return true;
    }

    // A value at nesting depth `depth` (the top array is at 1); its text or
    // number in `*v` when given (anything else: Other).
    bool value(int depth, FieldValue* v) {
        const int c = m_in.peek();
        // Reset first, so that a value which sets nothing below (true, null, 1.5, an array) does
        // not show the kind of an earlier one.
        if (v != nullptr) {
            *v = FieldValue{};
        }
        if (c == '"') {
            m_in.take(1);
            bool cut = false;
            if (!string(&m_text, &cut)) {
                return false;
            }
            if (v != nullptr) {
                v->kind = FieldValue::Kind::Text;
                v->text = m_text;
                v->cut = cut;
            }
            return true;
        }
        if (c == '-' || (c >= '0' && c <= '9')) {
            return number(v);
        }
        if (c == 't') {
            return word("true");
        }
        if (c == 'f') {
            return word("false");
        }
        if (c == 'n') {
            return word("null");
        }
        if (c != '[' && c != '{') {
            return invalid();
        }
        // Checked before going deeper, so the input cannot drive the recursion past kMaxJsonDepth.
        if (depth > kMaxJsonDepth) {
            return refuse("arrays or objects nested more deeply than cards and their fields (byte " +
                          std::to_string(m_in.offset() + 1) + ")");
        }
        const bool object = c == '{';
        const int close = object ? '}' : ']';
        m_in.take(1);
        int next = blank();
        if (next == close) {
            m_in.take(1);
            return true;
        }
        for (;;) {
            if (object) {
                bool cut = false;
                if (next != '"') {
                    return invalid();
                }
                m_in.take(1);
                // Names inside a nested object are checked for syntax but not kept. Passing no
                // string also keeps m_key, the card's field name, from being overwritten.
                if (!string(nullptr, &cut)) {
                    return false;
                }
                if (blank() != ':') {
                    return invalid();
                }
                m_in.take(1);
                blank();
            }
            if (!value(depth + 1, nullptr)) {
                return false;
            }
            next = blank();
            if (next == close) {
                m_in.take(1);
                return true;
            }
            if (next != ',') {
                return invalid();
            }
            m_in.take(1);
            next = blank();
        }
    }

    // Takes the letters of `w` and nothing more. In truex the word passes, and the caller then
    // refuses the x, which is neither a comma nor a closing bracket.
    bool word(std::string_view w) {
        for (const char expected : w) {
            if (m_in.peek() != static_cast<uint8_t>(expected)) {
                return invalid();
            }
            m_in.take(1);
        }
        return true;
    }

    // A number; a whole one (no fraction, no exponent) is an Integer, held
    // as the nearest 64-bit number when it is beyond them.
    bool number(FieldValue* v) {
        const bool negative = m_in.peek() == '-';
        if (negative) {
            m_in.take(1);
        }
        int c = m_in.peek();
        if (c < '0' || c > '9') {
            return invalid();
        }
        uint64_t magnitude = 0;
        bool beyond = false;
        // A leading zero stands alone: for 012 only the 0 is taken, and the caller refuses the 1
        // that follows.
        if (c == '0') {
            m_in.take(1);
        } else {
            while (c >= '0' && c <= '9') {
                const auto digit = static_cast<uint64_t>(c - '0');
                // Tests for overflow before multiplying. With magnitude 1844674407370955161, a
                // digit 5 gives exactly the largest uint64_t and passes, while a 6 sets `beyond`.
                // From then on the magnitude stands still, but the digits are still taken.
                beyond = beyond || magnitude > (std::numeric_limits<uint64_t>::max() - digit) / 10;
                magnitude = beyond ? magnitude : magnitude * 10 + digit;
                m_in.take(1);
                c = m_in.peek();
            }
        }
        bool whole = true;
        c = m_in.peek();
        if (c == '.') {
            whole = false;
            m_in.take(1);
            if (!digits()) {
                return false;
            }
            c = m_in.peek();
        }
        if (c == 'e' || c == 'E') {
            whole = false;
            m_in.take(1);
            c = m_in.peek();
            if (c == '+' || c == '-') {
                m_in.take(1);
            }
            if (!digits()) {
                return false;
            }
        }
        // 2.0 and 2e3 are valid JSON but not whole here, so `*v` keeps the kind it was reset to.
        if (v != nullptr && whole) {
            constexpr uint64_t kMost = std::numeric_limits<int64_t>::max();
            v->kind = FieldValue::Kind::Integer;
            // For -9223372036854775808 the magnitude is one more than kMost, so it takes this
            // branch and gets the minimum, which is its exact value. The negation below therefore
            // cannot overflow.
            if (beyond || magnitude > kMost) {
                v->number =
                    negative ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
            } else {
                v->number = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
            }
        }
        return true;
    }

    // One or more digits.
    bool digits() {
        int c = m_in.peek();
        if (c < '0' || c > '9') {
            return invalid();
        }
        while (c >= '0' && c <= '9') {
            m_in.take(1);
            c = m_in.peek();
        }
        return true;
    }

    // Four hexadecimal digits of a \u escape.
    bool hex4(char32_t* out) {
        *out = 0;
        // Each digit shifts the earlier ones up by four bits: 00e9 gives 0, 0, 0xE and then 0xE9.
        // Fewer than four digits are refused.
        for (int i = 0; i < 4; ++i) {
            const int c = m_in.peek();
            int d = -1;
            if (c >= '0' && c <= '9') {
                d = c - '0';
            } else if (c >= 'a' && c <= 'f') {
                d = c - 'a' + 10;
            } else if (c >= 'A' && c <= 'F') {
                d = c - 'A' + 10;
            }
            if (d < 0) {
                return invalid();
            }
            *out = (*out << 4) | static_cast<char32_t>(d);
            m_in.take(1);
        }
        return true;
    }

    // The rest of a string whose opening quote was taken, unescaped into
    // `*out` (when given) up to kMaxTextBytes; `*cut` when it was longer.
    bool string(std::string* out, bool* cut) {
        if (out != nullptr) {
            out->clear();
        }
        const auto keep = [&](std::string_view bytes) { keep_text(out, bytes, cut); };
        // Lives outside the loop, because a character's bytes may be split between two pieces of
        // the input.
        Utf8Check utf8;
        for (;;) {
            const std::string_view rest = m_in.rest();
            if (rest.empty()) {
                if (!m_in.more()) {
                    return invalid();
                }
                continue;
            }
            // Plain ASCII eight bytes at a time; the rest one by one.
            size_t i = 0;
            uint8_t b = 0;
            while (i < rest.size()) {
                // The quick run is used only between characters. Inside an open sequence the next
                // byte must go to the check, or an ASCII byte in the middle of a character would
                // be skipped unnoticed.
                if (!utf8.open()) {
                    i += plain_run(
                        rest, i,
                        [](uint64_t x) {
                            return any_equal(x, '"') | any_equal(x, '\\') | any_below(x, 0x20) | any_high(x);
                        },
                        [](uint8_t c) { return c != '"' && c != '\\' && c >= 0x20 && c < 0x80; });
                    if (i == rest.size()) {
                        break;
                    }
                }
                b = static_cast<uint8_t>(rest[i]);
                if (b == '"' || b == '\\' || b < 0x20) {
                    break;
                }
                if (!utf8.take(b)) {
                    // The bytes before the bad one are taken so that invalid() looks at the bad
                    // one itself.
                    m_in.take(i);
                    return invalid();
                }
                ++i;
            }
            // Kept before more bytes are read, since reading on reuses the buffer that `rest`
            // points into.
            keep(rest.substr(0, i));
            m_in.take(i);
            // The piece ended inside the string, perhaps inside a character; the next round reads
            // on with the check as it stands.
            if (i == rest.size()) {
                continue;
            }
            // A quote, backslash or control byte came while continuation bytes were still due.
            if (utf8.open()) {
                return invalid();
            }
            // JSON wants control characters escaped. The byte is left untaken, so a NUL is
            // reported as one.
            if (b < 0x20) {
                return invalid();
            }
            m_in.take(1);
            if (b == '"') {
                return true;
            }
            // peek() reads the next piece when needed, so a backslash may be the last byte of a
            // piece.
            const int e = m_in.peek();
            char one = 0;
            switch (e) {
                case '"':
                case '\\':
                case '/':
                    one = static_cast<char>(e);
                    break;
                case 'b':
                    one = '\b';
                    break;
                case 'f':
                    one = '\f';
                    break;
                case 'n':
                    one = '\n';
                    break;
                case 'r':
                    one = '\r';
                    break;
                case 't':
                    one = '\t';
                    break;
                case 'u':
                    break;
                default:
                    return invalid();
            }
            m_in.take(1);
            if (e != 'u') {
                keep(std::string_view(&one, 1));
                continue;
            }
            char32_t ch = 0;
            if (!hex4(&ch)) {
                return false;
            }
            if (ch >= 0xDC00 && ch <= 0xDFFF) {
                return invalid();  // the second half of a pair, alone
            }
            if (ch >= 0xD800 && ch <= 0xDBFF) {
                // The first half of a pair: the second must follow.
                char32_t low = 0;
                if (m_in.peek() != '\\') {
                    return invalid();
                }
                m_in.take(1);
                if (m_in.peek() != 'u') {
                    return invalid();
                }
                m_in.take(1);
                if (!hex4(&low)) {
                    return false;
                }
                if (low < 0xDC00 || low > 0xDFFF) {
                    return invalid();
                }
                ch = 0x10000 + ((ch - 0xD800) << 10) + (low - 0xDC00);
            }
            std::string utf8_bytes;
            append_utf8(&utf8_bytes, ch);
            keep(utf8_bytes);
        }
    }

    ImportInput& m_in;
    CardTaker& m_taker;
    // Set by the first refusal, so that later ones on the way out do not replace its reason.
    bool m_failed = false;
    std::string m_key;   // the name of the field being read
    std::string m_text;  // the text of the value being read
};

}  // namespace

void read_json_cards(ImportInput& input, CardTaker& taker) {
    JsonCardReader(input, taker).read();
}

}  // namespace notionex::crdtool
