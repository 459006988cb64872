// The file manager end to end, through the headless runner.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "cards/card_test_support.h"
#include "files/file_test_support.h"
#include "finding/idea_files.h"
#include "platform/display/font.h"

namespace notionex {
namespace {

using testing::cell_text;
using testing::exists;
using testing::ExpectedText;
using testing::load_shot;
using testing::read_file;
using testing::run_headless;
using testing::TempDir;
using testing::text_mismatch;
using testing::write_file;

// From the start to the file manager: the key that ends the clock, then File Mgr.
constexpr const char* kToFileManager = "key Enter\nchoose FILEr\n";
// The file manager's icons and its Finished button.
constexpr const char* kCreate = "choose NewFile\n";
constexpr const char* kSelect = "choose Defaultfile\n";
constexpr const char* kRename = "choose RenameFile\n";
constexpr const char* kDelete = "choose DeleteFile\n";
// Finished, the main menu's clock, the exit icon (both names end in blanks).
constexpr const char* kFinishAndExit = "choose \"DONE  \"\nkey Enter\nchoose \"EXIT  \"\n";

// The size of a new, empty idea file.
constexpr size_t kEmptyIdeaFileSize = 3846;

// The value on the file manager's ACTIVE FILE bar, exactly as stored.
ExpectedText bar_value(std::string_view text) {
    return {{176, 14, 580, 23}, 15, FontId::HelvNarrow12, 177, 15, text};
}

off_t size_of(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

TEST(FileManager, CreateMakesAnEmptyIdeaFileInCapitalsAndMakesItActive) {
    struct Case {
        const char* typed;
        const char* finish;  // how the name dialog is left
        const char* file;
        const char* shown;
    };
    const Case cases[] = {
        {"recipes", "key Enter\nkey Enter\n", "RECIPES.CRD", "RECIPES .CRD"},
        {"plots", "key Esc\n", "PLOTS.CRD", "PLOTS   .CRD"},  // Esc after a valid name still creates
    };
    for (const Case& c : cases) {
        TempDir dir;
        const auto r = run_headless(std::string(kToFileManager) + kCreate + "type " + c.typed + "\n" +
                                        c.finish + "shot bar\n" + kFinishAndExit,
                                    dir.path());
        EXPECT_EQ(r.exit_code, 0) << c.typed << ": " << r.output;
        EXPECT_EQ(size_of(dir.file(c.file)), static_cast<off_t>(kEmptyIdeaFileSize)) << c.file;
        EXPECT_FALSE(exists(dir.file(c.typed + std::string(".CRD"))));
        EXPECT_EQ(text_mismatch(load_shot(dir.file("bar.png")), bar_value(c.shown)), "") << c.typed;
    }
}

TEST(FileManager, CreateRefusesAnEmptyNameOrALeadingBlank) {
    struct Case {
        const char* name;
        const char* keys;
    };
    const Case cases[] = {
        {"all blank", "key Enter\nkey Enter\n"},
        {"a leading blank", "key Right\ntype abc\nkey Enter\nkey Enter\n"},
    };
    // The no-name panel: rows 10-29, columns 21-50; its text box and its hint
    // line (rows 17-18, columns 2-27 of the panel) shown inverted.
    const ExpectedText text =
        cell_text({16, 24, 24, 47},
                  "You have not given me \ra file name.  Please \rprovide a name, or \rpress "
                  "Esc to return to \rNOTIONEX's main menu.\n\r\n\rThanks!\r");
    for (const Case& c : cases) {
        TempDir dir;
        // Continue brings the dialog back; Esc on the panel ends CREATE.
        const auto r = run_headless(std::string(kToFileManager) + kCreate + c.keys +
                                        "shot refused\nkey Enter\n" + c.keys + "key Esc\n" + kFinishAndExit,
                                    dir.path());
        EXPECT_EQ(r.exit_code, 0) << c.name << ": " << r.output;
        const auto shot = load_shot(dir.file("refused.png"));
        EXPECT_EQ(text_mismatch(shot, text), "") << c.name;
        EXPECT_EQ(shot.entry(23 * 8 + 200, 27 * 8 + 2), 0) << c.name << ": the hint line is inverted";
        for (const char* file : {"ABC.CRD", " ABC.CRD", ".CRD"})
            EXPECT_FALSE(exists(dir.file(file))) << c.name;
    }
}

TEST(FileManager, CreateOfAnExistingNameKeepsTheFileAndTheTypedName) {
    TempDir dir;
    write_file(dir.file("RECIPES.CRD"), "precious");
    // After the panel the dialog comes back with RECIPES still typed: End and 2
    // make RECIPES2.
    const auto r = run_headless(std::string(kToFileManager) + kCreate +
                                    "type recipes\nkey Enter\nkey Enter\nshot exists\nkey Enter\n"
                                    "key End\ntype 2\nkey Enter\nkey Enter\n" +
                                    kFinishAndExit,
                                dir.path());
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(
        text_mismatch(load_shot(dir.file("exists.png")),
                      cell_text({17, 25, 26, 50},
                                "The file name you have \rgiven me already exists!\n\r\n\rPlease type a "
                                "different \rname.\n\r\n\rThanks.\r")),
        "");
    EXPECT_EQ(read_file(dir.file("RECIPES.CRD")), "precious");
    EXPECT_EQ(size_of(dir.file("RECIPES2.CRD")), static_cast<off_t>(kEmptyIdeaFileSize));
}

TEST(FileManager, SelectMakesThePickedFileActiveAndReturnsToTheMainMenu) {
    TempDir dir;
    write_file(dir.file("QUILL.CRD"), "q");
    // Q highlights QUILL.CRD in the picker; Enter takes it.
    const auto r = run_headless(
        std::string(kToFileManager) + kSelect +
            "key Q\nkey Enter\nshot main\nkey Enter\nshot focus\nchoose FILEr\nshot bar\n" + kFinishAndExit,
        dir.path());
    EXPECT_EQ(r.exit_code, 0) << r.output;
    const auto main = load_shot(dir.file("main.png"));
    EXPECT_EQ(main.entry(10, 10), 1) << "the main screen's ground, not the file manager's";
    EXPECT_EQ(main.entry(300, 26), 15) << "the clock runs";
    // The focus mark, an inverted outline, is on Help and not on File Mgr: the
    // light grey (7) at their corners turns dark grey (8) under it.
    const auto focus = load_shot(dir.file("focus.png"));
    EXPECT_EQ(focus.entry(83, 51), 8);
    EXPECT_EQ(focus.entry(266, 264), 7);
    EXPECT_EQ(text_mismatch(load_shot(dir.file("bar.png")), bar_value(dir.file("QUILL.CRD") + "   ")), "");
}

// The mouse alone: a click on a picker line takes it as Enter does, a folder
// entered, a file taken. The picker's list starts at pixel (96, 80), 8 pixels a
// line: the parent entry, QUILL.CRD, then the folder SUB.
TEST(FileManager, AClickOnAPickerLineEntersTheFolderOrTakesTheFile) {
    TempDir dir;
    write_file(dir.file("QUILL.CRD"), "q");
    ASSERT_EQ(::mkdir(dir.file("SUB").c_str(), 0755), 0);
    write_file(dir.file("SUB/INNER.CRD"), "i");
    const auto r = run_headless(std::string(kToFileManager) + kSelect +
                                    "click 150 99\nclick 150 91\nchoose FILEr\nshot bar\n" + kFinishAndExit,
                                dir.path());
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(text_mismatch(load_shot(dir.file("bar.png")), bar_value(dir.file("SUB/INNER.CRD") + "   ")),
              "");
}

TEST(FileManager, NothingPickedInSelectIsToldAndTheActiveFileStays) {
    const ExpectedText text = cell_text(
        {13, 20, 30, 50},
        "No file name was selected.  \n\r\n\rRemember, you must have a \n\r\n\rfile \"active\" (as indicated "
        "\n\r\n\rby the \"ACTIVE FILE\" status \n\r\n\ron various screens of \n\r\n\rNOTIONEX) if you wish "
        "to "
        "\n\r\n\rperform Add, Edit, Print or \n\r\n\rView actions.              \r");
    for (const char* leave : {"key Tab 3\nkey Enter\n", "key Esc\n"}) {  // Cancel, Esc
        TempDir dir;
        write_file(dir.file("QUILL.CRD"), "q");
        const auto r = run_headless(std::string(kToFileManager) + kSelect + "key Q\nkey Enter\nkey Enter\n" +
                                        "choose FILEr\n" + kSelect + leave +
                                        "shot nothing\nkey Enter\nshot bar\n" + kFinishAndExit,
                                    dir.path());
        EXPECT_EQ(r.exit_code, 0) << leave << r.output;
        EXPECT_EQ(text_mismatch(load_shot(dir.file("nothing.png")), text), "") << leave;
        EXPECT_EQ(text_mismatch(load_shot(dir.file("bar.png")), bar_value(dir.file("QUILL.CRD") + "   ")), "")
            << leave;
    }
}

TEST(FileManager, RenameRefusesATakenNameAndElseRenamesTheFile) {
    TempDir dir;
    write_file(dir.file("QUILL.CRD"), "quill");
    write_file(dir.file("JASPER.CRD"), "jasper");
    const auto r = run_headless(
        std::string(kToFileManager) +
            // To an existing name: the CAUTION panel, then the menu.
            kRename + "key Q\nkey Enter\ntype jasper\nkey Enter\nkey Enter\nshot caution\n" +
            "key Enter\nshot refused\n" +
            // To a new name.
            kRename + "key Q\nkey Enter\ntype newname\nkey Enter\nkey Enter\nshot renamed\n" + kFinishAndExit,
        dir.path());
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(
        text_mismatch(load_shot(dir.file("caution.png")),
                      cell_text({16, 25, 28, 51},
                                "\n\rCAUTION!  You are trying \rto rename a file using a \rfile name that "
                                "already \rexists!  Please choose a \rdifferent file name.   \r")),
        "");
    // The picked file stayed as it was and became the active file.
    EXPECT_EQ(text_mismatch(load_shot(dir.file("refused.png")), bar_value(dir.file("QUILL.CRD") + "   ")),
              "");
    EXPECT_EQ(read_file(dir.file("JASPER.CRD")), "jasper");
    EXPECT_EQ(read_file(dir.file("NEWNAME.CRD")), "quill");
    EXPECT_FALSE(exists(dir.file("QUILL.CRD")));
    EXPECT_EQ(text_mismatch(load_shot(dir.file("renamed.png")), bar_value("NEWNAME .CRD")), "");
}

TEST(FileManager, DeleteAsksFirstAndLeavesNoActiveFileWhateverTheAnswer) {
    struct Case {
        const char* answer;
        bool kept;
    };
    for (const Case& c : {Case{"key Right\nkey Enter\n", true}, Case{"key Enter\n", false}}) {  // NO, YES
        TempDir dir;
        write_file(dir.file("QUILL.CRD"), "quill");
        const std::string picked = dir.file("QUILL.CRD") + "   ";
        const auto r = run_headless(std::string(kToFileManager) + kSelect + "key Q\nkey Enter\nkey Enter\n" +
                                        "choose FILEr\n" + kDelete + "key Q\nkey Enter\nshot question\n" +
                                        c.answer + "shot after\n" + kFinishAndExit,
                                    dir.path());
        EXPECT_EQ(r.exit_code, 0) << r.output;
        // The question names the picked file (panel rows 5-24, columns 10-74).
        EXPECT_EQ(text_mismatch(load_shot(dir.file("question.png")),
                                {{138, 86, 590, 97}, 15, FontId::HelvNarrow12, 138, 86, picked}),
                  "");
        EXPECT_EQ(text_mismatch(load_shot(dir.file("after.png")), bar_value("")), "") << "no file is active";
        EXPECT_EQ(exists(dir.file("QUILL.CRD")), c.kept) << c.answer;
        if (c.kept) {
            EXPECT_EQ(read_file(dir.file("QUILL.CRD")), "quill");
        }
    }
}

// DELETE moves the file into the trash folder (the question says so); SELECT
// of it there asks to put it back: NO leaves it there, YES puts it back byte
// for byte and makes it the active file. A file of the trash folder is
// deleted for good only on YES, which the focus does not start on.
TEST(FileManager, DeleteMovesTheFileToTheTrashFolderFromWhichSelectBringsItBack) {
    TempDir dir;
    write_file(dir.file("QUILL.CRD"), "quill");
    const std::string in_trash = std::string(kSelect) + "key T\nkey Enter\nkey Q\nkey Enter\n";
    auto r = run_headless(std::string(kToFileManager) + kDelete + "key Q\nkey Enter\nkey Enter\n" + in_trash +
                              "shot question\nkey Right\nkey Enter\nshot declined\n" + in_trash +
                              "key Enter\nkey Enter\nchoose FILEr\nshot back\n" + kFinishAndExit,
                          dir.path());
    EXPECT_EQ(r.exit_code, 0) << r.output;
    const testing::Shot question = load_shot(dir.file("question.png"));
    const int h = font(FontId::HelvNarrow12).height;
    // The panel (rows 5-24, columns 10-74) names where the file came from.
    EXPECT_EQ(text_mismatch(question, {{117, 70, 590, 70 + h - 1},
                                       15,
                                       FontId::HelvNarrow12,
                                       117,
                                       70,
                                       "This file is in the trash folder:"}),
              "");
    EXPECT_EQ(text_mismatch(question, {{117, 70 + 6 * h, 590, 70 + 7 * h - 1},
                                       15,
                                       FontId::HelvNarrow12,
                                       117,
                                       70 + 6 * h,
                                       dir.file("QUILL.CRD") + "   "}),
              "");
    EXPECT_EQ(text_mismatch(load_shot(dir.file("declined.png")), bar_value("")), "") << "nothing selected";
    EXPECT_EQ(text_mismatch(load_shot(dir.file("back.png")), bar_value(dir.file("QUILL.CRD") + "   ")), "");
    EXPECT_EQ(read_file(dir.file("QUILL.CRD")), "quill");
    std::vector<DirEntry> left;
    ASSERT_TRUE(FileSystem::real().list_directory(dir.file("TRASH"), &left).is_ok());
    EXPECT_EQ(left.size(), 2u) << "only the folder's own .NOTES and .LOCK";

    // Deleted again, then deleted from the trash folder: Enter keeps it, YES
    // throws it away.
    const std::string delete_in_trash = std::string(kDelete) + "key T\nkey Enter\nkey Q\nkey Enter\n";
    r = run_headless(std::string(kToFileManager) + kDelete + "key Q\nkey Enter\nkey Enter\n" +
                         delete_in_trash + "shot for_good\nkey Enter\nshot kept\n" + delete_in_trash +
                         "key Left\nkey Enter\n" + kFinishAndExit,
                     dir.path());
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(text_mismatch(load_shot(dir.file("for_good.png")),
                            {{117, 70, 590, 70 + h - 1},
                             15,
                             FontId::HelvNarrow12,
                             117,
                             70,
                             "You are about to delete from the trash folder:"}),
              "");
    EXPECT_FALSE(exists(dir.file("QUILL.CRD")));
    ASSERT_TRUE(FileSystem::real().list_directory(dir.file("TRASH"), &left).is_ok());
    EXPECT_EQ(left.size(), 2u) << "gone for good";
    std::vector<DirEntry> notes;
    ASSERT_TRUE(FileSystem::real().list_directory(dir.file("TRASH/.NOTES"), &notes).is_ok());
    EXPECT_TRUE(notes.empty());
}

// The headline and the reason of the file manager's failure panel (rows
// 10-27, columns 14-65; text from row 3, column 3 of the panel).
std::string failure_mismatch(const testing::Shot& shot, std::string_view headline, std::string_view reason) {
    const std::string first = text_mismatch(shot, cell_text({13, 17, 13, 62}, headline));
    return first.empty() ? text_mismatch(shot, cell_text({17, 17, 17, 62}, reason)) : first;
}

// A file of the trash folder never goes back over a file that took its name
// since: SELECT says so, and both stay as they are.
TEST(FileManager, SelectNeverPutsAFileOfTheTrashFolderBackOverAnother) {
    TempDir dir;
    write_file(dir.file("QUILL.CRD"), "old quill");
    auto r = run_headless(
        std::string(kToFileManager) + kDelete + "key Q\nkey Enter\nkey Enter\n" + kFinishAndExit, dir.path());
    EXPECT_EQ(r.exit_code, 0) << r.output;
    write_file(dir.file("QUILL.CRD"), "new quill");
    r = run_headless(std::string(kToFileManager) + kSelect +
                         "key T\nkey Enter\nkey Q\nkey Enter\nkey Enter\n" +
                         "shot refused\nkey Enter\nshot after\n" + kFinishAndExit,
                     dir.path());
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(failure_mismatch(load_shot(dir.file("refused.png")), "Sorry!  The file could not be put back:",
                               "A file of that name is there already, and it"),
              "");
    EXPECT_EQ(text_mismatch(load_shot(dir.file("after.png")), bar_value("")), "") << "nothing selected";
    EXPECT_EQ(read_file(dir.file("QUILL.CRD")), "new quill");
    std::vector<DirEntry> kept;
    ASSERT_TRUE(FileSystem::real().list_directory(dir.file("TRASH"), &kept).is_ok());
    ASSERT_EQ(kept.size(), 3u);
    for (const DirEntry& e : kept)
        if (e.name.starts_with("QUILL ")) {
            EXPECT_EQ(read_file(dir.file("TRASH/" + e.name)), "old quill");
        }
}

// Two programs: while another one has an idea file open (here the test
// itself, as the Add or Edit screen holds it: open and locked), the file
// manager's DELETE and RENAME refuse it with the reason an open gives, and
// what the other program saves next is in the file, under its own name.
TEST(FileManager, DeleteAndRenameRefuseAFileThatAnotherProgramHasOpen) {
    TempDir dir;
    const std::string path = dir.file("QUILL.CRD");
    testing::write_ideas(FileSystem::real(), path, {{"Books", "Notes"}});
    VirtualClock clock(testing::test_moment());
    CardLayout layout = CardLayout::ideas();
    CardFile other(FileSystem::real(), clock);
    ASSERT_EQ(other.open(CardOpenMode::OpenExisting, path, layout), OpenStatus::Success);

    const auto r = run_headless(std::string(kToFileManager) + kDelete +
                                    "key Q\nkey Enter\nkey Enter\nshot deleting\nkey Enter\n" + kRename +
                                    "key Q\nkey Enter\ntype newname\nkey Enter\nkey Enter\nshot renaming\n"
                                    "key Enter\n" +
                                    kFinishAndExit,
                                dir.path());
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(failure_mismatch(load_shot(dir.file("deleting.png")),
                               "Sorry!  The file could not be deleted:", "It is in use by another program."),
              "");
    EXPECT_EQ(failure_mismatch(load_shot(dir.file("renaming.png")),
                               "Sorry!  The file could not be renamed:", "It is in use by another program."),
              "");
    EXPECT_FALSE(exists(dir.file("NEWNAME.CRD")));

    (void)other.move(MoveMode::End);
    testing::fill_idea(layout, "Saved after");
    ASSERT_EQ(other.append(), CardStatus::Success);
    ASSERT_EQ(other.close(), CloseStatus::Success);
    EXPECT_EQ(testing::titles_in(FileSystem::real(), path),
              (std::vector<std::string>{"Notes", "Saved after"}));
}

// The trash (TRASH.CRD in the data directory) is asked about in words of its
// own, NO first, and goes with the notes beside it only on YES; it is never
// renamed, and no file is renamed to its name.
TEST(FileManager, TheTrashIsDeletedOnlyOnItsOwnQuestionAndKeepsItsName) {
    TempDir dir;
    testing::write_ideas(FileSystem::real(), dir.file("TRASH.CRD"), {{"Books", "Deleted once"}});
    const std::string trash = read_file(dir.file("TRASH.CRD"));
    write_file(dir.file("TRASH.NXT"), "origins\n");
    write_file(dir.file("QUILL.CRD"), "quill");
    const std::string keeps_its_name =
        "\n\rTRASH.CRD is the trash: it \rkeeps the last 1,000 ideas \ryou deleted, so that they \rcan be "
        "restored.  It keeps \rits name, and no other file \rcan take it.\n\r\n\rNothing was renamed.\r";
    const auto r = run_headless(
        std::string(kToFileManager) +
            // Enter on the question keeps the trash.
            kDelete + "key T\nkey Enter\nshot question\nkey Enter\n" +
            // The trash keeps its name.
            kRename + "key T\nkey Enter\nshot rename_trash\nkey Enter\nshot kept\n" +
            // YES deletes it; then no file takes its name.
            kDelete + "key T\nkey Enter\nkey Left\nkey Enter\n" + kRename +
            "key Q\nkey Enter\ntype trash\nkey Enter\nkey Enter\nshot rename_to_trash\nkey Enter\n" +
            kFinishAndExit,
        dir.path());
    EXPECT_EQ(r.exit_code, 0) << r.output;
    // The question's first line (panel rows 5-24, columns 10-74; text at (37, 30)).
    EXPECT_EQ(
        text_mismatch(
            load_shot(dir.file("question.png")),
            {{117, 70, 580, 81}, 15, FontId::HelvNarrow12, 117, 70, "You are about to delete the TRASH:"}),
        "");
    EXPECT_EQ(
        text_mismatch(load_shot(dir.file("rename_trash.png")), cell_text({16, 25, 28, 51}, keeps_its_name)),
        "");
    EXPECT_EQ(text_mismatch(load_shot(dir.file("kept.png")), bar_value(dir.file("TRASH.CRD") + "   ")), "")
        << "the picked trash is the active file, as after any refused rename";
    EXPECT_EQ(text_mismatch(load_shot(dir.file("rename_to_trash.png")),
                            cell_text({16, 25, 28, 51}, keeps_its_name)),
              "");
    EXPECT_FALSE(exists(dir.file("TRASH.CRD")));
    EXPECT_FALSE(exists(dir.file("TRASH.NXT")));
    EXPECT_EQ(read_file(dir.file("QUILL.CRD")), "quill");
}

TEST(FileManager, APickedPathLongerThan80CharactersIsKeptWholeAndShownEndFirst) {
    TempDir dir;
    const std::string folder = "a-folder-with-a-name-long-enough-to-take-the-path-past-eighty-characters";
    ASSERT_EQ(::mkdir(dir.file(folder).c_str(), 0755), 0);
    const std::string picked = dir.file(folder + "/IDEA.CRD");
    ASSERT_GT(picked.size(), 80u);
    write_file(picked, "idea");
    // RENAME picks the file and is left with Esc (and Continue on the panel that
    // says no new name was given): the picked file is active. A second RENAME
    // moves it to MOVED.CRD, which only the whole path can name.
    const std::string pick = "key a\nkey Enter\nkey I\nkey Enter\n";
    const auto r =
        run_headless(std::string(kToFileManager) + kRename + pick + "key Esc\nkey Enter\nshot bar\n" +
                         kRename + pick + "type moved\nkey Enter\nkey Enter\n" + kFinishAndExit,
                     dir.path());
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(read_file(dir.file("MOVED.CRD")), "idea");
    EXPECT_FALSE(exists(picked));
    // The bar shows as much of the path's end as fits its 403 pixels.
    const Font* font = &notionex::font(FontId::HelvNarrow12);
    ASSERT_NE(font, nullptr);
    std::string_view shown = picked;
    while (text_width(*font, shown) > 403)
        shown.remove_prefix(1);
    EXPECT_TRUE(picked.ends_with(shown) && shown.ends_with("/IDEA.CRD"));
    EXPECT_EQ(text_mismatch(load_shot(dir.file("bar.png")), bar_value(shown)), "");
}

TEST(FileManager, HelpOnFilingAndEscKeepTheUserInTheFileManager) {
    TempDir dir;
    // Esc only redraws the menu; Help! opens the window, Continue closes it.
    const auto r = run_headless(
        std::string(kToFileManager) + "key Esc\nchoose Help!\nshot help\nkey Enter\n" + kFinishAndExit,
        dir.path());
    EXPECT_EQ(r.exit_code, 0) << r.output;
    // The window's text starts at (29, 32) of the window (rows 5-39, columns 8-73).
    const auto shot = load_shot(dir.file("help.png"));
    const int x = 8 * 8 + 29, y = 5 * 8 + 32, pitch = font(FontId::HelvNarrow12).line_spacing;
    EXPECT_EQ(text_mismatch(shot, {{x, y, 583, y + pitch - 1},
                                   15,
                                   FontId::HelvNarrow12,
                                   x,
                                   y,
                                   "The FILE MANAGER feature of NOTIONEX allows you to create a "}),
              "");
    EXPECT_EQ(text_mismatch(shot, {{x, y + 9 * pitch, 583, y + 10 * pitch - 1},
                                   15,
                                   FontId::HelvNarrow12,
                                   x,
                                   y + 9 * pitch,
                                   "When you first start NOTIONEX, it will want to know which file"}),
              "");
}

}  // namespace
}  // namespace notionex
