/*
 * Builds the idea form over a new card layout and checks it against a table, row by row in list
 * order. Name, kind and place must match for each object, and then what belongs to its kind:
 * fields must point at a given byte of the layout's own buffer, hot spots at a given picture, the
 * button at its caption. A second pass compares the size of each picture with the hot spot that
 * carries it.
 */
#include "common/idea_form.h"

#include <gtest/gtest.h>

#include <array>

#include "cards/card_layout.h"
#include "platform/display/image.h"

namespace notionex {
namespace {

TEST(IdeaForm, ObjectsSitAtTheirPlacesBoundToTheCardBuffer) {
    CardLayout layout = CardLayout::ideas();
    const ObjectList form = make_idea_form(layout);
    EXPECT_EQ(form.name, "IDEAS");
    uint8_t* buffer = layout.buffer().data();

    struct Expected {
        const char* name;
        ObjectKind kind;
        int x, y, w, h;  // cells, or pixels for hot spots
        int offset;      // in the card buffer; -1 for buttons
        int capacity;    // characters of a text field, lines of a multi-line field
        const char* image_or_caption;
    };
    // A text field's offset plus its capacity plus one is where the next field's bytes begin: 0 +
    // 9 + 1 = 10 for DAY_NO, 63 + 25 + 1 = 89 for IDEA_DESCRIPTION. Rows follow the list and not
    // the buffer, so Category stands last though its bytes come before the description's.
    const Expected expected[] = {
        {"Continue", ObjectKind::TextButton, 42, 30, 12, 2, -1, 0, " Continue"},
        {"DAYVARIABLE", ObjectKind::TextField, 16, 5, 9, 1, 0, 9, ""},
        {"MONTHVARIABLE", ObjectKind::TextField, 28, 5, 10, 1, 12, 10, ""},
        {"DAY_NO", ObjectKind::NumberField, 39, 5, 3, 1, 10, 0, ""},
        {"YEARNO", ObjectKind::NumberField, 43, 5, 5, 1, 23, 0, ""},
        {"IDEA_TITLE", ObjectKind::TextField, 16, 11, 37, 1, 25, 37, ""},
        {"IDEA_DESCRIPTION", ObjectKind::MultiLineField, 4, 15, 48, 11, 89, 35, ""},
        {"ADD IDEA", ObjectKind::HotSpot, 164, 224, 57, 34, -1, 0, "card_save"},
        {"DELETE IDEA", ObjectKind::HotSpot, 63, 223, 40, 36, -1, 0, "card_delete"},
        {"HELP", ObjectKind::HotSpot, 262, 228, 53, 27, -1, 0, "card_help"},
        {"Category", ObjectKind::TextField, 16, 8, 25, 1, 63, 25, ""},
    };
    // A wrong count ends the test here, because the loop uses one index for both lists and could
    // read past the end of the form's.
    ASSERT_EQ(form.objects.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const Expected& e = expected[i];
        const ScreenObject& o = form.objects[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(o.name, e.name);
        EXPECT_EQ(o.kind, e.kind);
        EXPECT_EQ((std::array{o.x, o.y, o.width, o.height}), (std::array{e.x, e.y, e.w, e.h}));
        switch (o.kind) {
            case ObjectKind::TextField:
                EXPECT_EQ(o.text.data, buffer + e.offset);
                EXPECT_EQ(o.text.max_chars, e.capacity);
                break;
            case ObjectKind::NumberField:
                EXPECT_EQ(o.number.data, buffer + e.offset);
                break;
            case ObjectKind::MultiLineField:
                EXPECT_EQ(o.multi.field.data(), buffer + e.offset);
                EXPECT_EQ(o.multi.field.size(), 1731u) << "the whole field, header and room for 35 lines";
                EXPECT_EQ(o.multi.max_lines, e.capacity);
                EXPECT_EQ(o.multi.line_width, 48);
                break;
            case ObjectKind::HotSpot:
                // Two null pointers would pass this comparison, so the loop further down also
                // requires a picture.
                EXPECT_EQ(o.image, find_image(e.image_or_caption));
                break;
            case ObjectKind::TextButton:
                EXPECT_EQ(o.caption, e.image_or_caption);
                break;
            case ObjectKind::List:
                ADD_FAILURE();
                break;
        }
    }
    // Each picture fills its hot spot.
    for (const ScreenObject& o : form.objects) {
        if (o.kind != ObjectKind::HotSpot)
            continue;
        ASSERT_NE(o.image, nullptr) << o.name;
        EXPECT_EQ(o.image->width, o.width) << o.name;
        EXPECT_EQ(o.image->height, o.height) << o.name;
    }
}

}  // namespace
}  // namespace notionex
