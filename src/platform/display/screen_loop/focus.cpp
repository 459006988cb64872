/*
 * Decides where the focus goes and which pixels show it, keeping no state between calls. Objects
 * are passed around as indices into list.objects: reading_order sorts those that take the
 * keyboard, and initial_focus and step_focus work on the order it returns, which the caller holds.
 * nearest_towards ignores that order and compares rectangles directly. The mark functions only
 * build rectangles for the caller to invert, so no pixel may be covered twice within one mark.
 */
#include "platform/display/screen_loop/focus.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace notionex::screen_loop {
namespace {

struct Centre {
    int x, y;
};

// Integer division drops the half pixel: edges 0 and 7 give 3.
Centre centre_of(const PixelRect& r) {
    return {(r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2};
}

// An outline `thickness` pixels wide just inside `r`, as rectangles that do not overlap.
void outline(std::vector<PixelRect>& out, const PixelRect& r, int thickness) {
    // Each pass draws a ring one pixel further in. A rectangle too small for the full thickness
    // stops early, once nothing is left inside.
    for (int k = 0; k < thickness; ++k) {
        const PixelRect e{r.x1 + k, r.y1 + k, r.x2 - k, r.y2 - k};
        if (e.empty())
            break;
        // The top and bottom rows own the corners, and the sides fill only the rows between. For
        // {0, 0, 3, 2} that gives rows 0 and 2 in full, then the single pixels (0, 1) and (3, 1).
        out.push_back({e.x1, e.y1, e.x2, e.y1});
        // In a ring one row high the bottom is the top row again, and inverting it twice would
        // erase it.
        if (e.y2 > e.y1)
            out.push_back({e.x1, e.y2, e.x2, e.y2});
        if (e.y2 - e.y1 > 1) {
            out.push_back({e.x1, e.y1 + 1, e.x1, e.y2 - 1});
            if (e.x2 > e.x1)
                out.push_back({e.x2, e.y1 + 1, e.x2, e.y2 - 1});
        }
    }
}

// Both shapes stay within one cell: the insert bar is its bottom two pixel rows.
void cursor(std::vector<PixelRect>& out, int x, int y, bool insert) {
    if (insert)
        out.push_back({x, y + kCellSize - 2, x + kCellSize - 1, y + kCellSize - 1});
    else
        out.push_back({x, y, x + kCellSize - 1, y + kCellSize - 1});
}

}  // namespace

std::vector<size_t> reading_order(const ObjectList& list) {
    std::vector<size_t> order;
    for (size_t i = 0; i < list.objects.size(); ++i)
        if (list.objects[i].takes_keyboard_focus)
            order.push_back(i);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const PixelRect ra = list.absolute_pixels(list.objects[a]);
        const PixelRect rb = list.absolute_pixels(list.objects[b]);
        // Tops are compared exactly, so an object even one pixel higher comes first, however far
        // right it lies.
        if (ra.y1 != rb.y1)
            return ra.y1 < rb.y1;
        return ra.x1 < rb.x1;
    });
    return order;
}

size_t initial_focus(const ObjectList& list, const std::vector<size_t>& order, const Choice& choice) {
    // The remembered index is checked against the current size, as the list may now hold fewer
    // objects.
    if (choice.form() == Choice::Form::Resume && choice.list_name() == list.name && list.left_at.object &&
        *list.left_at.object < list.objects.size())
        return *list.left_at.object;
    if (choice.form() == Choice::Form::Object && choice.list_name() == list.name) {
        for (size_t i = 0; i < list.objects.size(); ++i)
            if (list.objects[i].name == choice.object_name())
                return i;
    }
    // With nothing to focus the result is 0, which is not a valid index if the list itself is
    // empty.
    return order.empty() ? 0 : order.front();
}

size_t step_focus(const std::vector<size_t>& order, size_t focus, int delta) {
    if (order.empty())
        return focus;
    const auto it = std::find(order.begin(), order.end(), focus);
    // A focus that is not in the order counts as position 0.
    long pos = it == order.end() ? 0 : it - order.begin();
    const long n = static_cast<long>(order.size());
    // The remainder of a negative number is negative in C++, hence the second step: with n = 4,
    // going back from 0 gives -1, then 3.
    pos = ((pos + delta) % n + n) % n;
    return order[static_cast<size_t>(pos)];
}

