/*
 * Checks the name field at two levels: the rules for single characters and upper-casing are called
 * directly, then whole key sequences are run through the screen loop. Each field test builds the
 * object list on a form, queues its keys with Esc last, runs the loop and reads the result back
 * from the form, so the form must outlive the list.
 */
#include "files/file_name_field.h"

#include <gtest/gtest.h>

#include "platform/display/screen_loop.h"
#include "test_support.h"

namespace notionex {
namespace {

using testing::QueuePresenter;

TEST(FileNameRules, OnlyCharactersOfPermittedNamesCanBeTyped) {
    struct Case {
        uint8_t typed;
        int stored;  // -1: refused
    };
    const Case cases[] = {
        {'a', 'A'}, {'z', 'Z'}, {'Q', 'Q'}, {'0', '0'}, {'9', '9'}, {'`', '`'},   {'~', '~'},   {'\'', '\''},
        {'!', '!'}, {'@', '@'}, {'#', '#'}, {'$', '$'}, {'%', '%'}, {'^', '^'},   {'&', '&'},   {'(', '('},
        {')', ')'}, {'-', '-'}, {'_', '_'}, {'{', '{'}, {'}', '}'}, {0x80, 0x80}, {0x82, 0x82}, {0xFF, 0xFF},
        {' ', -1},  {'.', -1},  {'/', -1},  {'\\', -1}, {'*', -1},  {'?', -1},    {':', -1},    {'"', -1},
        {'<', -1},  {'>', -1},  {'|', -1},  {'+', -1},  {'=', -1},  {',', -1},    {';', -1},    {'[', -1},
        {']', -1},  {0, -1},    {9, -1},    {13, -1},   {127, -1},
    };
    for (const Case& c : cases) {
        const auto got = file_name_char(c.typed);
        // Widened to int so that a refusal, -1, stays distinct from the stored code 0xFF, which is
        // 255.
        EXPECT_EQ(got ? int(*got) : -1, c.stored) << "code " << int(c.typed);
    }
}

TEST(FileNameRules, UpperCaseInPlaceStopsAtTheNulAndKeepsHighBitCodes) {
    // The brace is the code just after 'z', and the letters after the NUL would turn into capitals
    // if the conversion ran past it.
    uint8_t text[] = {'a', 'B', 'z', 0x82, '{', 0, 'q', 'r'};
    upper_case_in_place(text);
    const uint8_t want[] = {'A', 'B', 'Z', 0x82, '{', 0, 'q', 'r'};
    EXPECT_TRUE(std::equal(std::begin(text), std::end(text), std::begin(want)));

    FileNameForm form;
    form.clear();
    EXPECT_EQ(form.value(), "        .CRD");
    EXPECT_TRUE(is_blank_file_name(form.value()));
    // One character in any name position is enough, even behind a leading blank.
    EXPECT_FALSE(is_blank_file_name(" A      .CRD"));
}

// Typing into `GETFILENAME` through the screen loop: 8 name positions, the
// ".CRD" fixed after them.
TEST(FileNameField, EightEditablePositionsBeforeAFixedExtension) {
    struct Case {
        const char* name;
        std::vector<KeyPress> keys;
        const char* value;
    };
    const auto text = [](std::string s) {
        std::vector<KeyPress> keys;
        // The cast keeps codes such as 0x82 from turning negative where char is signed.
        for (char c : s)
            keys.push_back(make_key(Key::Character, static_cast<uint8_t>(c)));
        return keys;
    };
    const auto join = [](std::vector<KeyPress> a, std::vector<KeyPress> b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const KeyPress right = make_key(Key::Right), left = make_key(Key::Left), back = make_key(Key::Backspace),
                   del = make_key(Key::Delete), end = make_key(Key::End), home = make_key(Key::Home);
    // Right steps over a position and leaves it blank, while a refused character leaves the cursor
    // where it was. After "abc", Left stands on C, so Backspace takes B and C closes up to give
    // "AC". With eight letters typed, the two Rights, Delete and Backspace together cost only the
    // H.
    const std::vector<Case> cases = {
        {"small letters become capitals", text("recipes"), "RECIPES .CRD"},
        {"refused characters are not stored", text("a b.c/d*e"), "ABCDE   .CRD"},
        {"at most eight", text("railroads"), "RAILROAD.CRD"},
        {"the extension cannot be reached", join(text("abcdefgh"), {right, right, del, back}),
         "ABCDEFG .CRD"},
        {"a leading blank by moving first", join({right}, text("abc")), " ABC    .CRD"},
        {"a blank between", join(text("ab"), join({right}, text("c"))), "AB C    .CRD"},
        {"backspace closes up", join(text("abc"), {left, back}), "AC      .CRD"},
        {"insert in the middle", join(text("ac"), join({left}, text("b"))), "ABC     .CRD"},
        {"end goes after the name", join(text("ab"), join({home, end}, text("c"))), "ABC     .CRD"},
        {"high-bit codes", text("\x82t\xe9"), "\x82T\xe9     .CRD"},
    };
    for (const Case& c : cases) {
        FileNameForm form;
        form.clear();
        ObjectList list = make_get_name_list(form);
        list.set_origin(10, 38);
        QueuePresenter p;
        for (const KeyPress& k : c.keys)
            p.push_key(k);
        p.push(Key::Esc);  // the typed name stays in the field
        Display d(p);
        Choice choice;
        choice = run_screen_loop(d, list, choice, DrawFirst::Yes);
        EXPECT_TRUE(choice.is_nothing()) << c.name;
        EXPECT_EQ(form.value(), c.value) << c.name;
        // Eight name positions and four for the extension fill bytes 0 to 11, so the NUL must
        // still stand at 12.
        EXPECT_EQ(form.bytes[12], 0) << c.name;
    }
}

// A value shorter than the name positions (a form never cleared) edits as if
// blank beyond its end.
TEST(FileNameField, AShortValueIsBlankBeyondItsEnd) {
    FileNameForm form;  // all NUL
    ObjectList list = make_get_name_list(form);
    QueuePresenter p;
    // With nothing typed yet, these keys must neither change the value nor move the place where
    // typing starts.
    for (Key k : {Key::Delete, Key::Backspace, Key::End})
        p.push(k);
    p.push_text("ab");
    p.push(Key::Home);
    p.push(Key::Delete);
    p.push(Key::Esc);
    Display d(p);
    Choice choice;
    choice = run_screen_loop(d, list, choice, DrawFirst::Yes);
    // Delete at the first position takes A and draws B forward, and blanks fill the other seven
    // positions. No extension follows, because clear() was never called to put one there.
    EXPECT_EQ(form.value(), "B       ");
}

}  // namespace
}  // namespace notionex
