// The edit screen in-process on a memory disk with scripted input, reached the
// way the list of all ideas reaches it; and end to end through the main menu.
#include <gtest/gtest.h>

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>

#include "cards/card_file.h"
#include "cards/card_test_support.h"
#include "cards/idea_card.h"
#include "cards/trash.h"
#include "common/active_file.h"
#include "common/common_lists.h"
#include "common/device_error_panel.h"
#include "common/found_ideas.h"
#include "common/idea_form.h"
#include "files/file_test_support.h"
#include "finding/find_flows.h"
#include "finding/find_screens.h"
#include "finding/found_ideas_list.h"
#include "finding/idea_files.h"
#include "ideas/edit_idea.h"
#include "platform/testing/fault_injecting_file_system.h"
#include "platform/testing/memory_file_system.h"
#include "shell/headless_planting.h"

namespace notionex {
namespace {

using testing::ExpectedText;
using testing::IdeaText;
using testing::ScriptedPresenter;
using testing::text_mismatch;
using testing::write_ideas;

// It names the same file that EditFixture reaches through the program directory "/d" and the
// blank-padded name "IDEAS   .CRD". Change one and the other has to follow, or the tests would
// read a file the program did not edit.
constexpr const char* kPath = "/d/IDEAS.CRD";

const std::vector<IdeaText> kIdeas = {
    {"Books", "Notes", "June"},   {"Garden", "Roses", "May"},  {"Business plans", "Repair cafe", "June"},
    {"Travel", "Lisbon", "July"}, {"Cooking", "Soup", "June"},
};

// One card of a file as stored: the card buffer's bytes and the stamp.
struct StoredCard {
    // The whole buffer is kept, not chosen fields, so a change in any field of a card shows up in
    // a comparison.
    std::vector<uint8_t> bytes;
    CardStamp stamp;
    // Comparing two vectors of these therefore checks the number of cards, their order, their
    // bytes and their stamps in one step.
    bool operator==(const StoredCard&) const = default;
};

// Reads a file through its own CardFile, layout and clock, so the state of the program under test
// is not touched. The checks are EXPECTs: a failure is reported against the running test and the
// cards read so far are still returned.
std::vector<StoredCard> stored_cards(FileSystem& fs, const std::string& path = kPath) {
    VirtualClock clock(testing::test_moment());
    CardLayout layout = CardLayout::ideas();
    CardFile file(fs, clock);
    std::vector<StoredCard> out;
    EXPECT_EQ(file.open(CardOpenMode::OpenExisting, path, layout), OpenStatus::Success);
    // The walk ends when a move gives a position beyond the count. With five cards the move after
    // the fifth has to give at least 6. In an empty file the first move already has to land beyond
    // 0, so the body does not run and the result is empty.
    for (uint32_t pos = file.move(MoveMode::First); pos <= file.count_and_position().count;
         pos = file.move(MoveMode::Next)) {
        EXPECT_EQ(file.read(), CardStatus::Success);
        // The buffer is copied out because the next read fills the same one again.
        StoredCard card{{layout.buffer().begin(), layout.buffer().end()}, {}};
        EXPECT_EQ(file.read_stamp(&card.stamp), CardStatus::Success);
        out.push_back(card);
    }
    // This looks back at whoever used the file before this call, so each reading after a run also
    // checks that the program closed the file properly.
    EXPECT_FALSE(file.last_recovery().was_left_open) << "the file was not closed";
    EXPECT_EQ(file.close(), CloseStatus::Success);
    return out;
}

// An IdeaCard reads its fields from a layout's buffer, so each card's bytes are first put back
// into a fresh layout.
std::vector<std::string> titles_of(const std::vector<StoredCard>& cards) {
    std::vector<std::string> titles;
    for (const StoredCard& c : cards) {
        CardLayout layout = CardLayout::ideas();
        // std::copy does not check the room at the target. It fits because the bytes were taken
        // from a buffer of the same kind of layout.
        std::copy(c.bytes.begin(), c.bytes.end(), layout.buffer().begin());
        titles.push_back(IdeaCard(layout).title());
    }
    return titles;
}

// A card's bytes with another title.
// The card retitled and saved: its weekday follows its date (June 3, 1992 was
// a Wednesday; the files here say Monday).
std::vector<uint8_t> retitled(const StoredCard& card, const std::string& title) {
    CardLayout layout = CardLayout::ideas();
    std::copy(card.bytes.begin(), card.bytes.end(), layout.buffer().begin());
    IdeaCard idea(layout);
    // The setters write through to the layout's buffer, which is what is returned below. The stamp
    // is not part of it, so callers that replace only the bytes go on expecting the old stamp.
    EXPECT_TRUE(idea.set_title(title));
    // Guards the fixed weekday on the next line: Wednesday is right for the June card, and a card
    // of another month would need another day.
    EXPECT_EQ(idea.month_name(), "June");
    EXPECT_TRUE(idea.set_day_name("Wednesday"));
    return {layout.buffer().begin(), layout.buffer().end()};
}

// The program with the list of all ideas set up for editing, as the search
// method chooser starts it for Edit.
struct EditFixture {
    // Sets up what a caller of the list would have ready. The presenter is attached to the frame
    // buffer so that scripted checks can look at the screen, and the same error panel serves both
    // the program and its active card file.
    EditFixture() {
        presenter.attach(&display.frame_buffer());
        (void)mem.create_directories("/d");
        program.active_file = "IDEAS   .CRD";
        program.device_errors = &device_errors;
        program.active_card.set_device_error_handler(&device_errors);
        // The list opens the edit screen through this hook, so this is the line that brings the
        // code under test into play.
        program.found_idea_screens.edit = run_edit_chosen_idea;
    }
    // Like the other input helpers, this adds to the script. The input is used up later, when
    // run() starts the program, so the order of the calls in a test is the order of the user's
    // actions.
    void choose(std::string_view object) { presenter.choose(std::string(object)); }
    // Takes line `n` of the list of all ideas for editing.
    void take_line(int n) {
        presenter.key(Key::Down, n - 1);
        choose(found_ideas::kContinue);
    }
    // Goes to the end of the field and erases backwards before typing. Forty Backspaces are more
    // than the longest title in kIdeas needs (11 characters), and an empty `title` leaves the
    // field empty.
    void retype_title(const std::string& title) {
        choose(idea_form::kTitle);
        presenter.key(Key::End);
        presenter.key(Key::Backspace, 40);
        presenter.text(title);
    }
    // Looks at the screen when the program next waits for input.
    void expect_text(const ExpectedText& t) {
        // `t` is captured by value because the check runs during run(), long after this call has
        // returned. An empty mismatch means the text is on the screen as expected.
        presenter.then([this, t] { EXPECT_EQ(text_mismatch(display.frame_buffer(), t), "") << t.text; });
    }
    void expect_more_edits() {
        // The panel at row 9, column 18; its text in the box from row 6, column 4.
        expect_text(testing::cell_text({18, 22, 18, 32}, "More Edits?"));
    }
    // Reads the program's card buffer and not the file, so it shows typing that has not been
    // saved.
    std::string buffer_title() { return IdeaCard(program.ideas).title(); }
    // The list of all ideas for editing; then, as its caller does, the file
    // is closed.
    void run() {
        // Plays the part of the list's caller from start to end. It has to come after the script
        // is queued and before the file is read back, because stored_cards() expects to find the
        // file closed.
        FindSession find(FindPurpose::Edit, lists);
        run_list_of_all_ideas(program, find);
        chosen_at_the_end = find.chosen_item;
        close_active_file(program);
    }
    // The line the find ended with: none once the list is left.
    int chosen_at_the_end = -1;

