#pragma once

// The focus of the screen loop: which object takes it first, where Tab and the
// arrows move it, and the mark that shows it.

#include <cstddef>
#include <vector>

#include "platform/display/screen_loop/objects.h"

namespace notionex::screen_loop {

// The indices of the list's objects in reading order: by the top of their
// rectangle, then by its left; objects equally placed keep the list's order.
std::vector<size_t> reading_order(const ObjectList& list);

// The object the focus starts on: the one `choice` names when it is an object
// of this list, the one the last loop left (list.left_at) when it resumes this
// list, else the first in reading order.
size_t initial_focus(const ObjectList& list, const std::vector<size_t>& order, const Choice& choice);

// The object `delta` steps from `focus` in reading order, wrapping around
// (Tab +1, Shift+Tab -1); `focus` itself when the list is empty.
size_t step_focus(const std::vector<size_t>& order, size_t focus, int delta);

// The nearest object in the direction of an arrow key: of the objects that lie
// wholly beyond the focused one's edge on that side, the one whose centre is
// nearest (the distance along the arrow plus twice the distance across it);
// `focus` itself when there is none that way.
size_t nearest_towards(const ObjectList& list, size_t focus, Key arrow);

// The rectangles (absolute pixels) whose inversion marks the focused object:
// an outline, and for a field being edited its text cursor (a bar under the
// character when inserting, the whole cell when overwriting). Inverting them
// again takes the mark away exactly.
std::vector<PixelRect> focus_mark(const ScreenObject& o, const PixelRect& r, const LineEdit& line,
                                  const MultiEdit& multi, bool insert);

// The band round a field (absolute pixels) that flashes when a key finds no
// room in it: four pixels wide, outside the field's frame and focus outline.
std::vector<PixelRect> no_room_mark(const PixelRect& r);

}  // namespace notionex::screen_loop
