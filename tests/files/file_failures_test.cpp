// Failures a user can cause in the file manager: each ends in a panel that says
// what happened, and nothing on disk is lost.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>

#include "cards/file_trash.h"
#include "files/file_manager.h"
#include "files/file_test_support.h"
#include "platform/testing/fault_injecting_file_system.h"

namespace notionex {
namespace {

using testing::cell_text;
using testing::exists;
using testing::read_file;
using testing::ScriptedPresenter;
using testing::TempDir;
using testing::text_mismatch;
using testing::write_file;

// The first line of the failure panel (rows 10-27, columns 14-65; text from
// row 3, column 3 of the panel).
testing::ExpectedText failure_headline(std::string_view headline) {
    return cell_text({13, 17, 13, 62}, headline);
}

// The file manager on a data directory whose file system fails as a test asks.
struct FileManagerRun {
    FileManagerRun() : fs(FileSystem::real()), clock({2026, 12, 22, 2, 10, 30, 0, 0}), display(presenter) {
        write_file(data.file("QUILL.CRD"), "quill");
    }
    // Runs the file manager until "Finished" (the focus is on it after every
    // action, so Enter ends the script).
    void run() {
        presenter.key(Key::Enter);
        try {
            run_file_manager(program);
        } catch (const QuitRequested&) {
            ADD_FAILURE() << "the file manager wanted more keys";
        }
    }
    // Looks at the screen when the program next waits for input.
    void look() {
        presenter.then([this] { shown = display.frame_buffer(); });
    }
    std::string picked_quill() const { return data.file("QUILL.CRD") + "   "; }

    TempDir data;
    FaultInjectingFileSystem fs;
    VirtualClock clock;
    ScriptedPresenter presenter;
    Display display;
    Program program{display, fs, clock, data.path()};
    FrameBuffer shown;
};

TEST(FileFailures, CreateInAFolderThatTakesNoNewFile) {
    for (FsCode code : {FsCode::AccessDenied, FsCode::ReadOnlyFs}) {
        FileManagerRun t;
        t.fs.fail(FsOp::Open, code);
        t.program.active_file = "OLD     .CRD";
        t.presenter.choose("NewFile");
        t.presenter.text("ideas");
        t.presenter.key(Key::Enter, 2);
        t.look();
        t.presenter.key(Key::Esc);  // leaves CREATE
        t.run();
        EXPECT_EQ(text_mismatch(t.shown, failure_headline("Sorry!  The new file could not be created:")), "");
        EXPECT_EQ(t.program.active_file, "OLD     .CRD") << "the active file is as before";
        EXPECT_FALSE(exists(t.data.file("IDEAS.CRD")));
        EXPECT_EQ(read_file(t.data.file("QUILL.CRD")), "quill");
    }
}

// Esc on the name dialog tries the name once: after the failure panel (which
// says that Esc leaves) the file manager is back, whichever button closed it.
TEST(FileFailures, EscOnTheNameDialogLeavesAfterOneFailure) {
    FileManagerRun t;
    t.fs.fail(FsOp::Open, FsCode::ReadOnlyFs);
    t.presenter.choose("NewFile");
    t.presenter.text("ideas");
    t.presenter.key(Key::Esc);
    t.look();
    t.presenter.key(Key::Enter);  // Continue on the panel
    t.run();                      // Finished: fails when the dialog came back
    EXPECT_EQ(text_mismatch(t.shown, failure_headline("Sorry!  The new file could not be created:")), "");
    const Font& f = font(FontId::HelvNarrow8pt);
    const std::string_view hint = "(Press Esc to return to File Mgr Menu)";
    const int x = 14 * kCellSize + (52 * kCellSize - text_width(f, hint)) / 2, y = 10 * kCellSize + 130;
    EXPECT_EQ(
        text_mismatch(
            t.shown,
            {{x, y, x + text_width(f, hint) - 1, y + f.height - 1}, 15, FontId::HelvNarrow8pt, x, y, hint}),
        "");
    EXPECT_FALSE(exists(t.data.file("IDEAS.CRD")));
}

TEST(FileFailures, RenameThatFailsLeavesTheFileAndTheActiveNameAsPicked) {
    struct Case {
        const char* name;
        bool vanish;  // the file is removed behind the program's back
    };
    for (const Case& c : {Case{"refused", false}, Case{"vanished", true}}) {
        FileManagerRun t;
        if (!c.vanish)
            t.fs.fail(FsOp::Rename, FsCode::AccessDenied);
        t.presenter.choose("RenameFile");
        t.presenter.text("q");
        t.presenter.key(Key::Enter);  // picks QUILL.CRD
        t.presenter.text("newname");
        if (c.vanish)
            t.presenter.then([&] { std::remove(t.data.file("QUILL.CRD").c_str()); });
        t.presenter.key(Key::Enter, 2);
        t.look();
        t.presenter.key(Key::Enter);
        t.run();
        EXPECT_EQ(text_mismatch(t.shown, failure_headline("Sorry!  The file could not be renamed:")), "")
            << c.name;
        EXPECT_EQ(t.program.active_file, t.picked_quill()) << c.name;
        EXPECT_FALSE(exists(t.data.file("NEWNAME.CRD"))) << c.name;
        if (!c.vanish) {
            EXPECT_EQ(read_file(t.data.file("QUILL.CRD")), "quill");
        }
    }
}

TEST(FileFailures, DeleteThatFailsSaysSoAndKeepsTheFile) {
    struct Case {
        const char* name;
        bool vanish;
    };
    for (const Case& c : {Case{"refused", false}, Case{"vanished", true}}) {
        FileManagerRun t;
        // The file would be moved into the trash folder.
        if (!c.vanish) {
            t.fs.set_path_filter([](const std::string& p) { return p.find("/TRASH/QUILL ") != p.npos; });
            t.fs.fail(FsOp::Rename, FsCode::AccessDenied);
        }
        t.program.active_file = "QUILL   .CRD";
        t.presenter.choose("DeleteFile");
        t.presenter.text("q");
        t.presenter.key(Key::Enter);  // picks QUILL.CRD
        if (c.vanish)
            t.presenter.then([&] { std::remove(t.data.file("QUILL.CRD").c_str()); });
        t.presenter.key(Key::Enter);  // YES
        t.look();
        t.presenter.key(Key::Enter);
        t.run();
        EXPECT_EQ(text_mismatch(t.shown, failure_headline("Sorry!  The file could not be deleted:")), "")
            << c.name;
        EXPECT_EQ(t.program.active_file, "") << c.name;
        if (!c.vanish) {
            EXPECT_EQ(read_file(t.data.file("QUILL.CRD")), "quill");
        }
        EXPECT_EQ(trashed_files(FileSystem::real(), file_trash_folder(t.data.path())).size(), 0u)
            << "nothing went to the trash folder";
    }
}

}  // namespace
}  // namespace notionex
