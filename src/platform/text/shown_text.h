#pragma once

#include <string>
#include <string_view>

namespace notionex {

// Stored or outside text (a file name, a field's text, a reason) as the
// programs print it in their own lines on a terminal: every control character
// (C0, DEL, C1) is written as an escape, \t, \n, \r or \xNN (\u0080 for a C1
// character in UTF-8), so that no byte of it can break a line or steer the
// terminal. Everything else stays as it is.
std::string shown_text(std::string_view text);

// The same for DOS text as a card file stores it (field texts, field and
// layout names): a control code is escaped, any other code is its UTF-8 form.
std::string shown_dos(std::string_view dos);

}  // namespace notionex
