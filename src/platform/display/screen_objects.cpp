#include "platform/display/screen_objects.h"

#include <algorithm>

namespace notionex {
namespace {

constexpr int kLineCountOffset = 6;
constexpr int kMaxLinesOffset = 12;
constexpr int kHeaderSize = 16;

uint16_t load16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
void store16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v & 0xFF);
    p[1] = static_cast<uint8_t>(v >> 8);
}

}  // namespace

std::vector<std::string> multi_line_lines(const MultiLineBinding& b) {
    std::vector<std::string> lines;
    if (!b.field || b.max_lines <= 0)
        return lines;
    const int count = std::min<int>(load16(b.field + kLineCountOffset), b.max_lines);
    const uint8_t* text = b.field + kHeaderSize;
    const size_t space = static_cast<size_t>(b.max_lines) * (b.line_width + 1);
    size_t pos = 0;
    for (int i = 0; i < count; ++i) {
        std::string line;
        while (pos < space && text[pos] != 0 && text[pos] != '\r') {
            if (static_cast<int>(line.size()) < b.line_width)
                line.push_back(static_cast<char>(text[pos]));
            ++pos;
        }
        lines.push_back(std::move(line));
        if (pos >= space || text[pos] == 0)
            break;
        ++pos;  // the separator
    }
    while (static_cast<int>(lines.size()) < count)
        lines.emplace_back();
    return lines;
}

void set_multi_line_lines(const MultiLineBinding& b, const std::vector<std::string>& in) {
    if (!b.field || b.max_lines <= 0)
        return;
    std::vector<std::string> lines(in.begin(), in.begin() + std::min<size_t>(in.size(), b.max_lines));
    // Empty lines at the end are not kept: they would count as lines in use.
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    uint8_t* text = b.field + kHeaderSize;
    const size_t space = static_cast<size_t>(b.max_lines) * (b.line_width + 1);
    std::fill(text, text + space, 0);
    size_t pos = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const size_t n = std::min<size_t>(line.size(), b.line_width);
        std::copy(line.begin(), line.begin() + static_cast<long>(n), text + pos);
        pos += n;
        if (i + 1 < lines.size())
            text[pos++] = '\r';
    }
    store16(b.field + kLineCountOffset, static_cast<uint16_t>(lines.size()));
    store16(b.field + kMaxLinesOffset, static_cast<uint16_t>(b.max_lines));
}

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
    m_highlighted = std::clamp(i, 1, std::max(1, line_count()));
}

ScreenObject ScreenObject::button(std::string name, int col, int row, int w, int h, std::string caption) {
    ScreenObject o;
    o.name = std::move(name);
    o.kind = ObjectKind::TextButton;
    o.x = col, o.y = row, o.width = w, o.height = h;
    o.caption = std::move(caption);
    return o;
}

ScreenObject ScreenObject::hot_spot(std::string name, int x, int y, int w, int h, const Image* image) {
    ScreenObject o;
    o.name = std::move(name);
    o.kind = ObjectKind::HotSpot;
    o.x = x, o.y = y, o.width = w, o.height = h;
    o.image = image;
    return o;
}

ScreenObject ScreenObject::text_field(std::string name, int col, int row, int w, int h, TextBinding b) {
    ScreenObject o;
    o.name = std::move(name);
    o.kind = ObjectKind::TextField;
    o.x = col, o.y = row, o.width = w, o.height = h;
    o.text = b;
    return o;
}

ScreenObject ScreenObject::number_field(std::string name, int col, int row, int w, int h, NumberBinding b) {
    ScreenObject o;
    o.name = std::move(name);
    o.kind = ObjectKind::NumberField;
    o.x = col, o.y = row, o.width = w, o.height = h;
    o.number = b;
    return o;
}

ScreenObject ScreenObject::multi_line(std::string name, int col, int row, int w, int h, MultiLineBinding b) {
    ScreenObject o;
    o.name = std::move(name);
    o.kind = ObjectKind::MultiLineField;
    o.x = col, o.y = row, o.width = w, o.height = h;
    o.multi = b;
    return o;
}

ScreenObject ScreenObject::list_of(std::string name, int col, int row, int w, int h, ListField* list) {
    ScreenObject o;
    o.name = std::move(name);
    o.kind = ObjectKind::List;
    o.x = col, o.y = row, o.width = w, o.height = h;
    o.list = list;
    return o;
}

PixelRect ScreenObject::relative_pixels() const {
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

ScreenObject* ObjectList::find(std::string_view object) {
    for (auto& o : objects)
        if (o.name == object)
            return &o;
    return nullptr;
}

PixelRect ObjectList::absolute_pixels(const ScreenObject& o) const {
    return o.relative_pixels().offset(origin_col * kCellSize, origin_row * kCellSize);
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
