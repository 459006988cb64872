// The colours of every screen: for each fill and button face a point of the
// screen, the colour number its screen gives it and the palette entry that must
// show there (number n >= 1 is entry n - 1, number 0 is entry 0). The screens
// are reached through notionex-headless (its printer is offline, so a report
// shows the printer-error panel).
#include <gtest/gtest.h>

#include <map>

#include "files/file_test_support.h"
#include "finding/idea_files.h"
#include "platform/base/file_system.h"
#include "platform/display/palette.h"

namespace notionex {
namespace {

using testing::load_shot;
using testing::run_headless;
using testing::TempDir;

// The main menu's clock, File Mgr, Select, the file starting with Q.
constexpr const char* kSelectQuill =
    "key Enter\nchoose FILEr\nchoose Defaultfile\nkey Q\nkey Enter\nkey Enter\n";

// Each run: a script from the main menu with QUILL.CRD active, and its shots.
// A run may end in a crash and be followed by a start of its own (`restart`).
struct ScriptRun {
    const char* name;
    const char* script;
    const char* restart = nullptr;
};
const ScriptRun kRuns[] = {
    {"find",
     "choose SEARCH BY TITLE\nshot reminder\nchoose Continue\nshot query\nchoose HELP\nshot search_help\nkey Esc\n"
     "choose IDEA_TITLE\ntype zebra\nchoose Continue\nshot no_match\nchoose Search for another\n"
     "choose IDEA_TITLE\ntype o\nchoose Continue\nshot match_list\nchoose CONTINUE\nshot view\n"},
    {"list", "choose SEARCH LIST\nchoose Continue\nshot all_ideas\n"},
    {"main", "shot main\nchoose ADD A NEW IDEA\nchoose NO\nshot add\n"},
    {"edit",
     "choose EDIT AN IDEA\nchoose Search from list\nchoose CONTINUE\nshot edit\nchoose DELETE IDEA\nshot "
     "delete_question\n"},
    {"printing", "choose PRINT\nshot printing_help\n"},
    {"printer", "choose PRINT ALL\nshot printer_error\n"},
    {"files", "choose FILEr\nshot file_manager\nchoose Help!\nshot filing_help\n"},
    {"quote", "choose INSPIRATIONS\nshot quote\n"},
    {"resources", "choose RESOURCES\nshot resources\n"},
    {"help", "choose HELP\nshot help_map\nchoose OVERVIEW\nchoose Continue\nshot help_page\n"},
    {"quick find", "key Ctrl+F\nshot quick_find\n"},
    {"create", "choose FILEr\nchoose NewFile\nshot create\n"},
    {"draft", "choose ADD A NEW IDEA\nchoose NO\nchoose IDEA_TITLE\ntype Kept\ncrash\n", "shot draft\n"},
};

struct Probe {
    const char* shot;
    const char* what;
    int x, y;  // absolute pixels
    ColourNumber number;
    Colour shown;
};

// The add window at row 1, column 3 (24, 8) and the edit window there too; the
// file manager's window at row 5, column 16 (128, 40); the quote's and the
// resources' windows at row 1, column 1 (8, 8); the help page's window at row 2,
// column 4 (32, 16); the view-only reminder at row 10, column 15 (120, 80); the
// printing help at row 4, column 11 (88, 32); the printer-error panel at row 12,
// column 18 (144, 96); the quick find at row 2, column 3 (24, 16); the CREATE
// dialog at row 8, column 7 (56, 64); the draft question at row 9, column 13
// (104, 72); the DELETE? question at row 11, column 20 (160, 88); the filing
// help at row 5, column 8 (64, 40).
// The query window at row 3, column 9 (72, 24); the no-match window at row 10,
// column 15 (120, 80); the search help at row 4, column 8 (64, 32); the match
// list at row 1, column 1 (8, 8); the list of all ideas at row 2, column 2 (16, 16).
const Probe kProbes[] = {
    {"main", "ground", 5, 5, ColourNumber{2}, Colour::Blue},
    {"main", "idea column", 35, 30, ColourNumber{4}, Colour::Cyan},
    {"main", "icon panel", 240, 300, ColourNumber{9}, Colour::DarkGrey},
    {"main", "icon face", 73, 60, ColourNumber{8}, Colour::LightGrey},
    {"main", "active-file label", 242, 333, ColourNumber{15}, Colour::Yellow},
    {"add", "ground", 24 + 5, 8 + 20, ColourNumber{12}, Colour::LightCyan},
    {"add", "Continue face", 24 + 413, 8 + 280, ColourNumber{11}, Colour::LightGreen},
    {"edit", "ground", 24 + 5, 8 + 20, ColourNumber{12}, Colour::LightCyan},
    {"edit", "Continue face", 24 + 413, 8 + 280, ColourNumber{11}, Colour::LightGreen},
    {"delete_question", "Yes, Delete face", 160 + 37, 88 + 103, ColourNumber{11}, Colour::LightGreen},
    {"delete_question", "Don't Delete face", 160 + 157, 88 + 103, ColourNumber{13}, Colour::LightRed},
    {"filing_help", "Continue face", 64 + 429, 40 + 255, ColourNumber{11}, Colour::LightGreen},
    {"reminder", "Continue face", 120 + 149, 80 + 175, ColourNumber{11}, Colour::LightGreen},
    {"file_manager", "ground", 3, 345, ColourNumber{4}, Colour::Cyan},
    {"file_manager", "body", 128 + 5, 40 + 20, ColourNumber{12}, Colour::LightCyan},
    {"file_manager", "Finished face", 128 + 245, 40 + 264, ColourNumber{13}, Colour::LightRed},
    {"file_manager", "Help! face", 128 + 85, 40 + 264, ColourNumber{15}, Colour::Yellow},
    {"file_manager", "active-file label", 76, 14, ColourNumber{15}, Colour::Yellow},
    {"quote", "ground", 8 + 5, 8 + 300, ColourNumber{4}, Colour::Cyan},
    {"quote", "YES face", 8 + 454, 8 + 216, ColourNumber{11}, Colour::LightGreen},
    {"quote", "NO face", 8 + 503, 8 + 216, ColourNumber{13}, Colour::LightRed},
    {"resources", "ground", 8 + 5, 8 + 300, ColourNumber{4}, Colour::Cyan},
    {"resources", "number box", 8 + 386, 8 + 35, ColourNumber{12}, Colour::LightCyan},
    {"help_map", "ground", 2, 2, ColourNumber{8}, Colour::LightGrey},
    {"help_map", "RETURN TO MAIN face", 486, 304, ColourNumber{11}, Colour::LightGreen},
    {"help_page", "ground", 32 + 3, 16 + 300, ColourNumber{4}, Colour::Cyan},
    {"help_page", "Continue face", 32 + 476, 16 + 297, ColourNumber{11}, Colour::LightGreen},
    {"printing_help", "ground", 88 + 5, 32 + 20, ColourNumber{15}, Colour::Yellow},
    {"printing_help", "Continue face", 88 + 373, 32 + 247, ColourNumber{11}, Colour::LightGreen},
    {"printer_error", "Continue face", 144 + 141, 96 + 191, ColourNumber{11}, Colour::LightGreen},
    {"quick_find", "ground", 24 + 5, 16 + 300, ColourNumber{4}, Colour::Cyan},
    {"quick_find", "query ground", 24 + 570, 16 + 24, ColourNumber{16}, Colour::White},
    {"create", "reminder ground", 56 + 5, 64 + 76, ColourNumber{15}, Colour::Yellow},
    {"draft", "Restore face", 104 + 133, 72 + 151, ColourNumber{11}, Colour::LightGreen},
    {"draft", "Discard face", 104 + 229, 72 + 151, ColourNumber{13}, Colour::LightRed},
    {"query", "ground", 72 + 5, 24 + 20, ColourNumber{12}, Colour::LightCyan},
    {"query", "Continue face", 72 + 349, 24 + 256, ColourNumber{11}, Colour::LightGreen},
    {"search_help", "ground", 64 + 5, 32 + 20, ColourNumber{15}, Colour::Yellow},
    {"search_help", "Continue face", 64 + 421, 32 + 280, ColourNumber{11}, Colour::LightGreen},
    {"no_match", "ground", 120 + 5, 80 + 20, ColourNumber{15}, Colour::Yellow},
    {"no_match", "Search for another face", 120 + 158, 80 + 32, ColourNumber{11}, Colour::LightGreen},
    {"no_match", "Return face", 120 + 165, 80 + 80, ColourNumber{13}, Colour::LightRed},
    {"match_list", "ground", 8 + 5, 8 + 300, ColourNumber{4}, Colour::Cyan},
    {"match_list", "header strip", 8 + 39, 8 + 26, ColourNumber{15}, Colour::Yellow},
    {"match_list", "Display Item face", 8 + 439, 8 + 209, ColourNumber{11}, Colour::LightGreen},
    {"match_list", "Return face", 8 + 399, 8 + 250, ColourNumber{13}, Colour::LightRed},
    {"all_ideas", "ground", 16 + 5, 16 + 300, ColourNumber{4}, Colour::Cyan},
    {"all_ideas", "header strip", 16 + 39, 16 + 26, ColourNumber{15}, Colour::Yellow},
    {"all_ideas", "file-name ground", 16 + 339, 16 + 211, ColourNumber{15}, Colour::Yellow},
    {"all_ideas", "Display Item face", 16 + 422, 16 + 208, ColourNumber{11}, Colour::LightGreen},
    {"all_ideas", "Return face", 16 + 397, 16 + 248, ColourNumber{13}, Colour::LightRed},
};

TEST(ScreenColours, EveryFillAndFaceShowsTheEntryOfItsColourNumber) {
    TempDir dir;
    testing::write_ideas(FileSystem::real(), dir.file("QUILL.CRD"),
                         {{"Books", "Notes"}, {"Garden", "Roses"}, {"Travel", "Lisbon"}});
    std::map<std::string, testing::Shot> shots;
    for (const ScriptRun& run : kRuns) {
        const auto r = run_headless(std::string(kSelectQuill) + run.script, dir.path());
        EXPECT_EQ(r.exit_code, run.restart ? 70 : 3) << run.name << ": " << r.output;
        if (run.restart) {
            const auto again = run_headless(run.restart, dir.path());
            EXPECT_EQ(again.exit_code, 3) << run.name << ": " << again.output;
        }
    }
    for (const Probe& p : kProbes) {
        SCOPED_TRACE(std::string(p.shot) + ": " + p.what);
        auto it = shots.find(p.shot);
        if (it == shots.end())
            it = shots.emplace(p.shot, load_shot(dir.file(std::string(p.shot) + ".png"))).first;
        ASSERT_EQ(it->second.width, kScreenWidth);
        EXPECT_EQ(colour_of_number(p.number), p.shown) << "the conversion";
        EXPECT_EQ(it->second.entry(p.x, p.y), int{entry_of(p.shown)}) << "at " << p.x << "," << p.y;
    }
}

}  // namespace
}  // namespace notionex
