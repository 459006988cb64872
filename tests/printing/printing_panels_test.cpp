// The printer-error panel, the device-error panel while a report is sent, the
// "please wait" notice and the printing help window.
#include <gtest/gtest.h>

#include "printing/print_notice.h"
#include "printing/printing_flows.h"

#include <sys/stat.h>

#include <chrono>

#include "cards/card_file.h"
#include "files/file_test_support.h"
#include "finding/idea_files.h"
#include "platform/printer/cups_printer_port.h"
#include "platform/printer/printer_port.h"
#include "platform/testing/fault_injecting_file_system.h"
#include "platform/testing/memory_file_system.h"
#include "printing/printing_test_support.h"

namespace notionex {
namespace {

using testing::ExpectedText;
using testing::kFailed;
using testing::RecordingPort;
using testing::ScriptedPresenter;
using testing::text_mismatch;

struct PanelFixture : testing::PrintingFixture {
    PanelFixture() {
        CardLayout layout = CardLayout::ideas();
        CardFile file(fs, clock);
        EXPECT_EQ(file.open(CardOpenMode::Create, "/d/IDEAS.CRD", layout), OpenStatus::Success);
        for (const char* title : {"First", "Second"}) {
            layout.clear_buffer();
            IdeaCard card(layout);
            EXPECT_TRUE(card.set_title(title));
            (void)file.move(MoveMode::End);
            EXPECT_EQ(file.append(), CardStatus::Success);
        }
        EXPECT_EQ(file.close(), CloseStatus::Success);
    }
    int height(FontId id) const { return notionex::font(id).height; }
    int pitch(FontId id) const { return notionex::font(id).line_spacing; }
};

// The printer-error panel's first line (panel at row 10, column 18; text at
// 46, 57), black on the yellow of its recolouring.
ExpectedText printer_error_line(int line_height) {
    return {{18 * 8 + 40, 10 * 8 + 57, 18 * 8 + 300, 10 * 8 + 57 + line_height - 1},
            14,
            FontId::HelvNarrow18,
            18 * 8 + 46,
            10 * 8 + 57,
            "I am unable to communicate with"};
}

TEST(PrintingPanels, APrinterNotReadyShowsThePrinterErrorPanelAndSendsNothing) {
    using Run = void (*)(Program&);
    for (Run run : {Run{run_print_all}, Run{run_print_selected}, Run{run_print_titles}}) {
        for (Key answer : {Key::Enter, Key::Esc}) {
            PanelFixture f;
            f.port->statuses = {kFailed, kFailed};  // the check and its initialisation
            std::string shown = "not shown";
            f.presenter.then([&] {
                shown = text_mismatch(f.display.frame_buffer(),
                                      printer_error_line(f.height(FontId::HelvNarrow18)));
            });
            f.presenter.key(answer);
            run(f.program);
            EXPECT_EQ(shown, "");
            EXPECT_EQ(f.port->bytes, "");
            EXPECT_TRUE(f.port->jobs.empty());
            EXPECT_FALSE(f.program.active_card.is_open());
            EXPECT_EQ(f.display.origin_depth(), 0u);
            // The pair it set stays for later recolourings: black on yellow.
            EXPECT_EQ(f.display.recolour_pair().a, 0);
            EXPECT_EQ(f.display.recolour_pair().b, 14);
        }
    }
}

// The printer-error panel says why the printer is not ready, as the port
// tells it (a queue paused or rejecting jobs, a device that is not there),
// in small print under its frame.
TEST(PrintingPanels, ThePrinterErrorPanelSaysWhyThePrinterIsNotReady) {
    PanelFixture f;
    f.port->statuses = {kFailed, kFailed};
    std::string shown = "not shown";
    f.presenter.then([&] {
        const int h = f.height(FontId::HelvNarrow8pt);
        shown = text_mismatch(f.display.frame_buffer(),
                              {{18 * 8 + 20, 10 * 8 + 217, 18 * 8 + 340, 10 * 8 + 218 + h - 1},
                               15,
                               FontId::HelvNarrow8pt,
                               18 * 8 + 31,
                               10 * 8 + 218,
                               "paper jam"});
    });
    f.presenter.key(Key::Enter);
    run_print_all(f.program);
    EXPECT_EQ(shown, "");
}

// After a report a note says for a moment what came of it and where it went;
// it waits for input for a moment only, and leaves the input it ends on for
// the next screen.
TEST(PrintingPanels, AfterAReportANoteSaysWhereItWent) {
    testing::TempDir dir;
    enum class Act : uint8_t { None, Esc, EmptyFile };
    const struct {
        const char* what;
        std::function<std::unique_ptr<PrinterPort>()> port;  // none: the recording port
        Act act;
        std::string first, second;
    } cases[] = {
        {"a printer", nullptr, Act::None, "Your ideas have been printed to", "the printer"},
        {"a text file", [&] { return make_printer_port(FileSystem::real(), dir.file("out.txt")); }, Act::None,
         "Your ideas have been printed to", "the file " + dir.file("out.txt")},
        {"a device", [] { return make_printer_port(FileSystem::real(), "/dev/null"); }, Act::None,
         "Your ideas have been printed to", "the printer /dev/null"},
        {"a report stopped", nullptr, Act::Esc, "Printing was stopped.  What was printed went to",
         "the printer"},
        {"an empty file", nullptr, Act::EmptyFile, "Nothing was printed to", "the printer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing::LivePrintingFixture f;
        if (c.act != Act::EmptyFile) {
            testing::write_ideas(f.fs, "/d/IDEAS.CRD", {{"Business", "Repair cafe"}, {"Travel", "Lisbon"}});
        }
        int lines = 0;
        if (c.port)
            f.program.printer = c.port();  // (the recording port is gone)
        else
            f.port->after_line = [&] {
                if (++lines == 3 && c.act == Act::Esc)
                    f.presenter.press(Key::Esc);
            };
        std::vector<std::string> problems;
        f.presenter.on_wait_for_input = [&] {
            const int h = notionex::font(FontId::HelvNarrow18).line_spacing;
            const int x = 12 * 8 + 24, y = 16 * 8 + 14;
            problems.push_back(text_mismatch(f.display.frame_buffer(), {{x - 4, y, x + 430, y + 2 * h - 1},
                                                                        15,
                                                                        FontId::HelvNarrow18,
                                                                        x,
                                                                        y,
                                                                        c.first + "\r" + c.second,
                                                                        h}));
        };
        run_print_all(f.program);
        // The report's own look for Esc comes first when it stops.
        ASSERT_FALSE(problems.empty());
        EXPECT_EQ(problems.back(), "");
        EXPECT_EQ(f.display.origin_depth(), 0u);
    }
}

TEST(PrintingPanels, PrinterCheckInitialisesOnceAndRefusesABusyPrinter) {
    using namespace printer_status;
    const struct {
        std::deque<uint8_t> statuses;
        PrinterStatus result;
        int initialised;
    } cases[] = {
        {{kNotBusy}, PrinterStatus::Ready, 0},
        {{kSelected}, PrinterStatus::NotReady, 0},  // busy
        {{kNotBusy | kTimeOut, kNotBusy}, PrinterStatus::Ready, 1},
        {{kNotBusy | kIoError, kNotBusy | kIoError}, PrinterStatus::NotReady, 1},
    };
    for (const auto& c : cases) {
        RecordingPort port;
        port.statuses = c.statuses;
        EXPECT_EQ(check_printer(port), c.result);
        EXPECT_EQ(port.initialised, c.initialised);
    }
}

// The device-error panel's message over the notice, and the port's reason.
const ExpectedText kDeviceErrorReason{{82, 202, 440, 212}, 15, FontId::HelvNarrow8pt, 94, 202, "paper jam"};

TEST(PrintingPanels, APrinterFailingWhileSendingAsksTryAgainOrCancelLineByLine) {
    for (const char* answer : {"Try Again", "Cancel"}) {
        PanelFixture f;
        // Ready for the check; the first line then meets a failing printer.
        f.port->statuses = {testing::kReady, kFailed, kFailed};
        std::string shown = "not shown";
        std::string notice = "not shown";
        f.presenter.then([&] {
            shown = text_mismatch(f.display.frame_buffer(), kDeviceErrorReason);
            // The notice stays under the panel (its last line lies below it).
            notice = text_mismatch(
                f.display.frame_buffer(),
                {{12 * 8 + 51, 6 * 8 + 57 + 4 * f.pitch(FontId::HelvNarrow18), 12 * 8 + 320,
                  6 * 8 + 57 + 4 * f.pitch(FontId::HelvNarrow18) + f.height(FontId::HelvNarrow18) - 1},
                 15,
                 FontId::HelvNarrow18,
                 12 * 8 + 51,
                 6 * 8 + 57 + 4 * f.pitch(FontId::HelvNarrow18),
                 "memory will continue to be printed."});
        });
        // A key the panel ignores comes first: the report, which looks for Esc
        // before every line, leaves it waiting, and the panel then waits for
        // the answer with its text on the screen.
        f.presenter.text("z");
        f.presenter.choose(answer);
        run_print_all(f.program);
        EXPECT_EQ(shown, "") << answer;
        const std::string heading = " Date Idea Created         Category\r\n";
        const bool kept = std::string(answer) == "Try Again";
        EXPECT_EQ(f.port->bytes.rfind(heading, 0) == 0, kept) << answer;
        EXPECT_EQ(std::count(f.port->bytes.begin(), f.port->bytes.end(), '\f'), 2) << answer;
        EXPECT_EQ(f.display.origin_depth(), 0u);
    }
}

// The device-error panel's first line of message (panel at row 15, column 10).
ExpectedText device_error_line(int line_height) {
    return {{82, 128, 440, 128 + line_height - 1},         15, FontId::HelvNarrow12, 94, 128,
            "An error has occurred while trying to access"};
}

// Printers that open but take nothing, on the machine itself: each gives its
// panel within two seconds, and answering it ends the report (a refused line is
// dropped, as a cancelled one is) without the program spinning or hanging.
TEST(PrintingPanels, APrinterThatTakesNothingReachesItsPanelAndTheReportEnds) {
    testing::TempDir dir;
    const std::string pipe = dir.file("printer-pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    FaultInjectingFileSystem full_disk(FileSystem::real());
    full_disk.fail_writes_after(0);
    enum class Panel : uint8_t { DeviceError, PrinterError };
    const struct {
        const char* what;
        std::function<std::unique_ptr<PrinterPort>()> make;
        Panel panel;
        std::string file;  // a file that must stay empty
    } cases[] = {
        {"/dev/full", [] { return make_printer_port(FileSystem::real(), "/dev/full"); }, Panel::DeviceError,
         ""},
        // Nothing reads the pipe: its open fails at once, so the printer check
        // finds the printer not ready.
        {"a pipe nobody reads", [&] { return make_printer_port(FileSystem::real(), pipe); },
         Panel::PrinterError, ""},
        {"a file on a full disk", [&] { return make_printer_port(full_disk, dir.file("out.txt")); },
         Panel::DeviceError, dir.file("out.txt")},
        {"PRINTOUT.TXT on a full disk", [&] { return make_printout_port(full_disk, dir.path()); },
         Panel::DeviceError, dir.file("PRINTOUT.TXT")},
    };
    for (const auto& c : cases) {
        testing::LivePrintingFixture f;
        {
            CardLayout layout = CardLayout::ideas();
            CardFile file(f.fs, f.clock);
            ASSERT_EQ(file.open(CardOpenMode::Create, "/d/IDEAS.CRD", layout), OpenStatus::Success);
            IdeaCard card(layout);
            ASSERT_TRUE(card.set_title("Repair cafe"));
            ASSERT_EQ(file.append(), CardStatus::Success);
            ASSERT_EQ(file.close(), CloseStatus::Success);
        }
        f.program.printer = c.make();
        f.presenter.when_waiting = c.panel == Panel::DeviceError ? InputEvent::choose("Cancel")
                                                                 : InputEvent::of_key(make_key(Key::Enter));
        const auto start = std::chrono::steady_clock::now();
        std::chrono::steady_clock::duration first_panel{};
        std::string shown = "not shown";
        f.presenter.on_wait = [&] {
            if (f.presenter.waits > 1)
                return;
            first_panel = std::chrono::steady_clock::now() - start;
            const int h =
                notionex::font(c.panel == Panel::DeviceError ? FontId::HelvNarrow12 : FontId::HelvNarrow18)
                    .height;
            shown =
                text_mismatch(f.display.frame_buffer(),
                              c.panel == Panel::DeviceError ? device_error_line(h) : printer_error_line(h));
        };
        run_print_all(f.program);
        const auto whole = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(shown, "") << c.what;
        EXPECT_LT(first_panel, std::chrono::seconds(2)) << c.what;
        EXPECT_LT(whole, std::chrono::seconds(5)) << c.what;
        EXPECT_EQ(f.display.origin_depth(), 0u) << c.what;
        EXPECT_FALSE(f.program.active_card.is_open()) << c.what;
        if (!c.file.empty()) {
            EXPECT_EQ(testing::read_file(c.file), "") << c.what;
        }
    }
}

TEST(PrintingPanels, TheNoticeIsClosedAndTheJobEndedAfterTheReport) {
    PanelFixture f;
    const FrameBuffer before = f.display.frame_buffer();
    run_print_titles(f.program);
    EXPECT_EQ(f.port->ends, 1);
    EXPECT_TRUE(f.display.frame_buffer() == before) << "the notice left marks";
}

// Each report's notice reads: every line of its text, inside the recoloured
// rectangle, shows its letters in the pair's colour a on a ground of colour b
// (from the pair at start, 14 and 8; the titles-only report sets 0 and 14).
TEST(PrintingPanels, EveryReportsNoticeShowsItsTextInThePairsColours) {
    const struct {
        Report report;
        uint8_t a, b;
    } cases[] = {{Report::All, 14, 8}, {Report::Selected, 14, 8}, {Report::Titles, 0, 14}};
    // The notice at row 6, column 12; its text at (51, 57), lines 0-3 lie in the
    // rectangle every report recolours (rows 6-17 of the notice).
    constexpr int kX = 12 * 8 + 51, kY = 6 * 8 + 57;
    const std::string_view kLines[] = {
        "Please wait while your ideas are being ", "printed.  You may stop this process at any",
        "time by pressing escape.  However, any ", "information in your printer's buffered "};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.report));
        PanelFixture f;
        f.display.recolour_pair() = RecolourPair{14, 8, 0};
        PrintSession session(f.program, c.report);
        ASSERT_TRUE(session.ready());
        const FrameBuffer shown = f.display.frame_buffer();
        session.finish();
        const Font& font = notionex::font(FontId::HelvNarrow18);
        for (size_t i = 0; i < std::size(kLines); ++i) {
            const int y = kY + static_cast<int>(i) * font.line_spacing;
            // The same line drawn black on white: its black pixels are the letters.
            testing::QueuePresenter presenter;
            Display scratch(presenter);
            const PixelRect line{kX, y, kX + text_width(font, kLines[i]) - 1, y + font.height - 1};
            scratch.solid_box(line);
            scratch.set_font(&font);
            scratch.draw_text(kX, y, kLines[i]);
            int letters = 0, ground = 0;
            for (int py = line.y1; py <= line.y2; ++py)
                for (int px = line.x1; px <= line.x2; ++px) {
                    const bool letter = scratch.frame_buffer().at(px, py) == 0;
                    ASSERT_EQ(shown.at(px, py), letter ? c.a : c.b)
                        << "line " << i << " at " << px << "," << py;
                    ++(letter ? letters : ground);
                }
            EXPECT_GT(letters, 0);
            EXPECT_GT(ground, 0);
        }
    }
}

TEST(PrintingPanels, PrintingHelpShowsTheOptionsAndLeavesTheColourPairSet) {
    PanelFixture f;
    f.display.recolour_pair() = RecolourPair{14, 8, 0};
    std::string shown = "not shown";
    f.presenter.then([&] {
        const int h = f.height(FontId::HelvNarrow18), pitch = h;  // its lines lie the glyphs' height apart
        // The window at row 4, column 11; the text at (51, 20), its second line.
        shown = text_mismatch(f.display.frame_buffer(),
                              {{11 * 8 + 40, 4 * 8 + 20 + pitch, 11 * 8 + 300, 4 * 8 + 20 + pitch + h - 1},
                               14,
                               FontId::HelvNarrow18,
                               11 * 8 + 51,
                               4 * 8 + 20 + pitch,
                               "PRINTING OPTIONS:"});
    });
    f.presenter.key(Key::Esc);
    run_printing_help(f.program);
    EXPECT_EQ(shown, "");
    EXPECT_EQ(f.display.origin_depth(), 0u);
    EXPECT_EQ(f.display.recolour_pair().a, 0);
    EXPECT_EQ(f.display.recolour_pair().b, 14);
}

}  // namespace
}  // namespace notionex

