// The Add screen, run in-process on a memory disk with scripted input, and once
// end to end through the main menu.
#include <gtest/gtest.h>

#include "common/common_lists.h"
#include "common/idea_form.h"
#include "ideas/add_idea.h"
#include "platform/display/input.h"

#include "cards/card_file.h"
#include "cards/card_test_support.h"
#include "cards/idea_card.h"
#include "common/device_error_panel.h"
#include "files/file_test_support.h"
#include "platform/testing/fault_injecting_file_system.h"
#include "platform/testing/memory_file_system.h"
#include "shell/main_screen.h"

namespace notionex {
namespace {

using testing::ExpectedText;
using testing::ScriptedPresenter;
using testing::text_mismatch;

// The Add screen's objects, as the script chooses them.
using idea_form::kCategory;
using idea_form::kContinue;
using idea_form::kDayName;
using idea_form::kDelete;
using idea_form::kDescription;
using idea_form::kHelp;
using idea_form::kSave;
using idea_form::kTitle;

// The same file the fixture names as its active file: the blank-padded "IDEAS   .CRD" in folder
// "/d" comes out as this path. Fixture and helpers must agree on it, or the tests would look at
// another file than the one the screen wrote.
constexpr const char* kPath = "/d/IDEAS.CRD";
// 22 December 2026 was a Tuesday.
const DateTime kToday{2026, 12, 22, 2, 10, 30, 0, 0};

// The text of a card without its date, so that what a test types can be compared with what is read
// back. The description holds one string per stored line, and an empty vector means no description
// at all. The defaulted equality compares blanks too, so " " and "" are different titles.
struct Idea {
    std::string title;
    std::string category;
    std::vector<std::string> description;
    bool operator==(const Idea&) const = default;
};

// A whole card as read from the file. The weekday and month are plain text, not a date type,
// because the screen may store dates that do not exist, such as "Someday Smarch 14 2026".
struct Card {
    std::string day_name, month_name;
    uint16_t day = 0, year = 0;
    Idea idea;
    bool operator==(const Card&) const = default;
};

// A card as a failing check names it.
void PrintTo(const Card& c, std::ostream* os) {
    *os << c.day_name << " " << c.month_name << " " << c.day << " " << c.year << " \"" << c.idea.title
        << "\" \"" << c.idea.category << "\"";
    for (const std::string& line : c.idea.description)
        *os << " \"" << line << "\"";
}

// The card expected when the date on the screen was left alone. The literals spell out kToday and
// have to change together with it.
Card typed_today(const Idea& idea) {
    return {"Tuesday", "December", 22, 2026, idea};
}

// Reads the file back through a handle, clock and layout of its own, so nothing depends on what
// the program still holds in memory. OpenExisting also makes the file's existence part of the
// check: an empty result with no failure means a file without cards, not a missing one.
std::vector<Card> cards_in(FileSystem& fs) {
    VirtualClock clock(kToday);
    CardLayout layout = CardLayout::ideas();
    CardFile file(fs, clock);
    std::vector<Card> out;
    EXPECT_EQ(file.open(CardOpenMode::OpenExisting, kPath, layout), OpenStatus::Success);
    // The loop ends when move() gives a position above the count, which it must also do for First
    // on an empty file.
    for (uint32_t pos = file.move(MoveMode::First); pos <= file.count_and_position().count;
         pos = file.move(MoveMode::Next)) {
        // read() fills the layout given to open(), and IdeaCard then takes the fields from that
        // layout. The values are therefore copied out before the next move and read.
        EXPECT_EQ(file.read(), CardStatus::Success);
        IdeaCard c(layout);
        out.push_back({c.day_name(),
                       c.month_name(),
                       c.day_no(),
                       c.year(),
                       {c.title(), c.category(), c.description_lines()}});
    }
    // What this open found out about the previous use of the file. Callers must have closed their
    // own handle first, or the check fails for a reason that has nothing to do with the screen.
    EXPECT_EQ(file.last_recovery().was_left_open, false) << "the file was not closed";
    EXPECT_EQ(file.close(), CloseStatus::Success);
    return out;
}

// The one card of an idea file on the real disk, and whether the program left
// the file open (it was stopped).
Card only_card_on_disk(const std::string& path, bool* left_open = nullptr) {
    // Works on the real file system because the end-to-end runs write to a temporary folder on
    // disk. Failures are recorded without stopping the caller, which then gets a default Card that
    // matches none of the expected ones.
    VirtualClock clock(kToday);
    CardLayout layout = CardLayout::ideas();
    CardFile file(FileSystem::real(), clock);
    Card out;
    EXPECT_EQ(file.open(CardOpenMode::OpenExisting, path, layout), OpenStatus::Success);
    // Asked straight after the open, while the state still describes how the earlier run ended.
    // Without a pointer the state is ignored, so a caller that cares about a clean close has to
    // pass one.
    if (left_open)
        *left_open = file.last_recovery().was_left_open;
    EXPECT_EQ(file.count_and_position().count, 1u);
    (void)file.move(MoveMode::First);
    if (file.read() == CardStatus::Success) {
        IdeaCard c(layout);
        out = {c.day_name(),
               c.month_name(),
               c.day_no(),
               c.year(),
               {c.title(), c.category(), c.description_lines()}};
    } else {
        ADD_FAILURE() << "the card cannot be read";
    }
    EXPECT_EQ(file.close(), CloseStatus::Success);
    return out;
}

// The card count the header shows, read off the screen; -1 when none matches.
int count_shown(const FrameBuffer& fb) {
    // Works backwards from the picture: draws on the expectation for "0", "1" and so on, and takes
    // the first number whose text matches. Counts from 20 up are not tried and give -1, so a test
    // that stores more cards must raise the limit.
    for (int n = 0; n < 20; ++n)
        if (text_mismatch(fb, {{43, 36, 99, 50}, 15, FontId::HelvNarrow8pt, 48, 40, std::to_string(n)})
                .empty())
            return n;
    return -1;
}

// One program on a memory disk with scripted input. The order of the members matters: the fault
// layer is built on the memory disk, the display on the presenter, and the program on the display,
// the fault layer and the clock, so each must be declared after what it refers to. The program
// writes through the faults while tests read the memory disk directly, so an injected fault does
// not disturb their checks.
struct AddFixture {
    AddFixture() {
        presenter.attach(&display.frame_buffer());
        (void)mem.create_directories("/d");
        // The name part is padded with blanks to eight characters: "IDEAS" and three blanks.
        program.active_file = "IDEAS   .CRD";
        program.device_errors = &device_errors;
        // With the handler set, a failing disk puts the device error panel on the screen and waits
        // for an answer, so a script with faults must queue that answer. Tests that want the plain
        // error take the handler away.
        program.active_card.set_device_error_handler(&device_errors);
    }
    // Types an idea into the empty fields of a pass; Save is left to the caller.
    void type(const Idea& idea) {
        // An empty category or title is skipped without even choosing its field. The description
        // is chosen in any case, so the focus ends there, and tests that type on after this call
        // count on it.
        if (!idea.category.empty())
            presenter.choose(std::string(kCategory)), presenter.text(idea.category);
        if (!idea.title.empty())
            presenter.choose(std::string(kTitle)), presenter.text(idea.title);
        presenter.choose(std::string(kDescription));
        for (size_t i = 0; i < idea.description.size(); ++i) {
            // Enter goes between lines, not after the last, so that no empty line is added to the
            // description that is stored.
            if (i > 0)
                presenter.key(Key::Enter);
            presenter.text(idea.description[i]);
        }
    }
    // Queues the choice and returns. Nothing happens on the screen until run_add_idea() takes the
    // steps in the order they were queued.
    void choose(std::string_view object) { presenter.choose(std::string(object)); }
    // Looks at the screen when the program next waits for input.
    void expect_text(const ExpectedText& t) {
        // The expectation is copied into the step because it is usually a temporary that is gone
        // when the step runs. The copy holds just a view of the words, so these must live until
        // the run is over, as string literals do.
        presenter.then([this, t] { EXPECT_EQ(text_mismatch(display.frame_buffer(), t), "") << t.text; });
    }
    // A view of the layout the screen itself edits. Called from a queued step it shows the fields
    // at that moment; called after the run it shows what the screen left behind.
    IdeaCard buffer() { return IdeaCard(program.ideas); }

