#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace notionex {

// The X11 CLIPBOARD selection read by the window program itself, as text of at
// most `limit` bytes (a longer text is cut after its last whole UTF-8
// character). SDL 2.26 reads only what the owner hands over in one piece: a
// text of more than about a megabyte, which owners send in pieces (INCR),
// came back empty and a paste of it did nothing. Nothing: no X display, no
// owner, the owner is the window `not_from` (0: none), no text, or no answer
// within `timeout_ms`.
std::optional<std::string> x11_clipboard_text(size_t limit, int timeout_ms, uint64_t not_from = 0);

// The window that owns the CLIPBOARD selection now (0: none, or no X display).
uint64_t x11_clipboard_owner();

}  // namespace notionex
