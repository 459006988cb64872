// The help window " NOTIONEX  -  Help!! " with the page of the box chosen on
// the help map: one or two screens, each ended by Continue.
#include "help/help_pages.h"

#include <algorithm>

#include "common/common_lists.h"
#include "help/help_map.h"
#include "help/help_texts.h"

namespace notionex {
namespace {

constexpr std::string_view kTitle = " NOTIONEX  -  Help!! ";
constexpr PixelRect kBackground{2, 16, 573, 318};
constexpr ColourNumber kBackgroundColour{4};
constexpr CellRect kTitleBar{0, 0, 1, 71};
constexpr PixelRect kTitleFrame{0, 1, 575, 14};
// With cells of 8 pixels, rows 4 to 36 and columns 2 to 69 cover x 16 to 559 and y 32 to 295,
// exactly kHelpPageFrame. The two must change together.
constexpr CellRect kPageArea{4, 2, 36, 69};
constexpr CellRect kPageAreaAtEnd{5, 3, 34, 68};
constexpr PixelRect kContinueFace{475, 296, 564, 312};
// Row 37 lies just below the page frame, so this last button never covers page text, unlike the
// buttons between two screens, which stand inside the page.
constexpr int kContinueRow = 37, kContinueCol = 60;

// Builds the small caption of a picture; the position is in window pixels, like the picture's
// clip, not relative to the picture.
constexpr PanelText label(int x, int y, std::string_view text) {
    return {FontId::HelvNarrow8pt, x, y, text};
}

// --- Overview -------------------------------------------------------------------
const PanelText kOverviewFirstTexts[] = {
    {FontId::HelvNarrow18, 68, 44, help_text::kDedication},
    {FontId::Helv18ptBold, 103, 63, help_text::kMotto},
    {FontId::HelvNarrow8pt, 288, 112, help_text::kConcept},
    {FontId::HelvNarrow12, 63, 137, help_text::kOverviewIntro, TextClip::None, {}, LineSpacing::Tight},
};
const PanelText kOverviewSecondTexts[] = {PanelText::in_cells({6, 4, 34, 67}, help_text::kOverviewMoving)};
// The first screen's button at row 12, column 9 starts at x = 72, y = 96, inside the wipe
// rectangle, so it disappears with the text. The wipe also stays within kHelpPageFrame and leaves
// the frame standing. The second screen names no button and so falls back on the window's own.
const HelpScreen kOverview[] = {
    {kOverviewFirstTexts, {}, {}, PanelCell{12, 9}, {28, 38, 547, 286}},
    {kOverviewSecondTexts},
};

// --- Extra Features -------------------------------------------------------------
const PanelText kQuotesTexts[] = {PanelText::in_cells({5, 3, 34, 68}, help_text::kQuotesAndResources)};
// Each picture sits beside its heading in the text. The second heading is the 15th line, which
// from row 5 lands on row 19, y = 152, and the picture starts at 153. The 12 blanks of indent put
// the words at x = 120, right of both pictures.
constexpr HelpImage kQuotesImages[] = {
    {"quotes", {30, 72, 100, 114}},
    {"resources", {31, 153, 119, 205}},
};
const HelpScreen kQuotes[] = {{kQuotesTexts, kQuotesImages}};

// --- File Manager ---------------------------------------------------------------
const PanelText kFilesTexts[] = {PanelText::in_cells({5, 4, 34, 68}, help_text::kIdeaFiles)};
constexpr HelpImage kFilesImages[] = {{"file_mgr", {496, 123, 562, 173}, label(504, 163, "File Mgr")}};
// A pointer from the end of the short text rows into the File Mgr picture: its end at (508, 144)
// lies inside the clip above.
constexpr PixelLine kFilesLines[] = {{484, 135, 508, 144}};
const HelpScreen kFiles[] = {{kFilesTexts, kFilesImages, kFilesLines}};

// --- Add/Edit -------------------------------------------------------------------
const PanelText kAddTexts[] = {PanelText::in_cells({6, 5, 35, 68}, help_text::kAddingIdeas)};
// The first picture fills the gap left in the opening line. The 43 characters before the gap, from
// column 5, end where x = 384 begins, and the picture starts at 396.
constexpr HelpImage kAddImages[] = {
    {"ideas_column", {396, 35, 466, 80}, label(399, 64, "Add")},
    {"file_mgr", {402, 94, 481, 159}, label(410, 134, "File Mgr")},
};
// Two segments that form one bent pointer, ending at (421, 121) within the File Mgr picture.
constexpr PixelLine kAddLines[] = {{362, 99, 396, 99}, {397, 99, 421, 121}};
const PanelText kEditTexts[] = {PanelText::in_cells({6, 5, 36, 68}, help_text::kEditingIdeas)};
constexpr HelpImage kEditImages[] = {{"ideas_column", {280, 78, 344, 118}, label(282, 108, "Edit")}};
const HelpScreen kAddEdit[] = {
    {kAddTexts, kAddImages, kAddLines, PanelCell{34, 55}, {36, 33, 555, 294}},
    {kEditTexts, kEditImages},
};

// --- Browse/Search --------------------------------------------------------------
const PanelText kViewTexts[] = {PanelText::in_cells({6, 5, 35, 68}, help_text::kViewingIdeas)};
// The text rows beside this picture are broken early, at 36 characters or so, which ends them near
// x = 328, left of the picture's edge at 341.
constexpr HelpImage kViewImages[] = {{"viewing_column", {341, 69, 405, 112}}};
const HelpScreen kView[] = {{kViewTexts, kViewImages}};

// --- Print ----------------------------------------------------------------------
const PanelText kPrintTexts[] = {PanelText::in_cells({6, 5, 35, 68}, help_text::kPrintingIdeas)};
constexpr HelpImage kPrintImages[] = {{"printing_column", {126, 103, 194, 150}}};
const HelpScreen kPrint[] = {{kPrintTexts, kPrintImages}};

// Pages are looked up by object name, so the order does not affect which one opens, but
// help_pages() promises the map's object order to its callers.
const HelpPage kPages[] = {
    {helper_map::kOverview, kOverview}, {helper_map::kQuotesAndResources, kQuotes},
    {helper_map::kPickFile, kFiles},    {helper_map::kAddToFile, kAddEdit},
    {helper_map::kEditFile, kView},     {helper_map::kPrintFile, kPrint},
};

// The form is tested before any name is read, and the list name as well, so that an object of the
// same name in another list finds no page. The map's return button passes both tests but has no
// entry, and also yields null. A page found points into kPages and stays valid for the whole run.
const HelpPage* page_of(const Choice& choice) {
    if (choice.form() != Choice::Form::Object || choice.list_name() != helper_map::kList)
        return nullptr;
    const auto it = std::find_if(std::begin(kPages), std::end(kPages),
                                 [&](const HelpPage& page) { return page.object == choice.object_name(); });
    return it == std::end(kPages) ? nullptr : &*it;
}

void draw_screen(Display& d, const HelpScreen& screen) {
    // The last pixel counts as part of the rectangle, hence the - 1: 72 columns of 8 pixels give
    // 575, the right edge of kTitleFrame.
    const PixelRect window{0, 0, kHelpWindow.cols() * kCellSize - 1, kHelpWindow.rows() * kCellSize - 1};
    for (const PanelText& t : screen.texts)
        draw_panel_text(d, t, window);
    for (const HelpImage& image : screen.images) {
        d.draw_image(image.image, image.clip.x1, image.clip.y1, image.clip);
        if (!image.label.text.empty())
            draw_panel_text(d, image.label, window);
    }
    // Lines are drawn after the pictures because some of them end inside one and would otherwise
    // be covered.
    for (const PixelLine& l : screen.lines)
        d.line(l.x1, l.y1, l.x2, l.y2, LineStyle::One);
    d.flush();
}

// Shows the screens in turn. For Add/Edit the first screen waits at its own button, is wiped, and
// the second is drawn over the cleared ground. A screen without continue_at passes straight on, so
// the last one is still standing when show_help_window runs the final button.
void draw_page(Program& p, const HelpPage& page) {
    Display& d = p.display;
    for (const HelpScreen& screen : page.screens) {
        draw_screen(d, screen);
        if (screen.continue_at) {
            (void)run_continue_button(p.display, screen.continue_at->row, screen.continue_at->col);
            // Wiping has to wait until the button has been run, since the box covers the button as
            // well as the text.
            d.solid_box(screen.wipe);
            d.flush();
        }
    }
}

}  // namespace

// A view of the static table, not a copy; it stays valid as long as the program runs.
std::span<const HelpPage> help_pages() {
    return kPages;
}

// The layers build on each other: the coloured ground, then the title bar, then the page area
// cleared out of that ground and framed. A choice without a page skips only the drawing of the
// page; the window still waits for Continue. The window is opened and closed with the same
// rectangle.
void show_help_window(Program& p, const Choice& chosen) {
    Display& d = p.display;
    d.open_window(kHelpWindow, kTitle);
    d.fill(kBackground, kBackgroundColour);
    d.invert_cells(kTitleBar);
    d.frame(kTitleFrame, FrameStyle::Two);
    d.erase_cells(kPageArea);
    d.frame(kHelpPageFrame, FrameStyle::One);
    d.flush();

    if (const HelpPage* page = page_of(chosen))
        draw_page(p, *page);

    // The face is filled only now, after any buttons inside the page have been run, and before the
    // button that is drawn on it.
    d.fill(kContinueFace, ColourNumber{11});
    (void)run_continue_button(p.display, kContinueRow, kContinueCol);
    d.erase_cells(kPageAreaAtEnd);
    d.close_window(kHelpWindow);
}

}  // namespace notionex
