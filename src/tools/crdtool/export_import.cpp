// Export (every card as JSON, CSV or Markdown) and import (cards from a JSON
// array, checked before any is written).

#include <fstream>
#include <iostream>
#include <sstream>

#include "cards/idea_card.h"
#include "platform/file_system.h"
#include "tools/crdtool/commands.h"
#include "tools/crdtool/write.h"

namespace notionex::crdtool {
namespace {

// What an import reads at most: more is refused before anything is parsed.
constexpr size_t kMaxImportBytes = size_t{16} << 20;
constexpr size_t kMaxImportCards = 65535;
// Faults told of one by one before the rest are only counted.
constexpr size_t kMaxFaultsShown = 20;

std::string csv_cell(const Json& v) {
    std::string s = v.is_string() ? v.get<std::string>() : v.dump();
    if (s.find_first_of(",\"\n\r") == std::string::npos) {
        return s;
    }
    std::string out = "\"";
    for (char c : s) {
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    }
    return out + "\"";
}

std::string md_escape(const std::string& s) {
    std::string out;
    for (char c : s) {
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
        std::cout << (first ? "\n" : "  \n") << md_escape(line);
        first = false;
    }
}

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

// The cards of an import, checked one by one as the parser finishes each, so
// that no more than one card's JSON is held at a time.
struct ImportedCards {
    std::vector<uint8_t> records;  // the card buffers, one after another
    size_t count = 0;
    std::vector<std::string> faults;
    size_t faults_not_shown = 0;
    bool root_is_array = true;
};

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
        if (first) {
            first = false;
            in.root_is_array = event == Json::parse_event_t::array_start;
        }
        if (!in.root_is_array || depth != 1) {
            return true;
        }
        // An element of the top array is complete: take it and drop it.
        if (event == Json::parse_event_t::object_end || event == Json::parse_event_t::array_end ||
            event == Json::parse_event_t::value) {
            take(parsed);
            return false;
        }
        return true;
    };
    const Json rest = Json::parse(text, callback, false);
    *valid_json = !rest.is_discarded();
    if (!rest.is_discarded() && !rest.is_array()) {
        in.root_is_array = false;
    }
    return in;
}

}  // namespace

int cmd_export(const std::string& path, const std::string& format) {
    std::string error;
    auto cards = open_cards(path, &error);
    if (!cards) {
        return fail(error);
    }
    CardLayout& layout = cards->layout;
    const JsonFields& fields = cards->fields;
    const bool ideas = cards->ideas;
    // The same text as the whole array written with an indent of 2, one card
    // at a time.
    auto json_card = [&](size_t n, std::span<const uint8_t> record) {
        // Every text was made UTF-8 before; should one not be, it is mended
        // rather than the export given up.
        std::string text =
            card_json(layout, fields, record).dump(2, ' ', false, Json::error_handler_t::replace);
        std::string out = n == 1 ? "[\n  " : ",\n  ";
        for (char c : text) {
            out += c;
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
            std::cout << (i++ ? "," : "") << csv_cell(value);
        }
        std::cout << "\r\n";
    };
    auto md_card = [&](size_t n, std::span<const uint8_t> record) {
        const Json card = card_json(layout, fields, record);
        std::cout << "\n## " << n << ".";
        if (ideas) {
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
        ok = for_each_record(cards->opened, json_card, &error);
        if (ok) {
            std::cout << (cards->opened.image.index.empty() ? "[]\n" : "\n]\n");
        }
    } else if (format == "csv") {
        for (size_t i = 0; i < fields.size(); ++i) {
            std::cout << (i ? "," : "") << csv_cell(fields[i].first);
        }
        std::cout << "\r\n";
        ok = for_each_record(cards->opened, csv_card, &error);
    } else {
        std::cout << "# " << md_escape(path_basename(path)) << "\n";
        ok = for_each_record(cards->opened, md_card, &error);
    }
    return ok ? kExitOk : fail(error);
}

int cmd_import(const std::string& path, const std::string& from, const std::string& layout_name) {
    std::string text, error;
    if (!read_import(from, &text, &error)) {
        return fail(error);
    }

    CardLayout layout;
    const bool exists = FileSystem::real().file_exists(path);
    if (exists) {
        auto opened = read_image(path, DamagedIndex::Refuse, &error);
        if (!opened) {
            return fail(error + "; nothing imported");
        }
        if (opened->image.status != OpenStatus::Success) {
            return fail(path + ": " + opened->image.reason + " (" +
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
    bool valid_json = false;
    ImportedCards cards = parse_cards(text, layout, &valid_json);
    text.clear();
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
    return write_imported_cards(path, layout, exists, cards.records, cards.count);
}

}  // namespace notionex::crdtool
