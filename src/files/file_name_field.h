#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/display/screen_objects.h"

namespace notionex {

// The name dialog `GETNAME` that CREATE and RENAME share: the name field
// `GETFILENAME` (8 editable name positions and the fixed ".CRD") and Continue.
namespace getname {
inline constexpr std::string_view kList = "GETNAME";
inline constexpr std::string_view kField = "GETFILENAME";
inline constexpr std::string_view kContinue = "Continue";
}  // namespace getname

inline constexpr int kNamePositions = 8;
// The field's value when nothing has been typed: 8 blanks and ".CRD".
inline constexpr std::string_view kBlankFileName = "        .CRD";

// The value of `GETFILENAME`: at most 13 characters and the NUL.
struct FileNameForm {
    std::array<uint8_t, 14> bytes{};

    // Empties the field: 8 blanks followed by ".CRD".
    void clear();
    std::string value() const;
};

// What the name field stores for a typed character: letters (small ones as
// capitals), digits, the characters `~'!@#$%^&()-_{} and codes above 127;
// nothing else can be typed, so no name can leave the data directory or name
// something the system refuses.
std::optional<uint8_t> file_name_char(uint8_t typed);

// The `GETNAME` list bound to `form` (origin not set).
ObjectList make_get_name_list(FileNameForm& form);

// True for the field's empty value (8 blanks and ".CRD").
bool is_blank_file_name(std::string_view value);

// True for a value that names a file: at least one character in the name
// positions, none of them a blank before the last character (the cursor can
// move past the typed text, so "ABC  D" could be typed) and the fixed ".CRD".
bool is_usable_file_name(std::string_view value);

// What keeps a typed name from naming a file.
enum class NameFault : uint8_t {
    None,
    NoName,        // nothing in the name positions (or not the field's value at all)
    LeadingBlank,  // a blank in the first position
    BlankInside,   // a blank between typed characters ("AB CD")
};
NameFault file_name_fault(std::string_view value);

// The refusal of a name with a blank in it, for CREATE's and RENAME's panels
// (a cell box of 24 columns).
inline constexpr std::string_view kBlankInNameText =
    "Blanks cannot stand \rinside a file name.\rPlease type the name \rwithout them.\n\r\n\rThanks!\r";

// Converts the letters a-z of a NUL-terminated text to A-Z; every other byte,
// codes above 127 included, stays as it is.
void upper_case_in_place(std::span<uint8_t> text);

}  // namespace notionex
