/* A window manager that is still starting when a window asks to be shown: it
 * takes the map requests of the screen's windows (SubstructureRedirect on the
 * root) and drops the first one, as a window manager starting at the same
 * moment can; every later request it grants. It prints "ready" once it holds
 * the root, and runs until it is killed.  drop_first_map */
#include <X11/Xlib.h>
#include <stdio.h>

/* Another client already holds the root's redirection. */
static int taken = 0;
static int note_error(Display* display, XErrorEvent* error) {
    (void)display;
    if (error->error_code == BadAccess)
        taken = 1;
    return 0;
}

int main(void) {
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "drop_first_map: cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(note_error);
    XSelectInput(display, DefaultRootWindow(display), SubstructureRedirectMask);
    XSync(display, False);
    if (taken) {
        fprintf(stderr, "drop_first_map: another window manager holds the screen\n");
        return 1;
    }
    printf("ready\n");
    fflush(stdout);
    int dropped = 0;
    for (;;) {
        XEvent ev;
        XNextEvent(display, &ev);
        if (ev.type == MapRequest) {
            if (!dropped) {
                dropped = 1;
                printf("dropped the map request of 0x%lx\n", ev.xmaprequest.window);
                fflush(stdout);
                continue;
            }
            XMapRaised(display, ev.xmaprequest.window);
            XFlush(display);
        } else if (ev.type == ConfigureRequest) {
            XWindowChanges changes = {0};
            changes.x = ev.xconfigurerequest.x;
            changes.y = ev.xconfigurerequest.y;
            changes.width = ev.xconfigurerequest.width;
            changes.height = ev.xconfigurerequest.height;
            changes.border_width = ev.xconfigurerequest.border_width;
            changes.sibling = ev.xconfigurerequest.above;
            changes.stack_mode = ev.xconfigurerequest.detail;
            XConfigureWindow(display, ev.xconfigurerequest.window, (unsigned)ev.xconfigurerequest.value_mask,
                             &changes);
            XFlush(display);
        }
    }
}
