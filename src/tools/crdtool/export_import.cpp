// Export (every card as JSON, CSV or Markdown) and import (cards from JSON or
// CSV as export writes them, checked before any is written).

#include <unistd.h>
#include <fstream>
#include <iostream>

#include <charconv>

#include "platform/file_system.h"
#include "tools/crdtool/commands.h"
#include "tools/crdtool/csv.h"
#include "tools/crdtool/export_writer.h"
#include "tools/crdtool/import_cards.h"
#include "tools/crdtool/write.h"

namespace notionex::crdtool {
namespace {

// Reads at most kMaxImportBytes of `from` (a file, or - for standard input).
bool read_import(const std::string& from, std::string* text, std::string* error) {
    std::ifstream file;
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
    while (*in && text->size() <= kMaxImportBytes) {
        in->read(chunk, sizeof chunk);
        text->append(chunk, static_cast<size_t>(in->gcount()));
    }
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

// Gathers the cards of an import as the parser finishes each.
class CardTaker {
  public:
    explicit CardTaker(CardLayout& layout) : layout_(layout) {}

    void take(const Json& card) {
        ++in.count;
        if (in.count > kMaxImportCards) {
            return;
        }
        std::vector<std::string> faults = fill_card(layout_, card, Purpose::Stored);
        const auto buffer = layout_.buffer();
        if (faults.empty() && std::all_of(buffer.begin(), buffer.end(), [](uint8_t b) { return b == 0; })) {
            faults.push_back("is empty, and a card of nothing but zero bytes cannot be told from free space");
        }
        note(faults);
        if (faults.empty()) {
            in.records.insert(in.records.end(), buffer.begin(), buffer.end());
        }
    }

    // A card that is refused before it is read.
    void refuse(const std::string& fault) {
        ++in.count;
        if (in.count <= kMaxImportCards) {
            note({fault});
        }
    }

    ImportedCards in;

  private:
    void note(const std::vector<std::string>& faults) {
        for (const auto& fault : faults) {
            if (in.faults.size() < kMaxFaultsShown) {
                in.faults.push_back("card " + std::to_string(in.count) + ": " + fault);
            } else {
                ++in.faults_not_shown;
            }
        }
    }

    CardLayout& layout_;
};

void parse_json(std::string_view text, CardTaker& taker) {
    bool first = true;
    bool root_is_array = true;
    Json::parser_callback_t callback = [&](int depth, Json::parse_event_t event, Json& parsed) {
        if (first) {
            first = false;
            root_is_array = event == Json::parse_event_t::array_start;
        }
        if (!root_is_array || depth != 1) {
            return true;
        }
        // An element of the top array is complete: take it and drop it.
        if (event == Json::parse_event_t::object_end || event == Json::parse_event_t::array_end ||
            event == Json::parse_event_t::value) {
            taker.take(parsed);
            return false;
        }
        return true;
    };
    const Json rest = Json::parse(text, callback, false);
    if (rest.is_discarded()) {
        taker.in.refusal = "not valid JSON";
    } else if (!root_is_array || !rest.is_array()) {
        taker.in.refusal = "expected a JSON array of cards";
    }
}

// The header row names the fields; each other row is a card. A cell of a
// number field that holds a whole number is that number.
void parse_csv(std::string_view text, CardTaker& taker, const CardLayout& layout) {
    CsvReader reader(text);
    std::vector<std::string> header, row;
    std::string error;
    if (!reader.next_row(&header, &error)) {
        taker.in.refusal = error.empty() ? "no header row (the names of the fields)" : error;
        return;
    }
    const JsonFields fields = json_fields(layout);
    std::vector<bool> is_number(header.size(), false);
    for (size_t i = 0; i < header.size(); ++i) {
        for (const auto& [key, f] : fields) {
            is_number[i] = is_number[i] || (key == header[i] && f->type == kFieldTypeInteger);
        }
        if (std::find(header.begin(), header.begin() + static_cast<ptrdiff_t>(i), header[i]) !=
            header.begin() + static_cast<ptrdiff_t>(i)) {
            taker.in.refusal = "the header names the field \"" + shown_text(header[i]) + "\" twice";
            return;
        }
    }
    while (reader.next_row(&row, &error)) {
        if (row.size() != header.size()) {
            taker.refuse("has " + std::to_string(row.size()) + " cells, the header " +
                         std::to_string(header.size()));
            continue;
        }
        Json card = Json::object();
        for (size_t i = 0; i < row.size(); ++i) {
            int64_t number = 0;
            const char* end = row[i].data() + row[i].size();
            if (is_number[i] && !row[i].empty() && std::from_chars(row[i].data(), end, number).ptr == end) {
                card[header[i]] = number;
            } else {
                card[header[i]] = std::move(row[i]);
            }
        }
        taker.take(card);
    }
    if (!error.empty()) {
        taker.in.refusal = error;
    }
}

}  // namespace

ImportedCards parse_cards(std::string_view text, ImportFormat format, CardLayout& layout) {
    CardTaker taker(layout);
    if (format == ImportFormat::Json) {
        parse_json(text, taker);
    } else {
        parse_csv(text, taker, layout);
    }
    return std::move(taker.in);
}

int cmd_export(const std::string& path, const std::string& format) {
    std::string error;
    auto cards = open_cards(path, &error);
    if (!cards) {
        return fail(error);
    }
    const ExportFormat form = format == "csv"  ? ExportFormat::Csv
                              : format == "md" ? ExportFormat::Markdown
                                               : ExportFormat::Json;
    // Whatever standard output holds goes before the cards (finish_run says
    // when they could not be written).
    if (!standard_output().write()) {
        return kExitFailed;
    }
    const ExportResult done = export_cards(*cards, form, path_basename(path), STDOUT_FILENO);
    if (!done.written) {
        standard_output().lost(done.write_error);
        return kExitFailed;
    }
    return done.read_all ? kExitOk : fail(unreadable_card(path, done.error));
}

int cmd_import(const std::string& path, const std::string& from, const std::string& layout_name,
               ImportFormat format) {
    std::string text, error;
    if (!read_import(from, &text, &error)) {
        return fail(error);
    }

    CardLayout layout;
    const bool exists = FileSystem::real().file_exists(path);
    if (exists) {
        // The layout, to read the cards by; the card file's open checks the
        // rest before anything is written.
        auto opened = read_image(path, DamagedIndex::Refuse, &error, ImageScope::HeadOnly);
        if (!opened) {
            return fail(error + "; nothing imported");
        }
        if (opened->image.status != OpenStatus::Success) {
            return fail(path + ": " + shown_text(opened->image.reason) + " (" +
                        std::string(to_string(opened->image.status)) + "); nothing imported");
        }
        layout = opened->image.layout;
    } else if (layout_name == "ideas") {
        layout = CardLayout::ideas();
    } else if (layout_name == "quote") {
        layout = CardLayout::quote();
    } else {
        layout = CardLayout::resource();
    }

    // Every card is checked before anything is written.
    ImportedCards cards = parse_cards(text, format, layout);
    text.clear();
    if (!cards.refusal.empty()) {
        return fail(from + ": " + cards.refusal + "; nothing imported");
    }
    if (cards.count > kMaxImportCards) {
        return fail(from + ": " + std::to_string(cards.count) + " cards, at most " +
                    std::to_string(kMaxImportCards) + " are imported at once; nothing imported");
    }
    for (const auto& fault : cards.faults) {
        std::cerr << "crdtool: " << shown_text(fault) << "\n";
    }
    if (cards.faults_not_shown != 0) {
        std::cerr << "crdtool: and " << cards.faults_not_shown << " more faults\n";
    }
    if (!cards.faults.empty()) {
        return fail("nothing imported");
    }
    return write_imported_cards(path, layout, exists, cards.records, cards.count);
}

}  // namespace notionex::crdtool
