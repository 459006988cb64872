// The printer check and the "please wait" notice that every report shows while
// its pages are sent.
#include "printing/print_notice.h"

#include "common/active_file.h"
#include "common/device_error_panel.h"
#include "printing/printing_flows.h"

namespace notionex {

namespace {

// The notice: anchor line 10, rows -11 to +11, columns 12-69.
constexpr int kNoticeAnchor = 10, kNoticeTop = -11, kNoticeBottom = 11, kNoticeLeft = 12, kNoticeRight = 69;
constexpr int kTextX = 51, kTextY = 57;
constexpr std::string_view kNoticeText =
    "Please wait while your ideas are being \rprinted.  You may stop this process at any\rtime by "
    "pressing escape.  However, any \rinformation in your printer's buffered \rmemory will continue to "
    "be printed.";

// The recolour rectangle (cells relative to the notice) and the frame round the
// text, for each report. The report of all ideas recolours before it draws its
// frame; the other two frame first, so their frame is recoloured with the rest.
struct NoticeLook {
    CellRect recolour;
    PixelRect frame;
    bool frame_first;
    std::string_view job;
};
constexpr NoticeLook kLooks[] = {
    {{6, 5, 17, 53}, {31, 47, 427, 140}, false, "Print All"},
    {{6, 4, 17, 52}, {31, 47, 424, 142}, true, "Print Selected"},
    {{6, 4, 17, 53}, {31, 47, 430, 142}, true, "Print Titles Only"},
};
// The titles-only report sets the pair before its notice; the others use it unchanged.
constexpr uint8_t kTitlesColourA = 0, kTitlesColourB = 14;

const NoticeLook& look_of(Report report) {
    return kLooks[static_cast<size_t>(report)];
}

CellRect notice_cells() {
    return Display::anchored(kNoticeAnchor, kNoticeTop, kNoticeLeft, kNoticeBottom, kNoticeRight);
}

void recolour(Display& d, const CellRect& relative) {
    d.recolour_cells(d.origin_row() + relative.top, d.origin_col() + relative.left, relative.cols(),
                     relative.rows());
}

constexpr PanelText kNoticeTexts[] = {{FontId::HelvNarrow18, kTextX, kTextY, kNoticeText}};

// The recolouring takes black text on white: every pixel whose lowest colour bit
// is set (white) becomes the pair's colour b, every other one (black) colour a.
// The notice panel's own ground has that bit clear, so the text is drawn on a
// white box over the rectangle to be recoloured, or it would vanish into a.
template <Report report>
void whiten_recoloured(Display& d) {
    d.solid_box(look_of(report).recolour.pixels());
}

template <Report report>
const MessagePanel& notice_of() {
    static const MessagePanel panel{notice_cells(),           PanelStyle::Notice, kNoticeTexts, {}, {},
                                    whiten_recoloured<report>};
    return panel;
}

void draw_notice(Display& d, Report report) {
    const NoticeLook& look = look_of(report);
    (void)open_message_panel(d, print_notice_panel(report));
    if (look.frame_first)
        d.frame(look.frame, FrameStyle::One);
    recolour(d, look.recolour);
    if (!look.frame_first)
        d.frame(look.frame, FrameStyle::One);
    d.flush();
}

bool failed(uint8_t status) {
    return (status & (printer_status::kTimeOut | printer_status::kIoError)) != 0;
}

// Stands in for a program without a printer.
OfflinePrinterPort g_no_printer;

PrinterPort& port_of(Program& p) {
    return p.printer ? *p.printer : g_no_printer;
}

}  // namespace

const MessagePanel& print_notice_panel(Report report) {
    switch (report) {
        case Report::All:
            return notice_of<Report::All>();
        case Report::Selected:
            return notice_of<Report::Selected>();
        case Report::Titles:
            break;
    }
    return notice_of<Report::Titles>();
}

PrinterStatus check_printer(PrinterPort& port) {
    uint8_t status = port.status();
    if (!(status & printer_status::kNotBusy))
        return PrinterStatus::NotReady;
    if (failed(status)) {
        status = port.initialise();
        return failed(status) ? PrinterStatus::NotReady : PrinterStatus::Ready;
    }
    return PrinterStatus::Ready;
}

std::string print_job_name(Report report, std::string_view file) {
    std::string name = "NOTIONEX " + std::string(look_of(report).job);
    if (!file.empty())
        name += " - " + path_basename(std::string(file));
    return name;
}

void print_active_file(Program& program, Report report, FilePages pages) {
    PrintSession session(program, report);
    if (session.ready()) {
        const std::string path = active_file_path(program);
        // A report only reads the file: one that cannot be written is read
        // all the same.
        if (program.active_card.open(CardOpenMode::OpenOrCreate, path, program.ideas) != OpenStatus::Success)
            (void)program.active_card.open(CardOpenMode::ReadOnly, path, program.ideas);
        pages(session.line(), program.active_card, program.ideas,
              [&session] { return session.stop_requested(); });
        session.finish();
    }
    close_active_file(program);
}

PrintSession::PrintSession(Program& program, Report report)
    : m_program(program),
      m_report(report),
      m_line(
          port_of(program),
          [&display = program.display](std::string_view reason) {
              return ask_about_device_error(display, reason);
          },
          [this] { return stop_requested(); }) {
    Display& d = program.display;
    if (report == Report::Titles) {
        d.recolour_pair().a = kTitlesColourA;
        d.recolour_pair().b = kTitlesColourB;
    }
    if (check_printer(port_of(program)) == PrinterStatus::NotReady) {
        show_printer_error_panel(program, port_of(program).reason());
        return;
    }
    m_ready = true;
    draw_notice(d, report);
    m_notice_open = true;
    m_line.begin_job(print_job_name(report, active_file_path(program)));
}

PrintSession::~PrintSession() {
    if (m_ready)
        port_of(m_program).cancel_job();
    close_notice();
}

void PrintSession::close_notice() {
    if (!m_notice_open)
        return;
    close_message_panel(m_program.display, print_notice_panel(m_report));
    m_program.display.flush();
    m_notice_open = false;
}

bool PrintSession::stop_requested() {
    if (m_stopped)
        return true;
    Display& d = m_program.display;
    const Key waiting = d.peek_key().key.key;
    if (waiting == Key::Esc) {
        (void)d.poll_key(WithMouse::No);
        m_stopped = true;
    } else if (waiting == Key::None && !d.presenter().scripted() && d.wait_for_input(0)) {
        // Something other than a key is waiting: taking it throws when it is
        // the window's close. The report stops there, what was sent is still
        // handed on, and the close is put back for the screen that waits next,
        // which ends the program. (A script that has run out asks for a quit
        // too, but that is the script's end, not a user's close: a scripted
        // report prints to its end.)
        try {
            (void)d.poll_key(WithMouse::No);
        } catch (const QuitRequested&) {
            d.unget_event(InputEvent::quit());
            m_stopped = true;
        }
    }
    return m_stopped;
}

void PrintSession::finish() {
    if (!m_ready) {
        close_notice();
        return;
    }
    m_line.end_job();
    close_notice();
    m_ready = false;
    const PrintOutcome outcome = !m_line.printed()                   ? PrintOutcome::NothingPrinted
                                 : m_stopped || m_line.was_stopped() ? PrintOutcome::Stopped
                                                                     : PrintOutcome::Printed;
    show_printed_note(m_program, outcome, port_of(m_program).place());
}

}  // namespace notionex
