// " Quick Find ": a search as you type over the main screen. Each key narrows a
// live list of the active file's ideas whose date, category, title or
// description hold the typed text; the arrows, the page keys and the wheel
// move in it, Enter shows the highlighted idea on the view-only screen, Ctrl+E
// opens it on the edit screen, Esc closes.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "cards/count_text.h"
#include "cards/idea_card.h"
#include "cards/quick_find_index.h"
#include "common/active_file.h"
#include "finding/find_flows.h"
#include "finding/find_screens.h"
#include "finding/found_ideas_list.h"
#include "platform/display/screen_loop.h"
#include "platform/text/dos_charset.h"

namespace notionex {
namespace {

// The window over the main screen; pixels are relative to its top-left cell.
constexpr CellRect kWindow{2, 3, 41, 76};
constexpr std::string_view kWindowTitle = " Quick Find ";
constexpr CellRect kTitleBar{0, 0, 1, 73};
constexpr PixelRect kBackground{2, 16, 589, 317};
constexpr ColourNumber kBackgroundColour{4};

// The line the query is typed into, in the field face.
constexpr PanelText kFindLabel[] = {{FontId::HelvNarrow12, 16, 25, "Find:"}};
constexpr PixelRect kFindLabelGround{2, 18, 54, 38};
constexpr PixelRect kQueryFrame{56, 22, 577, 36};
constexpr PixelRect kQueryGround{57, 23, 576, 35};
constexpr int kQueryX = 60, kQueryY = 26;
constexpr size_t kQueryMax = 63;  // the cursor's cell after them still on the ground

// How many ideas the list holds now.
constexpr PixelRect kCountGround{14, 40, 577, 52};
constexpr FontId kCountFont = FontId::HelvNarrow12;
constexpr int kCountX = 16, kCountY = 42;

// The list: one idea a line, the highlighted one framed.
constexpr PixelRect kListFrame{14, 56, 577, 295};
constexpr PixelRect kListGround{15, 57, 576, 294};
constexpr int kLineX = 18, kFirstLineY = 60, kLinePitch = 10;
// A pixel row between the frame round the highlighted line and its neighbours.
constexpr int kVisibleLines = 23;
// Columns of a line: title, category, and where the match lies (the date
// when it lies in the title or the category), in characters.
constexpr size_t kTitleWidth = 25, kCategoryWidth = 12, kContextWidth = 28, kGap = 2;

constexpr PixelRect kHintGround{14, 299, 577, 312};
constexpr PanelText kHint[] = {
    {FontId::HelvNarrow8pt, 16, 302,
     "Type to narrow the list.   Up, Down, PgUp, PgDn: move.   Enter: view.   Ctrl+E: edit.   Esc: close."}};
constexpr std::string_view kNoIdeas = "No idea of this file holds this text.";

// --- What a line shows -----------------------------------------------------

struct Column {
    std::string text;  // exactly `width` characters
    int mark_from = -1;
    int mark_len = 0;
};

// The marks of a column that shows only part of its text: « where text
// before it is left out, » where text after it is.
constexpr char kMoreBefore = '\xAE', kMoreAfter = '\xAF';

// `width` characters of `text` for a column; when the match lies in it, it is
// marked, and the column starts late enough to show it whole. A column that
// leaves text out says so at that end.
Column column(std::string_view text, size_t width, int match_at = -1, size_t match_len = 0) {
    Column c;
    size_t start = 0;
    // The room the match may end in: the last cell holds » when text runs on.
    const size_t room = text.size() <= width ? width : width - 1;
    if (match_at >= 0 && static_cast<size_t>(match_at) + match_len > room)
        start =
            std::min(static_cast<size_t>(match_at), static_cast<size_t>(match_at) + match_len + 2 - width);
    c.text = std::string(text.substr(std::min(start, text.size()), width));
    c.text.resize(width, ' ');
    for (char& ch : c.text)
        if (static_cast<uint8_t>(ch) < 32)
            ch = ' ';
    const bool cut_before = start > 0, cut_after = text.size() > start + width;
    if (cut_before)
        c.text.front() = kMoreBefore;
    if (cut_after)
        c.text.back() = kMoreAfter;
    if (match_at >= 0) {
        const int first = cut_before ? 1 : 0, end = static_cast<int>(width) - (cut_after ? 1 : 0);
        const int from = std::max(first, match_at - static_cast<int>(start));
        const int to = std::min(end, match_at - static_cast<int>(start) + static_cast<int>(match_len));
        if (from < to) {
            c.mark_from = from;
            c.mark_len = to - from;
        }
    }
    return c;
}

struct Line {
    std::string text;
    int mark_from = -1;  // the matched characters, inverted
    int mark_len = 0;
};

Line line_of(const std::array<std::string, 4>& texts, const QuickFindHit& hit, size_t query_len) {
    const auto text = [&](QuickField f) { return std::string_view(texts[static_cast<size_t>(f)]); };
    const auto at = [&](QuickField f) { return hit.field == f && query_len > 0 ? int(hit.offset) : -1; };
    Column cols[3] = {column(text(QuickField::Title), kTitleWidth, at(QuickField::Title), query_len),
                      column(text(QuickField::Category), kCategoryWidth, at(QuickField::Category), query_len),
                      {}};
    if (hit.field == QuickField::Description && query_len > 0) {
        // The description line the match lies in, shown as far as it goes
        // with the match in view.
        const std::string_view desc = text(QuickField::Description);
        const size_t before = desc.rfind('\r', hit.offset);
        const size_t line_start = before == std::string_view::npos ? 0 : before + 1;
        std::string_view line = desc.substr(line_start);
        line = line.substr(0, line.find('\r'));
        cols[2] = column(line, kContextWidth, int(hit.offset - line_start), query_len);
    } else {
        cols[2] = column(text(QuickField::Date), kContextWidth, at(QuickField::Date), query_len);
    }
    Line line;
    const size_t widths[3] = {kTitleWidth + kGap, kCategoryWidth + kGap, 0};
    size_t x = 0;
    for (int i = 0; i < 3; ++i) {
        if (cols[i].mark_from >= 0) {
            line.mark_from = static_cast<int>(x) + cols[i].mark_from;
            line.mark_len = cols[i].mark_len;
        }
        line.text += cols[i].text;
        line.text.append(i < 2 ? kGap : 0, ' ');
        x += cols[i].text.size() + (widths[i] ? kGap : 0);
    }
    return line;
}

// --- The state of the window -----------------------------------------------

struct QuickFind {
    QuickFind(Program& p, FindLists& lists) : program(p), index(lists.quick_find_index) {}
    Program& program;
    QuickFindIndex& index;  // the program's, kept from one quick find to the next
    uint32_t unread = 0;    // the cards after those in the index, which could not be read
    std::string query;
    std::vector<QuickFindHit> hits;
    int highlighted = 0;  // 0-based line of `hits`
    int top = 0;          // first line shown

