#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace notionex {

// A number of things, as the program's and the tools' messages say it: "1
// card", "40 cards", "0 ideas". `noun` is the singular, which takes an "s"
// for any other number.
inline std::string counted(uint64_t n, std::string_view noun) {
    std::string out = std::to_string(n);
    out += ' ';
    out += noun;
    if (n != 1)
        out += 's';
    return out;
}

}  // namespace notionex
