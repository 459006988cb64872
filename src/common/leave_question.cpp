// The question before unsaved typing on the Add or Edit screen is left.
#include "common/leave_question.h"

#include "common/common_catalogue.h"
#include "common/common_lists.h"
#include "common/idea_form.h"
#include "platform/display/screen_loop.h"

namespace notionex {
namespace {

// Pixels relative to the panel.
constexpr CellRect kPanel{13, 12, 28, 67};
// Cell relative to the panel. Both the coloured faces and the button list that ask_in_panel places
// start from it, so moving it moves the two together.
constexpr PanelCell kButtons{11, 3};
constexpr int kLeaveCol = 18, kGoBackCol = 42;  // of the question list

constexpr PanelText kContinueText[] = {
    {FontId::HelvNarrow12, 20, 18,
     "What you typed on this card has not been saved.\r\rSave it before you leave, leave without "
     "saving (it is\rthen gone), or go back to the card?"}};
constexpr PanelText kClosingText[] = {
    {FontId::HelvNarrow12, 20, 18,
     "The window is closing, and what you typed on this card\rhas not been saved.  If you leave "
     "without saving, it is\rkept as a draft and offered at the next start."}};

// With 8-pixel cells, the middle face (column 18, 22 cells wide) starts at cell 3 + 18 = 21 and so
// spans x 21 * 8 - 4 = 164 to 43 * 8 + 3 = 347. The first face ends at 155 and the third starts at
// 356, which leaves 8 pixels between neighbours.
constexpr PixelRect face_of(int col_in_list, int cols) {
    return question_button_face(kButtons, col_in_list, cols);
}
constexpr PanelFace kFaces[] = {{face_of(0, 16), ColourNumber{11}},
                                {face_of(kLeaveCol, 22), ColourNumber{13}},
                                {face_of(kGoBackCol, 9), ColourNumber{11}}};

constexpr MessagePanel kContinueQuestion{kPanel, PanelStyle::Message, kContinueText, kFaces, kButtons};
constexpr MessagePanel kClosingQuestion{kPanel, PanelStyle::Message, kClosingText, kFaces, kButtons};

constexpr NamedPanel kPanels[] = {
    {"Add or Edit: Continue with unsaved typing", &kContinueQuestion, PanelButtons::LeaveQuestion},
    {"Add or Edit: the window closing on unsaved typing", &kClosingQuestion, PanelButtons::LeaveQuestion},
};

}  // namespace

// Whatever is not one of the two buttons tested here, Esc included, comes out as GoBack, so the
// answer that gives up no typing is the default.
LeaveAnswer ask_before_leaving(Program& p, LeaveReason why) {
    ObjectList question = make_leave_question_list();
    const Choice answer =
        ask_in_panel(p, why == LeaveReason::Closing ? kClosingQuestion : kContinueQuestion, question);
    if (answer.is(question, kSaveThisIdea))
        return LeaveAnswer::Save;
    if (answer.is(question, kLeaveWithoutSaving))
        return LeaveAnswer::Leave;
    return LeaveAnswer::GoBack;
}

bool is_save_key(const Choice& choice) {
    // The key is read only once the choice is known to be one.
    return choice.is_key() && is_control_key(choice.key_press(), 'S');
}

std::optional<Choice> run_card_loop(Program& p, ObjectList& form, ScreenLoopWatcher& watcher,
                                    const Choice& focus, const std::function<bool()>& unsaved,
                                    const std::function<bool()>& save) {
    try {
        return run_screen_loop(p.display, form, focus, DrawFirst::Yes, watcher);
    } catch (const QuitRequested&) {
        Presenter& presenter = p.display.presenter();
        // unsaved() is tested first, so the quit is withdrawn only when there is something to ask
        // about. If it cannot be withdrawn, the same exception goes on to the caller.
        if (!unsaved() || !presenter.withdraw_quit())
            throw;
    }
    // This stands outside the try, so a QuitRequested thrown while the question is up is not
    // caught here and passes to the caller.
    const LeaveAnswer answer = ask_before_leaving(p, LeaveReason::Closing);
    // save() runs only for the Save answer. If it returns false, control falls through to the
    // empty result and the card stays open.
    if (answer == LeaveAnswer::Leave || (answer == LeaveAnswer::Save && save())) {
        // The request was withdrawn above to let the question run, so it is put back before the
        // exception is thrown anew.
        p.display.presenter().renew_quit();
        throw QuitRequested{};
    }
    return std::nullopt;
}

Choice ask_on_continue(Program& p, const ObjectList& form, const std::function<bool()>& save) {
    const Choice leave = Choice::object(form.name, std::string(idea_form::kContinue));
    switch (ask_before_leaving(p, LeaveReason::Continue)) {
        case LeaveAnswer::Save:
            // A save that did not happen (no title, a full disk) has said why;
            // the card comes back as the user left it.
            return save() ? leave : Choice::resume(form.name);
        case LeaveAnswer::Leave:
            return leave;
        case LeaveAnswer::GoBack:
            break;
    }
    // Back where the user was, the cursor where it stood: what they type next
    // goes on from there.
    return Choice::resume(form.name);
}

// The span points at a constant array that lasts as long as the program, so callers may keep it.
std::span<const NamedPanel> leave_question_panels() {
    return kPanels;
}

}  // namespace notionex