    void narrow(const std::string& previous) {
        const bool narrower =
            query.size() > previous.size() && query.starts_with(previous) && !previous.empty();
        hits = index.search(query, narrower ? &hits : nullptr);
        highlighted = 0;
        top = 0;
    }
    // What a card shows, read from the file (the index keeps only what it
    // searches).
    std::array<std::string, 4> texts(uint32_t card) const {
        (void)program.active_card.move(MoveMode::ToNumber, card);
        if (program.active_card.read() != CardStatus::Success)
            return {};
        return quick_find_texts(IdeaCard(program.ideas));
    }
    // Reads the active file's ideas into the index (the file is open). The
    // index of the quick find before is taken up again while the file is as
    // it was then; else the file is read anew. A card that cannot be read
    // ends the list there, and the count says how many were left out (the
    // next quick find reads the file again).
    void load() {
        unread = 0;
        if (!index.holds(program.active_card) && index.load(program.active_card) != CardStatus::Success)
            unread = program.active_card.count_and_position().count - index.card_count();
    }
    // Reads the active file again after it was closed, keeping the query and
    // the highlight's line as far as the list still goes; false when the
    // file cannot be opened (its panel said why).
    bool reload() {
        if (!open_active_file(program, FileUse::Read))
            return false;
        const int line = highlighted;
        load();
        hits = index.search(query);
        move_to(line);
        return true;
    }
    void move_to(int line) {
        const int last = static_cast<int>(hits.size()) - 1;
        highlighted = std::clamp(line, 0, std::max(last, 0));
        if (highlighted < top)
            top = highlighted;
        if (highlighted >= top + kVisibleLines)
            top = highlighted - kVisibleLines + 1;
    }
};

// --- Drawing ---------------------------------------------------------------

void draw_frame(Display& d) {
    d.invert_cells(kTitleBar);
    d.fill(kBackground, kBackgroundColour);
    draw_texts(d, kFindLabel);
    d.frame(kQueryFrame, FrameStyle::One);
    d.frame(kListFrame, FrameStyle::One);
    d.fill(kHintGround, kBackgroundColour);
    draw_texts(d, kHint);
}

void draw_query(Display& d, const QuickFind& q) {
    d.fill(kQueryGround, ColourNumber{16});
    d.select_font(kFieldFont);
    d.draw_text(kQueryX, kQueryY, q.query);
    // The cursor: the cell after the typed text, inverted.
    const int cx = kQueryX + static_cast<int>(q.query.size()) * 8;
    d.invert({cx, kQueryY, cx + 7, kQueryY + 7});
}

void draw_count(Display& d, const QuickFind& q) {
    d.fill(kCountGround, kBackgroundColour);
    const std::string text = quick_find_count_text(q.hits.size(), q.index.card_count(), q.unread);
    std::array<PanelText, 1> texts;
    draw_texts(d, quick_find_count(text, texts).texts);
}

void draw_list(Display& d, const QuickFind& q) {
    d.fill(kListGround, ColourNumber{16});
    d.select_font(kFieldFont);
    if (q.hits.empty()) {
        d.draw_text(kLineX, kFirstLineY, kNoIdeas);
        return;
    }
    for (int i = 0; i < kVisibleLines && q.top + i < static_cast<int>(q.hits.size()); ++i) {
        const int y = kFirstLineY + i * kLinePitch;
        const QuickFindHit& hit = q.hits[static_cast<size_t>(q.top + i)];
        const Line line = line_of(q.texts(hit.card), hit, q.query.size());
        d.draw_text(kLineX, y, line.text);
        if (line.mark_from >= 0 && line.mark_len > 0)
            d.invert(
                {kLineX + line.mark_from * 8, y, kLineX + (line.mark_from + line.mark_len) * 8 - 1, y + 7});
        if (q.top + i == q.highlighted)
            d.frame({kListGround.x1, y - 1, kListGround.x2, y + 8}, FrameStyle::One);
    }
}

void draw_all(Display& d, const QuickFind& q) {
    draw_query(d, q);
    draw_count(d, q);
    draw_list(d, q);
    d.flush();
}

// The line under a click (absolute pixels), or -1.
int line_at(const Display& d, const QuickFind& q, int x, int y) {
    const int ox = d.origin_col() * kCellSize, oy = d.origin_row() * kCellSize;
    if (!kListGround.contains(x - ox, y - oy))
        return -1;
    const int i = (y - oy - kFirstLineY + 1) / kLinePitch;
    const int line = q.top + i;
    return i >= 0 && i < kVisibleLines && line < static_cast<int>(q.hits.size()) ? line : -1;
}

// Shows the idea of the highlighted line on the view-only screen, which may
// take it for printing. The screen under the window is put back afterwards.
ViewEnd view(Program& p, QuickFind& q, const FindSession& find) {
    Display& d = p.display;
    const QuickFindHit& hit = q.hits[static_cast<size_t>(q.highlighted)];
    d.close_window(kWindow);
    const PixelRect screen{0, 0, kScreenWidth - 1, kScreenHeight - 1};
    const std::vector<uint8_t> under = d.save_pixels(screen);
    (void)p.active_card.move(MoveMode::ToNumber, hit.card);
    (void)p.active_card.read();
    const ViewEnd end = p.found_idea_screens.show_listed(p, find);
    d.restore_pixels(screen, under);
    d.open_window(kWindow, kWindowTitle);
    draw_frame(d);
    return end;
}

// Opens the idea of the highlighted line on the edit screen, and then the
// quick find again over the screen it covered, its list made anew from what
// the file holds now (the edit may have changed or deleted the idea), the
// same line highlighted. The file is opened again to be changed: one that can
// only be read, or that another program is changing, says why in its panel
// and nothing is edited. False when the file cannot be read again: the quick
// find is then closed, and the active file with it.
bool edit(Program& p, FindLists& lists, QuickFind& q) {
    Display& d = p.display;
    const uint32_t card = q.hits[static_cast<size_t>(q.highlighted)].card;
    d.close_window(kWindow);
    const PixelRect screen{0, 0, kScreenWidth - 1, kScreenHeight - 1};
    const std::vector<uint8_t> under = d.save_pixels(screen);
    close_active_file(p);
    if (open_active_file(p, FileUse::Change)) {
        FindSession find(FindPurpose::Edit, lists);
        // Found by a search: no "More Edits?" follows, as after the text search.
        find.found_via = FoundVia::Title;
        find.card_count = p.active_card.count_and_position().count;
        (void)p.active_card.move(MoveMode::ToNumber, card);
        if (p.active_card.read() == CardStatus::Success)
            (void)p.found_idea_screens.edit_chosen(p, find);
        close_active_file(p);
    }
    d.restore_pixels(screen, under);
    d.flush();
    if (!q.reload())
        return false;
    d.open_window(kWindow, kWindowTitle);
    draw_frame(d);
    return true;
}

}  // namespace

std::string quick_find_count_text(size_t shown, uint32_t cards, uint32_t unread) {
    std::string text = std::to_string(shown) + " of " + counted(cards, "idea");
    if (unread != 0)
        text += "; " + std::to_string(unread) + " more could not be read";
    return text;
}

TextsAmongObjects quick_find_label() {
    return {kFindLabel, kFindLabelGround, 0, 0};
}

TextsAmongObjects quick_find_hint() {
    return {kHint, kHintGround, 0, 0};
}

TextsAmongObjects quick_find_count(std::string_view count, std::array<PanelText, 1>& texts) {
    texts = {{{kCountFont, kCountX, kCountY, count}}};
    return {texts, kCountGround, 0, 0};
}

ChosenIdea run_quick_find(Program& p, FindLists& lists) {
    if (!open_active_file(p, FileUse::Read))
        return {};
    Display& d = p.display;
    QuickFind q(p, lists);
    q.load();
    q.hits = q.index.search(q.query);

    // The view screen offers to print the idea, as after a find for Print
    // Selected; the edit screen is Ctrl+E's.
    const FindSession find(FindPurpose::PrintSelected, lists);
    ChosenIdea chosen{FoundVia::List, 0, OnOff::Off};

    d.open_window(kWindow, kWindowTitle);
    draw_frame(d);
    for (;;) {
        draw_all(d, q);
        InputEvent ev;
        try {
            ev = d.wait_event();
        } catch (const QuitRequested&) {
            d.close_window(kWindow);
            throw;
        }
        bool open = false;
        if (ev.type == InputEvent::Type::Click) {
            const int line = line_at(d, q, ev.x, ev.y);
            if (line >= 0) {
                open = line == q.highlighted;
                q.move_to(line);
            }
        } else if (ev.type == InputEvent::Type::Wheel) {
            // The wheel moves the highlight by the lines it turned.
            q.move_to(q.highlighted + ev.line);
        } else if (ev.type == InputEvent::Type::Key) {
            const KeyPress& k = ev.key;
            const std::string previous = q.query;
            if (k.key == Key::Esc)
                break;
            switch (k.key) {
                case Key::Character:
                    if (is_typeable_dos(k.ch) && q.query.size() < kQueryMax) {
                        q.query += static_cast<char>(k.ch);
                        q.narrow(previous);
                    }
                    break;
                case Key::Backspace:
                    if (!q.query.empty()) {
                        q.query.pop_back();
                        q.narrow(previous);
                    }
                    break;
                case Key::Up:
                    q.move_to(q.highlighted - 1);
                    break;
                case Key::Down:
                    q.move_to(q.highlighted + 1);
                    break;
                case Key::PageUp:
                    q.move_to(q.highlighted - kVisibleLines);
                    break;
                case Key::PageDown:
                    q.move_to(q.highlighted + kVisibleLines);
                    break;
                case Key::Home:
                    q.move_to(0);
                    break;
                case Key::End:
                    q.move_to(static_cast<int>(q.hits.size()) - 1);
                    break;
                case Key::Enter:
                    open = true;
                    break;
                case Key::Control:
                    if (is_control_key(k, 'E') && !q.hits.empty() && !edit(p, lists, q))
                        return chosen;
                    break;
                default:
                    break;
            }
        }
        const ViewEnd end = open && !q.hits.empty() ? view(p, q, find) : ViewEnd::Viewed;
        if (end == ViewEnd::PrintIt) {
            chosen.card_no = q.hits[static_cast<size_t>(q.highlighted)].card;
            chosen.print_chosen = OnOff::On;
            break;
        }
        // The file was closed to change it (an idea of the trash put back): it
        // is read again, and the list shows what it holds now.
        if (end == ViewEnd::FileClosed && !q.reload())
            break;
    }
    d.close_window(kWindow);
    d.flush();
    return chosen;
}

}  // namespace notionex
