/*
 * Checks the file dialog from its parts up to whole runs driven by scripted keys. The first tests
 * take the listing, the name patterns, the drive list and the shape of shown paths alone. The
 * later ones build real folders, queue the keys beforehand and run the dialog until a file is
 * taken or it is left. They look at the result and at the screen, which must come back as it was.
 */
#include "platform/display/file_dialog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>

#include "files/file_test_support.h"
#include "platform/testing/fault_injecting_file_system.h"
#include "platform/testing/memory_file_system.h"

namespace notionex {
namespace {

using testing::ScriptedPresenter;
using testing::TempDir;

using Kind = DialogEntryKind;

// A failed ASSERT ends only this helper, so the test carries on with the folder missing.
void make_dir(const std::string& path) {
    ASSERT_EQ(::mkdir(path.c_str(), 0755), 0) << path;
}
void make_file(const std::string& path) {
    testing::write_file(path, "x");
}

// Writes a listing on one line for failure messages, with folders in brackets.
std::string describe(const std::vector<DialogEntry>& entries) {
    std::string s;
    for (const auto& e : entries)
        s += (e.kind == Kind::Folder ? "[" + e.name + "]" : e.name) + " ";
    return s;
}

// Folders are listed only when their names have no extension ("notes.2024",
// "old.CRD" are not); the program's own BACKUPS and TRASH folders have none.
TEST(FileDialogListing, ParentFirstThenFoldersAndMatchingFilesTogetherByName) {
    TempDir tree;
    for (const char* d : {"Beta", "alpha", "notes.2024", "old.CRD", ".git", "BACKUPS", "TRASH"})
        make_dir(tree.file(d));
    for (const char* f : {"ZETA.CRD", "apple.crd", "Mixed.Crd", "B.CRD", "A long idea file name.crd",
                          "notes.txt", ".hidden.CRD", "CRD", "x.crd.bak"})
        make_file(tree.file(f));
    const DialogListing got = list_dialog_entries(FileSystem::real(), tree.path(), "*.CRD");
    ASSERT_TRUE(got.status.is_ok()) << got.status.message();
    // The order goes by character code, so capitals come before small letters: "ZETA.CRD" stands
    // ahead of "alpha". Names that begin with a dot are left out, and "CRD" alone lacks the dot
    // the pattern asks for.
    const std::vector<DialogEntry> want = {
        {std::string(kParentEntryName), Kind::Parent},
        {"A long idea file name.crd", Kind::File},
        {"B.CRD", Kind::File},
        {"BACKUPS", Kind::Folder},
        {"Beta", Kind::Folder},
        {"Mixed.Crd", Kind::File},
        {"TRASH", Kind::Folder},
        {"ZETA.CRD", Kind::File},
        {"alpha", Kind::Folder},
        {"apple.crd", Kind::File},
    };
    EXPECT_EQ(got.entries, want) << describe(got.entries);

    // The root has no parent entry; a directory that cannot be read says why.
    const DialogListing root = list_dialog_entries(FileSystem::real(), "/", "*.CRD");
    // The root listing depends on the host, so only the absence of a parent entry is checked.
    ASSERT_TRUE(root.status.is_ok());
    for (const auto& e : root.entries)
        EXPECT_NE(e.kind, Kind::Parent);
    const DialogListing missing = list_dialog_entries(FileSystem::real(), tree.file("nowhere"), "*.CRD");
    EXPECT_EQ(missing.status.code(), FsCode::NotFound);
    EXPECT_TRUE(missing.entries.empty());
}

TEST(FileDialogListing, TheWorkAreaHoldsAtMost545EntriesFoldersFoundFirst) {
    struct Case {
        size_t bytes, limit;
    };
    // The limits fit one entry for every 15 bytes, less one: 8192 / 15 is 546, which leaves 545.
    // For 15 and 0 bytes the result stays at 0 and must not wrap around below it.
    for (const Case& c : {Case{8192, 545}, Case{150, 9}, Case{30, 1}, Case{15, 0}, Case{0, 0}})
        EXPECT_EQ(dialog_entry_limit(c.bytes), c.limit) << c.bytes;

    TempDir tree;
    char name[16];
    // With the parent entry this makes 601 candidates for 545 places, so some must be left out.
    for (int i = 0; i < 300; ++i) {
        std::snprintf(name, sizeof name, "D%03d", i);
        make_dir(tree.file(name));
        std::snprintf(name, sizeof name, "F%03d.CRD", i);
        make_file(tree.file(name));
    }
    const DialogListing got =
        list_dialog_entries(FileSystem::real(), tree.path(), "*.CRD", kDialogWorkAreaBytes);
    ASSERT_EQ(got.entries.size(), 545u);
    // The parent and all 300 folders were found before the files; of the files
    // only the first 244 by name found room.
    EXPECT_EQ(got.entries[1].name, "D000");
    // The parent entry has index 0, so the folders fill 1 to 300 and the files 301 to 544. The
    // last file is number 544 - 301 = 243.
    EXPECT_EQ(got.entries[300].name, "D299");
    EXPECT_EQ(got.entries[301].name, "F000.CRD");
    EXPECT_EQ(got.entries.back().name, "F243.CRD");
}

TEST(FileDialogListing, PatternsMatchInAnyLetterCase) {
    struct Case {
        const char* name;
        const char* pattern;
        bool match;
    };
    const Case cases[] = {
        {"RECIPES.CRD", "*.CRD", true},
        {"recipes.crd", "*.CRD", true},
        {"Recipes.Crd", "*.CRD            ", true},
        {"RECIPES.CRDX", "*.CRD", false},
        {"RECIPES.TXT", "*.CRD", false},
        {"CRD", "*.CRD", false},
        {"a.b.crd", "*.CRD", true},
        {"LONG NAME WITH BLANKS.CRD", "*.CRD", true},
        {"AB.CRD", "??.CRD", true},
        {"ABC.CRD", "??.CRD", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(matches_file_pattern(c.name, c.pattern), c.match) << c.name << " " << c.pattern;
}

TEST(FileDialogDrives, DataHomeRootThenMountedMediaEachOnce) {
    MemoryFileSystem fs;
    for (const char* d : {"/data/NOTIONEX", "/home/u", "/media/u/USB", "/media/u/.hidden",
                          "/run/media/u/CARD", "/mnt/disk", "/mnt/adisk"})
        ASSERT_TRUE(fs.create_directories(d).is_ok());
    // A plain file among the mount points is not a drive and must not be listed.
    fs.set_contents("/mnt/afile", {1});
    // The data folder, the home and the root keep this fixed order. The media follow, sorted by
    // name within their folder: "adisk" comes before "disk" though it was made later. The hidden
    // folder is skipped.
    const std::vector<std::string> want = {"/data/NOTIONEX",    "/home/u",    "/",        "/media/u/USB",
                                           "/run/media/u/CARD", "/mnt/adisk", "/mnt/disk"};
    EXPECT_EQ(dialog_drives(fs, "/data/NOTIONEX", "/home/u", "u"), want);
    // A home that is the data directory, or missing, is not listed again.
    EXPECT_EQ(dialog_drives(fs, "/home/u/", "/home/u", "nobody"),
              (std::vector<std::string>{"/home/u", "/", "/mnt/adisk", "/mnt/disk"}));
    EXPECT_EQ(dialog_drives(fs, "/data/NOTIONEX", "", "")[1], "/");
}

TEST(FileDialogPath, FileNamesAreFilledUpWithBlanksToTwelve) {
    // "A.CRD" has 5 characters and gets 7 blanks. A name of 12 gets none, and a longer one is kept
    // whole.
    EXPECT_EQ(dialog_file_path("/data", "A.CRD"), "/data/A.CRD       ");
    EXPECT_EQ(dialog_file_path("/", "RAILROAD.CRD"), "/RAILROAD.CRD");
    EXPECT_EQ(dialog_file_path("/d", "a much longer name.crd"), "/d/a much longer name.crd");
}

// Paths inside the home directory are shown from "~"; a name that only begins
// like the home directory, a relative path and every path under an empty,
// relative or root home stay as they are.
TEST(FileDialogPath, PathsInsideTheHomeDirectoryAreShownFromTilde) {
    struct Case {
        const char* path;
        const char* home;
        const char* shown;
    };
    // Both paths are tidied before they are compared, so "..", a doubled slash or a slash at the
    // end does not matter. The home must match up to the end of a folder name: "/home/user" is not
    // inside "/home/u".
    const Case cases[] = {
        {"/home/u/NOTIONEX", "/home/u", "~/NOTIONEX"},
        {"/home/u", "/home/u", "~"},
        {"/home/u/NOTIONEX/A.CRD", "/home/u/", "~/NOTIONEX/A.CRD"},
        {"/home/u/a/../NOTIONEX", "/home//u", "~/NOTIONEX"},
        {"/home/user/NOTIONEX", "/home/u", "/home/user/NOTIONEX"},
        {"/home", "/home/u", "/home"},
        {"/data/NOTIONEX", "/home/u", "/data/NOTIONEX"},
        {"NOTIONEX/A.CRD", "/home/u", "NOTIONEX/A.CRD"},
        {"/home/u/NOTIONEX", "", "/home/u/NOTIONEX"},
        {"/home/u/NOTIONEX", "home/u", "/home/u/NOTIONEX"},
        {"/NOTIONEX", "/", "/NOTIONEX"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(home_relative_path(c.path, c.home), c.shown) << c.path << " in " << c.home;
    EXPECT_EQ(shown_file_path("/home/u/NOTIONEX/A.CRD", "/home/u"), "~/NOTIONEX/A.CRD       ");
    // The accented letter is two bytes in UTF-8 on the host and becomes the single byte 0x82 in
    // the shown path.
    EXPECT_EQ(shown_file_path("/home/u/caf\xc3\xa9/A.CRD", "/home/u"), "~/caf\x82/A.CRD       ");
    EXPECT_EQ(shown_file_path("/srv/A.CRD", "/home/u"), "/srv/A.CRD       ");
}

// A data directory with a folder, and two more "drives".
struct DialogTree {
    // In the data folder the dialog lists the parent entry, ONE.CRD, TWO.crd and sub, in this
    // order; skip.txt does not match. The key scripts below count on these positions.
    DialogTree() {
        make_dir(data.file("sub"));
        make_file(data.file("sub/INNER.CRD"));
        make_file(data.file("ONE.CRD"));
        make_file(data.file("TWO.crd"));
        make_file(data.file("skip.txt"));
        make_file(other.file("OTHER.CRD"));
        make_file(third.file("THIRD.CRD"));
        request.start_dir = data.path();
        // The order of the drives matters: going back from the first must lead to the third, and
        // on from the third to the first.
        request.drives = {data.path(), other.path(), third.path()};
    }
    TempDir data, other, third;
    FileDialogRequest request;
};

struct DialogRun {
    FileDialogResult result;
    // Stays false when the dialog runs out of keys, so such a run fails this check too.
    bool screen_restored = false;
};

DialogRun run_dialog(FileSystem& fs, const FileDialogRequest& request, ScriptedPresenter& p) {
    Display d(p);
    // The screen is filled with a colour before it is remembered, so a dialog that merely cleared
    // its area on leaving would be noticed.
    d.fill({0, 0, 639, 349}, ColourNumber{3});
    const FrameBuffer before = d.frame_buffer();
    DialogRun run;
    try {
        run.result = run_file_dialog(d, fs, request);
    } catch (const QuitRequested&) {
        ADD_FAILURE() << "the dialog wanted more keys";
        return run;
    }
    // The picture must be the same, and no shifted origin or open panel may be left on the
    // display.
    run.screen_restored = d.frame_buffer() == before && d.origin_depth() == 0 && d.open_panel_count() == 0;
    return run;
}

TEST(FileDialog, WalksFoldersAndDrivesAndReturnsTheFullPath) {
    DialogTree t;
    struct Case {
        const char* name;
        std::vector<Key> keys;  // Key::Character entries take the next letter of `letters`
        std::string letters;
        std::string current;
        std::string chosen;  // empty: nothing chosen
    };
    using K = Key;
    const std::string data = t.data.path(), other = t.other.path(), third = t.third.path();
    // Tab goes from the list to the next-drive button, then previous drive, then Cancel; BackTab
    // goes back. A letter jumps to an entry that begins with it in either case, so "o" finds
    // ONE.CRD. Going up from sub highlights sub again, which is why one Up then reaches TWO.crd.
    const std::vector<Case> cases = {
        {"the parent entry is highlighted first", {K::Down, K::Enter}, "", "", data + "/ONE.CRD     "},
        {"the caller's file is highlighted", {K::Enter}, "", data + "/TWO.crd", data + "/TWO.crd     "},
        {"into a folder", {K::Character, K::Enter, K::Down, K::Enter}, "s", "", data + "/sub/INNER.CRD   "},
        {"back up to the folder it came from",
         {K::Character, K::Enter, K::Enter, K::Up, K::Enter},
         "s",
         "",
         data + "/TWO.crd     "},
        {"next drive", {K::Tab, K::Enter, K::BackTab, K::Down, K::Enter}, "", "", other + "/OTHER.CRD   "},
        {"previous drive wraps to the last",
         {K::Tab, K::Tab, K::Enter, K::BackTab, K::BackTab, K::Down, K::Enter},
         "",
         "",
         third + "/THIRD.CRD   "},
        {"up from the last wraps to the first",
         {K::Tab, K::Tab, K::Enter, K::BackTab, K::Enter, K::BackTab, K::Character, K::Enter},
         "o",
         "",
         data + "/ONE.CRD     "},
        {"Cancel", {K::Tab, K::Tab, K::Tab, K::Enter}, "", "", ""},
        {"Esc", {K::Esc}, "", "", ""},
        {"other keys are ignored", {K::F1, K::Insert, K::Esc}, "", "", ""},
        {"a folder is not a file", {K::Character, K::Enter, K::Esc}, "s", "", ""},
    };
    for (const Case& c : cases) {
        ScriptedPresenter p;
        // Moves on only at a Character key, so a case needs as many letters as it has such keys.
        size_t letter = 0;
        for (Key k : c.keys) {
            if (k == K::Character)
                p.text(std::string(1, c.letters[letter++]));
            else
                p.key(k);
        }
        FileDialogRequest request = t.request;
        request.current = c.current;
        const DialogRun run = run_dialog(FileSystem::real(), request, p);
        EXPECT_EQ(run.result.chosen, !c.chosen.empty()) << c.name;
        // When nothing is chosen the path must be empty as well, since c.chosen is empty then.
        EXPECT_EQ(run.result.path, c.chosen) << c.name;
        EXPECT_TRUE(run.screen_restored) << c.name;
    }
}

// Under a home directory the taken file is shown from "~", and so is the
// folder line; the host path stays whole.
TEST(FileDialog, ShowsFilesAndFoldersInsideTheHomeDirectoryFromTilde) {
    DialogTree t;
    FileDialogRequest request = t.request;
    // The folder that holds the data folder serves as home, so the data folder is shown as "~/"
    // and its own name.
    request.home = path_dirname(t.data.path());
    const std::string folder = "~/" + path_basename(t.data.path());
    ScriptedPresenter p;
    Display d(p);
    FrameBuffer shown;
    // The picture is taken while the dialog is open and before the first key; once the run ends
    // the old screen is back.
    p.then([&] { shown = d.frame_buffer(); });
    p.key(Key::Down);
    p.key(Key::Enter);
    const FileDialogResult r = run_file_dialog(d, FileSystem::real(), request);
    EXPECT_EQ(r.path, folder + "/ONE.CRD     ");
    // The shown path is shortened and filled with blanks, so it does not name the file on the
    // host. This one does, and is what a file is to be opened with.
    EXPECT_EQ(r.host, t.data.file("ONE.CRD"));
    const FileDialogLine line = file_dialog_folder_line(folder);
    EXPECT_EQ(line.text, "Folder: " + folder);
    // The window's top-left corner is at pixel (80, 48); the band is white.
    const PixelRect band = line.band.offset(80, 48);
    EXPECT_EQ(testing::text_mismatch(shown, {band, 15, kFileDialogFont, 80 + line.x, 48 + line.y, line.text}),
              "");
}

TEST(FileDialog, EveryCallStartsAgainInItsStartDirectory) {
    DialogTree t;
    ScriptedPresenter first;
    first.text("s");
    first.key(Key::Enter);  // into sub
    first.key(Key::Esc);
    // The first run is left by Esc while it stands in sub. Had the second begun there, one Down
    // would lead to INNER.CRD and not to ONE.CRD.
    EXPECT_FALSE(run_dialog(FileSystem::real(), t.request, first).result.chosen);
    ScriptedPresenter second;
    second.key(Key::Down);
    second.key(Key::Enter);
    EXPECT_EQ(run_dialog(FileSystem::real(), t.request, second).result.path, t.data.path() + "/ONE.CRD     ");
}

// Ink of the dialog's message line (window-relative band 8-463 x 91-100).
int message_ink(const FrameBuffer& fb) {
    int ink = 0;
    // The window's corner is added to both ranges, and both ends are included, which gives 10 rows
    // of 456 pixels. Each pixel of colour 0 counts as one.
    for (int y = 48 + 91; y <= 48 + 100; ++y)
        for (int x = 80 + 8; x <= 80 + 463; ++x)
            ink += fb.at(x, y) == 0;
    return ink;
}

TEST(FileDialog, UnreadableFoldersAndVanishedFilesAreToldAndNothingIsChosen) {
    DialogTree t;
    FaultInjectingFileSystem fs(FileSystem::real());
    const std::string sub = t.data.file("sub");
    // Only the listing of sub fails; the start folder has to stay readable for the dialog to open
    // at all.
    fs.set_path_filter([&](const std::string& path) { return path == sub; });
    fs.fail(FsOp::ListDirectory, FsCode::AccessDenied);
    FrameBuffer shown;

    ScriptedPresenter p;
    Display d(p);
    p.text("s");
    p.key(Key::Enter);  // sub cannot be read: the dialog stays where it is
    p.then([&] { shown = d.frame_buffer(); });
    // The highlight is still on sub after the failed Enter, so one Up leads to TWO.crd.
    p.key(Key::Up);
    p.key(Key::Enter);  // TWO.crd, in the start directory
    EXPECT_EQ(run_file_dialog(d, fs, t.request).path, t.data.path() + "/TWO.crd     ");
    EXPECT_GT(message_ink(shown), 20) << "the reason is shown";

    // A file removed after the list was made is not returned.
    ScriptedPresenter q;
    Display d2(q);
    q.key(Key::Down);  // ONE.CRD
    // The file goes after the list was drawn and before Enter, so the dialog has to look at the
    // disk again when a file is taken.
    q.then([&] { std::remove(t.data.file("ONE.CRD").c_str()); });
    q.key(Key::Enter);
    q.then([&] { shown = d2.frame_buffer(); });
    // The dialog stays open after the message, so the script needs Esc to end it.
    q.key(Key::Esc);
    EXPECT_FALSE(run_file_dialog(d2, FileSystem::real(), t.request).chosen);
    EXPECT_GT(message_ink(shown), 20) << "the vanished file is mentioned";
}

}  // namespace
}  // namespace notionex