namespace notionex {
namespace {

// End to end: a new file with one idea, then Print All and Print Titles Only.
constexpr const char* kAddAndPrint =
    "key Enter\nchoose FILEr\nchoose NewFile\ntype ideas\nkey Enter\nkey Enter\nchoose \"DONE  \"\nkey Enter\n"
    "choose ADD A NEW IDEA\nkey Right\nkey Enter\nchoose IDEA_TITLE\ntype Repair cafe\nchoose Category\n"
    "type Business\nchoose ADD IDEA\nkey Enter\nchoose Continue\nkey Enter\nchoose PRINT TITLES ONLY\n"
    "shot printed\n";

TEST(PrintingHeadless, AnOfflinePrinterShowsThePrinterErrorPanelAndAFileTakesTheReport) {
    testing::TempDir dir;
    EXPECT_EQ(testing::run_headless(kAddAndPrint, dir.path(), "1990-06-05 10:00:00", {"--printer", "offline"})
                  .exit_code,
              3);
    const int h = notionex::font(FontId::HelvNarrow18).height;
    EXPECT_EQ(text_mismatch(testing::load_shot(dir.file("printed.png")), printer_error_line(h)), "");

    testing::TempDir other;
    const std::string printout = other.file("printout.txt");
    EXPECT_EQ(
        testing::run_headless(kAddAndPrint, other.path(), "1990-06-05 10:00:00", {"--printer", printout})
            .exit_code,
        3);
    const std::string page = testing::read_file(printout);
    // A file takes the report as text, in UTF-8 with line feeds.
    EXPECT_NE(page.find(" June      5 , 1990   Repair cafe                          Business\n"),
              std::string::npos)
        << page;
    EXPECT_EQ(std::count(page.begin(), page.end(), '\f'), 1);
}

}  // namespace
}  // namespace notionex

