/*
 * Turns a text script into a list of steps and plays them back as input events, with time passing
 * on a virtual clock and shots written as PNG files. parse_script checks the whole text first; the
 * presenter then walks the list with one cursor, m_next, which next(), wait_for_input and
 * peek_event share. m_waited holds how much of the `wait` at the cursor has already passed, and
 * whichever method consumes that step sets it back to 0. Shots are taken of the buffer given to
 * attach(), so it has to be called before the first shot is reached.
 */
#include "platform/display/headless_presenter.h"

#include <unistd.h>

#include <charconv>
#include <sstream>

#include "platform/base/file_system.h"
#include "platform/display/png_writer.h"
#include "platform/text/dos_charset.h"

namespace notionex {
namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// The whole of `s` must be the number: "12x" stops at the x and fails the end check, and "+5"
// fails because from_chars takes no plus sign. A number too large for an int fails through ec.
// After "12x" `*out` already holds 12, so it counts only when the result is true.
bool parse_int(std::string_view s, int* out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), *out);
    return ec == std::errc() && p == s.data() + s.size();
}

// The words are views into `s`, so they last only as long as its text does. Runs of blanks give no
// empty words.
std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
            ++i;
        size_t j = i;
        while (j < s.size() && s[j] != ' ' && s[j] != '\t')
            ++j;
        if (j > i)
            out.push_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

// The name is joined to the shots directory, where a slash would lead into another directory.
bool valid_shot_name(std::string_view name) {
    if (name.empty() || name == "." || name == "..")
        return false;
    for (char c : name)
        if (c == '/' || c == '\0')
            return false;
    return true;
}

}  // namespace

