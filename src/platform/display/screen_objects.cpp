/*
 * Builds the objects of a screen, finds them by name, places them in pixels, keeps the lines of
 * list objects and makes the values that report a choice. Each ScreenObject factory sets the
 * place, the kind and what that kind shows or edits; the other members keep their defaults.
 * Positions are relative to the object list, so a place on the screen comes from
 * `absolute_pixels`, which adds the list's origin to `relative_pixels`. Bindings, images and list
 * pointers are borrowed and must stay valid while the object uses them.
 */
#include "platform/display/screen_objects.h"

#include <algorithm>

namespace notionex {

void ListField::assign_line(int i, std::string text) {
    if (i < 1 || i > m_capacity)
        return;
    if (static_cast<int>(m_lines.size()) < i)
        m_lines.resize(static_cast<size_t>(i));
    m_lines[static_cast<size_t>(i - 1)] = std::move(text);
}

void ListField::clear() {
    m_lines.clear();
    m_highlighted = 1;
    m_top = 1;
}

std::string ListField::line(int i) const {
    if (i < 1 || i > line_count())
        return {};
    return m_lines[static_cast<size_t>(i - 1)];
}

void ListField::set_highlighted(int i) {
    // An empty list keeps the highlight at 1. The inner maximum is needed because std::clamp
    // requires an upper bound no lower than the lower one.
    m_highlighted = std::clamp(i, 1, std::max(1, line_count()));
}

namespace {

// An object of a kind at a place (cells, or pixels for hot spots).
ScreenObject placed(std::string name, ObjectKind kind, int x, int y, int w, int h) {
    ScreenObject o;
    o.name = std::move(name);
    o.kind = kind;
    o.x = x, o.y = y, o.width = w, o.height = h;
    return o;
}

}  // namespace

ScreenObject ScreenObject::button(std::string name, int col, int row, int w, int h, std::string caption) {
    ScreenObject o = placed(std::move(name), ObjectKind::TextButton, col, row, w, h);
    o.caption = std::move(caption);
    return o;
}

ScreenObject ScreenObject::hot_spot(std::string name, int x, int y, int w, int h, const Image* image) {
    ScreenObject o = placed(std::move(name), ObjectKind::HotSpot, x, y, w, h);
    o.image = image;
    return o;
}

ScreenObject ScreenObject::text_field(std::string name, int col, int row, int w, int h, TextBinding b) {
    ScreenObject o = placed(std::move(name), ObjectKind::TextField, col, row, w, h);
    o.text = b;
    return o;
}

ScreenObject ScreenObject::number_field(std::string name, int col, int row, int w, int h, NumberBinding b) {
    ScreenObject o = placed(std::move(name), ObjectKind::NumberField, col, row, w, h);
    o.number = b;
    return o;
}

ScreenObject ScreenObject::multi_line(std::string name, int col, int row, int w, int h, MultiLineBinding b) {
    ScreenObject o = placed(std::move(name), ObjectKind::MultiLineField, col, row, w, h);
    o.multi = b;
    return o;
}

ScreenObject ScreenObject::list_of(std::string name, int col, int row, int w, int h, ListField* list) {
    ScreenObject o = placed(std::move(name), ObjectKind::List, col, row, w, h);
    o.list = list;
    return o;
}

PixelRect ScreenObject::relative_pixels() const {
    // Rectangles include their last pixel, hence the - 1: a hot spot at x 10, 4 wide, covers 10 to
    // 13. Cell rectangles take the row before the column.
    if (kind == ObjectKind::HotSpot)
        return {x, y, x + width - 1, y + height - 1};
    return CellRect{y, x, y + height - 1, x + width - 1}.pixels();
}

const ScreenObject* ObjectList::find(std::string_view object) const {
    for (const auto& o : objects)
        if (o.name == object)
            return &o;
    return nullptr;
}

// The pointer leads into the `objects` vector, so adding or removing objects can invalidate it.
// With equal names the first object is found.
ScreenObject* ObjectList::find(std::string_view object) {
    for (auto& o : objects)
        if (o.name == object)
            return &o;
    return nullptr;
}

PixelRect ObjectList::absolute_pixels(const ScreenObject& o) const {
    // The origin is in cells for every kind, so it is scaled even for hot spots, whose own place
    // is in pixels.
    return o.relative_pixels().offset(origin_col * kCellSize, origin_row * kCellSize);
}

void ObjectList::forget_edits() {
    for (ScreenObject& o : objects)
        o.history.forget();
}

Choice Choice::resume(std::string list) {
    Choice c;
    c.m_form = Form::Resume;
    c.m_list = std::move(list);
    return c;
}

Choice Choice::object(std::string list, std::string object) {
    Choice c;
    c.m_form = Form::Object;
    c.m_list = std::move(list);
    c.m_object = std::move(object);
    return c;
}

Choice Choice::key(KeyPress k) {
    Choice c;
    c.m_form = Form::Key;
    c.m_key = k;
    return c;
}

}  // namespace notionex
