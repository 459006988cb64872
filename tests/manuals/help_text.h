#pragma once

// Reading a program's --help text in the tests of what is made from it or
// must agree with it (the manual pages, the bash completion).

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace notionex::testing {

using Names = std::set<std::string>;

// A line at the left edge that ends in ':' opens a section ("Options:",
// "Commands:", "Exit status:"); each line in it indented by exactly two
// blanks is an item, whose names are the words before the first run of two
// blanks ("-h,--help", "-h, --help", "--format TEXT:{json,csv}", "key NAME
// [COUNT]", "0").
struct HelpItem {
    std::string names;               // as written
    std::vector<std::string> words;  // the words of its names, split at blanks and commas
};
using HelpSections = std::map<std::string, std::vector<HelpItem>>;

inline HelpSections read_help(const std::string& text) {
    HelpSections sections;
    std::string section;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] != ' ' && line.back() == ':') {
            section = line.substr(0, line.size() - 1);
            sections[section];
            continue;
        }
        if (section.empty() || line.size() < 3 || !line.starts_with("  ") || line[2] == ' ')
            continue;
        const std::string names = line.substr(2, line.find("  ", 2) - 2);
        HelpItem item{names, {}};
        std::string word;
        for (const char c : names + " ") {
            if (c == ' ' || c == ',') {
                if (!word.empty())
                    item.words.push_back(word);
                word.clear();
            } else {
                word += c;
            }
        }
        sections[section].push_back(item);
    }
    return sections;
}

// The first word of each item of a section.
inline Names first_words(const HelpSections& help, const std::string& section) {
    Names out;
    if (const auto it = help.find(section); it != help.end())
        for (const HelpItem& item : it->second)
            out.insert(item.words.front());
    return out;
}

// The options the items of a section name: the words each begins with that
// begin with a dash ("-h,--help", "--format TEXT:{json,csv}").
inline Names options_in(const HelpSections& help, const std::string& section) {
    Names out;
    if (const auto it = help.find(section); it != help.end())
        for (const HelpItem& item : it->second)
            for (size_t i = 0; i < item.words.size() && item.words[i].starts_with('-'); ++i)
                out.insert(item.words[i]);
    return out;
}

// The values an option takes when its help lists them ("--format
// TEXT:{json,csv,md}": json, csv, md); empty when it lists none.
inline Names values_of(const HelpSections& help, const std::string& section, const std::string& option) {
    Names out;
    if (const auto it = help.find(section); it != help.end())
        for (const HelpItem& item : it->second) {
            const size_t open = item.names.find('{'), close = item.names.find('}');
            if (item.words.front() != option || open == std::string::npos || close == std::string::npos)
                continue;
            std::istringstream values(item.names.substr(open + 1, close - open - 1));
            for (std::string v; std::getline(values, v, ',');)
                out.insert(v);
        }
    return out;
}

}  // namespace notionex::testing
