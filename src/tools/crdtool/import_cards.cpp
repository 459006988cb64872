/*
 * Turns JSON or CSV text into whole card records and hands them on in batches. A reader drives one
 * CardTaker, which fills the layout's single buffer for the card in hand, checks it and appends it
 * to the batch being gathered. A faulty card ends the handing on for good, though the reading goes
 * on so that later faults are told of too. finish hands on the last, partly filled batch and moves
 * the summary out, so it is called once and last.
 */
#include "tools/crdtool/import_cards.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "platform/text/multi_line_text.h"
#include "tools/crdtool/csv.h"
#include "tools/crdtool/json_card_reader.h"

namespace notionex::crdtool {
namespace {

// A name from the input as a message shows it: escaped, and cut (at a
// character's start) when it is longer than a name would be.
std::string shown_name(std::string_view name) {
    constexpr size_t kShown = 60;
    if (name.size() <= kShown) {
        return shown_text(name);
    }
    // name[end] is the first byte left out. While it is a continuation byte (10xxxxxx) the cut
    // would split a character, so it moves back: with a two-byte character at 59 and 60, end goes
    // from 60 to 59 and the whole character is dropped.
    size_t end = kShown;
    while (end > 0 && (static_cast<uint8_t>(name[end]) & 0xC0) == 0x80) {
        --end;
    }
    return shown_text(name.substr(0, end)) + "...";
}

}  // namespace

CardTaker::CardTaker(CardLayout& layout, CardBatch batch)
    : m_layout(layout), m_batch(std::move(batch)), m_fields(json_fields(layout)) {
    // The map holds views of the names, not copies, so the names must stay in place for as long as
    // the taker is used.
    for (size_t i = 0; i < m_fields.size(); ++i) {
        m_by_key.emplace(m_fields[i].first, i);
    }
    // Cards are numbered from 1, so 0 means that the field has not been given in any card yet.
    m_given_in.assign(m_fields.size(), 0);
}

int CardTaker::field_index(std::string_view key) const {
    const auto it = m_by_key.find(key);
    return it == m_by_key.end() ? -1 : static_cast<int>(it->second);
}

// Once this is false it stays false: the faults and the count only grow, and neither a refusal nor
// a stop is withdrawn.
bool CardTaker::taking() const {
    return m_in.faults.empty() && m_in.faults_not_shown == 0 && m_in.refusal.empty() && !m_in.stopped &&
           m_in.count <= kMaxImportCards;
}

// The fault is told under the current count, so the card must have been counted before this is
// called.
void CardTaker::note(std::string fault) {
    if (m_in.faults.size() < kMaxFaultsShown) {
        m_in.faults.push_back("card " + std::to_string(m_in.count) + ": " + fault);
    } else {
        ++m_in.faults_not_shown;
    }
}

void CardTaker::begin_card() {
    ++m_in.count;
    m_counted_only = m_in.count > kMaxImportCards;
    if (m_counted_only) {
        return;
    }
    m_layout.clear_buffer();
    m_card_faults.clear();
    m_card_faults_not_kept = 0;
}

// Fills one field of the layout's buffer and keeps a fault, if there is one, with the card until
// end_card. The fault carries the field's index so that a later value for the same field can
// withdraw it.
void CardTaker::field(size_t index, const FieldValue& value) {
    if (m_counted_only) {
        return;
    }
    const auto& [key, f] = m_fields[index];
    // Comparing with the card's number saves clearing m_given_in for each card: a mark left by
    // card 4 no longer matches while card 5 is read.
    if (m_given_in[index] == m_in.count) {
        // Given again: the earlier value and its fault are forgotten.
        std::erase_if(m_card_faults,
                      [&](const auto& fault) { return fault.first == static_cast<int>(index); });
        // The field is blanked so that nothing of a longer earlier value stays behind a shorter
        // later one. Zeroing also wipes the max-lines word of a multi-line field, so that is set
        // again.
        const auto data = m_layout.field_data(*f);
        std::fill(data.begin(), data.end(), uint8_t{0});
        if (f->is_multi_line()) {
            MultiLineText::set_max_lines_word(data, f->max_lines);
        }
    }
    m_given_in[index] = m_in.count;
    if (auto fault = m_filler.fill(m_layout, *f, key, value, Purpose::Stored)) {
        if (m_card_faults.size() < kMaxFaultsShown) {
            m_card_faults.emplace_back(static_cast<int>(index), std::move(*fault));
        } else {
            ++m_card_faults_not_kept;
        }
    }
}

void CardTaker::unknown_field(std::string_view key) {
    if (m_counted_only) {
        return;
    }
    if (m_card_faults.size() < kMaxFaultsShown) {
        // The -1 matches no field's index, so a field given again never removes this fault.
        m_card_faults.emplace_back(-1, "has no field \"" + shown_name(key) + "\"");
    } else {
        ++m_card_faults_not_kept;
    }
}

void CardTaker::end_card() {
    if (m_counted_only) {
        return;
    }
    const auto buffer = m_layout.buffer();
    // All zero: the first byte is, and every byte equals the one before it.
    if (m_card_faults.empty() && !buffer.empty() && buffer[0] == 0 &&
        std::memcmp(buffer.data(), buffer.data() + 1, buffer.size() - 1) == 0) {
        m_card_faults.emplace_back(
            -1, "is empty, and a card of nothing but zero bytes cannot be told from free space");
    }
    // The card's faults join the report only here, since until the card ends a repeated field
    // could still have withdrawn one.
    for (auto& fault : m_card_faults) {
        note(std::move(fault.second));
    }
    m_in.faults_not_shown += m_card_faults_not_kept;
    // After a fault in any card the gathered records are dropped, this card's among them. Batches
    // handed on earlier are not called back from here.
    if (!taking()) {
        m_records.clear();
        return;
    }
    m_records.insert(m_records.end(), buffer.begin(), buffer.end());
    // The batch is measured in bytes: with records of 100 bytes it is handed on at 204800, which
    // is 2048 cards.
    if (m_records.size() >= kCardsPerBatch * buffer.size()) {
        m_in.stopped = !m_batch(m_records);
        m_records.clear();
    }
}

// Counts the card itself, so it must not follow a begin_card for the same card. Past
// kMaxImportCards the card is counted but no fault is noted.
void CardTaker::refuse_card(const std::string& fault) {
    ++m_in.count;
    if (m_in.count <= kMaxImportCards) {
        note(fault);
        m_records.clear();
    }
}

void CardTaker::refuse(std::string why) {
    if (m_in.refusal.empty()) {
        m_in.refusal = std::move(why);
    }
    m_records.clear();
}

ImportedCards CardTaker::finish() {
    if (taking() && !m_records.empty()) {
        m_in.stopped = !m_batch(m_records);
        m_records.clear();
    }
    return std::move(m_in);
}

namespace {

// The header row names the fields, each once; each other row is a card. A
// cell of a number field that holds a whole number is that number.
void read_csv_cards(ImportInput& input, CardTaker& taker) {
    CsvReader reader(input);
    CsvRow header, row;
    std::string error;
    const JsonFields& fields = taker.fields();
    // One cell more than there are fields: then such a header names a field
    // twice or a column that is none, which is told of.
    if (!reader.next_row(&header, fields.size() + 1, &error)) {
        taker.refuse(error.empty() ? "no header row (the names of the fields)" : error);
        return;
    }
    std::vector<size_t> field_of(header.kept);
    std::vector<bool> is_number(header.kept), named(fields.size());
    for (size_t i = 0; i < header.kept; ++i) {
        const std::string& name = header.cells[i];
        // A name that was cut is never looked up, since the part kept could happen to equal a
        // field's name.
        const int index = header.cut[i] ? -1 : taker.field_index(name);
        if (index < 0) {
            std::string names;
            for (const auto& [key, f] : fields) {
                names += (names.empty() ? "" : ", ") + shown_text(key);
            }
            taker.refuse("the header's column " + std::to_string(i + 1) + ", \"" + shown_name(name) +
                         "\", is not a field (the fields: " + names + ")");
            return;
        }
        if (named[static_cast<size_t>(index)]) {
            taker.refuse("the header names the field \"" + shown_text(name) + "\" twice");
            return;
        }
        named[static_cast<size_t>(index)] = true;
        field_of[i] = static_cast<size_t>(index);
        is_number[i] = fields[field_of[i]].second->type == kFieldTypeInteger;
    }
    while (reader.next_row(&row, header.count, &error)) {
        if (row.count != header.count) {
            // A row of the wrong width is refused alone and the reading goes on, so one report can
            // tell of several such rows.
            taker.refuse_card("has " + std::to_string(row.count) + " cells, the header " +
                              std::to_string(header.count));
            continue;
        }
        taker.begin_card();
        for (size_t i = 0; i < row.count; ++i) {
            const std::string& cell = row.cells[i];
            FieldValue value;
            value.kind = FieldValue::Kind::Text;
            value.text = cell;
            value.cut = row.cut[i] != 0;
            int64_t number = 0;
            const char* end = cell.data() + cell.size();
            if (is_number[i] && !cell.empty() && !value.cut &&
                std::from_chars(cell.data(), end, number).ptr == end) {
                value.kind = FieldValue::Kind::Integer;
                value.number = number;
            }
            taker.field(field_of[i], value);
        }
        taker.end_card();
        if (taker.stopped()) {
            return;
        }
    }
    // next_row gives false both at the end of the input and on a malformed row; only the error
    // text tells them apart.
    if (!error.empty()) {
        taker.refuse(error);
    }
}

}  // namespace

// The layout's buffer is the working space for each card in turn, so what it held before is lost.
ImportedCards read_cards(ImportInput& input, ImportFormat format, CardLayout& layout,
                         const CardBatch& batch) {
    CardTaker taker(layout, batch);
    if (format == ImportFormat::Json) {
        read_json_cards(input, taker);
    } else {
        read_csv_cards(input, taker);
    }
    return taker.finish();
}

ParsedCards parse_cards(std::string_view text, ImportFormat format, CardLayout& layout) {
    ParsedCards out;
    ImportInput input(text);
    // The batch handed over is cleared after the call, so its bytes are copied out here.
    out.summary = read_cards(input, format, layout, [&](std::span<const uint8_t> records) {
        out.records.insert(out.records.end(), records.begin(), records.end());
        return true;
    });
    return out;
}

}  // namespace notionex::crdtool
