// A data directory on a medium that cannot be written: what only reads works
// (start-up finds its own files whole, the list of all ideas, the quotation),
// what would write is refused with the reason, and nothing on it changes.
#include <gtest/gtest.h>

#include "cards/card_test_support.h"
#include "files/file_test_support.h"
#include "finding/find_flows.h"
#include "finding/idea_files.h"
#include "ideas/add_idea.h"
#include "read_only_file_system.h"
#include "shell/main_menu.h"
#include "shell/startup.h"

namespace notionex {
namespace {

using testing::cell_text;
using testing::text_mismatch;

const std::string kShare = NOTIONEX_SHARE_DIR;

// Every name in the directory with its bytes.
std::map<std::string, std::string> directory_of(const std::string& dir) {
    std::vector<DirEntry> entries;
    EXPECT_TRUE(FileSystem::real().list_directory(dir, &entries).is_ok());
    std::map<std::string, std::string> out;
    for (const DirEntry& e : entries)
        out[e.name] = e.is_directory ? "(folder)" : testing::read_file(dir + "/" + e.name);
    return out;
}

// A headline drawn by a panel of rows 12-31, columns 16-60 at (20, 22).
testing::ExpectedText panel_headline(std::string_view text) {
    return {{148, 118, 470, 129}, 15, FontId::HelvNarrow12, 148, 118, text};
}

struct ReadOnlyData {
    ReadOnlyData() {
        options.work_dir = top.file("data");
        options.share_dir = kShare;
        std::string error;
        EXPECT_TRUE(prepare_data_directory(FileSystem::real(), clock, options, &error)) << error;
        testing::write_ideas(FileSystem::real(), options.work_dir + "/QUILL.CRD",
                             {{"Books", "Notes"}, {"Garden", "Roses"}});
        presenter.attach(&display.frame_buffer());
        program.active_file = "QUILL   .CRD";
    }

    testing::TempDir top;
    StartOptions options;
    VirtualClock clock{testing::test_moment()};
    testing::ReadOnlyFileSystem fs{FileSystem::real()};
    testing::ScriptedPresenter presenter;
    Display display{presenter};
    Program program{display, fs, clock, top.file("data")};
    FindLists lists;
};

TEST(ReadOnlyDataDirectory, StartUpFindsItsOwnFilesWholeAndTellsNothing) {
    ReadOnlyData t;
    const auto before = directory_of(t.options.work_dir);
    std::vector<std::string> problems;
    std::string error;
    ASSERT_TRUE(prepare_data_directory(t.fs, t.clock, t.options, &error, &problems)) << error;
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_EQ(directory_of(t.options.work_dir), before);
}

// The list of all ideas: a note the first time that the file can only be
// read, and why; the list itself holds every idea; Add is refused.
TEST(ReadOnlyDataDirectory, TheIdeasAreListedAfterANoteAndAddIsRefused) {
    ReadOnlyData t;
    const auto before = directory_of(t.options.work_dir);
    std::string note = "not shown", listed = "not listed", again = "not shown", refused = "not shown";
    t.presenter.then([&] {
        note = text_mismatch(t.display.frame_buffer(),
                             panel_headline("Note: the active file can only be read:"));
    });
    t.presenter.key(Key::Enter);
    t.presenter.then([&] { listed = t.lists.found_list.line(1) + " / " + t.lists.found_list.line(2); });
    t.presenter.choose("Return to Main Menu");
    // The second time no note: the list at once.
    t.presenter.then([&] {
        again = text_mismatch(t.display.frame_buffer(),
                              panel_headline("Note: the active file can only be read:"));
    });
    t.presenter.choose("Return to Main Menu");
    t.presenter.then([&] {
        refused = text_mismatch(t.display.frame_buffer(),
                                panel_headline("Sorry!  The active file cannot be used for ideas:"));
    });
    t.presenter.key(Key::Enter);

    try {
        run_list_of_all_ideas(t.program, t.lists);
        run_list_of_all_ideas(t.program, t.lists);
        run_add_idea(t.program);
    } catch (const QuitRequested&) {
        ADD_FAILURE() << "the screens wanted other keys";
    }

    EXPECT_EQ(note, "");
    EXPECT_NE(listed.find("Notes"), std::string::npos) << listed;
    EXPECT_NE(listed.find("Roses"), std::string::npos) << listed;
    EXPECT_NE(again, "") << "the note is shown once for a file";
    EXPECT_EQ(refused, "");
    EXPECT_EQ(directory_of(t.options.work_dir), before);
}

// The quotation and resource flows read their stored file where it lies when
// it cannot be given its working name.
TEST(ReadOnlyDataDirectory, TheQuotationsAreReadUnderTheirStoredName) {
    ReadOnlyData t;
    static std::string read_from;
    run_with_renamed(t.program, "OVL0004.OVL", "QUOTER.CRD",
                     [](Program&, const std::string& file) { read_from = file; });
    EXPECT_EQ(read_from, t.options.work_dir + "/OVL0004.OVL");
}

}  // namespace
}  // namespace notionex
