#include "common/idea_form.h"

#include <array>

#include "platform/display/image.h"
#include "platform/little_endian.h"

namespace notionex {
namespace {

// The pictures under the hot spots.
struct HotSpotPicture {
    std::string_view object;
    std::string_view image;
};
constexpr std::array<HotSpotPicture, 3> kPictures = {{
    {idea_form::kSave, "card_save"},
    {idea_form::kDelete, "card_delete"},
    {idea_form::kHelp, "card_help"},
}};

// Labels and captions: cell column and row relative to the list's origin.
struct Label {
    std::string_view text;
    int col, row;
};
constexpr std::array<Label, 8> kLabels = {{
    {"Idea Description:", 4, 13},
    {"Date:", 10, 5},
    {",", 26, 5},
    {"Idea Title:", 4, 11},
    {"Category:", 4, 8},
    {"Help", 33, 33},
    {"Delete!", 8, 33},
    {" Save!", 20, 33},
}};
constexpr FontId kLabelFont = FontId::HelvNarrow12;
constexpr std::string_view kContinueCaption = " Continue";

const Image* picture_for(std::string_view object) {
    for (const auto& p : kPictures)
        if (p.object == object)
            return find_image(p.image);
    return nullptr;
}

ScreenObject object_for(const FieldDef& f, CardLayout& layout) {
    const auto& pos = f.position;
    if (f.is_button()) {
        if (f.style == kFieldStyleHotSpot) {
            return ScreenObject::hot_spot(f.name, load_u16(pos, 0), load_u16(pos, 2), load_u16(pos, 4),
                                          load_u16(pos, 6), picture_for(f.name));
        }
        return ScreenObject::button(f.name, pos[0], pos[1], pos[2], pos[3], std::string(kContinueCaption));
    }
    const std::span<uint8_t> bytes = layout.field_data(f);
    if (f.is_multi_line())
        return ScreenObject::multi_line(f.name, pos[0], pos[1], pos[2], pos[3],
                                        MultiLineBinding{bytes, f.max_lines, pos[2]});
    uint8_t* data = bytes.data();
    if (f.type == kFieldTypeInteger)
        return ScreenObject::number_field(f.name, pos[0], pos[1], pos[2], pos[3], NumberBinding{data});
    // A text field keeps room for its NUL.
    return ScreenObject::text_field(f.name, pos[0], pos[1], pos[2], pos[3],
                                    TextBinding{data, static_cast<int>(f.data_size) - 1});
}

}  // namespace

ObjectList make_idea_form(CardLayout& layout) {
    ObjectList list;
    list.name = std::string(idea_form::kList);
    for (const FieldDef& f : layout.fields())
        list.objects.push_back(object_for(f, layout));
    return list;
}

void draw_idea_form_labels(Display& d, const ObjectList& form) {
    const int x0 = (form.origin_col - d.origin_col()) * kCellSize;
    const int y0 = (form.origin_row - d.origin_row()) * kCellSize;
    d.select_font(kLabelFont);
    for (const auto& label : kLabels)
        d.draw_text(x0 + label.col * kCellSize, y0 + label.row * kCellSize, label.text);
    d.flush();
}

}  // namespace notionex
