// The renaming around the quote of the day and the resource browser: whatever
// rename fails, the stored quotation or resource file is never replaced, and
// a flow that finds nothing makes nothing (it only reads).
#include <gtest/gtest.h>

#include "shell/main_menu.h"

#include "cards/card_file.h"
#include "extras/quote_of_the_day.h"
#include "extras/resource_browser.h"
#include "files/file_test_support.h"
#include "platform/testing/fault_injecting_file_system.h"
#include "platform/testing/memory_file_system.h"
#include "platform/text/multi_line_text.h"

namespace notionex {
namespace {

// One flow with its file names, its layout and the keys that end it.
struct RenamedFlow {
    const char* what;
    // Both names are bare: the test puts "/d/" before them for its own checks, while
    // run_with_renamed gets them as they stand, with "/d" as the program's directory.
    const char* stored;
    const char* working;
    ReadingFlow flow;
    // A function, not a layout, so that each call of write_cards fills a buffer of its own.
    CardLayout (*layout)();
    std::string_view field;
    size_t lines, width;
    // Called before the flow starts, since the keys must already be queued when its screen asks
    // for them.
    void (*leave)(testing::ScriptedPresenter&);
};

const RenamedFlow kFlows[] = {
    {"quote of the day", "OVL0004.OVL", "QUOTER.CRD",
     [](Program& p, const std::string& file) {
         // New for each call, so no state passes from one case to the next.
         ExtrasState extras;
         run_quote_of_the_day(p, extras, file);
     },
     CardLayout::quote, "QUOTE", 7, 61,
     [](testing::ScriptedPresenter& p) { p.key(Key::Right), p.key(Key::Enter); }},
    {"resource browser", "OVL0005.OVL", "RESOURCE.CRD",
     [](Program& p, const std::string& file) {
         ExtrasState extras;
         run_resource_browser(p, extras, file);
     },
     CardLayout::resource, "RESRCE", 15, 63,
     [](testing::ScriptedPresenter& p) { p.key(Key::Tab, 2), p.key(Key::Enter); }},
};

// What lies on disk before the call, and whether the first rename fails.
enum class Before { StoredFile, NoFile, LeftOverWorkingFile };
// Fails means one refused rename to the working name; a rename back to the stored name is not hit.
enum class FirstRename { Passes, Fails };
// What lies on disk after it.
enum class After { StoredFileAsItWas, NoFile, LeftOverUnderStoredName };

struct Case {
    const char* what;
    Before before;
    FirstRename rename;
    After after;
};

// In the last case only the working name exists beforehand, and its bytes must end up under the
// stored name.
const Case kCases[] = {
    {"both renames pass", Before::StoredFile, FirstRename::Passes, After::StoredFileAsItWas},
    {"the first rename fails", Before::StoredFile, FirstRename::Fails, After::StoredFileAsItWas},
    {"no file at all", Before::NoFile, FirstRename::Passes, After::NoFile},
    {"a file left under the working name", Before::LeftOverWorkingFile, FirstRename::Passes,
     After::LeftOverUnderStoredName},
};

// The cards are written and checked through `mem` directly, so only the program under test can
// meet a fault injected in `fs`. `fs` wraps `mem` and must be declared after it.
struct Disk {
    MemoryFileSystem mem;
    FaultInjectingFileSystem fs{mem};
    VirtualClock clock{DateTime{2026, 12, 22, 2, 10, 30, 0, 0}};

    Disk() { (void)mem.create_directories("/d"); }

    // A card file of three cards at `path`; returns its bytes.
    std::vector<uint8_t> write_cards(const RenamedFlow& f, const std::string& path) {
        CardLayout layout = f.layout();
        CardFile file(mem, clock);
        EXPECT_EQ(file.open(CardOpenMode::Create, path, layout), OpenStatus::Success);
        for (const char* text : {"First card", "Second card", "Third card"}) {
            // The buffer is used again for each card, so it is emptied first: "Third card" is
            // shorter than the "Second card" before it.
            layout.clear_buffer();
            EXPECT_TRUE(MultiLineText::set_lines(layout.field_data(*layout.find_field(f.field)), {text},
                                                 f.lines, f.width));
            (void)file.move(MoveMode::End);
            EXPECT_EQ(file.append(), CardStatus::Success);
        }
        EXPECT_EQ(file.close(), CloseStatus::Success);
        return bytes(path);
    }
    std::vector<uint8_t> bytes(const std::string& path) {
        std::vector<uint8_t> out;
        // EXPECT, because gtest's ASSERT macros cannot be used in a function that returns a value.
        EXPECT_TRUE(mem.read_whole_file(path, &out).is_ok()) << path;
        return out;
    }
};

TEST(RunWithRenamed, TheStoredFileIsNeverReplacedByAnEmptyOne) {
    for (const RenamedFlow& f : kFlows) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(f.what) + ": " + c.what);
            Disk disk;
            const std::string stored = std::string("/d/") + f.stored,
                              working = std::string("/d/") + f.working;
            // Stays empty when there is no file at all; that case never compares it.
            std::vector<uint8_t> good;
            if (c.before == Before::StoredFile)
                good = disk.write_cards(f, stored);
            if (c.before == Before::LeftOverWorkingFile)
                good = disk.write_cards(f, working);
            if (c.rename == FirstRename::Fails) {
                // The filter compares the rename's target, so with the stored file at OVL0004.OVL
                // it is the step to QUOTER.CRD that is denied.
                disk.fs.set_path_filter([working](const std::string& to) { return to == working; });
                disk.fs.fail(FsOp::Rename, FsCode::AccessDenied, 0, 1);
            }

            testing::ScriptedPresenter presenter;
            Display display{presenter};
            presenter.attach(&display.frame_buffer());
            Program program{display, disk.fs, disk.clock, "/d"};
            f.leave(presenter);
            run_with_renamed(program, f.stored, f.working, f.flow);

            // Holds in every case, also for a file that lay under the working name before the
            // call.
            EXPECT_FALSE(disk.mem.file_exists(working));
            if (c.after == After::NoFile) {
                EXPECT_FALSE(disk.mem.file_exists(stored)) << "the flow only reads: nothing is made";
            } else {
                ASSERT_TRUE(disk.mem.file_exists(stored));
                // Existence alone would not tell the three cards from an empty file made under the
                // same name.
                EXPECT_EQ(disk.bytes(stored), good);
            }
            // Shows that the fault really struck; without this a case whose rename was never tried
            // would pass unnoticed.
            EXPECT_EQ(disk.fs.injected_failures(), c.rename == FirstRename::Fails ? 1u : 0u);
        }
    }
}

}  // namespace
}  // namespace notionex