namespace notionex {
namespace {

// Print Selected end to end: the chooser's Search by Title finds one of three
// ideas, the view screen's "Print It!" prints it, and the printer receives that
// card's page exactly as the report prints it from the card, and nothing else.
TEST(PrintingHeadless, PrintSelectedThroughTheChooserPrintsExactlyTheChosenCard) {
    testing::TempDir dir;
    const std::string path = dir.file("QUILL.CRD");
    testing::write_ideas(FileSystem::real(), path,
                         {{"Books", "Notes", "June", {"first line"}},
                          {"Garden", "Roses", "May"},
                          {"Travel", "Lisbon", "July", {"tram 28", "the castle"}}});
    const std::string printout = dir.file("printout.txt");
    const auto r = testing::run_headless(
        "key Enter\nchoose FILEr\nchoose Defaultfile\nkey Q\nkey Enter\nkey Enter\n"
        "choose PRINT SELECTED\nchoose Search by Title\nchoose IDEA_TITLE\ntype lisbon\nchoose Continue\n"
        "choose CONTINUE\nchoose Continue\nshot printit\nchoose Print It!\n",
        dir.path(), "1992-03-14 09:00:00", {"--printer", printout});
    EXPECT_EQ(r.exit_code, 3) << r.output;
    // The card's Continue, which no longer answers, is cleared before the
    // printing question: its place between "Print It!" and "Don't Print" is white.
    const auto asked = testing::load_shot(dir.file("printit.png"));
    int marks = 0;
    for (int y = 281; y <= 294; ++y)
        for (int x = 424; x <= 519; ++x)
            marks += asked.entry(x, y) != 15;
    EXPECT_EQ(marks, 0);

    testing::PrintingFixture f;
    CardFile file(FileSystem::real(), Clock::system());
    ASSERT_EQ(file.open(CardOpenMode::OpenExisting, path, f.program.ideas), OpenStatus::Success);
    ASSERT_EQ(file.move(MoveMode::ToNumber, 3), 3u);
    ASSERT_EQ(file.read(), CardStatus::Success);
    ASSERT_EQ(file.close(), CloseStatus::Success);
    run_print_selected(f.program);
    ASSERT_NE(f.port->bytes.find("Lisbon"), std::string::npos);
    EXPECT_EQ(testing::read_file(printout), print_text_in_utf8(f.port->bytes));
}

}  // namespace
}  // namespace notionex
