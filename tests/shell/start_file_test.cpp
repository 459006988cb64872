// A file named at start (`notionex FILE`, `notionex-headless --open FILE`): an
// idea file is the active file once the screen files have been shown; anything
// else is refused with the reason and the program starts with no active file.
// The command line of the window program answers --help and --version.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

#include "cards/card_file.h"
#include "cards/idea_card.h"
#include "files/file_test_support.h"
#include "platform/display/file_dialog.h"
#include "platform/display/font.h"
#include "platform/display/name_fit.h"
#include "platform/text/dos_charset.h"

namespace notionex {
namespace {

using testing::load_shot;
using testing::read_file;
using testing::run_headless;
using testing::TempDir;
using testing::write_file;

const std::string kShare = NOTIONEX_SHARE_DIR;
const std::string kWindowProgram = std::string(NOTIONEX_BINARY_DIR) + "/notionex";

// The main screen's active-file box and where the name starts in it.
constexpr PixelRect kActiveFileBox{343, 325, 588, 334};
constexpr int kActiveFileX = 345, kActiveFileY = 326;

// Makes the thing named at start inside `dir` and returns its path.
using Fixture = std::function<std::string(const std::string& dir)>;

std::string copy_of(const std::string& shipped, const std::string& path) {
    write_file(path, read_file(kShare + "/" + shipped));
    return path;
}

struct StartCase {
    const char* what;
    Fixture make;
    const char* reason;        // in the message; nullptr: accepted, no message
    const char* panel_reason;  // the panel's sentence for a refused file
};

const StartCase kCases[] = {
    {"an idea file", [](const std::string& d) { return copy_of("SAMPLE01.CRD", d + "/MINE.CRD"); }, nullptr,
     nullptr},
    {"an idea file named in small letters",
     [](const std::string& d) { return copy_of("SAMPLE02.CRD", d + "/notes.crd"); }, nullptr, nullptr},
    {"a missing file", [](const std::string& d) { return d + "/NONE.CRD"; }, "there is no such file",
     "There is no such file."},
    {"random bytes",
     [](const std::string& d) {
         std::string bytes(300, '\0');
         for (size_t i = 0; i < bytes.size(); ++i)
             bytes[i] = static_cast<char>((i * 7919 + 13) % 251);
         write_file(d + "/NOISE.CRD", bytes);
         return d + "/NOISE.CRD";
     },
     "it is not an idea file", "It is not an idea file, or it is damaged."},
    {"an empty file",
     [](const std::string& d) {
         write_file(d + "/EMPTY.CRD", "");
         return d + "/EMPTY.CRD";
     },
     "it is not an idea file", "It is not an idea file, or it is damaged."},
    {"a card file of another kind (the quotations)",
     [](const std::string& d) { return copy_of("OVL0004.OVL", d + "/QUOTES.CRD"); },
     "it is a card file of another kind, not an idea file", "It is not an idea file, or it is damaged."},
    {"an idea file with a damaged index, which repair can make whole",
     [](const std::string& d) {
         std::string bytes = read_file(kShare + "/SAMPLE01.CRD");
         // The first index entry's record offset points past the file.
         const size_t index = static_cast<uint8_t>(bytes[4]) | static_cast<uint8_t>(bytes[5]) << 8 |
                              static_cast<size_t>(static_cast<uint8_t>(bytes[6])) << 16;
         bytes.replace(index, 4, "\xF0\xFF\xFF\x7F");
         write_file(d + "/HURT.CRD", bytes);
         return d + "/HURT.CRD";
     },
     "it is damaged: its index is damaged; crdtool repair can make it whole",
     "It is damaged: its index is damaged."},
    {"a folder",
     [](const std::string& d) {
         ::mkdir((d + "/FOLDER.CRD").c_str(), 0755);
         return d + "/FOLDER.CRD";
     },
     "it is a folder, not an idea file", "It is a folder, not an idea file."},
    {"a pipe (never waited on)",
     [](const std::string& d) {
         ::mkfifo((d + "/PIPE.CRD").c_str(), 0644);
         return d + "/PIPE.CRD";
     },
     "it is not a file but a device, a pipe or a socket", "It is not an idea file, or it is damaged."},
};

TEST(StartFile, TakenAsTheActiveFileOrRefusedWithTheReason) {
    for (const StartCase& c : kCases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string files = dir.file("files");
        ASSERT_EQ(::mkdir(files.c_str(), 0755), 0);
        const std::string path = c.make(files);
        struct stat st {};
        const bool regular = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
        const std::string before = regular ? read_file(path) : "";

        // A refused file is put to the user in a panel after the screen files;
        // its Continue leads to the main screen.
        const auto r = run_headless(
            c.reason ? "shot refused\nkey Enter\nkey Enter\nshot main\n" : "key Enter\nshot main\n",
            dir.path(), "2026-12-22 10:30:00", {"--open", path});
        EXPECT_EQ(r.exit_code, 3) << r.output;
        const auto shot = load_shot(dir.file("main.png"));
        ASSERT_FALSE(shot.pixels.empty());

        // The file is only looked at, never changed.
        if (!before.empty()) {
            EXPECT_EQ(read_file(path), before);
        }

        if (c.reason == nullptr) {
            EXPECT_EQ(r.output.find("starting with no active file"), std::string::npos) << r.output;
            // Its full path is in the box, and the focus mark sits on Help, not on File Mgr.
            const std::string name(
                end_that_fits(&font(FontId::HelvNarrow8pt), path, kActiveFileBox.x2 - kActiveFileX));
            EXPECT_EQ(testing::text_mismatch(shot, {kActiveFileBox, 15, FontId::HelvNarrow8pt, kActiveFileX,
                                                    kActiveFileY, name}),
                      "");
            EXPECT_EQ(shot.entry(83, 51), 8);
            EXPECT_EQ(shot.entry(266, 264), 7);
        } else {
            EXPECT_NE(r.output.find(path + ": " + c.reason), std::string::npos) << r.output;
            EXPECT_NE(r.output.find("starting with no active file"), std::string::npos) << r.output;
            const auto refused = load_shot(dir.file("refused.png"));
            EXPECT_EQ(testing::text_mismatch(refused, {{130, 98, 451, 129},
                                                       15,
                                                       FontId::HelvNarrow12,
                                                       148,
                                                       118,
                                                       "Sorry!  The file you opened cannot be used:"}),
                      "");
            EXPECT_EQ(
                testing::text_mismatch(
                    refused, {{130, 150, 451, 162}, 15, FontId::HelvNarrow12, 148, 154, c.panel_reason}),
                "");
            // The panel stands on the title screen's ground, with no dark strip
            // left over it at the top.
            for (int x = 0; x < kScreenWidth; x += 7)
                for (int y = 0; y < 16; ++y)
                    ASSERT_EQ(refused.entry(x, y), refused.entry(x, 16)) << x << "," << y;
            // The box is empty and the focus mark sits on File Mgr.
            EXPECT_EQ(testing::text_mismatch(
                          shot, {kActiveFileBox, 15, FontId::HelvNarrow8pt, kActiveFileX, kActiveFileY, ""}),
                      "");
            EXPECT_EQ(shot.entry(266, 264), 8);
        }
    }
}

// The cards of an idea file, by title; fails the test when it does not open.
std::vector<std::string> titles_in(const std::string& path) {
    VirtualClock clock({2026, 12, 22, 2, 10, 30, 0, 0});
    CardLayout layout = CardLayout::ideas();
    CardFile file(FileSystem::real(), clock);
    std::vector<std::string> titles;
    EXPECT_EQ(file.open(CardOpenMode::OpenExisting, path, layout), OpenStatus::Success);
    for (uint32_t pos = file.move(MoveMode::First); pos <= file.count_and_position().count;
         pos = file.move(MoveMode::Next)) {
        EXPECT_EQ(file.read(), CardStatus::Success);
        titles.push_back(IdeaCard(layout).title());
    }
    EXPECT_EQ(file.close(), CloseStatus::Success);
    return titles;
}

// The file named at start is the one the screens work on: an idea added on the
// Add screen lands at its end.
TEST(StartFile, TheOpenedFileTakesANewIdea) {
    TempDir dir;
    const std::string files = dir.file("files");
    ASSERT_EQ(::mkdir(files.c_str(), 0755), 0);
    const std::string path = copy_of("SAMPLE01.CRD", files + "/MINE.CRD");
    std::vector<std::string> expected = titles_in(path);
    ASSERT_FALSE(expected.empty());
    // Add New, NO to the quotation, an idea typed and saved, Continue.
    const auto r = run_headless(
        "key Enter\nchoose ADD A NEW IDEA\nkey Right\nkey Enter\nchoose Category\ntype Business\n"
        "choose IDEA_TITLE\ntype Repair cafe\nchoose ADD IDEA\nchoose Continue\n",
        dir.path(), "2026-12-22 10:30:00", {"--open", path});
    EXPECT_EQ(r.exit_code, 3) << r.output;
    expected.push_back("Repair cafe");
    EXPECT_EQ(titles_in(path), expected);
}

// Host names of every kind, the file named at start or picked in the file
// dialog: a new idea and an edit land in that very file (no other file is
// made beside it), and the active-file box shows its path in DOS text, with
// '?' for a character that has no DOS form.
TEST(StartFile, EveryHostNameIsTheFileWrittenOpenedOrPicked) {
    const char* const names[] = {
        "plain.CRD",
        "caf\xC3\xA9.CRD",                           // é
        "M\xC3\xBCller.CRD",                         // ü
        "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.CRD",  // CJK
        "idea \xF0\x9F\x92\xA1.CRD",                 // an emoji
        "two  blanks .CRD",
    };
    enum class How { Opened, Picked };
    std::string edit =
        "key Enter\nchoose EDIT AN IDEA\nchoose Search by Title\nchoose IDEA_TITLE\ntype zebra\nchoose Continue\n"
        "choose CONTINUE\nchoose IDEA_TITLE\nkey End\n";
    for (int i = 0; i < 30; ++i)
        edit += "key Backspace\n";
    edit += "type Zebra crossing revised\nchoose ADD IDEA\n";
    const std::string add =
        "choose ADD A NEW IDEA\nkey Right\nkey Enter\nchoose Category\ntype Business\n"
        "choose IDEA_TITLE\ntype Zebra crossing\nchoose ADD IDEA\nchoose Continue\n";
    for (const char* name : names) {
        for (const How how : {How::Opened, How::Picked}) {
            SCOPED_TRACE(std::string(name) + (how == How::Opened ? ", opened" : ", picked"));
            TempDir top;
            const std::string data = top.file("data");
            ASSERT_EQ(::mkdir(data.c_str(), 0755), 0);
            const std::string path = copy_of("SAMPLE01.CRD", data + "/" + name);
            std::vector<std::string> expected = titles_in(path);
            const std::string start =
                how == How::Opened ? "key Enter\n"
                                   : "key Enter\nchoose FILEr\nchoose Defaultfile\nkey Down\nkey Enter\n"
                                     "key Enter\n";
            const auto r = run_headless(
                start + add + edit + "key Enter\nshot main\nchoose \"EXIT  \"\n", data, "2026-12-22 10:30:00",
                how == How::Opened ? std::vector<std::string>{"--open", path} : std::vector<std::string>{});
            EXPECT_EQ(r.exit_code, 0) << r.output;
            expected.push_back("Zebra crossing revised");
            EXPECT_EQ(titles_in(path), expected);
            std::vector<DirEntry> entries;
            ASSERT_TRUE(FileSystem::real().list_directory(data, &entries).is_ok());
            for (const DirEntry& e : entries)
                EXPECT_TRUE(e.name == name || e.name.ends_with(".OVL") || e.name.ends_with(".png") ||
                            e.name == ".stignore" || e.name == "BACKUPS")
                    << e.name;

            const std::string shown = dialog_file_path(dos_shown(data), dos_shown(name));
            const std::string fit(
                end_that_fits(&font(FontId::HelvNarrow8pt), shown, kActiveFileBox.x2 - kActiveFileX));
            EXPECT_EQ(testing::text_mismatch(
                          load_shot(data + "/main.png"),
                          {kActiveFileBox, 15, FontId::HelvNarrow8pt, kActiveFileX, kActiveFileY, fit}),
                      "");
        }
    }
}

struct CommandLineCase {
    std::vector<std::string> args;
    int exit_code;
    const char* output;  // a part of what it writes
};

TEST(StartFile, WindowProgramAnswersInTheTerminal) {
    const CommandLineCase cases[] = {
        {{"--help"}, 0, "usage: notionex [--no-last] [FILE]"},
        {{"-h"}, 0, "usage: notionex [--no-last] [FILE]"},
        {{"--version"}, 0, "notionex 2.0.0\n"},
        {{"--bogus"}, 2, "notionex: unknown option --bogus"},
        {{"A.CRD", "B.CRD"}, 2, "notionex: only one FILE may be given"},
        {{"--set"}, 2, "notionex: --set needs NAME=VALUE"},
        {{"--set", "clock=on"},
         2,
         "notionex: there is no setting \"clock\"; the settings are skip-clock, "
         "quote-once-a-day\n"},
        {{"--set=skip-clock=yes"}, 2, "notionex: the value of skip-clock is on or off, not \"yes\""},
        {{"--set", "skip-clock=on", "A.CRD"}, 2, "notionex: --set takes no FILE and no --no-last"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv = {kWindowProgram};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const auto r = testing::run_program(argv);
        EXPECT_EQ(r.exit_code, c.exit_code) << c.args[0];
        EXPECT_NE(r.output.find(c.output), std::string::npos) << c.args[0] << ": " << r.output;
    }
}

TEST(StartFile, HeadlessRunnerAnswersInTheTerminal) {
    const CommandLineCase cases[] = {
        {{"--help"}, 0, "Usage: notionex-headless [OPTIONS] SCRIPT"},
        {{"-h"}, 0, "Exit status:\n  0   the script reached the exit icon"},
        {{"--version"}, 0, "notionex-headless 2.0.0\n"},
        {{"--bogus"},
         2,
         "notionex-headless: the following argument was not expected: --bogus\n"
         "notionex-headless: see 'notionex-headless --help'"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv = {testing::headless_binary()};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const auto r = testing::run_program(argv);
        EXPECT_EQ(r.exit_code, c.exit_code) << c.args[0];
        EXPECT_NE(r.output.find(c.output), std::string::npos) << c.args[0] << ": " << r.output;
    }
}

}  // namespace
}  // namespace notionex

namespace notionex {
namespace {

// What the main screen's active-file box shows for the idea file `path` named
// by its full path (empty: no active file).
testing::ExpectedText active_file_shown(const std::string& path) {
    static std::string fit;
    fit = path.empty() ? std::string()
                       : std::string(end_that_fits(
                             &font(FontId::HelvNarrow8pt),
                             dialog_file_path(dos_shown(path_dirname(path)), dos_shown(path_basename(path))),
                             kActiveFileBox.x2 - kActiveFileX));
    return {kActiveFileBox, 15, FontId::HelvNarrow8pt, kActiveFileX, kActiveFileY, fit};
}

// The idea file last made active in the file manager is active at the next
// start while it is there; --no-last starts with none (and forgets nothing),
// a file named at start wins, and a last file that is gone is told and left
// out. A start that selects nothing makes no settings file.
TEST(StartFile, TheFileLastSelectedIsActiveAtTheNextStart) {
    TempDir top;
    const std::string data = top.file("data");
    ASSERT_EQ(::mkdir(data.c_str(), 0755), 0);
    const std::string quill = copy_of("SAMPLE01.CRD", data + "/QUILL.CRD");
    const std::string roses = copy_of("SAMPLE02.CRD", data + "/ROSES.CRD");
    const std::string settings = testing::headless_config_dir(data) + "/settings";
    auto r = run_headless("key Enter\nchoose \"EXIT  \"\n", data);
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_FALSE(testing::exists(settings)) << "nothing was set or selected";
    r = run_headless(
        "key Enter\nchoose FILEr\nchoose Defaultfile\nkey Q\nkey Enter\nkey Enter\nchoose \"EXIT  \"\n",
        data);
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_NE(read_file(settings).find("\nlast-file=" + quill + "\n"), std::string::npos)
        << read_file(settings);

    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string active;  // the file active at start; empty: none
        const char* told;    // on standard error; nullptr: nothing
        bool remove_last = false;
    };
    const Case cases[] = {
        {"the last file", {}, quill, nullptr},
        {"--no-last", {"--no-last"}, "", nullptr},
        {"a file named at start", {"--open", roses}, roses, nullptr},
        {"the last file again: neither forgot it", {}, quill, nullptr},
        {"the last file gone", {}, "", "notionex-headless: the last active file ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.remove_last) {
            ASSERT_EQ(std::rename(quill.c_str(), top.file("away.CRD").c_str()), 0);
        }
        r = run_headless("key Enter\nshot main\nchoose \"EXIT  \"\n", data, "2026-12-22 10:30:00", c.args);
        ASSERT_EQ(r.exit_code, 0) << r.output;
        EXPECT_EQ(testing::text_mismatch(load_shot(data + "/main.png"), active_file_shown(c.active)), "");
        if (c.told) {
            EXPECT_NE(r.output.find(std::string(c.told) + quill +
                                    ": there is no such file; starting with no "
                                    "active file"),
                      std::string::npos)
                << r.output;
        } else {
            EXPECT_EQ(r.output, "");
        }
    }
}

// The two settings are off until set: the clock runs whenever the main menu
// comes back, and the quote of the day greets every Add. `notionex --set`
// turns them on (and off again): skip-clock leaves the clock out when the
// main menu comes back (the first main menu still shows it), and
// quote-once-a-day shows the quote before the first Add of a day only. Each
// script gets through only when the screens come as the settings say.
TEST(StartFile, SkipClockAndQuoteOnceADayAreOffUntilSetAndThenDoWhatTheySay) {
    TempDir top;
    const std::string data = top.file("data");
    ASSERT_EQ(::mkdir(data.c_str(), 0755), 0);
    const std::string quill = copy_of("SAMPLE01.CRD", data + "/QUILL.CRD");
    // Back from the quotes, Enter chooses Help at once only without the clock.
    const std::string clock_skipped =
        "key Enter\nchoose INSPIRATIONS\nchoose NO\nkey Enter\nchoose RETURN TO MAIN\nchoose \"EXIT  \"\n";
    // The second Add of the day goes straight to the Add screen only when the
    // quote greets once a day.
    // (A choice of an icon stops a running clock and is taken by the main
    // menu, so these scripts do not depend on skip-clock.)
    const std::string quote_once =
        "key Enter\nchoose ADD A NEW IDEA\nchoose NO\nchoose Continue\nchoose ADD A NEW IDEA\n"
        "choose Continue\nchoose \"EXIT  \"\n";
    // The first Add of a day meets the quote.
    const std::string quote_first =
        "key Enter\nchoose ADD A NEW IDEA\nchoose NO\nchoose Continue\nchoose \"EXIT  \"\n";
    struct Case {
        const char* what;
        std::vector<std::string> set;
        const std::string& script;
        const char* clock;
        int exit_code;
    };
    const Case cases[] = {
        {"the clock, not set", {}, clock_skipped, "2026-12-22 10:30:00", 2},
        {"the quote, not set", {}, quote_once, "2026-12-22 10:30:00", 2},
        {"skip-clock on", {"skip-clock=on"}, clock_skipped, "2026-12-22 10:30:00", 0},
        {"quote-once-a-day on", {"quote-once-a-day=on"}, quote_once, "2026-12-22 10:30:00", 0},
        {"the quote greets the next day's first Add", {}, quote_first, "2026-12-23 09:00:00", 0},
        {"skip-clock off again", {"skip-clock=off"}, clock_skipped, "2026-12-23 09:00:00", 2},
        {"quote-once-a-day off again", {"--set=quote-once-a-day=off"}, quote_once, "2026-12-23 09:00:00", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.set.empty()) {
            std::vector<std::string> argv = {kWindowProgram};
            for (const std::string& s : c.set) {
                if (!s.starts_with("--"))
                    argv.push_back("--set");
                argv.push_back(s);
            }
            const auto set = testing::run_program(argv, testing::headless_environment(data));
            EXPECT_EQ(set.exit_code, 0) << set.output;
            EXPECT_NE(set.output.find("skip-clock="), std::string::npos) << set.output;
        } else if (c.exit_code == 2) {
            EXPECT_FALSE(testing::exists(testing::headless_config_dir(data) + "/settings"))
                << "no setting was changed";
        }
        const auto r = run_headless(c.script, data, c.clock, {"--open", quill});
        EXPECT_EQ(r.exit_code, c.exit_code) << r.output;
    }
}

}  // namespace
}  // namespace notionex