size_t nearest_towards(const ObjectList& list, size_t focus, Key arrow) {
    if (focus >= list.objects.size() || !is_arrow(arrow))
        return focus;
    const PixelRect from = list.absolute_pixels(list.objects[focus]);
    const Centre c = centre_of(from);
    long best_score = std::numeric_limits<long>::max();
    size_t best = focus;
    for (size_t i = 0; i < list.objects.size(); ++i) {
        if (i == focus || !list.objects[i].takes_keyboard_focus)
            continue;
        const PixelRect to = list.absolute_pixels(list.objects[i]);
        // Only an object that lies wholly beyond the focused one's edge on the
        // arrow's side is in its direction: one beside it, a little lower, is not.
        bool beyond = false;
        switch (arrow) {
            case Key::Right:
                beyond = to.x1 > from.x2;
                break;
            case Key::Left:
                beyond = to.x2 < from.x1;
                break;
            case Key::Down:
                beyond = to.y1 > from.y2;
                break;
            // Only Key::Up gets here, since the guard above let nothing but arrows through.
            default:
                beyond = to.y2 < from.y1;
                break;
        }
        if (!beyond)
            continue;
        const Centre o = centre_of(to);
        const bool across_is_y = arrow == Key::Right || arrow == Key::Left;
        const long along = std::labs(across_is_y ? o.x - c.x : o.y - c.y);
        const long across = std::labs(across_is_y ? o.y - c.y : o.x - c.x);
        // Straying sideways costs double: 100 along and 10 across scores 120 and beats 60 along
        // and 40 across, which scores 140.
        const long score = along + 2 * across;
        // On equal scores the object earlier in the list wins.
        if (score < best_score)
            best_score = score, best = i;
    }
    return best;
}

std::vector<PixelRect> focus_mark(const ScreenObject& o, const PixelRect& r, const LineEdit& line,
                                  const MultiEdit& multi, bool insert) {
    std::vector<PixelRect> out;
    switch (o.kind) {
        case ObjectKind::TextButton:
            out.push_back({r.x1 + 1, r.y1 + 1, r.x2 - 1, r.y2 - 1});
            break;
        case ObjectKind::HotSpot:
            outline(out, r, 2);
            break;
        case ObjectKind::List:
            outline(out, {r.x1 - 3, r.y1 - 3, r.x2 + 3, r.y2 + 3}, 1);
            break;
        case ObjectKind::TextField:
        case ObjectKind::NumberField:
            outline(out, {r.x1 - 2, r.y1 - 2, r.x2 + 2, r.y2 + 3}, 1);
            if (!o.read_only) {
                // A cursor after the last character of a full field would fall outside the box, so
                // it is shown on the last cell: with width 10, scroll 0 and cursor 10 it is column
                // 9.
                const int col = std::min(line.cursor - line.scroll, o.width - 1);
                cursor(out, r.x1 + col * kCellSize, r.y1 + (r.height() - kCellSize) / 2, insert);
            }
            break;
        case ObjectKind::MultiLineField:
            outline(out, {r.x1 - 3, r.y1 - 3, r.x2 + 3, r.y2 + 3}, 1);
            if (!o.read_only) {
                const int col = std::min(multi.cursor, o.width - 1);
                // The row is relative to the first line shown, so this relies on keep_line_in_view
                // having kept the cursor's line inside the box.
                cursor(out, r.x1 + col * kCellSize, r.y1 + (multi.line - multi.top) * kCellSize, insert);
            }
            break;
    }
    return out;
}

std::vector<PixelRect> no_room_mark(const PixelRect& r) {
    std::vector<PixelRect> out;
    outline(out, {r.x1 - 6, r.y1 - 6, r.x2 + 6, r.y2 + 6}, 4);
    return out;
}

}  // namespace notionex::screen_loop