    MemoryFileSystem mem;
    FaultInjectingFileSystem faults{mem};
    ScriptedPresenter presenter;
    VirtualClock clock{kToday};
    Display display{presenter};
    DeviceErrorPanel device_errors{display};
    Program program{display, faults, clock, "/d"};
};

// A description of two lines, one of one line and one that is empty, so that saving covers all
// three. Other tests pick them by index, so the order matters.
const Idea kIdeas[] = {
    {"Repair cafe", "Business", {"Volunteers fix lamps and toasters", "once a month."}},
    {"Soup subscription", "Business", {"Fresh soup for offices."}},
    {"The lighthouse ledger", "Story plots", {}},
};

// Starts from a file with two cards, saves three ideas in one visit and compares the whole file,
// so an idea put in the wrong place or a changed old card would show.
TEST(AddIdea, IdeasSavedInOneVisitLandAtTheEndInOrderWithTodaysDate) {
    AddFixture f;
    f.program.active_card.set_device_error_handler(nullptr);
    {
        // The cards are put in with a separate handle that is closed before the screen starts, as
        // the screen needs the file for itself.
        VirtualClock clock(kToday);
        CardLayout layout = CardLayout::ideas();
        CardFile file(f.mem, clock);
        ASSERT_EQ(file.open(CardOpenMode::OpenOrCreate, kPath, layout), OpenStatus::Success);
        testing::append_titles(file, layout, {"old one", "old two"});
        ASSERT_EQ(file.close(), CloseStatus::Success);
    }
    f.program.active_card.set_device_error_handler(&f.device_errors);
    // The old cards as they really are in the file, dates included. The new ones are appended to
    // this list below to give the expected file.
    std::vector<Card> before = cards_in(f.mem);

    std::vector<int> counts;
    auto note_count = [&] {
        // Runs later, when the screen waits for input, and reaches the outer variables by
        // reference. They have to outlive run_add_idea(), which they do here.
        f.presenter.then([&] { counts.push_back(count_shown(f.display.frame_buffer())); });
    };
    for (const Idea& idea : kIdeas) {
        note_count();
        f.type(idea);
        f.choose(kSave);
    }
    // A last look after the third save; the looks inside the loop come before the save of their
    // round.
    note_count();
    f.choose(kContinue);
    run_add_idea(f.program);

    // Two cards at the start, then one more after each of the three saves: 2, 3, 4, 5. This shows
    // that the header is drawn anew for the next idea.
    EXPECT_EQ(counts, (std::vector<int>{2, 3, 4, 5}));
    for (const Idea& idea : kIdeas)
        before.push_back(typed_today(idea));
    EXPECT_EQ(cards_in(f.mem), before);
    // The confirmation after each save: its pause, and nothing else pauses here.
    EXPECT_EQ(f.presenter.paused_ms, 3 * 1300);
    // Drawing origins that panels set must be taken back by the time the screen returns, or the
    // next screen would be drawn shifted.
    EXPECT_EQ(f.display.origin_depth(), 0u);
    EXPECT_EQ(testing::work_files(f.mem), std::vector<std::string>{});
}

// A title or category is refused when it is empty or starts with a blank. The test also looks at
// the fields after the panel has gone, since a refusal must not cost the user any typing.
TEST(AddIdea, AMissingTitleOrCategoryIsRefusedAndTheFieldsKeepTheirText) {
    const Idea cases[] = {
        {" ", "Work", {"a title of one blank"}},
        {"", "Work", {"no title"}},
        {"Plan", " Work", {"a category starting with a blank"}},
        {"Plan", "", {"no category"}},
    };
    for (const Idea& idea : cases) {
        SCOPED_TRACE(idea.description[0]);
        AddFixture f;
        f.type(idea);
        f.choose(kSave);
        // The text starts at an offset from the panel's corner: 176 + 42 = 218 across and 152 + 46
        // = 198 down.
        f.expect_text(
            {{178, 154, 443, 341},
             15,
             FontId::HelvNarrow12,
             176 + 42,
             152 + 46,
             "You  must  give  me  a  TITLE and CATEGORY \r\rfor  this  idea, otherwise I won't  be  "
             "able  \r\rto find  it!  Type in   a  TITLE and CATEGORY  \r\rthen  try saving again.  "
             "Also,  the first \r\rcharacter cannot be a blank or space.  \r\r       \r Thanks!"});
        f.presenter.key(Key::Enter);
        Idea kept;
        // Taken after Enter has closed the panel and before Continue, while the fields still hold
        // the refused idea. The exact comparison below also shows that the blank in " " or " Work"
        // is not trimmed away.
        f.presenter.then([&] {
            kept = {f.buffer().title(), f.buffer().category(), f.buffer().description_lines()};
        });
        f.choose(kContinue);
        f.choose(kLeaveWithoutSaving);  // the typed idea was not saved: Continue asks
        run_add_idea(f.program);
        EXPECT_EQ(kept, idea);
        // The file is there but empty: a refused save stores no partial card.
        EXPECT_EQ(cards_in(f.mem), std::vector<Card>{});
        EXPECT_EQ(f.presenter.paused_ms, 0) << "the saved panel was shown";
    }
}

// Continue, or closing the window, on typing that was not saved asks first;
// each answer does what it says. With nothing typed Continue leaves at once.
TEST(AddIdea, LeavingUnsavedTypingAsksFirstAndEachAnswerDoesWhatItSays) {
    const Idea complete = kIdeas[1];
    const Idea no_category{"Soup", "", {}};
    // One way of leaving the card: what is typed, how the user leaves, the answers in turn, and
    // what must then be true of the file, the program and the draft.
    struct Case {
        const char* what;
        const Idea* typed;                      // null: nothing typed
        bool close_window;                      // else Continue
        std::vector<std::string_view> answers;  // objects chosen in the panels that follow
        std::vector<Card> stored;
        bool asked;
        bool ends_program;
        bool draft_kept;
    };
    // The answers have to follow the panels exactly. In the save that cannot be made, Save this
    // idea meets the refusal for the missing category, kContinueObject closes that panel,
    // kContinue leaves the card again and so brings back the question, and Leave without saving
    // ends it.
    const Case cases[] = {
        {"nothing typed: Continue leaves at once", nullptr, false, {}, {}, false, false, false},
        {"Save this idea", &complete, false, {kSaveThisIdea}, {typed_today(complete)}, true, false, false},
        {"Leave without saving", &complete, false, {kLeaveWithoutSaving}, {}, true, false, false},
        {"Go back, then Save on the card",
         &complete,
         false,
         {kGoBack, kSave, kContinue},
         {typed_today(complete)},
         true,
         false,
         false},
        {"a save that cannot be made goes back to the card",
         &no_category,
         false,
         {kSaveThisIdea, kContinueObject, kContinue, kLeaveWithoutSaving},
         {},
         true,
         false,
         false},
        {"the window closes: Save this idea, and the program ends",
         &complete,
         true,
         {kSaveThisIdea},
         {typed_today(complete)},
         true,
         true,
         false},
        {"the window closes: Leave without saving keeps the draft",
         &complete,
         true,
         {kLeaveWithoutSaving},
         {},
         true,
         true,
         true},
        {"the window closes: Go back, and the card is still there",
         &complete,
         true,
         {kGoBack, kSave, kContinue},
         {typed_today(complete)},
         true,
         false,
         false},
        {"the window closes with nothing typed: no question", nullptr, true, {}, {}, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AddFixture f;
        if (c.typed)
            f.type(*c.typed);
        if (c.close_window)
            f.presenter.close_window();
        else
            f.choose(kContinue);
        // Stays false if the screen returns before the queued look is reached, which is how
        // leaving with nothing typed counts as not asked.
        bool asked = false;
        f.presenter.then([&] {
            // The question opens with other words when the window is closing, so the expected line
            // is chosen by the way of leaving. A question with the wrong opening counts as not
            // asked and fails the check.
            asked = text_mismatch(f.display.frame_buffer(),
                                  {{100, 119, 530, 129},
                                   15,
                                   FontId::HelvNarrow12,
                                   96 + 20,
                                   104 + 18,
                                   c.close_window ? "The window is closing, and what you typed on this card"
                                                  : "What you typed on this card has not been saved."})
                        .empty();
        });
        for (const std::string_view answer : c.answers)
            f.choose(std::string(answer));
        bool ended = false;
        // A closing window ends the screen with an exception instead of a return. It is caught
        // here so that the file and the draft can still be looked at.
        try {
            run_add_idea(f.program);
        } catch (const QuitRequested&) {
            ended = true;
        }
        EXPECT_EQ(asked, c.asked);
        // Without the window closing, the screen returns only on Continue.
        EXPECT_EQ(ended, c.ends_program);
        (void)f.program.active_card.close();
        // cards_in() opens the file itself and checks that it was closed before, so the program's
        // handle is closed first. This matters after a quit, which leaves the screen by an
        // exception.
        EXPECT_EQ(cards_in(f.mem), c.stored);
        // A draft is expected in a single case, the closing window with Leave without saving.
        // Leaving by Continue with the same answer drops the typing for good.
        EXPECT_EQ(f.mem.file_exists("/d/DRAFT-1.NXD"), c.draft_kept);
    }
}

// "Go back" on the question before unsaved typing is left (or a save from it
// that could not be made) puts the card back as the user left it: what they
// type next goes on in the field they were in, where the cursor stood, and
// never into the weekday.
TEST(AddIdea, GoBackPutsTheFocusBackWhereItWasSoTypingGoesOnThere) {
    const Idea soup = kIdeas[1];
    struct Case {
        const char* what;
        // Queues the input that leaves the card and returns to it. It must not choose a field
        // after Go back, as the point is where the focus lands without help.
        std::function<void(AddFixture&)> leave_and_come_back;
        Idea stored;
    };
    const Case cases[] = {
        {"Continue, then Go back: the description goes on",
         [](AddFixture& f) {
             f.choose(kContinue);
             f.choose(kGoBack);
         },
         {soup.title, soup.category, {"Fresh soup for offices. Weekly"}}},
        {"the cursor where it stood",
         [](AddFixture& f) {
             f.choose(kTitle);
             f.presenter.key(Key::Home);
             // From the start of "Soup subscription" four steps right put the cursor after "Soup",
             // so typing " Weekly" there gives "Soup Weekly subscription". A cursor put back at
             // the start or the end would give another title.
             f.presenter.key(Key::Right, 4);
             f.choose(kContinue);
             f.choose(kGoBack);
         },
         {"Soup Weekly subscription", soup.category, soup.description}},
        {"the window closing, then Go back",
         [](AddFixture& f) {
             f.presenter.close_window();
             f.choose(kGoBack);
         },
         {soup.title, soup.category, {"Fresh soup for offices. Weekly"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AddFixture f;
        f.type(soup);
        c.leave_and_come_back(f);
        // Typed with no field chosen first, so the words land wherever the focus and cursor were
        // put back. The stored card then tells which field and which place that was.
        f.presenter.text(" Weekly");
        f.choose(kSave);
        f.choose(kContinue);
        run_add_idea(f.program);
        EXPECT_EQ(cards_in(f.mem), std::vector<Card>{typed_today(c.stored)});
    }
}

// Ctrl+Z undoes what was typed field by field, across the passes of the
// card (Esc), and has nothing to give back once the idea is saved.
TEST(AddIdea, UndoGoesBackFieldByFieldUntilTheIdeaIsSaved) {
    // One long script in three parts: undo while the idea is being typed, undo after it was saved,
    // and undo after the card was erased. Undo goes back a word at a time here, and each field has
    // steps of its own, so an undo in the title leaves the category as it is.
    AddFixture f;
    f.type({"Repair cafe", "Business ideas", {"Lamps and toasters"}});
    f.presenter.ctrl('Z');  // in the description: "toasters" goes
    f.choose(kTitle);
    f.presenter.key(Key::Esc);  // another pass, the focus on the date
    f.choose(kTitle);
    // "Repair cafe" becomes "Repair ", and the "shop" typed next makes it "Repair shop", the title
    // expected in the file. That this works after Esc shows that the undo steps outlast a pass.
    f.presenter.ctrl('Z');  // "cafe" goes, the category stays
    f.presenter.text("shop");
    f.choose(kCategory);
    f.presenter.ctrl('Z');
    f.presenter.ctrl('Y');  // back and forth: "ideas" stays
    f.choose(kDescription);
    f.presenter.ctrl('X');  // the description emptied before the save
    f.presenter.ctrl('S');
    // The next idea: nothing to undo into its empty fields, not even the
    // description that was empty when the last one was saved.
    for (const std::string_view field : {kTitle, kCategory, kDescription}) {
        // Ends in the description, so the "tea" typed after the loop goes there.
        f.choose(field);
        f.presenter.ctrl('Z');
    }
    // Nor after Delete! has erased the card.
    f.presenter.text("tea");
    // Empties the field again, so that "tea" could come back by undo alone. If Delete! left the
    // undo steps in place, the Ctrl+Z further down would return it.
    f.presenter.ctrl('X');
    f.choose(kDelete);
    f.presenter.key(Key::Enter);
    f.choose(kDescription);
    f.presenter.ctrl('Z');
    Idea next;
    f.presenter.then([&] {
        next = {f.buffer().title(), f.buffer().category(), f.buffer().description_lines()};
    });
    // Also a check in itself: after the save, the undo keys and Delete! the card must count as
    // untouched, or Continue would stop at the question with no answer queued.
    f.choose(kContinue);  // nothing typed: no question
    run_add_idea(f.program);
    EXPECT_EQ(cards_in(f.mem), std::vector<Card>{typed_today({"Repair shop", "Business ideas", {}})});
    EXPECT_EQ(next, (Idea{"", "", {}}));
}

// Save (the picture, or Ctrl+S) stores the weekday of a real date typed on the
// card; a date that is not real is stored as typed.
TEST(AddIdea, TheWeekdayFollowsARealDateAndCtrlSSaves) {
    // The date as typed, field by field, with the card that must be stored for it, saved by the
    // picture or by Ctrl+S.
    struct Case {
        const char *weekday, *month, *day, *year;
        bool ctrl_s;
        Card stored;
    };
    const Idea idea{"Night market", "Business", {}};
    // 14 November 2026 is 38 days before Tuesday 22 December, that is five weeks and three days,
    // hence a Saturday, and it replaces the typed "Friday". The month is recognised in small
    // letters but stored as typed. April has no 31st and "Smarch" is no month, so there the typed
    // weekday stays.
    const Case cases[] = {
        {"Friday", "November", "14", "2026", false, {"Saturday", "November", 14, 2026, idea}},
        {"Friday", "november", "14", "2026", true, {"Saturday", "november", 14, 2026, idea}},
        {"Friday", "April", "31", "2026", false, {"Friday", "April", 31, 2026, idea}},
        {"Someday", "Smarch", "14", "2026", true, {"Someday", "Smarch", 14, 2026, idea}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.month) + " " + c.day);
        AddFixture f;
        f.type(idea);
        const std::pair<std::string_view, const char*> fields[] = {{kDayName, c.weekday},
                                                                   {idea_form::kMonthName, c.month},
                                                                   {idea_form::kDayNo, c.day},
                                                                   {idea_form::kYear, c.year}};
        for (const auto& [field, text] : fields) {
            f.choose(field);
            // The date fields come filled with today's date. Ctrl+X empties the field first, or
            // the new text would be added to the old.
            f.presenter.ctrl('X');
            f.presenter.text(text);
        }
        if (c.ctrl_s)
            f.presenter.ctrl('S');
        else
            f.choose(kSave);
        f.choose(kContinue);
        run_add_idea(f.program);
        EXPECT_EQ(cards_in(f.mem), std::vector<Card>{c.stored});
    }
}

// Runs the screen twice on one program: first to have a file to compare with, then to type and
// erase an idea.
TEST(AddIdea, DeleteErasesWhatWasTypedAndNeverTouchesTheFile) {
    AddFixture f;
    f.choose(kContinue);
    run_add_idea(f.program);  // makes the empty file
    // The raw bytes and not the cards, so that any rewriting of the file by the second visit would
    // show, even one that leaves the cards the same.
    const std::vector<uint8_t> before = f.mem.contents(kPath);

    f.type(kIdeas[0]);
    f.choose(kDelete);
    f.expect_text({{306, 128, 581, 165},
                   15,
                   FontId::HelvNarrow18,
                   304 + 28,
                   80 + 50,
                   "The lines you typed will\rbe erased.",
                   notionex::font(FontId::HelvNarrow18).height});
    f.presenter.key(Key::Enter);
    Card after_erase;
    // Looks at the fields after the warning was confirmed and before Continue, which must then
    // leave without a question because the erased card counts as empty.
    f.presenter.then([&] {
        IdeaCard c = f.buffer();
        after_erase = {c.day_name(),
                       c.month_name(),
                       c.day_no(),
                       c.year(),
                       {c.title(), c.category(), c.description_lines()}};
    });
    f.choose(kContinue);
    run_add_idea(f.program);
    EXPECT_EQ(after_erase, typed_today({"", "", {}})) << "the date is put back, the rest is empty";
    EXPECT_EQ(f.mem.contents(kPath), before);
}

// Whatever starts a new pass must keep the title, category and description but fill in today's
// date again. Saving straight afterwards, with nothing retyped, shows both in the stored card.
TEST(AddIdea, EscAndHelpStartANewPassThatKeepsTheTypedIdeaAndSetsTheDateAgain) {
    struct Case {
        const char* what;
        std::function<void(AddFixture&)> interrupt;
    };
    const Case cases[] = {
        {"Esc after typing over the date",
         [](AddFixture& f) {
             f.choose(kDayName);
             f.presenter.key(Key::End);
             // Seven steps back remove "Tuesday" to its first letter. "Someday" then stands in its
             // place until Esc brings the real weekday back.
             f.presenter.key(Key::Backspace, 7);
             f.presenter.text("Someday");
             f.presenter.key(Key::Esc);
         }},
        {"Help",
         [](AddFixture& f) {
             f.choose(kHelp);
             f.expect_text({{217, 65, 580, 84},
                            15,
                            FontId::HelvNarrow18,
                            192 + 34,
                            48 + 23,
                            "A few tips for moving around on "});
             f.presenter.key(Key::Enter);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AddFixture f;
        f.type(kIdeas[1]);
        c.interrupt(f);
        f.choose(kSave);
        f.choose(kContinue);
        run_add_idea(f.program);
        EXPECT_EQ(cards_in(f.mem), std::vector<Card>{typed_today(kIdeas[1])});
    }
}

// Leaving at once must still make the file, and its bytes are compared with a fixed picture of an
// empty idea file, so a change to the file format shows up here.
TEST(AddIdea, AMissingActiveFileIsCreatedEmptyEvenWithoutASave) {
    AddFixture f;
    f.choose(kContinue);
    run_add_idea(f.program);
    const std::vector<uint8_t> bytes = f.mem.contents(kPath);
    // Stops the test on a wrong size, because the slices below need the first 26 and the last 72
    // bytes to be there.
    ASSERT_EQ(bytes.size(), 3846u);
    const std::vector<uint8_t> header = {0, 0, 0, 0, 0xBE, 0x0E, 0, 0,    0,    0,    0,    0, 0,
                                         0, 0, 0, 0, 0,    0,    0, 0xAC, 0x47, 0x5A, 0x2C, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 26), header);
    // The file carries the layout's own block right after the 26 header bytes, so a freshly made
    // layout gives the expected bytes and they need not be listed here.
    const CardLayout layout = CardLayout::ideas();
    const auto block = layout.block();
    EXPECT_TRUE(std::equal(block.begin(), block.end(), bytes.begin() + 26));
    std::vector<uint8_t> tail(72, 0);
    std::fill_n(tail.begin(), 8, 0xFF);
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 72, bytes.end()), tail);
}

// Each case makes the open fail in its own way and expects its own reason on the panel. The file
// must come out byte for byte as it was, and the screen must return to its caller without asking
// for more input.
TEST(AddIdea, AnActiveFileThatCannotHoldIdeasIsReportedAndNothingIsAdded) {
    // Makes a good, empty idea file on the memory disk itself, past the fault layer, so that the
    // fault set afterwards is the one thing wrong.
    const auto make_idea_file = [](AddFixture& f) {
        CardLayout ideas = CardLayout::ideas();
        CardFile file(f.mem, f.clock);
        ASSERT_EQ(file.open(CardOpenMode::Create, kPath, ideas), OpenStatus::Success);
        ASSERT_EQ(file.close(), CloseStatus::Success);
    };
    // Another handle that has the file open while the screen tries to.
    std::unique_ptr<CardFile> holder;
    // Given to the holder's open file, so it has to live as long as that file stays open. That is
    // why it stands outside the loop and the cases capture it by reference.
    CardLayout held = CardLayout::ideas();
    struct Case {
        const char* what;
        std::function<void(AddFixture&)> prepare;
        const char* reason;
    };
    const Case cases[] = {
        {"not a card file",
         [](AddFixture& f) {
             f.mem.set_contents(kPath, {'h', 'e', 'l', 'l', 'o'});
         },
         "It is not an idea file, or it is damaged."},
        {"a card file of another layout",
         [](AddFixture& f) {
             CardLayout quote = CardLayout::quote();
             CardFile file(f.mem, f.clock);
             ASSERT_EQ(file.open(CardOpenMode::Create, kPath, quote), OpenStatus::Success);
             ASSERT_EQ(file.close(), CloseStatus::Success);
         },
         "It is a card file of another kind, not an idea file."},
        {"not writable",
         [](AddFixture& f) {
             f.mem.set_contents(kPath, {});
             // Limits the fault to the idea file, so that opening other files still works and the
             // reason shown can be traced to this one.
             f.faults.set_path_filter([](const std::string& p) { return p == kPath; });
             f.faults.fail(FsOp::Open, FsCode::AccessDenied);
         },
         "It cannot be created, or not opened for writing."},
        // What the user can act on is said as it is, not as a damaged file.
        {"in use by another program",
         [&](AddFixture& f) {
             make_idea_file(f);
             holder = std::make_unique<CardFile>(f.mem, f.clock);
             ASSERT_EQ(holder->open(CardOpenMode::OpenExisting, kPath, held), OpenStatus::Success);
         },
         "It is in use by another program."},
        {"a folder that cannot be written",
         [&](AddFixture& f) {
             make_idea_file(f);
             // The idea file itself opens well here. What fails is the work file that is made
             // beside it, whose name starts with "~LW~".
             f.faults.set_path_filter([](const std::string& p) { return p.starts_with("/d/~LW~"); });
             f.faults.fail(FsOp::Open, FsCode::AccessDenied);
         },
         "NOTIONEX cannot write in this folder."},
        {"a disk too full for the work index",
         [&](AddFixture& f) {
             make_idea_file(f);
             // Without the handler the full disk is returned as an error and no Try Again question
             // comes first, so the screen's own message is what the script meets.
             f.program.active_card.set_device_error_handler(nullptr);
             f.faults.set_path_filter([](const std::string& p) { return p.starts_with("/d/~LW~"); });
             f.faults.fail(FsOp::Open, FsCode::NoSpace);
         },
         "The disk is full."},
        {"a folder under the file's name",
         [](AddFixture& f) { ASSERT_TRUE(f.mem.create_directories(kPath).is_ok()); },
         "It is a folder, a device or a pipe, not a file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AddFixture f;
        c.prepare(f);
        // Taken after prepare(), so it holds the state the screen finds, and compared with the
        // file once the screen has returned.
        const std::vector<uint8_t> before = f.mem.contents(kPath);
        f.expect_text({{130, 98, 451, 129},
                       15,
                       FontId::HelvNarrow12,
                       148,
                       118,
                       "Sorry!  The active file cannot be used for ideas:"});
        // The second look at the same panel: the heading is shared by the cases, the reason is
        // not. Both looks must be queued before the Enter that closes the panel.
        f.expect_text({{130, 150, 451, 167}, 15, FontId::HelvNarrow12, 148, 154, c.reason});
        f.presenter.key(Key::Enter);
        // Nothing more is queued: had the screen gone on, it would have quit.
        EXPECT_NO_THROW(run_add_idea(f.program));
        // The holder works on this round's memory disk and clock, so it has to go before the
        // fixture does at the end of the round.
        holder.reset();
        EXPECT_EQ(f.mem.contents(kPath), before);
        EXPECT_EQ(f.display.origin_depth(), 0u);
        EXPECT_EQ(testing::work_files(f.mem), std::vector<std::string>{});
    }
}

// The same full disk with both answers. Try Again after room was made must save the idea once, and
// Cancel must store nothing and keep the typing on the card.
TEST(AddIdea, ADiskFullSaveAsksAndSavesOnlyWhenTheRetryWorks) {
    for (const DeviceErrorAnswer answer : {DeviceErrorAnswer::TryAgain, DeviceErrorAnswer::Cancel}) {
        const bool retry = answer == DeviceErrorAnswer::TryAgain;
        SCOPED_TRACE(retry ? "Try Again" : "Cancel");
        AddFixture f;
        f.type(kIdeas[0]);
        // The fault is switched on between typing and saving. Set any earlier, it would already
        // hit the opening or creating of the file, and the script would meet another panel.
        f.presenter.then([&] { f.faults.fail_writes_after(0); });
        f.choose(kSave);
        f.expect_text(
            {{82, 122, 440, 145},
             15,
             FontId::HelvNarrow12,
             94,
             128,
             "An error has occurred while trying to access\rone of your computer devices, most likely "
             "a"});
        if (retry) {
            f.presenter.then([&] { f.faults.clear(); });  // the user makes room
            f.presenter.key(Key::Enter);
        } else {
            // Enter alone takes Try Again; one Tab first moves on to Cancel.
            f.presenter.key(Key::Tab), f.presenter.key(Key::Enter);
            f.expect_text({{98, 76, 403, 92},
                           15,
                           FontId::HelvNarrow12,
                           116,
                           78,
                           "Sorry!  Your new idea has NOT been saved."});
            // Writing has to work again before the script goes on, because the file is still to be
            // closed and then read back empty.
            f.presenter.then([&] { f.faults.clear(); });
            f.presenter.key(Key::Enter);
        }
        std::string title_kept;
        // Tells the two ends apart: a good save empties the fields for the next idea, so the title
        // is "", while after Cancel "Repair cafe" is still there.
        f.presenter.then([&] { title_kept = f.buffer().title(); });
        f.choose(kContinue);
        if (!retry)
            f.choose(kLeaveWithoutSaving);  // what was typed is still unsaved: Continue asks
        run_add_idea(f.program);
        EXPECT_EQ(title_kept, retry ? "" : kIdeas[0].title);
        EXPECT_EQ(f.presenter.paused_ms, retry ? 1300 : 0) << "the saved panel";
        // An empty list after Cancel shows that the failed write left no half-made card in the
        // file.
        EXPECT_EQ(cards_in(f.mem), retry ? std::vector<Card>{typed_today(kIdeas[0])} : std::vector<Card>{});
        EXPECT_EQ(testing::work_files(f.mem), std::vector<std::string>{});
    }
}

// Shows that a save reaches the disk by itself: the machine stops right after it, so nothing that
// happens on leaving the screen can have helped.
TEST(AddIdea, EndToEndACrashRightAfterTheSavedPanelKeepsTheCard) {
    testing::TempDir dir;
    const std::string data = dir.file("data");
    // Make IDEAS.CRD in the file manager, leave it, choose Add New, answer NO to
    // the quotation, type an idea, save, and stop the machine at once.
    const std::string script =
        "key Enter\nchoose FILEr\nchoose NewFile\ntype IDEAS\nkey Enter\nkey Enter\nchoose \"DONE  \"\n"
        "key Enter\nchoose ADD A NEW IDEA\nkey Right\nkey Enter\n"
        "choose Category\ntype Business\nchoose IDEA_TITLE\ntype Repair cafe\nchoose IDEA_DESCRIPTION\ntype "
        "Lamps and "
        "toasters\n"
        "choose ADD IDEA\ncrash\n";
    const auto r = testing::run_headless(script, dir.path(), "2026-12-22 10:30:00", {"--dir", data});
    // A run stopped by crash is expected to end with 70, where one left through EXIT gives 0. Any
    // other code means that the script did not get as far as the crash.
    ASSERT_EQ(r.exit_code, 70) << r.output;

    bool left_open = false;
    EXPECT_EQ(only_card_on_disk(data + "/IDEAS.CRD", &left_open),
              typed_today({"Repair cafe", "Business", {"Lamps and toasters"}}));
    // Confirms that the crash really came before the file was closed. Without this the test could
    // pass on a card that was written by an orderly close.
    EXPECT_TRUE(left_open);
}

// Through the runner: a description typed straight through is stored as
// wrapped lines with no character lost, and Continue on typing that was not
// saved asks, each answer doing what it says.
TEST(AddIdea, EndToEndTypingWrapsAndContinueAsksFirst) {
    const std::string description =
        "A repair cafe in the old library hall on the first Saturday of each month, where volunteers with "
        "tools fix lamps, toasters, bicycles and clothes for anyone who brings them, free of charge, with a tea.";
    ASSERT_EQ(description.size(), 200u);
    // The shared start of the four runs, up to the typed description. Each case adds its own way
    // of leaving, and EXIT follows for all of them.
    const std::string typed =
        "key Enter\nchoose FILEr\nchoose NewFile\ntype IDEAS\nkey Enter\nkey Enter\nchoose \"DONE  \"\n"
        "key Enter\nchoose ADD A NEW IDEA\nkey Right\nkey Enter\n"
        "choose Category\ntype Business\nchoose IDEA_TITLE\ntype Repair cafe\nchoose IDEA_DESCRIPTION\ntype " +
        description + "\n";
    struct Case {
        const char* what;
        const char* then;
        bool saved;
    };
    const Case cases[] = {
        {"Save, then Continue leaves at once", "choose ADD IDEA\nchoose Continue\n", true},
        {"Continue asks: Save this idea", "choose Continue\nchoose Save this idea\n", true},
        {"Continue asks: Leave without saving", "choose Continue\nchoose Leave without saving\n", false},
        {"Continue asks: Go back, and the card is still there",
         "choose Continue\nchoose Go back\nchoose ADD IDEA\nchoose Continue\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TempDir dir;
        const std::string data = dir.file("data");
        const auto r = testing::run_headless(typed + c.then + "choose \"EXIT  \"\n", dir.path(),
                                             "2026-12-22 10:30:00", {"--dir", data});
        ASSERT_EQ(r.exit_code, 0) << r.output;
        // Holds for Leave without saving as well: a draft is not kept when the user drops the idea
        // while the program goes on.
        EXPECT_FALSE(testing::exists(testing::headless_drafts_dir(dir.path()) + "/DRAFT-1.NXD"));
        VirtualClock clock(kToday);
        CardLayout layout = CardLayout::ideas();
        CardFile file(FileSystem::real(), clock);
        ASSERT_EQ(file.open(CardOpenMode::OpenExisting, data + "/IDEAS.CRD", layout), OpenStatus::Success);
        ASSERT_EQ(file.count_and_position().count, c.saved ? 1u : 0u);
        if (c.saved) {
            (void)file.move(MoveMode::First);
            ASSERT_EQ(file.read(), CardStatus::Success);
            const std::vector<std::string> lines = IdeaCard(layout).description_lines();
            std::string joined;
            for (const std::string& line : lines) {
                EXPECT_LE(line.size(), 48u) << line;
                EXPECT_NE(line.front(), ' ') << "a line starts with a word: " << line;
                // Joined with nothing in between. The blank at which a line is broken stays at the
                // end of that line, so adding one here would make the text too long.
                joined += line;
            }
            EXPECT_EQ(joined, description) << "every character, in order";
            // Four lines of 48 hold 192 characters, too few for 200, so five is the least possible
            // and shows that the lines are filled well.
            EXPECT_EQ(lines.size(), 5u);
        }
        EXPECT_EQ(file.close(), CloseStatus::Success);
    }
}

// Through the runner: a title typed past its end stops at a word, a 6.6 KB
// paste stops at the end of the last whole word the description holds, and
// the script's undo and redo keys (Ctrl+Z, Ctrl+Shift+Z, Ctrl+Y) step back
// and forth; the card stores what the fields ended with.
TEST(AddIdea, EndToEndTextThatDoesNotFitStopsAtAWordAndUndoRedoKeysWork) {
    // Whole copies of a 43-character sentence until 6600 is reached: 154 copies, 6622 characters.
    // The ordinary words and blanks let the end of the stored text be checked for a word break.
    std::string paste;
    while (paste.size() < 6600)
        paste += "The quick brown fox jumps over a lazy dog. ";
    const std::string script =
        "key Enter\nchoose FILEr\nchoose NewFile\ntype IDEAS\nkey Enter\nkey Enter\nchoose \"DONE  \"\n"
        "key Enter\nchoose ADD A NEW IDEA\nkey Right\nkey Enter\n"
        "choose Category\ntype Business\n"
        // 40 characters: "stat" goes back when the "i" finds no room, and "ion" is not typed.
        "choose IDEA_TITLE\ntype A repair cafe in the old railway station\n"
        "key Ctrl+Z\nkey Ctrl+Y\n"
        "choose IDEA_DESCRIPTION\npaste " +
        paste +
        "\n"
        "key Ctrl+Z\nkey Ctrl+Shift+Z\n"
        "choose ADD IDEA\nchoose Continue\nchoose \"EXIT  \"\n";
    testing::TempDir dir;
    const std::string data = dir.file("data");
    const auto r = testing::run_headless(script, dir.path(), "2026-12-22 10:30:00", {"--dir", data});
    ASSERT_EQ(r.exit_code, 0) << r.output;

    const Card card = only_card_on_disk(data + "/IDEAS.CRD");
    // The first 33 of the 40 typed characters. The blank after "railway" stays, as just the
    // unfinished word is taken back, and the undo and redo that follow cancel out.
    EXPECT_EQ(card.idea.title, "A repair cafe in the old railway ");
    const std::vector<std::string>& lines = card.idea.description;
    EXPECT_EQ(lines.size(), 35u);
    std::string joined;
    for (const std::string& line : lines)
        joined += line;
    // Shows that the paste really was too long for the field, and makes sure that the character
    // after the stored text exists for the last check.
    ASSERT_LT(joined.size(), paste.size());
    EXPECT_EQ(joined, paste.substr(0, joined.size())) << "the paste as it was, up to where it stops";
    // Together with the next check this places the cut: the stored text ends in a letter or full
    // stop and the paste goes on with a blank, so no word was split and no loose blank was kept.
    EXPECT_NE(joined.back(), ' ');
    EXPECT_EQ(paste[joined.size()], ' ') << "a whole word last: " << joined.substr(joined.size() - 20);
}

}  // namespace
}  // namespace notionex
