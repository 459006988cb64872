/*
 * Drives the screen loop with scripted keys, clicks, wheel turns and clipboard text, then checks
 * the choice it returns, the bytes behind the fields and the pixels on the screen. A loop test
 * binds an ObjectList to storage of its own, queues input in a presenter, puts a Display over it
 * and runs the loop; the last input queued has to be one that ends the loop. The loop writes
 * straight through the bindings, so the storage must outlive the list. Presenters that copy the
 * frame buffer at pauses or waits catch marks that are gone when the loop returns, and they need
 * attaching before it starts. Choice and DynamicArray are tested directly, without a loop.
 */
#include "platform/display/screen_loop.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <optional>

#include "files/file_test_support.h"
#include "platform/display/dynamic_array.h"
#include "platform/text/multi_line_text.h"
#include "test_support.h"

namespace notionex {
namespace {

using testing::QueuePresenter;

// Runs one loop with the objects drawn first. `start` says where the focus begins if it names an
// object of this list; otherwise the loop picks the first object by position. The list is not
// const because the loop works on it, and undo steps stay with it from one run to the next.
Choice run(Display& d, ObjectList& list, Choice start = Choice::nothing()) {
    Choice c = start;
    c = run_screen_loop(d, list, c, DrawFirst::Yes);
    return c;
}

// Three buttons on one row and two below: A B C / D E.
ObjectList grid() {
    ObjectList l;
    l.name = "GRID";
    l.set_origin(5, 5);
    // The buttons are added as E, C, A, D, B on purpose: a focus order taken from the order in the
    // list would give other answers than one taken from the positions. A, B and C share y 0 at x
    // 0, 20 and 40; D and E share y 10 at x 0 and 20.
    l.objects.push_back(ScreenObject::button("E", 20, 10, 6, 2, "E"));
    l.objects.push_back(ScreenObject::button("C", 40, 0, 6, 2, "C"));
    l.objects.push_back(ScreenObject::button("A", 0, 0, 6, 2, "A"));
    l.objects.push_back(ScreenObject::button("D", 0, 10, 6, 2, "D"));
    l.objects.push_back(ScreenObject::button("B", 20, 0, 6, 2, "B"));
    return l;
}

// An object choice matches on both the list's name and the object's name, with case counting, so
// two lists may use the same object name without being confused. Choices that are nothing or a key
// match no object at all.
TEST(Choice, ComparesListAndObject) {
    const Choice c = Choice::object("IDEAS", "Continue");
    EXPECT_TRUE(c.is("IDEAS", "Continue"));
    EXPECT_FALSE(c.is("Continue Button", "Continue"));
    EXPECT_FALSE(c.is("IDEAS", "continue"));
    EXPECT_FALSE(Choice::nothing().is("IDEAS", "Continue"));
    EXPECT_FALSE(Choice::key(make_key(Key::F1)).is("IDEAS", "Continue"));
    EXPECT_FALSE(Choice::object("A", "x") == Choice::object("B", "x"));
}

// Tab and BackTab follow reading order and wrap round, while the arrows go to a neighbour by
// position and stay put at an edge. Enter at the end turns the focused button into the choice,
// which is how the test learns where the focus went.
TEST(ScreenLoop, FocusOrderByScreenPosition) {
    struct Case {
        const char* name;
        std::vector<Key> keys;
        Choice start;
        const char* chosen;
    };
    // Worked through the grid: three Tabs from A pass B and C and reach D on the next row, and two
    // more pass E and wrap to A. Down then Right goes A, D, E. Up from E gives B because both
    // stand at x 20.
    const std::vector<Case> cases = {
        {"starts top-left", {Key::Enter}, Choice::nothing(), "A"},
        {"starts on the named object", {Key::Enter}, Choice::object("GRID", "E"), "E"},
        {"an object of another list does not count", {Key::Enter}, Choice::object("OTHER", "E"), "A"},
        {"tab reads along the row", {Key::Tab, Key::Tab, Key::Enter}, Choice::nothing(), "C"},
        {"tab goes to the next row", {Key::Tab, Key::Tab, Key::Tab, Key::Enter}, Choice::nothing(), "D"},
        {"tab wraps around",
         {Key::Tab, Key::Tab, Key::Tab, Key::Tab, Key::Tab, Key::Enter},
         Choice::nothing(),
         "A"},
        {"back tab wraps backwards", {Key::BackTab, Key::Enter}, Choice::nothing(), "E"},
        {"right to the nearest", {Key::Right, Key::Enter}, Choice::nothing(), "B"},
        {"down then right", {Key::Down, Key::Right, Key::Enter}, Choice::nothing(), "E"},
        {"up from E finds B", {Key::Up, Key::Enter}, Choice::object("GRID", "E"), "B"},
        {"left at the edge stays", {Key::Left, Key::Enter}, Choice::nothing(), "A"},
    };
    // A fresh presenter, display and list for each case keep leftover input and the last focus
    // from leaking into the next one.
    for (const auto& c : cases) {
        QueuePresenter p;
        for (Key k : c.keys)
            p.push(k);
        Display d(p);
        ObjectList l = grid();
        const Choice got = run(d, l, c.start);
        EXPECT_TRUE(got.is("GRID", c.chosen)) << c.name << ": got " << got.object_name();
    }
}

// Both loops read from one queue: Esc ends the first and leaves F3 waiting for the second. F3
// means nothing to a button, so the loop hands it to the caller as a key choice instead of
// dropping it.
TEST(ScreenLoop, EscGivesNothingAndOtherKeysEndTheLoop) {
    QueuePresenter p;
    p.push(Key::Esc);
    p.push(Key::F3);
    Display d(p);
    ObjectList l = grid();
    EXPECT_TRUE(run(d, l).is_nothing());
    const Choice c = run(d, l);
    ASSERT_TRUE(c.is_key());
    EXPECT_EQ(c.key_press().key, Key::F3);
}

TEST(ScreenLoop, ClickChoosesButtonsAndLeavesTheScreenAsItWas) {
    QueuePresenter p;
    ObjectList l = grid();
    // The click is worked out from the button's absolute rectangle, which includes the list's
    // origin, and lands 3 pixels inside its corner.
    const PixelRect c = l.absolute_pixels(*l.find("C"));
    p.push_click(c.x1 + 3, c.y1 + 3);
    Display d(p);
    // Drawing here and then passing DrawFirst::No makes the loop start on a screen whose exact
    // pixels are known. `drawn` is a copy, since the display's own buffer goes on changing while
    // the loop runs.
    draw_objects(d, l);
    const FrameBuffer drawn = d.frame_buffer();
    Choice choice;
    choice = run_screen_loop(d, l, choice, DrawFirst::No);
    EXPECT_TRUE(choice.is("GRID", "C"));
    // The focus mark is taken away again when the loop returns.
    EXPECT_TRUE(d.frame_buffer() == drawn);
}

// Raw bytes for the fields to bind to, starting out as zeros, so a text field bound here opens
// empty and a number field opens as 0. It is larger than the bindings used on it, which leaves
// room to look for writes past their end.
struct Form {
    std::array<uint8_t, 64> bytes{};
};

// One step of what a user does in a field: a text typed, or a key.
struct Input {
    // Used only while `key` is Key::None; push() ignores it for a step that has a key.
    std::string text;
    Key key = Key::None;
    // The character sent along with the key, such as the letter of a Ctrl combination; 0 for keys
    // that carry none.
    char ch = 0;
};
Input press(Key k) {
    return {"", k};
}
Input ctrl(char letter) {
    return {"", Key::Control, letter};
}

// Turns the steps into queued events in their order. A step without a key is queued as text, so
// {"abc"} alone is enough in the tables below; the cast keeps character codes above 127 from
// turning negative.
void push(QueuePresenter& p, const std::vector<Input>& inputs) {
    for (const Input& in : inputs) {
        if (in.key == Key::None)
            p.push_text(in.text);
        else
            p.push(in.key, static_cast<uint8_t>(in.ch));
    }
}

TEST(ScreenLoop, TextFieldEditingKeepsToItsWidth) {
    Form form;
    ObjectList l;
    l.name = "F";
    // The box is 6 cells wide but the binding holds 5 characters, so the field's limit comes from
    // the binding and not from the box. With the closing NUL the value takes bytes 0 to 5 of the
    // form.
    l.objects.push_back(ScreenObject::text_field("T", 0, 0, 6, 1, TextBinding{form.bytes.data(), 5}));
    l.objects.push_back(ScreenObject::button("OK", 0, 3, 6, 2, "OK"));
    // Every key that moves the cursor or changes the mode is followed by typing,
    // so that the value shows where the cursor went and how typing went on.
    struct Case {
        const char* name;
        std::vector<Input> inputs;
        const char* stored;
    };
    // One case step by step: "ac" then Left puts the cursor before c, b gives "abc", Home goes to
    // the start, Insert switches to overwriting, and X replaces a, leaving "Xbc". A wrong cursor
    // or mode would show up in the stored text.
    const std::vector<Case> cases = {
        {"fills up to the width", {{"abcdefgh"}}, "abcde"},
        {"backspace", {{"abc"}, press(Key::Backspace)}, "ab"},
        {"home and delete", {{"abc"}, press(Key::Home), press(Key::Delete)}, "bc"},
        {"Left, then typing inserts in the middle", {{"ac"}, press(Key::Left), {"b"}}, "abc"},
        {"Home and Insert, then typing overwrites",
         {{"abc"}, press(Key::Home), press(Key::Insert), {"X"}},
         "Xbc"},
        {"insert in the middle, then overwrite from the start",
         {{"ac"}, press(Key::Left), {"b"}, press(Key::Home), press(Key::Insert), {"X"}},
         "Xbc"},
        {"Right from Home, then typing inserts",
         {{"abc"}, press(Key::Home), press(Key::Right), {"X"}},
         "aXbc"},
        {"End after Home, then typing appends", {{"abc"}, press(Key::Home), press(Key::End), {"d"}}, "abcd"},
        {"Insert twice inserts again",
         {{"ab"}, press(Key::Home), press(Key::Insert), press(Key::Insert), {"X"}},
         "Xab"},
        {"overwriting past the end appends", {{"ab"}, press(Key::Insert), {"cd"}}, "abcd"},
        {"a full field refuses more until Backspace",
         {{"abcde"}, {"f"}, press(Key::Backspace), {"g"}},
         "abcdg"},
    };
    for (const auto& c : cases) {
        // Filling with 0xEE and then clearing only the first 6 bytes leaves an empty value of 5
        // characters and its NUL, with a marker from byte 6 on. A write past the binding changes
        // the marker and fails the check below.
        form.bytes.fill(0xEE);
        std::memset(form.bytes.data(), 0, 6);
        QueuePresenter p;
        push(p, c.inputs);
        // Tab leaves the field for OK and Enter chooses it. Keys the field refused or took must
        // not have moved the focus already, or Enter would not end on OK.
        p.push(Key::Tab);
        p.push(Key::Enter);
        Display d(p);
        EXPECT_TRUE(run(d, l).is("F", "OK")) << c.name;
        EXPECT_STREQ(reinterpret_cast<const char*>(form.bytes.data()), c.stored) << c.name;
        EXPECT_EQ(form.bytes[5], 0) << c.name << ": the NUL after the longest value stays";
        EXPECT_EQ(form.bytes[6], 0xEE) << c.name << ": nothing is written past the binding";
    }
}

TEST(ScreenLoop, NumberFieldsTakeDigitsOnlyAndFieldsRefuseControlCodes) {
    Form form;
    ObjectList l;
    l.name = "F";
    l.objects.push_back(ScreenObject::number_field("N", 0, 0, 5, 1, NumberBinding{form.bytes.data()}));
    // Bound 8 bytes after the number, so what one field stores can't be mistaken for what the
    // other stored.
    l.objects.push_back(ScreenObject::text_field("T", 0, 2, 6, 1, TextBinding{form.bytes.data() + 8, 5}));
    QueuePresenter p;
    p.push(Key::Backspace);  // the shown 0 goes
    // The field takes 1, 9 and 8 and drops x and the minus sign, which leaves 198.
    p.push_text("1x9-8");
    p.push(Key::Enter);  // stores and moves on
    p.push(Key::Character, 7);
    p.push(Key::Character, 0x82);  // e acute in the DOS set
    // Esc gives nothing as the choice, but it does not take back what was typed: the text field's
    // character is expected in the form afterwards.
    p.push(Key::Esc);
    Display d(p);
    EXPECT_TRUE(run(d, l).is_nothing());
    // The number is stored as 16 bits, low byte first, so 198 is 0xC6 followed by 0.
    EXPECT_EQ(form.bytes[0] | (form.bytes[1] << 8), 198);
    EXPECT_EQ(form.bytes[8], 0x82);
    EXPECT_EQ(form.bytes[9], 0);
}

TEST(ScreenLoop, MultiLineFieldGrowsToItsCapacityAndTabLeavesIt) {
    // A stored field is 16 bytes of header followed by the text, with width + 1 bytes reserved for
    // each line: here 3 lines of 4 characters and a break each, 31 bytes in all. The binding's 3
    // and 4 have to agree with that size.
    std::array<uint8_t, 16 + 3 * 5> field{};
    const MultiLineBinding b{field, 3, 4};
    ObjectList l;
    l.name = "F";
    l.objects.push_back(ScreenObject::multi_line("M", 0, 0, 4, 2, b));
    l.objects.push_back(ScreenObject::button("OK", 0, 4, 4, 2, "OK"));
    QueuePresenter p;
    // The refused Enter leaves the cursor after "ij", so k makes "ijk". Two Ups reach the first
    // line, End goes behind d and Backspace leaves "abc". Enter belongs to the field while it has
    // the focus, which is why Tab is needed to get to OK.
    p.push_text("abcd");  // the line holds 4
    p.push(Key::Enter);
    p.push_text("gh");
    p.push(Key::Enter);
    p.push_text("ij");
    p.push(Key::Enter);  // a fourth line does not fit
    p.push_text("k");
    p.push(Key::Up);
    p.push(Key::Up);
    p.push(Key::End);
    p.push(Key::Backspace);
    p.push(Key::Tab);
    p.push(Key::Enter);
    Display d(p);
    EXPECT_TRUE(run(d, l).is("F", "OK"));
    EXPECT_EQ(MultiLineText::lines(field), (std::vector<std::string>{"abc", "gh", "ijk"}));
    EXPECT_EQ(field[6], 3);   // lines in use
    EXPECT_EQ(field[12], 3);  // the maximum
    // The text starts right after the header, its lines parted by a carriage return and closed by
    // a NUL. These 10 characters fit the 15 bytes kept for the text.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(field.data() + 16)), "abc\rgh\rijk");
}

// Keeps what the screen showed at each pause (the loop pauses only to let a
// sign be seen).
class ShownFramesPresenter : public QueuePresenter {
  public:
    // Keeps a pointer to the display's live buffer, not a copy, so it may be used only while that
    // Display exists. Until it is set, pauses are counted but no frames are kept.
    void attach(const FrameBuffer* fb) override { m_fb = fb; }
    void pause_ms(int ms) override {
        QueuePresenter::pause_ms(ms);
        if (m_fb)
            shown.push_back(*m_fb);
    }
    std::vector<FrameBuffer> shown;

