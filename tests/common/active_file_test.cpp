#include "common/active_file.h"

#include <gtest/gtest.h>

#include "../cards/card_test_support.h"
#include "common/program.h"
#include "files/file_test_support.h"
#include "platform/testing/fault_injecting_file_system.h"

namespace notionex {
namespace {

TEST(ActiveFile, FillerBlanksAreNeverPartOfTheFileName) {
    struct Case {
        const char* active;
        const char* host;
    };
    const Case cases[] = {
        {"RECIPES .CRD", "/data/RECIPES.CRD"},
        {"A       .CRD", "/data/A.CRD"},
        {"RAILROAD.CRD", "/data/RAILROAD.CRD"},
        {" ABC    .CRD", "/data/ ABC.CRD"},  // a typed leading blank is the user's, not filler
        {"/home/u/ideas/PLOTS.CRD     ", "/home/u/ideas/PLOTS.CRD"},
        {"/home/u/my ideas/A LONG NAME.CRD", "/home/u/my ideas/A LONG NAME.CRD"},
        // A picked path keeps every character but the filler at its end.
        {"/home/u/dir.x/NAME .CRD    ", "/home/u/dir.x/NAME .CRD"},
        {"/home/u/Caf\x82.CRD", "/home/u/Caf\xC3\xA9.CRD"},
        {"", ""},
        {"        ", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(host_file_name(c.active, "/data"), c.host) << '"' << c.active << '"';
}

// An idea file with a card on a damaged sector, which the program's open
// reads and refuses: the panel says which card cannot be read and that
// crdtool repair can make the file whole without it, and the file is left
// as it was.
TEST(ActiveFile, ADamagedFileIsRefusedWithWhatRepairWouldDrop) {
    MemoryFileSystem mem;
    {
        // Made elsewhere, so that the program's open reads every card.
        MemoryFileSystem elsewhere;
        VirtualClock clock(testing::test_moment());
        CardLayout layout = CardLayout::ideas();
        CardFile file(elsewhere, clock);
        ASSERT_EQ(file.open(CardOpenMode::OpenOrCreate, "IDEAS.CRD", layout), OpenStatus::Success);
        testing::append_titles(file, layout, {"one", "two", "three"});
        ASSERT_EQ(file.close(), CloseStatus::Success);
        ASSERT_TRUE(mem.create_directories("/d").is_ok());
        mem.set_contents("/d/IDEAS.CRD", elsewhere.contents("IDEAS.CRD"));
    }
    const std::vector<uint8_t> before = mem.contents("/d/IDEAS.CRD");
    FaultInjectingFileSystem fs(mem);
    fs.fail_reads_of_byte(26 + 3748 + 1820 + 100);  // inside card 2
    testing::ScriptedPresenter presenter;
    Display display(presenter);
    presenter.attach(&display.frame_buffer());
    VirtualClock clock(testing::test_moment());
    Program program(display, fs, clock, "/d");
    program.active_file = "IDEAS   .CRD";
    // The reason's lines, one line pitch apart.
    const int pitch = font(FontId::HelvNarrow12).line_spacing;
    const std::string_view lines[] = {"It is damaged: card 2 of 3 cannot be read.",
                                      "\"crdtool repair\" can make it whole by dropping card 2."};
    std::string shown;
    presenter.then([&] {
        for (int i = 0; i < 2; ++i) {
            const int y = 154 + i * pitch;
            shown += testing::text_mismatch(
                display.frame_buffer(),
                {{140, y, 460, y + pitch - 1}, 15, FontId::HelvNarrow12, 148, y, lines[i]});
        }
    });
    presenter.key(Key::Enter);
    EXPECT_FALSE(open_active_file(program));
    EXPECT_EQ(shown, "");
    EXPECT_FALSE(program.active_card.is_open());
    EXPECT_TRUE(mem.contents("/d/IDEAS.CRD") == before) << "the file was changed";
}

}  // namespace
}  // namespace notionex