    // Members are constructed in the order they are declared, and several take the ones above
    // them: `faults` wraps `mem`, `display` takes `presenter`, and `program` takes `display`,
    // `faults` and `clock`. Keep that order.
    MemoryFileSystem mem;
    // The program works through this wrapper while the tests read `mem` directly, so an injected
    // fault hits the program and not the test's own checks.
    FaultInjectingFileSystem faults{mem};
    ScriptedPresenter presenter;
    VirtualClock clock{testing::test_moment()};
    Display display{presenter};
    DeviceErrorPanel device_errors{display};
    Program program{display, faults, clock, "/d"};
    // Kept outside run() so that a scripted step can look at the list while it is shown.
    FindLists lists;
};

TEST(EditIdea, ARevisedTitleKeepsTheCardsPlaceAndTheListShowsItOnTheSameLine) {
    EditFixture f;
    write_ideas(f.mem, kPath, kIdeas);
    // Taken before the run, since the stamps in it are what the saved file is compared with later.
    const std::vector<StoredCard> before = stored_cards(f.mem);

    f.take_line(3);
    f.retype_title("Repair cafe on Saturdays");
    f.choose(idea_form::kSave);
    f.expect_more_edits();
    f.choose(kYes);
    // The line is picked up by a queued step at the moment the list waits for input again. Reading
    // it after run() would say nothing about what was shown between Yes and Return.
    std::string line_3;
    f.presenter.then([&] { line_3 = f.lists.found_list.line(3); });
    f.choose(found_ideas::kReturn);
    f.run();

    // The expected line is put together by the same found_line() from category and title alone, so
    // the test does not depend on the column layout of a line.
    CardLayout layout = CardLayout::ideas();
    IdeaCard expected_line(layout);
    ASSERT_TRUE(expected_line.set_category("Business plans"));
    ASSERT_TRUE(expected_line.set_title("Repair cafe on Saturdays"));
    EXPECT_EQ(line_3, found_line(expected_line, kAllLineGap));

    std::vector<StoredCard> expected = before;
    expected[2].bytes = retitled(before[2], "Repair cafe on Saturdays");
    EXPECT_EQ(stored_cards(f.mem), expected) << "the others byte for byte, every stamp kept";
    // The pauses of the whole run add up here, so this also shows that no other timed panel
    // appeared.
    EXPECT_EQ(f.presenter.paused_ms, 1300) << "the revision-saved panel";
    EXPECT_EQ(f.chosen_at_the_end, 0) << "the find ended with Return";
    EXPECT_EQ(f.display.origin_depth(), 0u);
    EXPECT_EQ(testing::work_files(f.mem), std::vector<std::string>{});
}

// Undo steps back to the card as it was chosen: then nothing is unsaved, and
// Continue leaves without asking.
TEST(EditIdea, UndoGoesBackToTheCardAsChosenAndContinueThenLeavesAtOnce) {
    EditFixture f;
    write_ideas(f.mem, kPath, kIdeas);
    const std::vector<StoredCard> before = stored_cards(f.mem);
    f.take_line(3);
    f.retype_title("Soup kitchen");
    // Filled in by a queued step, after the retyping and before the first Ctrl+Z. It proves that
    // there was something to undo.
    std::string retyped;
    f.presenter.then([&] { retyped = f.buffer_title(); });
    // "kitchen", "Soup ", then the erasing: "Repair", then "cafe" with its blank.
    for (int i = 0; i < 4; ++i)
        f.presenter.ctrl('Z');
    std::string undone;
    f.presenter.then([&] { undone = f.buffer_title(); });
    // No answer to a question about unsaved typing is queued. If the screen still took the card
    // for changed, its question would come up here and the "More Edits?" check that follows would
    // fail.
    f.choose(idea_form::kContinue);
    f.expect_more_edits();
    f.choose(kNo);
    f.run();
    EXPECT_EQ(retyped, "Soup kitchen");
    EXPECT_EQ(undone, "Repair cafe");
    // Compares the stamps as well as the bytes, so saving the same text again would be noticed if
    // it touched a stamp.
    EXPECT_EQ(stored_cards(f.mem), before);
}

TEST(EditIdea, EveryEndOfAnEditFromTheListAsksMoreEditsAndOnlyYesShowsTheListAgain) {
    struct Case {
        const char* what;
        std::function<void(EditFixture&)> end;  // after the card is taken
        Choice answer;
        std::vector<std::string> titles;
    };
    const Choice yes = Choice::object(std::string(kYesNoList), std::string(kYes));
    const Choice no = Choice::object(std::string(kYesNoList), std::string(kNo));
    // Stands for Esc. It names no object, so the loop below presses the key instead of choosing
    // something.
    const Choice esc = Choice::nothing();
    // Shared by the NO and the Esc case, which differ only in the answer to "More Edits?". Leaving
    // with unsaved typing raises one question first, and it has to be answered here.
    const auto continue_after_typing = [](EditFixture& f) {
        f.retype_title("Not kept");
        f.choose(idea_form::kContinue);
        f.choose(kLeaveWithoutSaving);
    };
    const Case cases[] = {
        {"Continue after typing, then NO",
         continue_after_typing,
         no,
         {"Notes", "Roses", "Repair cafe", "Lisbon", "Soup"}},
        {"Continue after typing, then Esc",
         continue_after_typing,
         esc,
         {"Notes", "Roses", "Repair cafe", "Lisbon", "Soup"}},
        {"Save, then NO",
         [](EditFixture& f) {
             f.retype_title("Cafe");
             f.choose(idea_form::kSave);
         },
         no,
         {"Notes", "Roses", "Cafe", "Lisbon", "Soup"}},
        {"Delete, then YES",
         [](EditFixture& f) {
             f.choose(idea_form::kDelete);
             f.choose(kYesDelete);
         },
         yes,
         {"Notes", "Roses", "Lisbon", "Soup"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EditFixture f;
        write_ideas(f.mem, kPath, kIdeas);
        const std::vector<uint8_t> bytes_before = f.mem.contents(kPath);
        f.take_line(3);
        c.end(f);
        f.expect_more_edits();
        if (c.answer.is_nothing())
            f.presenter.key(Key::Esc);
        else
            f.choose(c.answer.object_name());
        // Stays 0 unless the list is shown again, because only the step queued below sets it.
        int shown_again = 0;
        // After Yes the list is open once more and has to be left with Return. After NO or Esc
        // there is no list, and a further choice would be input left over.
        if (c.answer == yes) {
            f.presenter.then([&] { shown_again = f.lists.found_list.line_count(); });
            f.choose(found_ideas::kReturn);
        }
        f.run();
        // The one case that answers Yes has deleted a card, so the five lines have become four. A
        // list kept from before the edit would still show five.
        EXPECT_EQ(shown_again, c.answer == yes ? 4 : 0) << "the list built again from the file";
        EXPECT_EQ(titles_of(stored_cards(f.mem)), c.titles);
        // Picks out the two Continue cases: five titles with the third unchanged. Save also leaves
        // five cards, but its third is "Cafe". For these two the whole file is compared, not just
        // the cards.
        if (c.titles.size() == 5 && c.titles[2] == "Repair cafe") {
            EXPECT_EQ(f.mem.contents(kPath), bytes_before) << "Continue writes nothing";
        }
        EXPECT_EQ(f.chosen_at_the_end, 0) << "the find ended with Return";
        EXPECT_EQ(f.display.origin_depth(), 0u);
    }
}

// Ctrl+S saves the revision, and the card's weekday follows its date.
TEST(EditIdea, CtrlSSavesAndTheWeekdayFollowsTheDate) {
    EditFixture f;
    write_ideas(f.mem, kPath, kIdeas);
    f.take_line(2);
    // "Friday" is wrong on purpose: November 14, 2026 is a Saturday. If the weekday were stored as
    // typed, the check at the end would find Friday.
    const std::pair<std::string_view, const char*> fields[] = {{idea_form::kDayName, "Friday"},
                                                               {idea_form::kMonthName, "November"},
                                                               {idea_form::kDayNo, "14"},
                                                               {idea_form::kYear, "2026"}};
    for (const auto& [field, text] : fields) {
        f.choose(field);
        // Clears the field first, so that the text replaces the old value and is not added to it.
        f.presenter.ctrl('X');
        f.presenter.text(text);
    }
    // The saved revision leads to the "More Edits?" question just as the Save button does, so the
    // next input is its answer.
    f.presenter.ctrl('S');
    f.choose(kNo);
    f.run();
    CardLayout layout = CardLayout::ideas();
    const std::vector<StoredCard> cards = stored_cards(f.mem);
    // An ASSERT, because the second card is indexed right below.
    ASSERT_EQ(cards.size(), 5u);
    std::copy(cards[1].bytes.begin(), cards[1].bytes.end(), layout.buffer().begin());
    const IdeaCard card(layout);
    EXPECT_EQ(card.day_name(), "Saturday");
    EXPECT_EQ(card.month_name(), "November");
    EXPECT_EQ(card.day_no(), 14);
    EXPECT_EQ(f.presenter.paused_ms, 1300) << "the revision-saved panel";
}

// The three positions differ in what the packing has to do: move later cards up, drop the last
// one, or leave a file without cards.
TEST(EditIdea, DeleteRemovesTheCardPacksTheFileAndKeepsTheOthersStamps) {
    struct Case {
        const char* what;
        size_t cards;
        int line;
    };
    const Case cases[] = {
        {"the third of five", 5, 3},
        {"the last of five", 5, 5},
        {"the only card", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EditFixture f;
        // Takes the first `cards` entries of kIdeas, so the case with one card works on "Notes"
        // alone.
        write_ideas(f.mem, kPath, std::vector<IdeaText>(kIdeas.begin(), kIdeas.begin() + c.cards));
        std::vector<StoredCard> expected = stored_cards(f.mem);
        f.take_line(c.line);
        f.choose(idea_form::kDelete);
        // The question's first line (panel at row 11, column 20).
        f.expect_text({{160 + 76, 88 + 42, 160 + 300, 88 + 55},
                       15,
                       FontId::HelvNarrow18,
                       160 + 76,
                       88 + 42,
                       "You have selected DELETE."});
        f.choose(kYesDelete);
        f.expect_more_edits();
        f.choose(kNo);
        f.run();

        expected.erase(expected.begin() + (c.line - 1));
        EXPECT_EQ(stored_cards(f.mem), expected);
        EXPECT_EQ(f.presenter.paused_ms, 3000) << "the card-deleted panel, long enough to read the way back";
        // The file is opened once more here because stored_cards() does not tell how much dead
        // space there is.
        VirtualClock clock(testing::test_moment());
        CardLayout layout = CardLayout::ideas();
        CardFile file(f.mem, clock);
        ASSERT_EQ(file.open(CardOpenMode::OpenExisting, kPath, layout), OpenStatus::Success);
        EXPECT_EQ(file.count_and_position().count, c.cards - 1);
        // A delete that only marked the card would leave its space behind and show up here, even
        // though the cards read back correctly.
        EXPECT_EQ(file.dead_space(), 0u) << "packed";
        EXPECT_EQ(file.close(), CloseStatus::Success);
        EXPECT_EQ(testing::work_files(f.mem), std::vector<std::string>{});
    }
}

// Each case interrupts the edit after something was typed and then checks that the typing is still
// in the card buffer, the file is unchanged and no confirmation panel was shown.
TEST(EditIdea, DontDeleteEscHelpAndAMissingTitleKeepTheTypedEditsForAnotherPass) {
    struct Case {
        const char* what;
        std::function<void(EditFixture&)> interrupt;
        // Serves both as the title to type and as the title expected after the interruption.
        std::string typed;
    };
    const Case cases[] = {
        {"No - Don't Delete",
         [](EditFixture& f) {
             f.choose(idea_form::kDelete);
             f.choose(kDontDelete);
         },
         "Roses and tulips"},
        {"Esc on the DELETE? question",
         [](EditFixture& f) {
             f.choose(idea_form::kDelete);
             f.presenter.key(Key::Esc);
         },
         "Roses and tulips"},
        {"Help",
         [](EditFixture& f) {
             f.choose(idea_form::kHelp);
             // The help panel at row 8, column 25.
             f.expect_text({{200 + 34, 64 + 23, 200 + 300, 64 + 36},
                            15,
                            FontId::HelvNarrow18,
                            200 + 34,
                            64 + 23,
                            "A few tips for moving around on "});
             f.presenter.key(Key::Enter);
         },
         "Roses and tulips"},
        {"Save with an empty title",
         [](EditFixture& f) {
             // The title was erased before this step, so Save is refused with a warning. The field
             // then has to stay empty and not go back to "Roses".
             f.choose(idea_form::kSave);
             // The warning panel at row 11, column 22.
             f.expect_text({{176 + 42, 88 + 63, 176 + 250, 88 + 75},
                            15,
                            FontId::HelvNarrow12,
                            176 + 42,
                            88 + 63,
                            "You  must  give  me  a  TITLE"});
             f.presenter.key(Key::Enter);
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EditFixture f;
        write_ideas(f.mem, kPath, kIdeas);
        const std::vector<uint8_t> bytes_before = f.mem.contents(kPath);
        f.take_line(2);
        f.retype_title(c.typed);
        c.interrupt(f);
        std::string kept;
        // Runs when the edit screen waits again after the interruption, which is the moment that
        // shows whether the typing survived.
        f.presenter.then([&] { kept = f.buffer_title(); });
        f.choose(idea_form::kContinue);
        // This question appears because the typed title is still unsaved. That it has to be
        // answered is a second sign that the edits were kept.
        f.choose(kLeaveWithoutSaving);
        f.choose(kNo);
        f.run();
        EXPECT_EQ(kept, c.typed);
        EXPECT_EQ(f.mem.contents(kPath), bytes_before) << "nothing written";
        EXPECT_EQ(f.presenter.paused_ms, 0) << "no confirmation";
    }
}

TEST(EditIdea, OnAnEmptyListSaveAppendsTheCardAndDeleteSaysThereIsNothingToDelete) {
    // Save with a title.
    {
        EditFixture f;
        write_ideas(f.mem, kPath, std::vector<IdeaText>{});
        // There is no line to move to, so Continue is chosen straight away and leads to an edit of
        // a card that is not in the file yet.
        f.choose(found_ideas::kContinue);
        f.retype_title("A first idea");
        f.choose(idea_form::kSave);
        f.choose(kNo);
        f.run();
        // The file held no card before, so this one title shows that Save added a card where there
        // was none to rewrite.
        EXPECT_EQ(titles_of(stored_cards(f.mem)), std::vector<std::string>{"A first idea"});
    }
    // Yes, Delete: nothing deleted, nothing packed, and no claim that it was.
    {
        EditFixture f;
        write_ideas(f.mem, kPath, std::vector<IdeaText>{});
        const std::vector<uint8_t> bytes_before = f.mem.contents(kPath);
        f.choose(found_ideas::kContinue);
        f.choose(idea_form::kDelete);
        f.choose(kYesDelete);
        // The panel at row 10, column 14.
        f.expect_text({{112 + 20, 80 + 22, 112 + 300, 80 + 30},
                       15,
                       FontId::HelvNarrow12,
                       112 + 20,
                       80 + 22,
                       "There is no idea to delete: this card has not"});
        f.presenter.key(Key::Enter);
        // Nothing was typed, so Continue leads straight to "More Edits?" without the question
        // about unsaved work.
        f.choose(idea_form::kContinue);
        f.choose(kNo);
        f.run();
        EXPECT_EQ(f.presenter.paused_ms, 0) << "the card-deleted panel was shown";
        EXPECT_EQ(f.mem.contents(kPath), bytes_before);
    }
}

// Both cases let the program get as far as the edit screen on a working disk and break the disk
// just before the step that writes.
TEST(EditIdea, ADiskThatFailsDuringSaveOrDeleteKeepsTheOldCardAndSaysSo) {
    struct Case {
        const char* what;
        std::function<void(EditFixture&)> act;
        const char* says;
        std::vector<std::string> titles;
        bool typed;  // Continue then asks about the unsaved typing
    };
    const Case cases[] = {
        {"Save",
         [](EditFixture& f) {
             f.retype_title("Lost?");
             // The fault is set by a queued step, so that reaching the edit screen is not
             // disturbed. With 0 the very next write fails.
             f.presenter.then([&f] { f.faults.fail_writes_after(0); });
             f.choose(idea_form::kSave);
         },
         "Sorry!  Your revision has NOT been saved.",
         {"Notes", "Roses", "Repair cafe", "Lisbon", "Soup"},
         true},
        {"Delete",
         [](EditFixture& f) {
             f.choose(idea_form::kDelete);
             // Set while the DELETE? question is waiting, so the first write after Yes is the one
             // that fails.
             f.presenter.then([&f] { f.faults.fail_writes_after(0); });
             f.choose(kYesDelete);
         },
         "Sorry!  The idea has NOT been deleted.",
         {"Notes", "Roses", "Repair cafe", "Lisbon", "Soup"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EditFixture f;
        write_ideas(f.mem, kPath, kIdeas);
        const std::vector<StoredCard> before = stored_cards(f.mem);
        f.take_line(3);
        c.act(f);
        // The device-error panel first; Cancel gives up.
        f.expect_text(
            {{82, 122, 440, 145},
             15,
             FontId::HelvNarrow12,
             94,
             128,
             "An error has occurred while trying to access\rone of your computer devices, most likely a"});
        f.presenter.key(Key::Tab), f.presenter.key(Key::Enter);
        // Then the panel that says what failed (row 10, column 14), not the confirmation.
        f.expect_text(
            {{112 + 20, 80 + 22, 112 + 300, 80 + 30}, 15, FontId::HelvNarrow12, 112 + 20, 80 + 22, c.says});
        // The disk works again before the panel is closed, so that leaving the screen and closing
        // the file are not hit by the same fault.
        f.presenter.then([&f] { f.faults.clear(); });
        f.presenter.key(Key::Enter);
        f.choose(idea_form::kContinue);
        // A failed save leaves the typing unsaved, so Continue asks about it. A failed delete has
        // changed nothing in the card, so there is no such question to answer.
        if (c.typed)
            f.choose(kLeaveWithoutSaving);
        f.choose(kNo);
        f.run();
        EXPECT_EQ(f.presenter.paused_ms, 0) << "a confirmation was shown";
        // The stamps are part of this comparison, so a half-finished save or delete that disturbed
        // any card would show.
        EXPECT_EQ(stored_cards(f.mem), before);
        EXPECT_EQ(testing::work_files(f.mem), std::vector<std::string>{});
    }
}

TEST(EditIdea, APackThatFailsAfterTheDeleteSaysSoAndTheFileIsCorrect) {
    EditFixture f;
    // No device-error question: the failure goes straight back to the screen.
    f.program.active_card.set_device_error_handler(nullptr);
    write_ideas(f.mem, kPath, kIdeas);
    std::vector<StoredCard> expected = stored_cards(f.mem);
    // The trash is there already, so the only new file is the packed one.
    ASSERT_TRUE(empty_trash(f.mem, f.program.clock, f.program.path(kTrashFileName)).ok());
    f.take_line(2);
    f.choose(idea_form::kDelete);
    // The packed file is built beside the old one under a temporary name.
    f.presenter.then([&f] {
        // Limits the fault to names that contain this prefix after a slash. Without the filter,
        // opening any file would fail, the trash included, and the delete itself would not get
        // through.
        f.faults.set_path_filter([](const std::string& p) { return p.find("/~LC~") != std::string::npos; });
        f.faults.fail(FsOp::Open, FsCode::NoSpace);
    });
    f.choose(kYesDelete);
    f.expect_text({{112 + 20, 80 + 22, 112 + 300, 80 + 30},
                   15,
                   FontId::HelvNarrow12,
                   112 + 20,
                   80 + 22,
                   "The idea has been deleted, but the file could"});
    // Cleared while the message is on the screen, so the rest of the run works on a sound disk.
    f.presenter.then([&f] { f.faults.clear(); });
    f.presenter.key(Key::Enter);
    f.choose(kNo);
    f.run();
    EXPECT_EQ(f.presenter.paused_ms, 0) << "the card-deleted panel";
    expected.erase(expected.begin() + 1);
    EXPECT_EQ(stored_cards(f.mem), expected);
}

// End to end through the main menu on a real data directory: the main menu's
// clock, File Mgr, Select, the file starting with Q (QUILL.CRD).
constexpr const char* kSelectQuill =
    "key Enter\nchoose FILEr\nchoose Defaultfile\nkey Q\nkey Enter\nkey Enter\n";
// Follows a return to the main menu: Enter ends the clock there before the choice is made. The
// object's name ends in two blanks, so it is written in quotes.
constexpr const char* kExit = "key Enter\nchoose \"EXIT  \"\n";

// The scripted counterpart of EditFixture::retype_title. Thirty Backspaces cover the titles in
// kIdeas, and the result ends in a line break so that further keys can be joined on.
std::string retype_title_keys(const std::string& title) {
    std::string keys = "choose IDEA_TITLE\nkey End\n";
    for (int i = 0; i < 30; ++i)
        keys += "key Backspace\n";
    return keys + "type " + title + "\n";
}

// Runs the whole program on a real folder, once revising a card found by its title and once
// deleting a card from the list. The file is then judged by the card tool as well as by the test's
// own reading.
TEST(EditIdea, EndToEndFromTheTextSearchOrTheListTheFileStaysWholeWithItsStamps) {
    struct Case {
        const char* what;
        std::string keys;  // from the main menu to the main menu again
        std::vector<std::string> titles;
    };
    const Case cases[] = {
        // From a text search the main menu comes back at once: the Enter that
        // follows ends its clock, where "More Edits?" would have taken it.
        {"revised after a text search",
         "choose EDIT AN IDEA\nchoose Search by Title\nchoose IDEA_TITLE\ntype lisbon\nchoose Continue\n"
         "choose CONTINUE\n" +
             retype_title_keys("Lisbon in spring") + "choose ADD IDEA\n",
         {"Notes", "Roses", "Repair cafe", "Lisbon in spring", "Soup"}},
        {"deleted from the list",
         "choose EDIT AN IDEA\nchoose Search from list\nkey Down\nkey Down\nchoose CONTINUE\n"
         "choose DELETE IDEA\nchoose \"Yes, Delete\"\nchoose NO\n",
         {"Notes", "Roses", "Lisbon", "Soup"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TempDir dir;
        const std::string path = dir.file("QUILL.CRD");
        write_ideas(FileSystem::real(), path, kIdeas);
        // The stamps are keyed by category because a title may be revised between the two
        // readings, while the categories are distinct and stay as they are.
        const auto stamps = [&] {
            VirtualClock clock(testing::test_moment());
            CardLayout layout = CardLayout::ideas();
            CardFile file(FileSystem::real(), clock);
            std::map<std::string, CardStamp> out;
            EXPECT_EQ(file.open(CardOpenMode::OpenExisting, path, layout), OpenStatus::Success);
            for (uint32_t pos = file.move(MoveMode::First); pos <= file.count_and_position().count;
                 pos = file.move(MoveMode::Next)) {
                EXPECT_EQ(file.read(), CardStatus::Success);
                // The map entry is created by this access and then filled in place by read_stamp.
                EXPECT_EQ(file.read_stamp(&out[IdeaCard(layout).category()]), CardStatus::Success);
            }
            EXPECT_EQ(file.close(), CloseStatus::Success);
            return out;
        };
        const auto stamps_before = stamps();
        const auto r = testing::run_headless(std::string(kSelectQuill) + c.keys + kExit, dir.path());
        // An ASSERT, since the checks on the file would say little after a run that did not end
        // normally. The program's output is added to the message.
        ASSERT_EQ(r.exit_code, 0) << r.output;

        const auto check = testing::run_program({NOTIONEX_CRDTOOL, "check", path});
        EXPECT_EQ(check.exit_code, 0) << check.output;
        EXPECT_EQ(testing::titles_in(FileSystem::real(), path), c.titles);
        // Every card that is left keeps its stamp, the revised one too.
        const auto stamps_after = stamps();
        // Goes through the cards that are left, so the deleted one is not asked for. A category
        // that was not there before would make at() throw.
        for (const auto& [category, stamp] : stamps_after)
            EXPECT_EQ(stamp, stamps_before.at(category)) << category;
    }
}

TEST(EditIdea, ADeletedIdeaGoesToTheTrashAndCrdtoolPutsItBackByteForByte) {
    testing::TempDir dir;
    const std::string path = dir.file("QUILL.CRD"), trash = dir.file("TRASH.CRD");
    write_ideas(FileSystem::real(), path, kIdeas);
    // Taken before the delete, as the measure for both the card in the trash and the one put back.
    const std::vector<StoredCard> before = stored_cards(FileSystem::real(), path);
    const auto r =
        testing::run_headless(std::string(kSelectQuill) +
                                  "choose EDIT AN IDEA\nchoose Search from list\nkey Down\nkey Down\n"
                                  "choose CONTINUE\nchoose DELETE IDEA\nchoose \"Yes, Delete\"\nchoose NO\n" +
                                  kExit,
                              dir.path());
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(titles_of(stored_cards(FileSystem::real(), path)),
              (std::vector<std::string>{"Notes", "Roses", "Lisbon", "Soup"}));
    // The trash holds the card as the file held it, and knows where it was.
    const std::vector<StoredCard> trashed = stored_cards(FileSystem::real(), trash);
    ASSERT_EQ(trashed.size(), 1u);
    // "Repair cafe" is the third card, index 2. The bytes are compared first and the stamps below,
    // because the trash keeps a stamp of its own besides the original one.
    EXPECT_EQ(trashed[0].bytes, before[2].bytes);
    const std::vector<TrashOrigin> origins = read_trash_origins(FileSystem::real(), trash);
    ASSERT_EQ(origins.size(), 1u);
    EXPECT_EQ(origins[0].file, path);
    EXPECT_EQ(origins[0].stamp, before[2].stamp);
    // Ties the record of origin to the card in the trash: the stamp it notes is the one that card
    // carries there.
    EXPECT_EQ(origins[0].trash_stamp, trashed[0].stamp);

    // Back at the end of its own file, byte for byte, and out of the trash.
    const auto restored = testing::run_program({NOTIONEX_CRDTOOL, "restore", trash, "1"});
    ASSERT_EQ(restored.exit_code, 0) << restored.output;
    const std::vector<StoredCard> after = stored_cards(FileSystem::real(), path);
    ASSERT_EQ(after.size(), 5u);
    // Four cards were left after the delete, so the restored one is the fifth, index 4, and not
    // back in its old third place.
    EXPECT_EQ(after[4].bytes, before[2].bytes);
    EXPECT_TRUE(stored_cards(FileSystem::real(), trash).empty());
    EXPECT_TRUE(read_trash_origins(FileSystem::real(), trash).empty());
    EXPECT_EQ(testing::run_program({NOTIONEX_CRDTOOL, "check", path}).exit_code, 0);
}

// What a name on the host's disk stands for, the name itself looked at: a
// file's bytes, a link's target, or the kind of thing it is.
std::string what_is_at(const std::string& path) {
    struct stat st {};
    // lstat looks at the name itself. With stat, a link would be reported as whatever it points
    // to, and a dangling link as nothing.
    if (::lstat(path.c_str(), &st) != 0)
        return "nothing";
    if (S_ISLNK(st.st_mode)) {
        char target[PATH_MAX];
        // readlink does not end the text with a zero byte, so the string is built from the
        // returned length. A failure returns -1 and gives an empty target.
        const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
        return "a link to " + std::string(target, n > 0 ? static_cast<size_t>(n) : 0);
    }
    if (S_ISREG(st.st_mode))
        return "a file holding " + testing::read_file(path);
    // What is neither a link, a file, a folder nor a FIFO counts as a device here, which covers
    // /dev/null. The folder and FIFO wordings must match Kind::what, since the test compares the
    // two.
    return S_ISDIR(st.st_mode) ? "a folder" : S_ISFIFO(st.st_mode) ? "a FIFO" : "a device";
}

// A link, a folder or a FIFO at TRASH.CRD or TRASH.NXT, planted before the
// program starts or while it waits on the Edit screen between two keys, is
// never followed: a link at TRASH.NXT is replaced as a name and the idea is
// deleted; anything else refuses the delete with the reason, and the idea
// stays. What a link names is as it was, and nothing is made outside.
TEST(EditIdea, WhatStandsAtTheTrashsNamesIsNeverFollowed) {
    struct Kind {
        const char* what;
        bool link;
        // Makes what the link names, if anything, and returns its path.
        std::function<std::string(const std::string& top)> victim;
    };
    const Kind kinds[] = {
        {"a link to an idea file of the user's", true,
         [](const std::string& top) {
             write_ideas(FileSystem::real(), top + "/MINE.CRD", {{"Mine", "Kept", "May"}});
             return top + "/MINE.CRD";
         }},
        {"a link to a text file of the user's", true,
         [](const std::string& top) {
             testing::write_file(top + "/notes.txt", "the user's own notes\n");
             return top + "/notes.txt";
         }},
        {"a dangling link", true, [](const std::string& top) { return top + "/none"; }},
        {"a link to a folder", true,
         [](const std::string& top) {
             EXPECT_EQ(::mkdir((top + "/folder").c_str(), 0700), 0);
             return top + "/folder";
         }},
        {"a link to a device", true, [](const std::string&) { return std::string("/dev/null"); }},
        {"a folder", false, [](const std::string&) { return std::string(); }},
        {"a FIFO", false, [](const std::string&) { return std::string(); }},
    };
    // "shot plant" marks the moment on the Edit screen at which the planting happens, and "shot
    // after" keeps a picture of the screen once the delete was answered. Both names are used again
    // below.
    const std::string keys =
        std::string(kSelectQuill) +
        "choose EDIT AN IDEA\nchoose Search from list\nkey Down\nkey Down\n"
        "choose CONTINUE\nshot plant\nchoose DELETE IDEA\nchoose \"Yes, Delete\"\nshot after\n";
    for (const char* own : {"TRASH.CRD", "TRASH.NXT"}) {
        for (const Kind& k : kinds) {
            for (const bool between_keys : {false, true}) {
                SCOPED_TRACE(std::string(own) + ", " + k.what +
                             (between_keys ? ", between two keys" : ", at start"));
                testing::TempDir top;
                // The program is given the inner folder, while the victims are made in the one
                // above, so whatever a link names lies outside the program's own data.
                const std::string data = top.file("data"), name = data + "/" + own;
                ASSERT_EQ(::mkdir(data.c_str(), 0700), 0);
                const std::string path = data + "/QUILL.CRD";
                write_ideas(FileSystem::real(), path, kIdeas);
                const std::string victim = k.victim(top.path());
                // Described before the run so that it can be compared afterwards. The dangling
                // link gives "nothing", so the later check also proves that no file was made at
                // its target.
                const std::string victim_before = victim.empty() ? "" : what_is_at(victim);
                // Kept as a callback so that the same code can run before the program starts or be
                // handed over to run in the middle of the script.
                const auto plant = [&] {
                    if (k.link)
                        ASSERT_EQ(::symlink(victim.c_str(), name.c_str()), 0);
                    else if (std::string_view(k.what) == "a folder")
                        ASSERT_EQ(::mkdir(name.c_str(), 0700), 0);
                    else
                        ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0);
                };
                testing::RunResult r;
                if (between_keys) {
                    r = testing::run_headless_planting(keys, data, "plant", plant);
                } else {
                    plant();
                    r = testing::run_headless(keys, data);
                }
                // Unlike the other scripts, this one stops on the screen after the delete and has
                // no kExit, so the run is expected to end with 3 and not with 0.
                EXPECT_EQ(r.exit_code, 3) << r.output;
                const std::string planted = what_is_at(name);
                if (!victim.empty()) {
                    EXPECT_EQ(what_is_at(victim), victim_before) << "written through the link";
                }
                // Singles out the one combination in which the delete goes through: any kind of
                // link, but at TRASH.NXT and not at TRASH.CRD.
                const bool deleted = k.link && std::string_view(own) == "TRASH.NXT";
                if (deleted) {
                    EXPECT_EQ(titles_of(stored_cards(FileSystem::real(), path)),
                              (std::vector<std::string>{"Notes", "Roses", "Lisbon", "Soup"}));
                    EXPECT_EQ(titles_of(stored_cards(FileSystem::real(), data + "/TRASH.CRD")),
                              std::vector<std::string>{"Repair cafe"});
                    const std::vector<TrashOrigin> origins =
                        read_trash_origins(FileSystem::real(), data + "/TRASH.CRD");
                    ASSERT_EQ(origins.size(), 1u);
                    EXPECT_EQ(origins[0].file, path);
                    // The name that held a link is now an ordinary file, so it was replaced and
                    // not written through.
                    EXPECT_TRUE(planted.starts_with("a file holding ")) << planted;
                    // The checks below are for a refused delete and would fail here.
                    continue;
                }
                // Refused, with the reason, and nothing changed.
                EXPECT_EQ(stored_cards(FileSystem::real(), path).size(), kIdeas.size());
                // What was planted must still stand there: a link with the same target, or the
                // folder or FIFO by its own wording.
                EXPECT_EQ(planted, k.link   ? "a link to " + victim
                                   : k.link ? ""
                                            : std::string(k.what))
                    << planted;
                // With TRASH.NXT blocked, the trash itself is an ordinary file that can be read.
                // It must be empty, or the idea would be in two places after a refused delete.
                if (std::string_view(own) == "TRASH.NXT") {
                    EXPECT_TRUE(stored_cards(FileSystem::real(), data + "/TRASH.CRD").empty());
                }
                // The picture that "shot after" in the script left in the data folder. It stands
                // in for the frame buffer, which the test cannot reach when the program runs
                // headless.
                const testing::Shot after = testing::load_shot(data + "/after.png");
                EXPECT_EQ(text_mismatch(after, {{112 + 20, 80 + 22, 112 + 300, 80 + 30},
                                                15,
                                                FontId::HelvNarrow12,
                                                112 + 20,
                                                80 + 22,
                                                "Sorry!  The idea has NOT been deleted."}),
                          "");
            }
        }
    }
}

}  // namespace
}  // namespace notionex
