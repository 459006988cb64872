// Writing cards: outside text made into the card buffer, and the cards of an
// import added to a card file.

#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cards/card_file.h"
#include "tools/crdtool/import_input.h"
#include "tools/crdtool/preamble.h"

namespace notionex::crdtool {

// What outside text is taken for: a card to store, which holds whatever the
// card file can (every character with a DOS form but NUL, any 16-bit
// number), or a search criterion, which is what a user can type on the search
// screen (no control codes; a number as its field takes it, 0 asking for
// nothing: a day from 0 to 999, a year from 0 to 65535).
enum class Purpose { Stored, Typed };

// Converts UTF-8 input to DOS text for `purpose`; on failure says which
// character (counted from 1) is refused, by its Unicode name, and why.
bool to_dos(std::string_view utf8, std::string* dos, std::string* why, Purpose purpose);

// One value of an outside card, a JSON value or a CSV cell, as a field takes
// it: a text, a whole number, or anything else (which no field takes).
struct FieldValue {
    enum class Kind : uint8_t { Text, Integer, Other };
    Kind kind = Kind::Other;
    std::string_view text;  // a text (its first kMaxTextBytes when `cut`)
    int64_t number = 0;     // a whole number (beyond 64 bits: the nearest 64-bit one)
    bool cut = false;       // the text was longer than kMaxTextBytes
};

// Stores outside values in the fields of a card buffer, one at a time,
// keeping its working buffers from one value to the next.
class FieldFiller {
  public:
    // Stores `value` in the field `f` (whose JSON name is `key`) of the card
    // buffer of `layout`; returns the fault, if any. In a multi-line field the
    // text's lines, separated by LF or CR LF, are its paragraphs, each wrapped
    // as the field wraps typing (MultiLineText); a CR of its own cannot be
    // stored in a line.
    std::optional<std::string> fill(CardLayout& layout, const FieldDef& f, std::string_view key,
                                    const FieldValue& value, Purpose purpose);

  private:
    std::string m_dos;                // the DOS text of the value
    std::vector<size_t> m_line_ends;  // where each of its paragraphs ends
    std::vector<std::string_view> m_lines;
};

// Fills the card buffer of `layout` from one JSON card; returns the faults.
std::vector<std::string> fill_card(CardLayout& layout, const Json& card, Purpose purpose);

// The card file an import adds to. It is opened (or, when it does not exist,
// made) when the first checked cards are given, so that an input refused
// early never touches it; their records go behind its cards as they come and
// are committed only by commit(), so that an import refused halfway leaves an
// existing file byte for byte as it was and no new one behind.
class ImportTarget {
  public:
    // `layout`: the file's own when it `exists`, else the one it is made with.
    ImportTarget(std::string path, const CardLayout& layout, bool exists);
    // Abandons what was not committed.
    ~ImportTarget();
    ImportTarget(const ImportTarget&) = delete;
    ImportTarget& operator=(const ImportTarget&) = delete;

    // Writes checked cards (whole card buffers, one after another) behind the
    // file's cards, not yet committed. False when the file cannot be opened or
    // made or the cards cannot be written; error() then says so.
    bool add(std::span<const uint8_t> records);
    // Takes back every card added: an existing file is left as it was, one
    // made by add() is removed.
    void abandon();
    // Commits the cards added, `count` in all (none left to add), says what was
    // done and returns the exit code.
    int commit(size_t count);
    const std::string& error() const { return m_error; }

  private:
    bool open();

    std::string m_path;
    CardLayout m_layout;  // the file's, bound to the handle
    bool m_exists = false;
    bool m_made = false;  // the file was made here
    FileIdentity m_made_identity;
    CardFile m_file;
    std::string m_error;
};

}  // namespace notionex::crdtool
