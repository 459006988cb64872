// Names as the user picks or types them, and the host file each one names:
// the active name keeps what was picked, only the name field's own filler goes,
// and host names are UTF-8 while the screens show DOS text.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "common/active_file.h"
#include "files/file_flows.h"
#include "files/file_test_support.h"
#include "files/pick_file.h"

namespace notionex {
namespace {

using testing::cell_text;
using testing::exists;
using testing::ScriptedPresenter;
using testing::TempDir;
using testing::text_mismatch;
using testing::write_file;

// Picked in SELECT's picker; typed in CREATE's name field; typed in RENAME's
// name field for the one file OLD.CRD.
enum class How : uint8_t { Picked, Typed, Renamed };

// The first line of the panels that refuse a typed name.
constexpr const char* kNoName = "You have not given me ";
constexpr const char* kBlank = "Blanks cannot stand ";

struct NameCase {
    const char* what;
    How how;
    const char* given;              // Picked: the host name on disk; Typed, Renamed: the keys, in DOS text
    const char* active;             // the active name after it, relative to the data directory; null: refused
    const char* host;               // the host name it stands for (UTF-8), relative to the data directory
    const char* refusal = nullptr;  // the first line of the panel that refused a typed name
};

const NameCase kCases[] = {
    {"a blank before the dot stays", How::Picked, "TRIP .CRD", "TRIP .CRD   ", "TRIP .CRD"},
    {"a desktop name shows in DOS text", How::Picked, "Caf\xC3\xA9.CRD", "Caf\x82.CRD    ",
     "Caf\xC3\xA9.CRD"},
    {"a long name is kept whole", How::Picked, "a rather long name.CRD", "a rather long name.CRD",
     "a rather long name.CRD"},
    {"a name the screens cannot show is shown with '?' and kept whole", How::Picked,
     "\xE6\x97\xA5\xE6\x9C\xAC.CRD", "??.CRD      ", "\xE6\x97\xA5\xE6\x9C\xAC.CRD"},
    {"the field's filler goes", How::Typed, "recipes", "RECIPES .CRD", "RECIPES.CRD"},
    {"typed high-bit codes give UTF-8", How::Typed, "caf\x82", "CAF\x82    .CRD", "CAF\xC3\xA9.CRD"},
    {"a blank inside a typed name is refused as a blank", How::Typed,
     "abc\x1d\x1d"
     "d",
     nullptr, nullptr, kBlank},
    {"AB CD is refused as a blank", How::Typed,
     "ab\x1d"
     "cd",
     nullptr, nullptr, kBlank},
    {"a leading blank is no name", How::Typed,
     "\x1d"
     "abc",
     nullptr, nullptr, kNoName},
    {"nothing typed is no name", How::Typed, "", nullptr, nullptr, kNoName},
    {"RENAME to AB CD is refused as a blank", How::Renamed,
     "ab\x1d"
     "cd",
     nullptr, nullptr, kBlank},
    {"RENAME to a leading blank is refused as a blank", How::Renamed,
     "\x1d"
     "abc",
     nullptr, nullptr, kBlank},
    {"RENAME to nothing is no new name", How::Renamed, "", nullptr, nullptr, kNoName},
    {"RENAME to a typed name", How::Renamed, "new", "NEW     .CRD", "NEW.CRD"},
};

std::vector<std::string> names_in(const std::string& dir) {
    std::vector<DirEntry> entries;
    EXPECT_TRUE(FileSystem::real().list_directory(dir, &entries).is_ok());
    std::vector<std::string> names;
    for (const DirEntry& e : entries)
        names.push_back(e.name);
    std::sort(names.begin(), names.end());
    return names;
}

TEST(FileNames, PickedAndTypedNamesAndTheHostFileEachNames) {
    for (const NameCase& c : kCases) {
        SCOPED_TRACE(c.what);
        TempDir data;
        VirtualClock clock({2026, 12, 22, 2, 10, 30, 0, 0});
        ScriptedPresenter presenter;
        Display display(presenter);
        Program program{display, FileSystem::real(), clock, data.path()};
        program.active_file = "OLD     .CRD";
        std::vector<std::string> before;
        if (c.how == How::Picked) {
            write_file(data.file(c.given), "ideas");
            presenter.key(Key::Down);  // from the parent entry to the one file
            presenter.key(Key::Enter);
            presenter.key(Key::Esc);  // leaves the dialog when it refuses
            before = names_in(data.path());
            std::string name = program.active_file, host = active_file_path(program);
            const PickStatus st = pick_file(program, kIdeaFilePattern, name, host);
            EXPECT_EQ(st == PickStatus::Chosen, c.active != nullptr);
            set_active_file(program, name, host);
        } else {
            if (c.how == How::Renamed) {
                write_file(data.file("OLD.CRD"), "ideas");
                presenter.key(Key::Down);  // from the parent entry to the one file
                presenter.key(Key::Enter);
            }
            // Typed: a right arrow is the control code 0x1d in the keys given.
            for (const char* k = c.given; *k; ++k) {
                if (*k == '\x1d')
                    presenter.key(Key::Right);
                else
                    presenter.text(std::string(1, *k));
            }
            presenter.key(Key::Enter, 2);  // to Continue, and Continue
            // The panel that refuses the name, in its cell box (the panel at
            // row 10, column 21; the box at its row 6, column 3).
            std::string refusal;
            presenter.then([&] {
                if (c.refusal)
                    refusal = text_mismatch(display.frame_buffer(), cell_text({16, 24, 16, 47}, c.refusal));
            });
            presenter.key(Key::Esc);  // leaves the refusal's panel
            before = names_in(data.path());
            if (c.how == How::Renamed)
                run_rename_file(program);
            else
                run_create_file(program);
            EXPECT_EQ(refusal, "") << "the panel that refuses the name";
        }
        if (!c.active) {
            if (c.how != How::Renamed) {
                EXPECT_EQ(program.active_file, "OLD     .CRD");
            }
            EXPECT_EQ(names_in(data.path()), before) << "no file made or renamed";
            continue;
        }
        const std::string active = c.how == How::Picked ? data.file(c.active) : c.active;
        EXPECT_EQ(program.active_file, active);
        EXPECT_EQ(active_file_path(program), data.file(c.host));
        EXPECT_TRUE(exists(data.file(c.host)));
        EXPECT_EQ(names_in(data.path()).size(), 1u) << "no other file made";
    }
}

}  // namespace
}  // namespace notionex
