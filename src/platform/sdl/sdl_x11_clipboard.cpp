#include "platform/sdl/sdl_x11_clipboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>
#include <functional>

namespace notionex {
namespace {

// A connection of its own with a window of its own, so that the transfer never
// meets the events SDL reads on its connection.
class Connection {
  public:
    Connection() : m_display(XOpenDisplay(nullptr)) {
        if (!m_display)
            return;
        m_window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 1, 1, 0, 0, 0);
        XSelectInput(m_display, m_window, PropertyChangeMask);
    }
    ~Connection() {
        if (!m_display)
            return;
        XDestroyWindow(m_display, m_window);
        XCloseDisplay(m_display);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    Display* display() const { return m_display; }
    Window window() const { return m_window; }
    Atom atom(const char* name) const { return XInternAtom(m_display, name, False); }

    // Waits until an event of this window that `wanted` accepts comes, until
    // `deadline`; false when none came by then.
    bool wait_for(const std::function<bool(const XEvent&)>& wanted,
                  std::chrono::steady_clock::time_point deadline, XEvent* out) const {
        for (;;) {
            while (XPending(m_display) > 0) {
                XNextEvent(m_display, out);
                if (out->xany.window == m_window && wanted(*out))
                    return true;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            pollfd fd{ConnectionNumber(m_display), POLLIN, 0};
            (void)poll(&fd, 1, static_cast<int>(left.count()));
        }
    }

  private:
    Display* m_display = nullptr;
    Window m_window = 0;
};

// The property's value, deleted from the window as it is read (a piece of an
// INCR transfer asks for the next one so). False when it cannot be read.
bool take_property(const Connection& c, Atom property, Atom* type, std::string* out) {
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(c.display(), c.window(), property, 0, 0x7FFFFFFF, True, AnyPropertyType, type,
                           &format, &items, &after, &data) != Success)
        return false;
    if (data) {
        const size_t unit = format == 32 ? sizeof(long) : static_cast<size_t>(format / 8);
        out->assign(reinterpret_cast<const char*>(data), items * unit);
        XFree(data);
    } else {
        out->clear();
    }
    return true;
}

// The end of `text` cut to `limit` bytes and to its last whole UTF-8 character.
void cut_to(std::string* text, size_t limit) {
    if (text->size() <= limit)
        return;
    size_t end = limit;
    // Back to the first byte of the character that the cut falls in.
    while (end > 0 && (static_cast<unsigned char>((*text)[end]) & 0xC0) == 0x80)
        --end;
    text->resize(end);
}

// Latin-1 (the STRING target) as UTF-8.
std::string utf8_of_latin1(const std::string& latin1) {
    std::string out;
    for (const char ch : latin1) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

}  // namespace

uint64_t x11_clipboard_owner() {
    const Connection c;
    return c.display() ? XGetSelectionOwner(c.display(), c.atom("CLIPBOARD")) : 0;
}

std::optional<std::string> x11_clipboard_text(size_t limit, int timeout_ms, uint64_t not_from) {
    const Connection c;
    if (!c.display())
        return std::nullopt;
    const Atom clipboard = c.atom("CLIPBOARD"), property = c.atom("NOTIONEX_CLIPBOARD"),
               incr = c.atom("INCR");
    const Window owner = XGetSelectionOwner(c.display(), clipboard);
    if (owner == None || (not_from != 0 && owner == not_from))
        return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    // UTF-8 text, else the plain Latin-1 text every owner of text offers.
    for (const Atom target : {c.atom("UTF8_STRING"), static_cast<Atom>(XA_STRING)}) {
        XConvertSelection(c.display(), clipboard, target, property, c.window(), CurrentTime);
        XEvent ev;
        if (!c.wait_for([](const XEvent& e) { return e.type == SelectionNotify; }, deadline, &ev))
            return std::nullopt;
        if (ev.xselection.property == None)
            continue;  // this target is refused
        Atom type = None;
        std::string text;
        if (!take_property(c, property, &type, &text))
            return std::nullopt;
        if (type == incr) {
            // In pieces: each piece is put in the property and deleted by the
            // reader to ask for the next; an empty piece ends the transfer.
            // Reading stops once `limit` bytes are in: the rest is not needed.
            text.clear();
            for (;;) {
                if (!c.wait_for(
                        [&](const XEvent& e) {
                            return e.type == PropertyNotify && e.xproperty.atom == property &&
                                   e.xproperty.state == PropertyNewValue;
                        },
                        deadline, &ev))
                    return std::nullopt;
                std::string piece;
                if (!take_property(c, property, &type, &piece))
                    return std::nullopt;
                if (piece.empty())
                    break;
                text += piece;
                if (text.size() > limit)
                    break;
            }
        }
        if (target == XA_STRING)
            text = utf8_of_latin1(text);
        cut_to(&text, limit);
        return text;
    }
    return std::nullopt;
}

}  // namespace notionex
