/*
 * Holds the typed file name as raw bytes around a preset blank name, builds the field and button
 * that edit it, and judges the result. The field is bound to the form's own bytes, so the form is
 * cleared before editing and its value read afterwards.
 */
#include "files/file_name_field.h"

#include <algorithm>

namespace notionex {
namespace {

constexpr std::string_view kNameSymbols = "`~'!@#$%^&()-_{}";

}  // namespace

void FileNameForm::clear() {
    // Zeroing first means no bytes of an earlier name remain behind the blank one; value() stops
    // at the first zero.
    bytes.fill(0);
    std::copy(kBlankFileName.begin(), kBlankFileName.end(), bytes.begin());
}

std::string FileNameForm::value() const {
    std::string s;
    for (uint8_t b : bytes) {
        if (b == 0)
            break;
        s.push_back(static_cast<char>(b));
    }
    return s;
}

// Folds 'a' to 'A'; a blank or a dot yields no value.
std::optional<uint8_t> file_name_char(uint8_t typed) {
    if (typed >= 'a' && typed <= 'z')
        return static_cast<uint8_t>(typed - 'a' + 'A');
    if ((typed >= 'A' && typed <= 'Z') || (typed >= '0' && typed <= '9') || typed > 127)
        return typed;
    if (typed != 0 && kNameSymbols.find(static_cast<char>(typed)) != std::string_view::npos)
        return typed;
    return std::nullopt;
}

// The list keeps a pointer into `form`, which must outlive it and stay in place.
ObjectList make_get_name_list(FileNameForm& form) {
    ObjectList list;
    list.name = std::string(getname::kList);
    ScreenObject field = ScreenObject::text_field(std::string(getname::kField), 0, 0, 13, 1,
                                                  TextBinding{form.bytes.data(), 13});
    field.filter = file_name_char;
    field.editable_chars = kNamePositions;
    list.objects.push_back(std::move(field));
    list.objects.push_back(ScreenObject::button(std::string(getname::kContinue), 2, 4, 10, 2, "Continue"));
    return list;
}

bool is_blank_file_name(std::string_view value) {
    return value == kBlankFileName;
}

NameFault file_name_fault(std::string_view value) {
    const std::string_view extension = kBlankFileName.substr(kNamePositions);
    // The size is tested first because substr throws if it starts past the end.
    if (value.size() != kBlankFileName.size() || value.substr(kNamePositions) != extension)
        return NameFault::NoName;
    const std::string_view name = value.substr(0, kNamePositions);
    const size_t last = name.find_last_not_of(' ');
    if (last == std::string_view::npos)
        return NameFault::NoName;
    if (name[0] == ' ')
        return NameFault::LeadingBlank;
    // Blanks after `last` are filler: "A B" has last 2, and the searched "A " holds a blank.
    return name.substr(0, last).find(' ') == std::string_view::npos ? NameFault::None
                                                                    : NameFault::BlankInside;
}

bool is_usable_file_name(std::string_view value) {
    return file_name_fault(value) == NameFault::None;
}

// Stops at the first zero; bytes over 127 stay unchanged.
void upper_case_in_place(std::span<uint8_t> text) {
    for (uint8_t& b : text) {
        if (b == 0)
            break;
        if (b >= 'a' && b <= 'z')
            b = static_cast<uint8_t>(b - 'a' + 'A');
    }
}

}  // namespace notionex
