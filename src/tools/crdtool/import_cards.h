// The cards of an import, read from outside text a piece at a time and
// checked one by one: the whole ones are handed on in batches as they come,
// so that what is held at once stays the same whatever the size of the input.

#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "cards/card_layout.h"
#include "tools/crdtool/import_input.h"
#include "tools/crdtool/preamble.h"
#include "tools/crdtool/write.h"

namespace notionex::crdtool {

constexpr size_t kMaxImportCards = 65535;
// Faults told of one by one before the rest are only counted.
constexpr size_t kMaxFaultsShown = 20;
// Whole cards handed on together (a few MB of records).
constexpr size_t kCardsPerBatch = 2048;

// The formats import reads: those that export writes and that can be read
// back card for card (JSON: an array of objects under the field names; CSV: a
// header row of the field names, then one row a card).
enum class ImportFormat { Json, Csv };

// What an import came to.
struct ImportedCards {
    size_t count = 0;  // the cards read, taken or not
    std::vector<std::string> faults;
    size_t faults_not_shown = 0;
    // Why the text as a whole is refused (not valid JSON, not an array, a
    // malformed CSV row, ...); empty when it is not.
    std::string refusal;
    // The batch given on could not be written: reading stopped there.
    bool stopped = false;
};

// Takes whole card buffers, one after another; false to stop the import.
using CardBatch = std::function<bool(std::span<const uint8_t> records)>;

// Checks the cards that a reader finds, one at a time, into the card buffer
// of `layout`, and gives the whole ones to `batch`, kCardsPerBatch at a time,
// for as long as no card was refused (after that the rest are only checked,
// for the report). A reader gives each card as begin_card, its fields, then
// end_card, or as refuse_card alone.
class CardTaker {
  public:
    CardTaker(CardLayout& layout, CardBatch batch);

    // The data fields of the layout under their JSON names.
    const JsonFields& fields() const { return m_fields; }
    // The field of that name, as an index into fields(); -1 when none.
    int field_index(std::string_view key) const;

    void begin_card();
    // A field of the card (an index into fields()); given again, the later
    // value stands, as for a JSON object.
    void field(size_t index, const FieldValue& value);
    // A name that is no field of the layout.
    void unknown_field(std::string_view key);
    void end_card();
    // A card refused before it is read.
    void refuse_card(const std::string& fault);
    // The text as a whole is refused: nothing is taken.
    void refuse(std::string why);

    // Whether the last batch could not be written: the reader stops.
    bool stopped() const { return m_in.stopped; }
    // Gives on the last batch, when every card was taken, and says what the
    // import came to.
    ImportedCards finish();

  private:
    void note(std::string fault);
    bool taking() const;

    CardLayout& m_layout;
    CardBatch m_batch;
    JsonFields m_fields;
    std::unordered_map<std::string_view, size_t> m_by_key;
    FieldFiller m_filler;
    ImportedCards m_in;
    std::vector<uint8_t> m_records;  // the batch being gathered
    bool m_counted_only = false;     // the card is past the most imported at once
    // The faults of the card being read, each with the field it is of (-1:
    // none), and the fields given so far (the card number they were given in).
    std::vector<std::pair<int, std::string>> m_card_faults;
    size_t m_card_faults_not_kept = 0;
    std::vector<size_t> m_given_in;
};

// Reads the cards of `input` in `format` for `layout` and gives the whole
// ones to `batch`, as above.
ImportedCards read_cards(ImportInput& input, ImportFormat format, CardLayout& layout, const CardBatch& batch);

// The same for a text held whole, gathering the records of the cards taken
// (the fuzz target, tests).
struct ParsedCards {
    ImportedCards summary;
    std::vector<uint8_t> records;
};
ParsedCards parse_cards(std::string_view text, ImportFormat format, CardLayout& layout);

}  // namespace notionex::crdtool
