// The print line: placements, the bytes a send puts on the port, and what a
// failing printer does to a line.
#include "platform/printer/print_line.h"

#include <gtest/gtest.h>

#include <deque>

#include "platform/printer/recording_printer_port.h"

namespace notionex {
namespace {

using namespace printer_status;

using testing::kFailed;
using testing::kReady;
using testing::RecordingPort;

// Runs PrintLine against a RecordingPort, which keeps the bytes it takes and answers from scripted
// queues instead of a real printer. A test fills the queues it needs, places text, sends, then
// compares the bytes taken and often how many questions and initialisations it cost. The statuses
// queue serves both status() and initialise(), so the order of its entries matters, while
// next_send serves send(); an empty queue answers ready. When the port keeps failing, the callback
// given to PrintLine decides whether to try again or cancel.
struct PlacementCase {
    const char* what;
    std::string_view text;
    int position;
    std::string printed;  // what the placement sent, then what a final send adds
};

// In the first case the text holds four carriage returns: the first three send " A", " B" and a
// blank line, and the last one stays pending until the test's own send adds the fourth line. No
// expected line is shorter than two characters, so "Q" gains a blank and an empty text gives two.
// From position 155 only six digits fit up to 160, after 154 blanks.
const PlacementCase kPlacements[] = {
    {"line breaks send lines at the same position, a closing CR leaves it unsent", "A\n\rB\n\r\r\r", 2,
     " A\r\n B\r\n  \r\n  \r\n"},
    {"a text without a break stays unsent", "Hello", 3, "  Hello\r\n"},
    {"an empty text sends nothing", "", 1, "  \r\n"},
    {"line feeds around a piece are skipped", "\n\nX\n\n", 1, "X \r\n"},
    {"a piece is cut at position 160", std::string_view("0123456789"), 155,
     std::string(154, ' ') + "012345\r\n"},
    {"a control character other than CR and LF ends the text", "AB\tCD\rEF", 1, "AB\r\n"},
    {"a single character is sent with a blank after it", "Q", 1, "Q \r\n"},
};

TEST(PrintLine, PlacesTextsAsTheirLineBreaksSay) {
    for (const PlacementCase& c : kPlacements) {
        RecordingPort port;
        // No question callback is needed here, since both queues are empty and the port answers
        // ready throughout.
        PrintLine line(port, nullptr);
        line.put_text(c.text, c.position);
        line.send_line();
        EXPECT_EQ(port.bytes, c.printed) << c.what;
        // A send must leave the line blank and back at position 1, or text would carry over into
        // the next line.
        EXPECT_EQ(line.contents(), std::string(PrintLine::kWidth, ' ')) << c.what;
        EXPECT_EQ(line.position(), 1) << c.what;
    }
}

TEST(PrintLine, ValuesStopAtControlCharactersAndEightyCharactersAndMaySend) {
    RecordingPort port;
    PrintLine line(port, nullptr);
    line.put_value("June\rignored", 2);
    line.put_number(5, 12);
    // The comma lands on position 14 without sending, so the values before and after it share one
    // line.
    line.put_text(",\r", 14);
    line.put_number(-1990, 16);
    // Of the 90 characters 80 are kept, filling positions 30 to 109; AndSend::Yes sends the whole
    // line, so no send_line() follows.
    line.put_value(std::string(90, 'x'), 30, AndSend::Yes);
    EXPECT_EQ(port.bytes, " June      5 , -1990" + std::string(9, ' ') + std::string(80, 'x') + "\r\n");
    // The closing carriage return left the position just after the comma.
    line.put_text(",\r", 14);
    EXPECT_EQ(line.position(), 15);
}

TEST(PrintLine, LaterPlacementsOverwriteOnlyTheirOwnPositions) {
    RecordingPort port;
    PrintLine line(port, nullptr);
    line.put_text("abcdefgh", 1);
    line.put_text("XY", 3);
    // Only positions 3 and 4 change, "cd" becoming "XY", and the form feed comes after the line's
    // CR LF.
    line.send_line_and_form_feed();
    EXPECT_EQ(port.bytes, "abXYefgh\r\n\f");
}

TEST(PrintLine, ATimeOutIsClearedByOneInitialisationWithoutAsking) {
    RecordingPort port;
    // The first answer fails the status, the second lets the initialisation succeed.
    port.statuses = {kFailed, kReady};
    int asked = 0;
    // Answering Cancel means an unexpected question would show twice: in the count and in the
    // missing bytes.
    PrintLine line(port, [&](std::string_view) { return ++asked, DeviceErrorAnswer::Cancel; });
    line.put_text("ok", 1);
    line.send_line();
    EXPECT_EQ(port.bytes, "ok\r\n");
    EXPECT_EQ(port.initialised, 1);
    EXPECT_EQ(asked, 0);
}

TEST(PrintLine, TryAgainWaitsForThePrinterAgainAndCancelDropsOnlyThatLine) {
    RecordingPort port;
    // Both the status and the initialisation fail twice: asked twice.
    port.statuses = {kFailed, kFailed, kFailed, kFailed};
    // Exactly two answers for two questions; the callback must not be called a third time, as
    // front() needs a non-empty deque.
    std::deque<DeviceErrorAnswer> answers = {DeviceErrorAnswer::TryAgain, DeviceErrorAnswer::Cancel};
    std::vector<std::string> reasons;
    PrintLine line(port, [&](std::string_view reason) {
        reasons.emplace_back(reason);
        const auto a = answers.front();
        answers.pop_front();
        return a;
    });
    line.put_text("lost", 1);
    line.send_line();
    line.put_text("next", 1);
    line.send_line();
    EXPECT_EQ(port.bytes, "next\r\n");
    EXPECT_EQ(reasons, (std::vector<std::string>{"paper jam", "paper jam"}));
    EXPECT_EQ(line.contents(), std::string(PrintLine::kWidth, ' '));
}

TEST(PrintLine, AByteThePrinterRefusesIsSentAgainAfterTryAgain) {
    RecordingPort port;
    // The port takes "a" and refuses "b". The line must resume at the refused byte, because
    // starting over would give "aabc".
    port.next_send = {kReady, kFailed};
    // The wait before the resend meets a failing printer once more.
    port.statuses = {kReady, kFailed, kFailed};
    int asked = 0;
    PrintLine line(port, [&](std::string_view) { return ++asked, DeviceErrorAnswer::TryAgain; });
    line.put_text("abc", 1);
    line.send_line();
    EXPECT_EQ(port.bytes, "abc\r\n");
    EXPECT_EQ(asked, 1);
}

// A port that reports ready but does not take the byte (a full disk, a device
// that refuses): one initialisation and one more try, then the user decides,
// so a port that never takes anything cannot keep a line going for ever.
TEST(PrintLine, AByteNotTakenIsTriedOnceMoreAfterAnInitialisationThenAsked) {
    using A = DeviceErrorAnswer;
    // Trace of "tried again then cancelled": a send fails, the port is initialised, the resend
    // fails and TryAgain is answered; the same round repeats and ends in Cancel. That makes four
    // sends, two questions and two initialisations.
    const struct {
        const char* what;
        std::deque<uint8_t> sends;
        std::deque<A> answers;
        int asked, initialised;
        std::string printed;
    } cases[] = {
        {"taken after the initialisation", {kFailed}, {}, 0, 1, "ab\r\n"},
        {"never taken, cancelled", {kFailed, kFailed}, {A::Cancel}, 1, 1, ""},
        {"never taken, tried again then cancelled",
         {kFailed, kFailed, kFailed, kFailed},
         {A::TryAgain, A::Cancel},
         2,
         2,
         ""},
        {"taken after try again", {kReady, kFailed, kFailed}, {A::TryAgain}, 1, 1, "ab\r\n"},
    };
    for (const auto& c : cases) {
        RecordingPort port;
        port.next_send = c.sends;
        std::deque<A> answers = c.answers;
        int asked = 0;
        PrintLine line(port, [&](std::string_view) {
            ++asked;
            // With no scripted answer left the callback cancels, so a surplus question ends the
            // line and shows up in the count.
            const A a = answers.empty() ? A::Cancel : answers.front();
            if (!answers.empty())
                answers.pop_front();
            return a;
        });
        line.put_text("ab", 1);
        line.send_line();
        EXPECT_EQ(asked, c.asked) << c.what;
        EXPECT_EQ(port.initialised, c.initialised) << c.what;
        EXPECT_EQ(port.bytes, c.printed) << c.what;
    }
}

// A stop ends the page begun with its form feed, so the next job starts on a
// new page; after it no line is sent.
TEST(PrintLine, OnceStoppedThePageIsEndedAndNoLineIsSent) {
    RecordingPort port;
    int asked = 0;
    PrintLine line(port, nullptr, [&] { return ++asked > 2; });
    for (const char* text : {"one", "two", "three"}) {
        line.put_text(text, 1);
        line.send_line();
    }
    line.send_line_and_form_feed();
    line.end_job();
    EXPECT_EQ(port.bytes, "one\r\ntwo\r\n\f");
    EXPECT_TRUE(line.stopped());
    EXPECT_EQ(asked, 3) << "asked again after it said stop";
    EXPECT_EQ(line.contents(), std::string(PrintLine::kWidth, ' '));
}

// A printer that stops taking bytes somewhere in a report: whatever the user
// answers, the page keeps its structure. A line dropped whole is left out;
// one the printer got part of still ends with its CR LF; a page with anything
// on it still ends with its form feed (sent before the next line, or at the
// job's end), and a page with nothing on it gets none, so a dead printer
// gives no empty pages. Stop ends the page at once and sends no more lines.
TEST(PrintLine, ALineDroppedOrStoppedInTheMiddleKeepsThePagesLinesAndFormFeeds) {
    using A = DeviceErrorAnswer;
    constexpr size_t kNever = 100;
    // first\r\n = bytes 0-6, second = 7-12, its CR LF 13-14, its form feed 15.
    const std::string report = "first\r\nsecond\r\n\fthird\r\n\f";
    const struct {
        const char* what;
        size_t refuse_from;
        A answer;
        size_t fixed_after;  // asks until the printer takes bytes again
        std::string printed;
        int asked;
    } cases[] = {
        {"a line refused at its start, cancelled", 7, A::Cancel, 1, "first\r\n\fthird\r\n\f", 1},
        {"a line refused in its middle, cancelled", 10, A::Cancel, 1, "first\r\nsec\r\n\fthird\r\n\f", 1},
        {"a line refused at its line end, cancelled", 13, A::Cancel, 1, report, 1},
        {"a form feed refused, cancelled", 15, A::Cancel, 1, report, 1},
        {"the first line of a page refused, cancelled", 0, A::Cancel, 1, "second\r\n\fthird\r\n\f", 1},
        {"two lines cancelled, the printer back at the end", 7, A::Cancel, 2, "first\r\n\f", 2},
        {"a dead printer, every line cancelled", 0, A::Cancel, kNever, "", 3},
        {"a line refused in its middle, tried again", 10, A::TryAgain, 1, report, 1},
        {"a line refused in its middle, stopped", 10, A::Stop, 1, "first\r\nsec\r\n\f", 1},
        {"a line refused at its start, stopped", 7, A::Stop, 1, "first\r\n\f", 1},
        {"the first line refused, stopped", 0, A::Stop, 1, "", 1},
    };
    for (const auto& c : cases) {
        RecordingPort port;
        port.refusing = true;
        port.refuse_from = c.refuse_from;
        size_t asked = 0;
        PrintLine line(port, [&](std::string_view) {
            if (++asked >= c.fixed_after)
                port.refusing = false;
            return c.answer;
        });
        line.put_text("first", 1);
        line.send_line();
        line.put_text("second", 1);
        line.send_line_and_form_feed();
        line.put_text("third", 1);
        line.send_line_and_form_feed();
        line.end_job();
        EXPECT_EQ(port.bytes, c.printed) << c.what;
        EXPECT_EQ(asked, static_cast<size_t>(c.asked)) << c.what;
        EXPECT_EQ(line.was_stopped(), c.answer == A::Stop) << c.what;
    }
}

// A printer that takes a byte at a time and comes back busy in between: Esc
// is looked for while the line goes out, and a line stopped half-way is ended
// with its CR LF and its page with a form feed.
TEST(PrintLine, ASlowPrinterIsAskedForEscWhileALineGoesOut) {
    struct SlowPort : RecordingPort {
        PrinterWrite write(std::string_view out) override {
            if (out.empty())
                return {0, kReady};
            bytes += out.front();
            return {1, out.size() == 1 ? kReady : printer_status::kSelected};
        }
    } port;
    int looks = 0;
    PrintLine line(port, nullptr, [&] { return ++looks > 4; });
    line.put_text("abcdefgh", 1);
    line.send_line();
    line.send_line_and_form_feed();
    line.end_job();
    // One look before the line and one after each byte taken: the fifth stops it.
    EXPECT_EQ(port.bytes, "abcd\r\n\f");
    EXPECT_TRUE(line.was_stopped());
}

TEST(PrintLine, APrinterBusyForeverCountsAsTimedOut) {
    RecordingPort port;
    // Both waits, before and after the initialisation, have to give up within these answers, since
    // an emptied queue reports ready and the line would go out.
    port.statuses.assign(20000, 0);  // busy, no error bits, also after the initialisation
    int asked = 0;
    PrintLine line(port, [&](std::string_view) { return ++asked, DeviceErrorAnswer::Cancel; });
    line.send_line();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(port.bytes, "");
}

TEST(PrintLine, AJobThePrinterCannotTakeIsOfferedAgainOrDropped) {
    struct Case {
        int failing_ends;
        DeviceErrorAnswer answer;
        int ends, cancels, asked;
    };
    // With two failing ends, TryAgain calls end_job() three times and asks after each of the two
    // failures. Cancel asks once, calls cancel_job() once and does not try the end again.
    for (const Case& c :
         {Case{0, DeviceErrorAnswer::Cancel, 1, 0, 0}, Case{2, DeviceErrorAnswer::TryAgain, 3, 0, 2},
          Case{2, DeviceErrorAnswer::Cancel, 1, 1, 1}}) {
        RecordingPort port;
        port.failing_ends = c.failing_ends;
        int asked = 0;
        PrintLine line(port, [&](std::string_view) { return ++asked, c.answer; });
        line.begin_job("job");
        line.end_job();
        EXPECT_EQ(port.ends, c.ends) << c.failing_ends;
        EXPECT_EQ(port.cancels, c.cancels) << c.failing_ends;
        EXPECT_EQ(asked, c.asked) << c.failing_ends;
    }
}

}  // namespace
}  // namespace notionex