  private:
    const FrameBuffer* m_fb = nullptr;
};

// True when the cells of row `row` of a field at `r` show `text`: ink in the
// cell of each printing character, none in blanks and beyond the text.
::testing::AssertionResult row_shows(const FrameBuffer& fb, const PixelRect& r, int row, int cols,
                                     const std::string& text) {
    // A cell counts as ink if even one of its pixels is not white. This tells printing characters
    // from blanks but not one letter from another, so the stored text has to be checked
    // separately. For "ab " over 6 columns, columns 0 and 1 need ink and 2 to 5 must be empty.
    for (int col = 0; col < cols; ++col) {
        bool ink = false;
        for (int y = 0; y < kCellSize; ++y)
            for (int x = 0; x < kCellSize; ++x)
                ink |=
                    fb.at(r.x1 + col * kCellSize + x, r.y1 + row * kCellSize + y) != entry_of(Colour::White);
        const bool printing = col < static_cast<int>(text.size()) && text[static_cast<size_t>(col)] != ' ';
        if (ink != printing)
            return ::testing::AssertionFailure() << "row " << row << " column " << col << " of \"" << text
                                                 << "\": " << (ink ? "ink" : "no ink");
    }
    return ::testing::AssertionSuccess();
}

// True when some frame shown had the no-room band round `r` inverted.
bool flashed(const std::vector<FrameBuffer>& shown, const FrameBuffer& last, const PixelRect& r) {
    // One pixel is enough: the middle of the band above the field. It is compared with the last
    // frame, where the band must already look normal again. With no pauses there are no frames and
    // the answer is false. The field must stand low enough for the pixel to be on the screen.
    const int x = (r.x1 + r.x2) / 2;
    const int y = r.y1 - 5;  // in the band above the field
    for (const FrameBuffer& fb : shown)
        if (fb.at(x, y) != last.at(x, y))
            return true;
    return false;
}

// Makes words of five letters and a blank, "worda wordb " and so on, with the last letter going
// round after z. At 6 characters a word, exactly 8 words fill a line of 48.
std::string words_of(int count) {
    std::string s;
    for (int i = 0; i < count; ++i)
        s += std::string("word") + static_cast<char>('a' + i % 26) + " ";
    return s;
}

// Types into description fields of several shapes and checks the same result three ways: the
// stored lines, the ink in each visible row, and whether the no-room sign was shown.
TEST(ScreenLoop, TypingWrapsWordsAndReflowsTheParagraph) {
    struct Case {
        const char* what;
        int max_lines, width, height;
        std::vector<Input> inputs;
        std::vector<std::string> stored;
        bool sign;                              // a key found no room
        // The default lets a case leave this out and start from an empty field.
        std::vector<std::string> initial = {};  // the field's lines before
    };
    const std::string long_text = words_of(300);  // more than 35 lines of 48
    std::vector<std::string> full;
    size_t typed_before = 0;  // the text of the first 34 lines
    // Builds the expected 35 lines by cutting each after the last blank within its 48 columns.
    // With 6-character words each cut falls on a full 48, so the lines hold 1680 of the 1800
    // characters. `typed_before` ends as the start of the 35th line, 34 * 48 = 1632.
    for (size_t at = 0; full.size() < 35;) {
        typed_before = at;
        const std::string line =
            long_text.substr(at, std::min<size_t>(48, long_text.rfind(' ', at + 47) + 1 - at));
        full.push_back(line);
        at += line.size();
    }
    // In the last case the field opens with 34 lines, PageDown and End reach the end of the text,
    // and 168 more characters are typed. The first 48 make the 35th line and the rest find no
    // room, so the sign is expected.
    const Case cases[] = {
        {"past the end of a line the word goes on",
         4,
         10,
         4,
         {{"the quick brown fox"}},
         {"the quick ", "brown fox"},
         false},
        {"a word longer than the line breaks at the edge",
         4,
         10,
         4,
         {{"abcdefghijklmn"}},
         {"abcdefghij", "klmn"},
         false},
        {"typed in the middle, the rest reflows",
         4,
         10,
         4,
         {{"aaa bbb ccc ddd"}, press(Key::Up), press(Key::Home), {"xx "}},
         {"xx aaa ", "bbb ccc ", "ddd"},
         false},
        {"deleting brings the next line's words back",
         4,
         10,
         4,
         {{"aaa bbb ccc"},
          press(Key::Up),
          press(Key::Home),
          press(Key::Delete),
          press(Key::Delete),
          press(Key::Delete),
          press(Key::Delete)},
         {"bbb ccc"},
         false},
        {"a line breaks only where the next one starts with a word",
         4,
         6,
         4,
         {{"ab cd  efgh"}},
         {"ab ", "cd  ", "efgh"},
         false},
        {"a stored word broken at the edge runs on when the field is opened again",
         4,
         10,
         4,
         {press(Key::Home), press(Key::Delete)},
         {"bcdefghijk", "lmn"},
         false,
         {"abcdefghij", "klmn"}},
        {"Enter in a wrapped paragraph starts a new one there",
         4,
         10,
         4,
         {{"aaa bbb ccc"}, press(Key::Left), press(Key::Left), press(Key::Enter), {"x"}},
         {"aaa bbb c", "xcc"},
         false},
        {"the last line takes no more and says so",
         2,
         10,
         2,
         {{"aaaa bbbb cccc dddd eeee"}},
         {"aaaa bbbb ", "cccc dddd "},
         true},
        {"the 35th line of a description of 48 columns",
         35,
         48,
         11,
         {press(Key::PageDown),
          press(Key::PageDown),
          press(Key::PageDown),
          press(Key::PageDown),
          press(Key::End),
          {long_text.substr(typed_before)}},
         full,
         true,
         std::vector<std::string>(full.begin(), full.end() - 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> field(16 + static_cast<size_t>(c.max_lines) * (c.width + 1));
        // Lays down the header with the field's capacity even when there are no lines to start
        // with. The numbers must be the ones given to the binding and used for the size above: 35
        // lines of 48 need 16 + 35 * 49 = 1731 bytes.
        ASSERT_TRUE(MultiLineText::set_lines(field, c.initial, static_cast<size_t>(c.max_lines),
                                             static_cast<size_t>(c.width)));
        ObjectList l;
        l.name = "F";
        l.set_origin(3, 3);
        l.objects.push_back(ScreenObject::multi_line("M", 0, 0, c.width, c.height,
                                                     MultiLineBinding{field, c.max_lines, c.width}));
        ShownFramesPresenter p;
        push(p, c.inputs);
        p.push(Key::Esc);
        Display d(p);
        // The buffer lives inside the Display, so it can be attached only once that exists, and it
        // has to happen before the loop runs or the pauses would record nothing.
        p.attach(&d.frame_buffer());
        EXPECT_TRUE(run(d, l).is_nothing());
        EXPECT_EQ(MultiLineText::lines(field), c.stored);
        std::string joined;
        for (const std::string& line : c.stored)
            joined += line;
        const PixelRect r = l.absolute_pixels(l.objects[0]);
        // Only as many rows as the box is high can be checked. In the 35-line case it makes no
        // difference which 11 lines are in view, since every line there has the same pattern of
        // eight words and blanks.
        for (int row = 0; row < c.height; ++row)
            EXPECT_TRUE(
                row_shows(d.frame_buffer(), r, row, c.width,
                          row < static_cast<int>(c.stored.size()) ? c.stored[static_cast<size_t>(row)] : ""));
        EXPECT_EQ(flashed(p.shown, d.frame_buffer(), r), c.sign);
        // The loop pauses for nothing but the sign, so without a refused key the paused time must
        // stay at 0.
        EXPECT_EQ(p.paused_ms > 0, c.sign);
    }
    // Nothing typed straight through is lost: the lines hold the text as typed.
    std::string joined;
    // Checks the table itself: joined together, the expected lines must be the start of the typed
    // text, blanks at the breaks included.
    for (const std::string& line : full)
        joined += line;
    EXPECT_EQ(long_text.substr(0, joined.size()), joined);
}

// What the field stores tells its soft breaks from the hard ones, and a
// field opened again reflows as it was typed: a break the wrap made runs on
// into the next line, one typed with Enter stays. A field stored before the
// record was kept is read as the wrap of those versions made it.
TEST(ScreenLoop, AStoredFieldIsReopenedWithItsSoftAndHardBreaks) {
    // The two ways a field can be filled before it is opened. Paragraphs go in with a record of
    // which breaks the wrap made; with plain lines the breaks have to be judged from the text
    // alone.
    enum class Stored { Paragraphs, Lines };
    struct Case {
        const char* what;
        Stored as;
        std::vector<std::string> before;  // the paragraphs, or the lines
        std::vector<Input> inputs;
        std::vector<std::string> lines;
        // Bit 0 stands for the break after the first line, bit 1 for the one after the second. A
        // set bit is a break the wrap made, a clear one a paragraph's end.
        uint64_t soft;  // the record's bits after
    };
    // An x typed before "abcdefghij" pushes j onto a line of its own. The break before j is soft
    // and the one before "klmn" stays hard, hence 0b01. Read from plain lines, a full line of 10
    // runs on into the next, but "abcdefghi" has a free column that the wrap would have filled
    // with j, so its break counts as hard.
    const Case cases[] = {
        {"a word broken at the edge, typed before it",
         Stored::Paragraphs,
         {"abcdefghijklmn"},
         {press(Key::Home), {"x"}},
         {"xabcdefghi", "jklmn"},
         0b1},
        {"Enter typed at the edge stays a paragraph's end",
         Stored::Paragraphs,
         {"abcdefghij", "klmn"},
         {press(Key::Home), {"x"}},
         {"xabcdefghi", "j", "klmn"},
         0b01},
        {"a wrapped line takes the next line's word back",
         Stored::Paragraphs,
         {"the quick brown fox"},
         {press(Key::End), press(Key::Backspace), press(Key::Backspace), press(Key::Backspace),
          press(Key::Backspace), press(Key::Backspace), press(Key::Backspace)},
         {"the brown ", "fox"},
         0b1},
        {"stored as lines: a word broken at the edge is read as the wrap made it",
         Stored::Lines,
         {"abcdefghij", "klmn"},
         {press(Key::Home), {"x"}},
         {"xabcdefghi", "jklmn"},
         0b1},
        {"stored as lines: a short line ends its paragraph",
         Stored::Lines,
         {"abcdefghi", "jklmn"},
         {press(Key::Home), {"x"}},
         {"xabcdefghi", "jklmn"},
         0b0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::array<uint8_t, 16 + 4 * 11> field{};
        // Capacity and width are 4 and 10 in both calls, matching the array's 16 + 4 * 11 bytes
        // and the binding below.
        ASSERT_TRUE(c.as == Stored::Paragraphs ? MultiLineText::set_paragraphs(field, c.before, 4, 10)
                                               : MultiLineText::set_lines(field, c.before, 4, 10));
        ObjectList l;
        l.name = "F";
        l.objects.push_back(ScreenObject::multi_line("M", 0, 0, 10, 4, MultiLineBinding{field, 4, 10}));
        QueuePresenter p;
        push(p, c.inputs);
        p.push(Key::Esc);
        Display d(p);
        EXPECT_TRUE(run(d, l).is_nothing());
        EXPECT_EQ(MultiLineText::lines(field), c.lines);
        EXPECT_EQ(MultiLineText::soft_breaks(field), c.soft);
    }
}

TEST(ScreenLoop, AFullOneLineFieldRefusesTheKeyWithASign) {
    Form form;
    ObjectList l;
    l.name = "F";
    l.set_origin(4, 4);
    l.objects.push_back(ScreenObject::text_field("T", 0, 0, 6, 1, TextBinding{form.bytes.data(), 5}));
    struct Case {
        const char* text;
        const char* stored;
        bool sign;
    };
    // The fifth character fills the field without a sign; the sign comes with the sixth, the first
    // one refused. A single word that fills the field is not taken back, so "abcde" stays.
    const Case cases[] = {{"abcde", "abcde", false}, {"abcdefg", "abcde", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        form.bytes.fill(0);
        ShownFramesPresenter p;
        p.push_text(c.text);
        p.push(Key::Esc);
        Display d(p);
        p.attach(&d.frame_buffer());
        EXPECT_TRUE(run(d, l).is_nothing());
        EXPECT_STREQ(reinterpret_cast<const char*>(form.bytes.data()), c.stored);
        const PixelRect r = l.absolute_pixels(l.objects[0]);
        EXPECT_EQ(flashed(p.shown, d.frame_buffer(), r), c.sign);
        EXPECT_TRUE(row_shows(d.frame_buffer(), r, 0, 6, c.stored));
    }
}

// What the screen shows each time the loop waits, kept with the pauses' frames.
class WaitFramesPresenter : public ShownFramesPresenter {
  public:
    // The copy is made before the next event is handed out, so at_wait[n] shows the screen after n
    // events, and the last frame is the screen just before the final key took effect.
    InputEvent wait_event() override {
        if (m_shown)
            at_wait.push_back(*m_shown);
        return ShownFramesPresenter::wait_event();
    }
    // The base class keeps its pointer private, so this class holds a second one. Both must be
    // set, or either the wait frames or the pause frames would be missing.
    void attach(const FrameBuffer* fb) override {
        m_shown = fb;
        ShownFramesPresenter::attach(fb);
    }
    std::vector<FrameBuffer> at_wait;

  private:
    const FrameBuffer* m_shown = nullptr;
};

// The note over the screen, as the loop shows it while it waits: a message
// panel with the text of what the field left out; empty when it matches.
std::string note_mismatch(const FrameBuffer& fb, const PixelRect& field, const LeftOut& left_out) {
    // Works out the panel from the field's place and the counts, exactly as a caller of
    // field_note_for() would, and compares only the inside, leaving out 2 pixels at each side. An
    // empty string means that the note reads as it should.
    const FieldNote note = field_note_for(field, left_out);
    const PixelRect panel = note.cells.pixels();
    return testing::text_mismatch(fb, {{panel.x1 + 2, panel.y1 + 2, panel.x2 - 2, panel.y2 - 2},
                                       15,
                                       note.font,
                                       panel.x1 + note.x,
                                       panel.y1 + note.y,
                                       note.text});
}

// One field in a list, the description-like one (`lines` lines of 10) or a
// text field (`width` wide, holding `chars`), run on inputs and Esc with the
// screen kept at every wait and pause.
struct OneField {
    // The description's storage has room for 4 lines of 10, so `lines` may be at most 4; `width`
    // and `chars` count only for the text field. The list points into this object's own members,
    // so a copy of it would still edit the first one's bytes.
    OneField(bool multi, int lines, int width, int chars) : multi(multi), field(16 + 4 * 11) {
        list.name = "F";
        list.set_origin(3, 3);
        if (multi)
            list.objects.push_back(
                ScreenObject::multi_line("M", 0, 0, 10, lines, MultiLineBinding{field, lines, 10}));
        else
            list.objects.push_back(
                ScreenObject::text_field("T", 0, 0, width, 1, TextBinding{form.bytes.data(), chars}));
    }
    void run_with(const std::vector<Input>& inputs, const char* clipboard = "") {
        p.clipboard().set_text(clipboard);
        push(p, inputs);
        p.push(Key::Esc);
        Display d(p);
        p.attach(&d.frame_buffer());
        // The ground must not be white, because expect_note() tells the panel from the ground by
        // the colour of a single pixel.
        d.fill(kScreenRect, ColourNumber{2});
        EXPECT_TRUE(run(d, list).is_nothing());
        // Copied out because the Display and its buffer are gone when this function ends.
        last = d.frame_buffer();
    }
    // An empty text field is given as no lines at all, so that the tables can write {} for an
    // empty field of either kind.
    std::vector<std::string> stored() const {
        if (multi)
            return MultiLineText::lines(field);
        const std::string text = reinterpret_cast<const char*>(form.bytes.data());
        return text.empty() ? std::vector<std::string>{} : std::vector<std::string>{text};
    }
    PixelRect rect() const { return list.absolute_pixels(list.objects[0]); }
    // Whether the note showed while the loop waited for the last key (Esc),
    // saying what it should.
    void expect_note(const LeftOut& note) const {
        // The place is worked out for a note of one character, since the expected note may be
        // empty and would then give no panel to look for. The pixel tested lies 4 in from that
        // panel's corner.
        const PixelRect at = field_note_for(rect(), {1, 0}).cells.pixels();
        // There must have been a wait for the input and another for Esc; otherwise the last frame
        // would not show the effect of any key.
        ASSERT_GE(p.at_wait.size(), 2u);
        const FrameBuffer& before_esc = p.at_wait.back();
        EXPECT_EQ(before_esc.at(at.x1 + 4, at.y1 + 4) == entry_of(Colour::White), note.any());
        if (note.any()) {
            EXPECT_EQ(note_mismatch(before_esc, rect(), note), "");
        }
        EXPECT_EQ(last.at(at.x1 + 4, at.y1 + 4), entry_of(Colour::Blue)) << "the note is gone after";
    }

    bool multi;
    std::vector<uint8_t> field;
    Form form;
    ObjectList list;
    WaitFramesPresenter p;
    FrameBuffer last;
};

// Paste, copy and cut on both kinds of field. Each case checks the stored text, the clipboard, the
// visible rows, the sign and the note that tells how much was left out.
TEST(ScreenLoop, ClipboardKeysPasteCopyAndCutTheFieldsText) {
    struct Case {
        const char* what;
        bool multi;  // the description-like field (4 lines of 10), else a text field of 5
        int lines;
        std::vector<Input> inputs;
        const char* clipboard;  // before the keys
        std::vector<std::string> stored;
        // A null pointer means that the clipboard must be as it was before the keys, as after a
        // paste.
        const char* clipboard_after;
        // The first number counts characters with no DOS form, the second those there was no room
        // for.
        LeftOut note;  // what the note says was left out (nothing: no note)
        bool sign;     // no room for all of it
    };
    const Input paste = ctrl('V');
    // Pasting "ab cdefg" into 5 characters keeps the whole word "ab" and counts the other 6, the
    // blank included. With an emoji before " bc defgh", one character has no DOS form, "a bc" fits
    // and " defgh" makes 6. The literal with the euro sign is split in two because a b straight
    // after a hex escape would be read as part of it.
    const Case cases[] = {
        {"plain", false, 1, {paste}, "abc", {"abc"}, "abc", {}, false},
        {"one word too long for the field: as much as fits",
         false,
         1,
         {paste},
         "abcdefgh",
         {"abcde"},
         "abcdefgh",
         {0, 3},
         true},
        {"words too long for the field: up to the last whole word",
         false,
         1,
         {paste},
         "ab cdefg",
         {"ab"},
         nullptr,
         {0, 6},
         true},
        {"characters with no DOS form",
         false,
         1,
         {paste},
         "a\xF0\x9F\x98\x80"
         "b\xE2\x82\xAC",
         {"ab"},
         nullptr,
         {2, 0},
         false},
        {"no DOS form and too long: both are said",
         false,
         1,
         {paste},
         "a\xF0\x9F\x98\x80 bc defgh",
         {"a bc"},
         nullptr,
         {1, 6},
         true},
        {"typographic quotes become plain",
         false,
         1,
         {paste},
         "it\xE2\x80\x99s",
         {"it's"},
         nullptr,
         {},
         false},
        {"lines into a one-line field", false, 1, {paste}, "ab\ncd", {"ab cd"}, nullptr, {}, false},
        {"several lines into the description",
         true,
         4,
         {paste},
         "one two three\r\nfour",
         {"one two ", "three", "four"},
         nullptr,
         {},
         false},
        {"into the middle, the paragraph reflows",
         true,
         4,
         {{"aaa ddd"}, press(Key::Left), press(Key::Left), press(Key::Left), paste},
         "bbb ccc ",
         {"aaa bbb ", "ccc ddd"},
         nullptr,
         {},
         false},
        {"more than the description holds: up to the last whole word",
         true,
         2,
         {paste},
         "aaaa bbbb cccc dddd eeee",
         {"aaaa bbbb ", "cccc dddd"},
         nullptr,
         {0, 5},
         true},
        {"copy takes the whole description, paragraph by paragraph",
         true,
         4,
         {{"one two three"}, press(Key::Enter), {"x"}, press(Key::Home), ctrl('C')},
         "old",
         {"one two ", "three", "x"},
         "one two three\nx",
         {},
         false},
        {"cut empties the field", false, 1, {{"abc"}, ctrl('X')}, "old", {}, "abc", {}, false},
        {"Shift+Insert pastes, Insert still toggles overwrite",
         false,
         1,
         {{"xyz"}, press(Key::Home), press(Key::Insert), paste},
         "ab",
         {"abz"},
         nullptr,
         {},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OneField f(c.multi, c.lines, 6, 5);
        f.run_with(c.inputs, c.clipboard);
        EXPECT_EQ(f.stored(), c.stored);
        EXPECT_EQ(f.p.clipboard().text(), c.clipboard_after ? c.clipboard_after : c.clipboard);
        for (size_t row = 0; row < c.stored.size(); ++row)
            EXPECT_TRUE(row_shows(f.last, f.rect(), static_cast<int>(row), c.multi ? 10 : 6, c.stored[row]));
        // The sign goes with a lack of room only: characters left out for having no DOS form bring
        // up the note but no flash.
        EXPECT_EQ(flashed(f.p.shown, f.last, f.rect()), c.sign);
        // The note: a panel under the field while the loop waits for the next key, gone after.
        f.expect_note(c.note);
    }
}

// Typing past the end of a full field: the word that ran past goes back to
// its start, what did not fit is counted in the note until the next key, and
// nothing typed after it lands in the room the word left.
TEST(ScreenLoop, TypingPastAFullFieldEndsItAtAWordAndSaysHowMuchDidNotFit) {
    // Ctrl+Z gives back the word that was taken out when it ran past the end.
    const Input undo = ctrl('Z');
    struct Case {
        const char* what;
        bool multi;  // the description-like field (2 lines of 10), else a text field of 10
        std::vector<Input> inputs;
        std::vector<std::string> stored;
        LeftOut note;  // the note after the last key (nothing: none)
    };
    // "tea for us" fills all 10 places. The a that follows is refused, "us" goes back as well, and
    // the note counts "usa", 3 characters. With "tea for us go" the refused key is a blank, so
    // "us" was a whole word and stays, and " go" makes 3. A refused key in the middle of the text
    // takes nothing back and counts as 1.
    const Case cases[] = {
        {"the word that runs past the edge goes back to its start",
         false,
         {{"tea for usa"}},
         {"tea for "},
         {0, 3}},
        {"the rest of the sentence is counted, not typed",
         false,
         {{"tea for usage rules"}},
         {"tea for "},
         {0, 11}},
        {"one word that fills the field stays as typed", false, {{"abcdefghijkl"}}, {"abcdefghij"}, {0, 2}},
        {"a blank before the refused key: nothing goes back",
         false,
         {{"tea for u s"}},
         {"tea for u "},
         {0, 1}},
        {"a blank refused after a whole word: the word stays",
         false,
         {{"tea for us go"}},
         {"tea for us"},
         {0, 3}},
        {"another key ends the run and the note",
         false,
         {{"tea for usa"}, press(Key::Backspace), {"x"}},
         {"tea forx"},
         {}},
        {"undo brings the word back", false, {{"tea for usa"}, undo}, {"tea for us"}, {}},
        {"typed in the middle of a full field, only the key is refused",
         false,
         {{"tea for us"}, press(Key::Home), {"x"}},
         {"tea for us"},
         {0, 1}},
        {"past the description's last line",
         true,
         {{"aaaa bbbb cccc dddd eeee"}},
         {"aaaa bbbb ", "cccc dddd "},
         {0, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OneField f(c.multi, 2, 10, 10);
        f.run_with(c.inputs);
        EXPECT_EQ(f.stored(), c.stored);
        f.expect_note(c.note);
    }
}

// A text field that counts its room shows how many characters are left under
// its right end while it has the focus and fewer than its count are left.
TEST(ScreenLoop, ANearlyFullFieldShowsTheRoomLeftUnderIt) {
    Form form;
    ObjectList l;
    l.name = "F";
    l.set_origin(3, 3);
    l.objects.push_back(ScreenObject::text_field("T", 0, 0, 10, 1, TextBinding{form.bytes.data(), 10}));
    // The count shows with 4 or fewer characters left, not at 5.
    l.objects[0].room_shown_below = 5;
    l.objects.push_back(ScreenObject::button("OK", 0, 4, 6, 2, "OK"));
    // Each character or key is one event, so at_wait[n] is the screen after n of them. Six letters
    // give wait 6, two Backspaces wait 8, the next six letters wait 14, Tab wait 15 and BackTab
    // wait 16. The numbers checked below follow from this and shift if an input is added.
    WaitFramesPresenter p;
    p.push_text("abcdef");                           // 4 left
    p.push(Key::Backspace), p.push(Key::Backspace);  // 6 left
    p.push_text("ghijkl");                           // none left
    p.push(Key::Tab);                                // the focus leaves
    p.push(Key::BackTab);                            // and comes back
    p.push(Key::Esc);
    Display d(p);
    p.attach(&d.frame_buffer());
    d.fill(kScreenRect, ColourNumber{16});
    // A copy of the bare ground, taken before the loop draws anything, to compare with wherever
    // the count should be absent.
    const FrameBuffer ground = d.frame_buffer();
    EXPECT_TRUE(run(d, l).is_nothing());
    const PixelRect r = l.absolute_pixels(l.objects[0]);
    // Gives an empty string when the frame at that wait shows the count for `left`. at() throws if
    // the loop waited fewer times than expected instead of reading past the frames.
    const auto shows = [&](size_t wait, int left) {
        const RoomLeft room = room_left_for(r, left);
        return testing::text_mismatch(p.at_wait.at(wait),
                                      {room.area, 15, room.font, room.x, room.y, room.text});
    };
    // Compares the strip with the bare ground, starting 40 pixels further left than the count's
    // own area so that a wider text would be noticed too.
    const auto shows_nothing = [&](size_t wait) {
        const PixelRect area = room_left_for(r, 8).area;
        for (int y = area.y1; y <= area.y2; ++y)
            for (int x = area.x1 - 40; x <= area.x2; ++x)
                if (p.at_wait.at(wait).at(x, y) != ground.at(x, y))
                    return false;
        return true;
    };
    EXPECT_TRUE(shows_nothing(5));  // 5 left: not fewer
    EXPECT_EQ(shows(6, 4), "");
    EXPECT_TRUE(shows_nothing(8));
    EXPECT_EQ(shows(12, 2), "");
    EXPECT_EQ(shows(14, 0), "");
    EXPECT_TRUE(shows_nothing(15)) << "the focus is on OK";
    EXPECT_EQ(shows(16, 0), "");
    const PixelRect area = room_left_for(r, 0).area;
    for (int y = area.y1; y <= area.y2; ++y)
        for (int x = area.x1; x <= area.x2; ++x)
            ASSERT_EQ(d.frame_buffer().at(x, y), ground.at(x, y))
                << "the loop ended, the count stays at " << x << "," << y;
}

// A one-line field T (10 characters) over a description-like field M (4
// lines of 10), for undo and redo. Typing "tea for us" there is undone as
// "us", then "for ", then "tea ".
struct UndoForm {
    // Both fields start empty and are edited in place. The bindings point at this object's
    // members, so it is built where it is used and not copied.
    UndoForm() {
        list.name = "U";
        list.set_origin(3, 3);
        list.objects.push_back(
            ScreenObject::text_field("T", 0, 0, 10, 1, TextBinding{form.bytes.data(), 10}));
        list.objects.push_back(ScreenObject::multi_line("M", 0, 2, 10, 4, MultiLineBinding{lines, 4, 10}));
    }
    std::string text() const { return reinterpret_cast<const char*>(form.bytes.data()); }
    std::vector<std::string> description() const { return MultiLineText::lines(lines); }
    // One screen loop on the form: the inputs, then Esc.
    void run_with(const std::vector<Input>& inputs, const char* clipboard = "") {
        // Presenter and display are new for each run while the list and the bytes stay. Whatever a
        // second run can still undo was therefore kept with the list and its fields, not with the
        // display.
        QueuePresenter p;
        p.clipboard().set_text(clipboard);
        push(p, inputs);
        p.push(Key::Esc);
        Display d(p);
        EXPECT_TRUE(run(d, list).is_nothing());
        // What the fields show is what they hold.
        EXPECT_TRUE(row_shows(d.frame_buffer(), list.absolute_pixels(list.objects[0]), 0, 10, text()));
        const std::vector<std::string> shown = description();
        for (int row = 0; row < 4; ++row)
            EXPECT_TRUE(
                row_shows(d.frame_buffer(), list.absolute_pixels(list.objects[1]), row, 10,
                          row < static_cast<int>(shown.size()) ? shown[static_cast<size_t>(row)] : ""));
    }
    Form form;
    // The 16-byte header and 4 lines of 10 characters with one more byte each, as the binding
    // above says.
    std::vector<uint8_t> lines = std::vector<uint8_t>(16 + 4 * 11);
    ObjectList list;
};

// Ctrl+Z steps back through what was typed, pasted, cut, erased and wrapped,
// field by field, and Ctrl+Y steps forward again.
TEST(ScreenLoop, UndoAndRedoStepThroughEditsFieldByField) {
    const Input undo = ctrl('Z'), redo = ctrl('Y'), paste = ctrl('V'), tab = press(Key::Tab);
    struct Case {
        const char* what;
        std::vector<Input> inputs;
        const char* text;                      // T afterwards
        std::vector<std::string> description;  // M afterwards
        const char* clipboard = "";
    };
    // A step is a word typed or erased, a whole paste or a whole cut; moving the cursor starts a
    // new one. So "tea for us" takes three undos to empty, and two redos bring back "tea for ". In
    // "ab cd", undo leaves "ab ", the x typed then starts a new history, and redo has nothing to
    // give.
    const Case cases[] = {
        {"typing goes back a word at a time", {{"tea for us"}, undo}, "tea for ", {}},
        {"and back to nothing", {{"tea for us"}, undo, undo, undo}, "", {}},
        {"with nothing left to undo, nothing changes", {{"tea"}, undo, undo, undo}, "", {}},
        {"redo steps forward again", {{"tea for us"}, undo, undo, undo, redo, redo}, "tea for ", {}},
        {"redo to the end, and no further", {{"tea for us"}, undo, undo, redo, redo, redo}, "tea for us", {}},
        {"a new edit after an undo drops what redo had", {{"ab cd"}, undo, {"x"}, redo}, "ab x", {}},
        {"moving the cursor ends a step", {{"abc"}, press(Key::Left), {"x"}, undo}, "abc", {}},
        {"Backspace erases a word a step",
         {{"one two"}, press(Key::Backspace), press(Key::Backspace), press(Key::Backspace), undo},
         "one two",
         {}},
        {"Delete comes back with the cursor where it was",
         {{"abc"}, press(Key::Home), press(Key::Delete), undo, {"x"}},
         "xabc",
         {}},
        {"a paste is one step", {{"ab "}, paste, undo}, "ab ", {}, "cd ef"},
        {"a cut is one step, and comes back", {{"abc"}, ctrl('X'), undo}, "abc", {}},
        {"the wrap is undone with the word that made it",
         {tab, {"the quick brown"}, undo},
         "",
         {"the quick "}},
        {"and the line the wrap made is gone again", {tab, {"the quick brown"}, undo, undo}, "", {"the "}},
        {"typing in the middle that moved words along",
         {tab, {"aaa bbb ccc ddd"}, press(Key::Up), press(Key::Home), {"xx "}, undo, {"y"}},
         "",
         {"yaaa bbb ", "ccc ddd"}},
        {"a paste that wrapped, undone and redone",
         {tab, {"ab "}, paste, undo, redo},
         "",
         {"ab one ", "two three ", "four"},
         "one two three four"},
        {"Enter and the paragraph after it", {tab, {"ab"}, press(Key::Enter), {"cd"}, undo}, "", {"ab"}},
        {"each field undoes its own typing", {{"abc"}, tab, {"xyz"}, undo}, "abc", {}},
        {"and keeps it while the focus is elsewhere",
         {{"abc def"}, tab, {"xyz"}, press(Key::BackTab), undo},
         "abc ",
         {"xyz"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UndoForm f;
        f.run_with(c.inputs, c.clipboard);
        EXPECT_EQ(f.text(), c.text);
        EXPECT_EQ(f.description(), c.description);
    }
}

// The steps stay with the field from one screen loop to the next (Esc starts
// another pass on a card), unless the screen changed the field meanwhile or
// dropped them.
TEST(ScreenLoop, UndoStepsOutliveTheLoopButNotAChangeOfTheField) {
    // Three ways a second run can begin: with the field untouched, with its bytes changed from
    // outside, and with its steps dropped. Only the first may undo; in the other two Ctrl+Z must
    // leave the text alone.
    const Input undo = ctrl('Z');
    {
        UndoForm f;
        f.run_with({{"tea for"}});
        f.run_with({undo});
        EXPECT_EQ(f.text(), "tea ");
    }
    {
        UndoForm f;
        f.run_with({{"tea for"}});
        // Writes "new" and its NUL straight into the bound bytes, without telling the list. The
        // kept steps belong to a text that is no longer there, and applying them would overwrite
        // what the screen has set.
        std::memcpy(f.form.bytes.data(), "new", 4);  // the screen set the field anew
        f.run_with({undo});
        EXPECT_EQ(f.text(), "new");
    }
    {
        UndoForm f;
        f.run_with({{"tea for"}});
        // The text is unchanged here, so the steps would still fit; they are gone because they
        // were dropped explicitly.
        f.list.forget_edits();
        f.run_with({undo});
        EXPECT_EQ(f.text(), "tea for");
    }
}

TEST(ScreenLoop, ListHighlightFollowsKeysAndClicks) {
    ListField lines(300);
    for (int i = 1; i <= 20; ++i)
        lines.assign_line(i, "line " + std::to_string(i));
    // Lines count from 1, and one past the capacity of 300 is ignored without an error, so the
    // count stays at 20.
    lines.assign_line(301, "beyond the capacity");
    EXPECT_EQ(lines.line_count(), 20);
    ObjectList l;
    l.name = "L";
    l.set_origin(2, 2);
    l.objects.push_back(ScreenObject::list_of("LIST", 0, 0, 30, 5, &lines));
    QueuePresenter p;
    // The highlight goes from 1 to 3 with the two Downs, and PageDown moves it by the box's 5 rows
    // to 8.
    p.push(Key::Down);
    p.push(Key::Down);
    p.push(Key::PageDown);
    p.push(Key::Enter);
    Display d(p);
    EXPECT_TRUE(run(d, l).is("L", "LIST"));
    EXPECT_EQ(lines.highlighted(), 8);
    // A click on a line highlights it and chooses the list, as Enter does.
    const PixelRect r = l.absolute_pixels(l.objects[0]);
    // Rows are 8 pixels high, so this point lies in the box's third row, which shows line
    // top_line() + 2. The list may have scrolled in the run before, so the expected line is
    // counted from its top.
    p.push_click(r.x1 + 5, r.y1 + 8 * 2 + 3);
    EXPECT_TRUE(run(d, l).is("L", "LIST"));
    EXPECT_EQ(lines.highlighted(), lines.top_line() + 2);
    // A click below the last line takes the focus and chooses nothing.
    ListField few(300);
    few.assign_line(1, "one");
    few.assign_line(2, "two");
    ObjectList s;
    s.name = "S";
    s.objects.push_back(ScreenObject::button("OK", 0, 0, 4, 2, "OK"));  // the focus starts here
    s.objects.push_back(ScreenObject::list_of("LIST", 0, 3, 30, 5, &few));
    const PixelRect fr = s.absolute_pixels(s.objects[1]);
    // This is the fourth row of a list with two lines, so there is nothing to highlight. Enter
    // afterwards shows that the focus has left OK, since it chooses the list.
    p.push_click(fr.x1 + 5, fr.y1 + 8 * 3 + 3);
    p.push(Key::Enter);
    EXPECT_TRUE(run(d, s).is("S", "LIST")) << "the click took the focus to the list";
    EXPECT_EQ(few.highlighted(), 1);
}

// One step of a user in a list: a key, a typed character or a turn of the wheel.
struct ListStep {
    Key key = Key::None;
    char ch = 0;
    // Lines to scroll, downwards if positive. Any value but 0 makes the step a wheel turn,
    // whatever the key says.
    int wheel = 0;
};

TEST(ScreenLoop, TypingALetterFindsALineAndTheWheelScrollsTheList) {
    ListField lines(300);
    const std::vector<std::string> texts = {"Apple pie",   "banana bread",     "  Cherry tart",
                                            "apricot jam", "Blueberry muffin", "date loaf"};
    struct Case {
        const char* what;
        std::vector<ListStep> steps;
        int highlighted, top;
    };
    const ListStep a{Key::Character, 'a'};
    const Case cases[] = {
        {"a letter finds the next line that begins with it", {a}, 4, 2},
        {"in either case, wrapping round", {a, {Key::Character, 'A'}}, 1, 1},
        {"blanks before the text do not count", {{Key::Character, 'c'}}, 3, 1},
        {"a letter no line begins with moves nothing and opens nothing", {{Key::Character, 'z'}}, 1, 1},
        {"the wheel scrolls, the highlight goes along at the edge", {{Key::None, 0, 2}}, 3, 3},
        {"no further than the last line", {{Key::None, 0, 10}}, 4, 4},
        {"up again, the highlight stays while in view", {{Key::None, 0, 2}, {Key::None, 0, -1}}, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one list, so its lines, highlight and top are all set afresh; the steps
        // of the case before would otherwise decide where this one starts.
        lines.clear();
        for (size_t i = 0; i < texts.size(); ++i)
            lines.assign_line(static_cast<int>(i) + 1, texts[i]);
        lines.set_highlighted(1);
        lines.set_top_line(1);
        ObjectList l;
        l.name = "L";
        l.set_origin(2, 2);
        l.objects.push_back(ScreenObject::list_of("LIST", 0, 0, 30, 3, &lines));
        QueuePresenter p;
        for (const ListStep& step : c.steps) {
            if (step.wheel != 0)
                p.push_wheel(step.wheel);
            else
                p.push(step.key, static_cast<uint8_t>(step.ch));
        }
        p.push(Key::Enter);
        Display d(p);
        EXPECT_TRUE(run(d, l).is("L", "LIST")) << "only Enter chose the list";
        EXPECT_EQ(lines.highlighted(), c.highlighted);
        EXPECT_EQ(lines.top_line(), c.top);
        // The box shows lines top .. top + 2, the highlighted one inverted.
        const PixelRect r = l.absolute_pixels(l.objects[0]);
        for (int row = 0; row < 3; ++row) {
            const bool lit = c.top + row == c.highlighted;
            // The pixel lies near the right end of the row, past the text, so it shows the row's
            // ground: black on the highlighted row, white elsewhere.
            EXPECT_EQ(d.frame_buffer().at(r.x2 - 2, r.y1 + row * 8 + 4),
                      entry_of(lit ? Colour::Black : Colour::White))
                << "row " << row;
            // row_shows() takes every pixel that is not white for ink, so it can't read an
            // inverted row. The index turns a line number counted from 1 into a place in `texts`.
            if (!lit) {
                EXPECT_TRUE(row_shows(d.frame_buffer(), {r.x1, r.y1 + row * 8, r.x2, r.y2}, 0, 20,
                                      texts[static_cast<size_t>(c.top + row - 1)]));
            }
        }
    }
}

TEST(ScreenLoop, TheWheelScrollsWhatIsUnderThePointerOrTheDescription) {
    // Two lists: the wheel over the second takes the focus there.
    ListField first(10), second(10);
    for (int i = 1; i <= 8; ++i) {
        first.assign_line(i, "first " + std::to_string(i));
        second.assign_line(i, "second " + std::to_string(i));
    }
    ObjectList two;
    two.name = "TWO";
    two.objects.push_back(ScreenObject::list_of("ONE", 0, 0, 20, 3, &first));
    two.objects.push_back(ScreenObject::list_of("OTHER", 0, 5, 20, 3, &second));
    const PixelRect over = two.absolute_pixels(two.objects[1]);
    QueuePresenter p;
    // The focus starts on the first list and the pointer is over the second. A turn of 3 moves the
    // second list's top from 1 to 4 and takes the focus along, so Enter chooses OTHER and the
    // first list stays where it was.
    p.push_wheel(3, over.x1 + 4, over.y1 + 4);
    p.push(Key::Enter);
    Display d(p);
    EXPECT_TRUE(run(d, two).is("TWO", "OTHER"));
    EXPECT_EQ(second.top_line(), 4);
    EXPECT_EQ(first.top_line(), 1);

    // The description: its box scrolls and the cursor stays in it.
    std::vector<uint8_t> field(16 + 10 * 11);
    std::vector<std::string> stored;
    for (int i = 0; i < 10; ++i)
        stored.push_back("line " + std::to_string(i));
    ASSERT_TRUE(MultiLineText::set_lines(field, stored, 10, 10));
    ObjectList l;
    l.name = "F";
    l.set_origin(3, 3);
    l.objects.push_back(ScreenObject::multi_line("M", 0, 0, 10, 3, MultiLineBinding{field, 10, 10}));
    WaitFramesPresenter w;
    w.push_wheel(4);
    w.push_text("X");
    w.push(Key::Esc);
    Display wd(w);
    w.attach(&wd.frame_buffer());
    EXPECT_TRUE(run(wd, l).is_nothing());
    stored[4] += "X";  // typed where the cursor went: the box's first line
    EXPECT_EQ(MultiLineText::lines(field), stored);
    const PixelRect r = l.absolute_pixels(l.objects[0]);
    // The last frame is the one before Esc, with the field still being edited. The cursor's own
    // row is left out of the comparison and the two rows below it are read.
    ASSERT_FALSE(w.at_wait.empty());
    EXPECT_TRUE(row_shows(w.at_wait.back(), r, 1, 10, stored[5]));
    EXPECT_TRUE(row_shows(w.at_wait.back(), r, 2, 10, stored[6]));
}

TEST(ScreenLoop, DrawingAListShowsTheHighlightAndChangesNothing) {
    ListField lines(300);
    for (int i = 1; i <= 20; ++i)
        lines.assign_line(i, "line " + std::to_string(i));
    lines.set_highlighted(15);
    ObjectList l;
    l.name = "L";
    l.objects.push_back(ScreenObject::list_of("LIST", 0, 0, 30, 5, &lines));
    const ObjectList& shown = l;
    QueuePresenter p;
    Display d(p);
    draw_objects(d, shown);
    EXPECT_EQ(lines.top_line(), 1) << "drawing stores nothing";
    EXPECT_EQ(lines.highlighted(), 15);
    // Lines 11-15 are shown, the highlighted one (the last row) inverted.
    EXPECT_EQ(d.frame_buffer().at(200, 4 * 8 + 4), entry_of(Colour::Black));
    EXPECT_EQ(d.frame_buffer().at(200, 3 * 8 + 4), entry_of(Colour::White));
    // The loop keeps the highlighted line in view and stores where the list stands.
    p.push(Key::Up);
    p.push(Key::Esc);
    EXPECT_TRUE(run(d, l).is_nothing());
    EXPECT_EQ(lines.highlighted(), 14);
    EXPECT_EQ(lines.top_line(), 11);
}

// Fields and lists are drawn in the 8 x 8 field face whatever font the screen
// selected before, and leave the screen's font selected.
TEST(ScreenLoop, FieldsAndListsDrawInTheFieldFaceWhateverFontIsSelected) {
    std::array<uint8_t, 16> text{};
    std::memcpy(text.data(), "Typing", 6);
    std::array<uint8_t, 16 + 3 * 9> multi{};
    ASSERT_TRUE(MultiLineText::set_lines(multi, {"first gj", "second"}, 3, 8));
    ListField lines(10);
    lines.assign_line(1, "RECIPES .CRD");
    lines.assign_line(2, "\x18\x18\x18");
    ObjectList l;
    l.name = "F";
    l.set_origin(2, 3);
    l.objects.push_back(ScreenObject::text_field("T", 0, 0, 10, 1, TextBinding{text.data(), 10}));
    l.objects.push_back(ScreenObject::multi_line("M", 0, 2, 9, 3, MultiLineBinding{multi, 3, 8}));
    l.objects.push_back(ScreenObject::list_of("L", 0, 6, 14, 3, &lines));
    // Draws the same objects on a new display with the given font selected, and checks that
    // drawing puts that font back. Returning the frame by value keeps it after the display is
    // gone.
    const auto drawn_after = [&](FontId selected) {
        QueuePresenter p;
        Display d(p);
        d.select_font(selected);
        draw_objects(d, l);
        EXPECT_EQ(d.font(), &font(selected));
        return d.frame_buffer();
    };
    const FrameBuffer in_field_face = drawn_after(FontId::System8x8);
    for (FontId other : {FontId::HelvNarrow18, FontId::HelvNarrow12, FontId::Helv18ptBold}) {
        const FrameBuffer fb = drawn_after(other);
        // Differences are added up and checked once, so a wrong face gives one failure with a
        // number and not one for each pixel.
        int differing = 0;
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x)
                differing += fb.at(x, y) != in_field_face.at(x, y);
        EXPECT_EQ(differing, 0) << font_name(other);
    }
}

// What the screen shows while the loop waits for each event.
class FramesPresenter : public QueuePresenter {
  public:
    // Works like the frames kept at waits above: frames[0] is the first draw, and frames[1] shows
    // the screen after one event.
    InputEvent wait_event() override {
        if (m_shown)
            frames.push_back(*m_shown);
        return QueuePresenter::wait_event();
    }
    void attach(const FrameBuffer* fb) override { m_shown = fb; }
    std::vector<FrameBuffer> frames;

  private:
    const FrameBuffer* m_shown = nullptr;
};

// After one key the focused object is drawn again exactly as a first draw of
// its new value shows it (the same focus mark and cursor), whatever font the
// screen had selected: nothing of the old value, no other face, no smear.
TEST(ScreenLoop, AKeyRedrawsAFieldOrListAsAFirstDrawOfTheNewValue) {
    std::array<uint8_t, 16> text{};
    std::array<uint8_t, 16 + 3 * 9> multi{};
    ListField lines(10);
    struct Case {
        const char* what;
        std::function<void()> before;  // the value the key is pressed on
        Key key;
        std::function<void()> after;  // the value the key gives
        ScreenObject object;
    };
    // Clearing first matters when the new text is shorter than the old one, and it supplies the
    // closing NUL, which memcpy does not copy. The text must be shorter than the 16-byte array.
    const auto set_text = [&](const char* t) {
        text.fill(0);
        std::memcpy(text.data(), t, std::strlen(t));
    };
    const auto set_lines = [&](std::vector<std::string> v) {
        ASSERT_TRUE(MultiLineText::set_lines(multi, v, 3, 8));
    };
    // Fills the list again from nothing, so that its top line and lines carry nothing over from
    // the run that pressed the key.
    const auto set_list = [&](int highlighted) {
        lines.clear();
        lines.assign_line(1, " \x18\x18\x18 <DIR>");
        lines.assign_line(2, "RECIPES .CRD");
        lines.assign_line(3, "TRIP .CRD");
        lines.set_highlighted(highlighted);
    };
    const Case cases[] = {
        {"a text field, a descender typed", [&] { set_text("Typin"); }, Key::Character,
         [&] { set_text("Typing"); },
         ScreenObject::text_field("T", 0, 0, 10, 1, TextBinding{text.data(), 10})},
        {"a multi-line field, a character taken back",
         [&] {
             set_lines({"first gj", "second"});
         },
         Key::Backspace,
         [&] {
             set_lines({"first g", "second"});
         },
         ScreenObject::multi_line("M", 0, 0, 9, 3, MultiLineBinding{multi, 3, 8})},
        {"the picker's list, one line down", [&] { set_list(1); }, Key::Down, [&] { set_list(2); },
         ScreenObject::list_of("L", 0, 0, 55, 7, &lines)},
    };
    // Runs a loop on the object, with one key before Esc if given, and returns the screen at the
    // chosen wait. The object is copied into a new list, but its binding still points at the
    // storage shared by the cases.
    const auto shown_at_wait = [](const ScreenObject& o, std::optional<Key> key, size_t wait) {
        FramesPresenter p;
        // The g completes "Typin" to "Typing". The other keys carry it too, but their cases expect
        // no g to be typed.
        if (key)
            p.push(*key, 'g');
        p.push(Key::Esc);
        Display d(p);
        p.attach(&d.frame_buffer());
        d.select_font(FontId::HelvNarrow18);  // the screen's own font
        ObjectList l;
        l.name = "R";
        l.set_origin(4, 6);
        l.objects.push_back(o);
        Choice c;
        c = run_screen_loop(d, l, c, DrawFirst::Yes);
        // Reports too few waits as a failure, and the check in the return then gives a blank frame
        // instead of reading past the end.
        EXPECT_GT(p.frames.size(), wait) << "the loop waited too few times";
        return wait < p.frames.size() ? p.frames[wait] : FrameBuffer{};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The order counts, because both runs use the same storage: set the old value, press the
        // key and keep that frame, then set the new value and draw it for the first time. Setting
        // the new value earlier would have the key change it once more.
        c.before();
        const FrameBuffer after_key = shown_at_wait(c.object, c.key, 1);
        c.after();
        const FrameBuffer first_draw = shown_at_wait(c.object, std::nullopt, 0);
        int differing = 0;
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x)
                differing += after_key.at(x, y) != first_draw.at(x, y);
        EXPECT_EQ(differing, 0);
    }
}

TEST(DynamicArray, StoresNothingBeyondItsCapacity) {
    // Places count from 1, so 1 and 500 are the ends of the range, and writes to 0 and 501 are
    // dropped. The size is the highest place assigned, 500, even though most in between were never
    // set, and reading outside the range gives 0.
    DynamicArray<int16_t> matches(500);
    matches.assign(1, 7);
    matches.assign(500, 9);
    matches.assign(501, 11);
    matches.assign(0, 13);
    EXPECT_EQ(matches.size(), 500u);
    EXPECT_EQ(matches.at(1), 7);
    EXPECT_EQ(matches.at(500), 9);
    EXPECT_EQ(matches.at(501), 0);
    matches.clear();
    EXPECT_EQ(matches.size(), 0u);
    EXPECT_EQ(matches.at(1), 0);
}

// A presenter with no input waiting the first `quiet` times it is asked.
class QuietPresenter : public QueuePresenter {
  public:
    explicit QuietPresenter(int quiet) : m_quiet(quiet) {}
    bool wait_for_input(int ms) override {
        waits.push_back(ms);
        // The count is compared before it is lowered: with `quiet` 1 the first call finds no input
        // and the next ones do, and with 0 input is there from the first call.
        return m_quiet-- <= 0;
    }
    std::vector<int> waits;

  private:
    int m_quiet;
};

// Records what the loop tells it and what the field held each time.
class RecordingWatcher : public ScreenLoopWatcher {
  public:
    explicit RecordingWatcher(const char* field) : m_field(field) {}
    // Makes a string from the field's bytes at that moment, so later typing can't change what was
    // recorded. The field's storage must stay alive and end in a NUL.
    void after_input() override { seen.emplace_back(m_field); }
    int idle_after_ms() override { return idle_ms; }
    void idle() override {
        ++idles;
        // A negative time asks for no pause. Without this the loop would go on offering idle calls
        // after each quiet spell.
        idle_ms = -1;
    }
    std::vector<std::string> seen;
    int idle_ms = -1;
    int idles = 0;

  private:
    const char* m_field;
};

TEST(ScreenLoop, AWatcherSeesEveryInputAfterItIsAppliedAndThePausesItAsksFor) {
    std::array<char, 8> value{};
    ObjectList l;
    l.name = "F";
    l.objects.push_back(
        ScreenObject::text_field("T", 0, 0, 6, 1, TextBinding{reinterpret_cast<uint8_t*>(value.data()), 5}));
    l.objects.push_back(ScreenObject::button("OK", 0, 3, 6, 2, "OK"));
    struct Case {
        const char* what;
        int quiet;    // waits that find no input
        int idle_ms;  // what the watcher asks for at first
        std::vector<int> waits;
        int idles;
    };
    // Four inputs are queued: a, b, Tab and Enter. With -1 the loop does not ask for a timed wait,
    // so the 5 quiet waits are never used. With input ready it looks for 2000 ms before each of
    // the four and does not idle. With one quiet wait it idles once, the watcher turns pauses off,
    // and a single 2000 is recorded.
    const Case cases[] = {
        {"no pause asked for: the loop only waits for input", 5, -1, {}, 0},
        {"input always waiting: a look before each, no idle", 0, 2000, {2000, 2000, 2000, 2000}, 0},
        {"a pause that passes: idle, then no more pauses", 1, 2000, {2000}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        value.fill(0);
        QuietPresenter p(c.quiet);
        p.push_text("ab");
        p.push(Key::Tab);
        p.push(Key::Enter);
        Display d(p);
        RecordingWatcher w(value.data());
        w.idle_ms = c.idle_ms;
        Choice choice;
        choice = run_screen_loop(d, l, choice, DrawFirst::Yes, w);
        EXPECT_TRUE(choice.is("F", "OK"));
        // An entry for each input, Tab and Enter included, even though those two leave the text as
        // it is. The first being "a" and not empty shows that the watcher is called after the key
        // has been stored.
        EXPECT_EQ(w.seen, (std::vector<std::string>{"a", "ab", "ab", "ab"}));
        EXPECT_EQ(p.waits, c.waits);
        EXPECT_EQ(w.idles, c.idles);
    }
}

}  // namespace
}  // namespace notionex
