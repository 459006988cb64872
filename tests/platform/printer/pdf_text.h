#pragma once

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace notionex::testing {

using TextPages = std::vector<std::vector<std::string>>;

// The output of a shell command, or nothing when it could not run or failed.
inline std::optional<std::string> command_output(const std::string& command) {
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return std::nullopt;
    std::string out;
    std::array<char, 4096> buf{};
    for (size_t n; (n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0;)
        out.append(buf.data(), n);
    return ::pclose(pipe) == 0 ? std::optional(out) : std::nullopt;
}

// Text split at form feeds into pages and at line feeds into lines, blanks at
// the ends of lines and empty lines at the ends of pages left out (an empty
// last page too).
inline TextPages text_pages(const std::string& text) {
    TextPages pages;
    size_t start = 0;
    for (;;) {
        const size_t end = std::min(text.find('\f', start), text.size());
        std::vector<std::string> lines;
        for (size_t a = start; a <= end;) {
            const size_t b = std::min(text.find('\n', a), end);
            std::string line = text.substr(a, b - a);
            line.erase(line.find_last_not_of(' ') + 1);
            lines.push_back(line);
            a = b + 1;
        }
        while (!lines.empty() && lines.back().empty())
            lines.pop_back();
        pages.push_back(lines);
        if (end >= text.size())
            break;
        start = end + 1;
    }
    if (!pages.empty() && pages.back().empty())
        pages.pop_back();
    return pages;
}

// The text of a PDF as pdftotext reads it at the pitch of its characters
// (measured from the words it finds), so every blank comes back; the same
// number of blanks before every line (the page's margin) is taken off, as
// many as there are more than in `like`. Nothing when pdftotext is missing.
inline std::optional<TextPages> pdf_text(const std::string& pdf, const TextPages& like) {
    const auto boxes = command_output("pdftotext -bbox '" + pdf + "' - 2>/dev/null");
    if (!boxes)
        return std::nullopt;
    const std::regex word(R"re(xMin="([\d.]+)"[^>]*xMax="([\d.]+)"[^>]*>([^<]{4,})</word>)re");
    std::vector<double> pitches;
    for (std::sregex_iterator it(boxes->begin(), boxes->end(), word), end; it != end; ++it)
        pitches.push_back((std::stod((*it)[2]) - std::stod((*it)[1])) /
                          static_cast<double>((*it)[3].length()));
    if (pitches.empty())
        return TextPages{};
    std::nth_element(pitches.begin(), pitches.begin() + static_cast<long>(pitches.size() / 2), pitches.end());
    const auto text =
        command_output("pdftotext -layout -fixed " + std::to_string(pitches[pitches.size() / 2]) + " '" +
                       pdf + "' - 2>/dev/null");
    if (!text)
        return std::nullopt;
    TextPages pages = text_pages(*text);
    const auto lead = [](const TextPages& ps) {
        size_t least = std::string::npos;
        for (const auto& p : ps)
            for (const auto& l : p)
                if (!l.empty())
                    least = std::min(least, l.find_first_not_of(' '));
        return least == std::string::npos ? 0 : least;
    };
    const size_t margin = lead(pages) - std::min(lead(pages), lead(like));
    for (auto& p : pages)
        for (auto& l : p)
            l.erase(0, std::min(margin, l.size()));
    return pages;
}

}  // namespace notionex::testing