// After a failure `*out` still holds the steps of the lines before the bad one, so the result has
// to be checked before the steps are used.
bool parse_script(const std::string& text, std::vector<ScriptStep>* out, std::string* error) {
    out->clear();
    std::istringstream in(text);
    std::string raw;
    int line_no = 0;
    const auto fail = [&](const std::string& why) {
        *error = "line " + std::to_string(line_no) + ": " + why;
        return false;
    };
    while (std::getline(in, raw)) {
        ++line_no;
        std::string_view line = raw;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Two views of the line are kept: `t` without outer blanks for splitting into words, and
        // `line` for the commands whose text keeps its blanks.
        const std::string_view t = trim(line);
        if (t.empty() || t.front() == '#')
            continue;
        const auto w = words(t);
        // `t` is not empty and starts with a non-blank, so there is at least one word.
        const std::string_view cmd = w[0];
        ScriptStep step;
        step.line = line_no;
        if (cmd == "key") {
            if (w.size() < 2 || w.size() > 3)
                return fail("usage: key NAME [COUNT]");
            KeyPress k;
            if (!parse_key_name(w[1], &k))
                return fail("unknown key '" + std::string(w[1]) + "'; the keys are " + key_names());
            int count = 1;
            // The count is read only when a third word stands there; otherwise it stays 1.
            if (w.size() == 3 && (!parse_int(w[2], &count) || count < 1 || count > 100000))
                return fail("bad count '" + std::string(w[2]) + "'");
            step.kind = ScriptStep::Kind::Key;
            step.key = k;
            // A repeated key becomes separate steps: `key Down 3` adds three, so next() hands out
            // one press at a time.
            for (int i = 0; i < count; ++i)
                out->push_back(step);
        } else if (cmd == "type") {
            // The rest of the line after "type " is typed as it stands, blanks included.
            const size_t at = line.find("type");
            // Only blanks can stand before the command, so find gives its start. For "  type ab",
            // `at` is 2, the rest from index 6 is " ab", and dropping one blank leaves "ab".
            std::string_view rest = line.substr(at + 4);
            if (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
                rest.remove_prefix(1);
            size_t pos = 0;
            while (pos < rest.size()) {
                const size_t start = pos;
                const char32_t cp = next_utf8(rest, &pos);
                // The column counts bytes from 1. With "type ab" and a bad byte after it, `at` is
                // 0 and `start` is 2, which gives column 8.
                if (cp == 0xFFFFFFFF) {
                    *error = "line " + std::to_string(line_no) + ": malformed UTF-8 at column " +
                             std::to_string(at + 6 + start);
                    return false;
                }
                const auto code = dos_from_unicode(cp);
                if (!code || !is_typeable_dos(*code))
                    continue;  // refused, as the keyboard would
                step.kind = ScriptStep::Kind::Key;
                step.key = make_key(Key::Character, *code);
                out->push_back(step);
            }
        } else if (cmd == "paste") {
            const size_t at = line.find("paste");
            std::string_view rest = line.substr(at + 5);
            if (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
                rest.remove_prefix(1);
            std::string text;
            // A backslash pair is consumed as a whole, so two backslashes followed by n give a
            // backslash and an n, not a line break. A backslash before another character, or at
            // the end of the line, stays as it is.
            for (size_t i = 0; i < rest.size(); ++i) {
                if (rest[i] == '\\' && i + 1 < rest.size() && (rest[i + 1] == 'n' || rest[i + 1] == '\\')) {
                    text.push_back(rest[++i] == 'n' ? '\n' : '\\');
                    continue;
                }
                text.push_back(rest[i]);
            }
            step.kind = ScriptStep::Kind::Paste;
            step.name = std::move(text);
            out->push_back(step);
        } else if (cmd == "wheel") {
            int lines = 0;
            if (w.size() != 2 || !parse_int(w[1], &lines) || lines == 0 || lines < -1000 || lines > 1000)
                return fail("usage: wheel N (lines, -1000 to 1000 but not 0; negative: up)");
            step.kind = ScriptStep::Kind::Wheel;
            step.x = lines;
            out->push_back(step);
        } else if (cmd == "click") {
            int x = 0, y = 0;
            if (w.size() != 3 || !parse_int(w[1], &x) || !parse_int(w[2], &y))
                return fail("usage: click X Y");
            if (x < 0 || x >= kScreenWidth || y < 0 || y >= kScreenHeight)
                return fail("click outside the 640 x 350 screen");
            step.kind = ScriptStep::Kind::Click;
            step.x = x;
            step.y = y;
            out->push_back(step);
        } else if (cmd == "choose") {
            const size_t at = line.find("choose");
            std::string_view name = line.substr(at + 6);
            if (!name.empty() && (name.front() == ' ' || name.front() == '\t'))
                name.remove_prefix(1);
            // The length test keeps a lone quote as a name of its own; an empty pair of quotes
            // leaves nothing and is refused below.
            if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
                name = name.substr(1, name.size() - 2);
            if (name.empty())
                return fail("usage: choose NAME (the object's name, or \"NAME\" when it ends in blanks)");
            step.kind = ScriptStep::Kind::Choose;
            step.name = std::string(name);
            out->push_back(step);
        } else if (cmd == "shot") {
            if (w.size() != 2 || !valid_shot_name(w[1]))
                return fail("usage: shot NAME (no slashes)");
            step.kind = ScriptStep::Kind::Shot;
            step.name = std::string(w[1]);
            out->push_back(step);
        } else if (cmd == "wait") {
            int ms = 0;
            if (w.size() != 2 || !parse_int(w[1], &ms) || ms < 1 || ms > 3600000)
                return fail("usage: wait MS (1 to 3600000 milliseconds)");
            step.kind = ScriptStep::Kind::Wait;
            step.ms = ms;
            out->push_back(step);
        } else if (cmd == "crash") {
            if (w.size() != 1)
                return fail("usage: crash");
            step.kind = ScriptStep::Kind::Crash;
            out->push_back(step);
        } else {
            return fail("unknown command '" + std::string(cmd) + "'");
        }
    }
    return true;
}

// The clock is held by reference and has to outlive the presenter; the steps are the presenter's
// own.
HeadlessPresenter::HeadlessPresenter(std::vector<ScriptStep> steps, VirtualClock& clock,
                                     std::string shots_dir)
    : m_steps(std::move(steps)), m_clock(clock), m_shots_dir(std::move(shots_dir)) {}

// Frames are only counted here; shots read the attached buffer instead.
void HeadlessPresenter::present(const FrameBuffer&) {
    ++m_presents;
}

// Steps that yield no event, shots and waits, are carried out on the way to the next one that
// does. Once the steps run out, each further call returns a quit event.
InputEvent HeadlessPresenter::next() {
    while (m_next < m_steps.size()) {
        const ScriptStep& step = m_steps[m_next++];
        switch (step.kind) {
            case ScriptStep::Kind::Key:
                return InputEvent::of_key(step.key);
            case ScriptStep::Kind::Click:
                return InputEvent::click(step.x, step.y);
            case ScriptStep::Kind::Choose:
                return InputEvent::choose(step.name, step.line);
            case ScriptStep::Kind::Shot:
                take_shot(step);
                break;
            case ScriptStep::Kind::Paste:
                // The clipboard is filled before the key press is returned, so the text is there
                // when the program handles Ctrl+V.
                clipboard().set_text(step.name);
                return InputEvent::of_key(make_key(Key::Control, 'V'));
            case ScriptStep::Kind::Wheel:
                return InputEvent::wheel(step.x);
            case ScriptStep::Kind::Crash:
                // A power cut: nothing is closed, flushed or cleaned up.
                _exit(70);
            case ScriptStep::Kind::Wait:
                // Only the remainder passes: a `wait 500` of which wait_for_input has used 200
                // sleeps 300 here.
                m_clock.sleep_ms(step.ms - m_waited);
                m_waited = 0;
                break;
        }
    }
    return InputEvent::quit();
}

// Without an attached buffer the shot is skipped silently. A failed write does not stop the
// script, and only the first error is kept.
void HeadlessPresenter::take_shot(const ScriptStep& step) {
    if (!m_fb)
        return;
    std::string error;
    if (!write_png(path_join(m_shots_dir, step.name + ".png"), *m_fb, &error) && m_shot_error.empty())
        m_shot_error = error;
}

bool HeadlessPresenter::wait_for_input(int ms) {
    // A screen that waits a while for input (a note shown for a moment) is
    // waiting for input: the shots that stand next are taken of it.
    while (m_next < m_steps.size() && m_steps[m_next].kind == ScriptStep::Kind::Shot)
        take_shot(m_steps[m_next++]);
    // Successive waits are charged against the same `ms`. With `wait 100`, `wait 50` and an `ms`
    // of 120, the first is used up, 20 of the second pass and the result is false; the next call
    // finds 30 left.
    while (m_next < m_steps.size() && m_steps[m_next].kind == ScriptStep::Kind::Wait) {
        const int left = m_steps[m_next].ms - m_waited;
        // A wait that ends exactly at `ms` is consumed, so input that comes right at the limit
        // still counts as in time.
        if (left > ms) {
            m_clock.sleep_ms(ms);
            m_waited += ms;
            return false;
        }
        m_clock.sleep_ms(left);
        ms -= left;
        m_waited = 0;
        ++m_next;
    }
    return true;
}

InputEvent HeadlessPresenter::wait_event() {
    return next();
}

// This returns an event each time, a quit at the end of the script, and passes any waits before it
// on the clock.
std::optional<InputEvent> HeadlessPresenter::poll_event() {
    return next();
}

// The event is consumed, not just looked at. With the three step kinds below ruled out, next()
// returns at once without sleeping or taking a shot.
std::optional<InputEvent> HeadlessPresenter::peek_event() {
    // A `wait` next is time in which no input comes: nothing is waiting yet.
    if (m_next < m_steps.size() &&
        (m_steps[m_next].kind == ScriptStep::Kind::Shot || m_steps[m_next].kind == ScriptStep::Kind::Crash ||
         m_steps[m_next].kind == ScriptStep::Kind::Wait))
        return std::nullopt;
    return next();
}

// The first refusal is kept, since later ones may only follow from it. The line number is the one
// next() put into the event.
void HeadlessPresenter::refuse_choice(const InputEvent& ev, const std::string& why) {
    if (m_script_error.empty())
        m_script_error = "line " + std::to_string(ev.line) + ": " + why;
}

// A pause leaves m_waited alone, so it does not shorten a `wait` that stands next in the script.
void HeadlessPresenter::pause_ms(int ms) {
    m_clock.sleep_ms(ms);
}

}  // namespace notionex
