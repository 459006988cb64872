#pragma once

#include <string>
#include <string_view>

#include "platform/display/font.h"

namespace notionex {

// Names as the screens keep them: filled up with blanks to the width of their
// field, and shown end first when they are too long for their box, since the
// end of a path is the file's own name.

// `text` without the blanks at its end (filler, never part of a name).
std::string_view without_filler_blanks(std::string_view text);

// The end of `text` that fits `room` pixels in `font`: characters are dropped
// from the front until the rest fits (nothing fits a negative room). Without a
// font, `text` as it is.
std::string_view end_that_fits(const Font* font, std::string_view text, int room);

// The start of `text` that fits `room` pixels in `font`, for a text whose
// beginning says the most (a title).
std::string_view start_that_fits(const Font* font, std::string_view text, int room);

// `text` broken into lines that fit `room` pixels in `font`, at its blanks,
// with a carriage return between them (the line break of panel texts); a
// word wider than the room stands on a line of its own.
std::string wrapped_to_fit(const Font& font, std::string_view text, int room);

}  // namespace notionex
