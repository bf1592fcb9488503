#include "platform/window.h"

#include "platform/close_request.h"
#include "platform/linux/window_icon_x11.h"

#define ALLEGRO_NO_COMPATIBILITY
#include <allegro.h>
#include <xalleg.h>
// The library's lock on its display connection (XLOCK, XUNLOCK): its input
// thread reads events on that connection all the time.
#include <allegro/internal/aintern.h>
#include <allegro/platform/aintunix.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <unistd.h>

// Why the process cannot simply carry on or call exit(): the library's X
// driver draws while holding its own lock, so the error about a window that is
// gone (or the broken connection) arrives inside that lock, and Xlib's own
// handlers then call exit(). exit() runs the library's shutdown from atexit,
// which waits for that same lock, and the process hangs for good. Nothing of
// the shutdown can reach a window or a display that is gone, and the system
// takes back the rest, so the game leaves at once.

static std::atomic<bool> shutting_down{false};
static Display* watch_connection = nullptr;   // kept for the life of the process

// Says which way the game ended, on a line of its own, and leaves. A game
// asked to end by a signal ends with that signal's status. (A crash never
// comes this way: the game's crash handler leaves the window alone, where the
// library's took it down first, which ended a crash here with 0.)
[[noreturn]] static void leave_now(const char* why)
{
    // The drawing's connection and the watcher's can both find the display
    // gone at once: one line, from the first; the other waits for the end.
    static std::atomic<bool> leaving{false};
    if (leaving.exchange(true))
        for (;;)
            pause();
    if (write(2, why, std::strlen(why)) < 0) {
        // Nowhere to say it: the game leaves all the same.
    }
    _exit(exit_status(0));
}

static int on_x_error(Display*, XErrorEvent* error)
{
    // The game sends nothing that can fail while its window exists.
    static char why[96];
    std::snprintf(why, sizeof why, "kelm: the display refused request %d.%d (error %d); the game ends\n",
                  error->request_code, error->minor_code, error->error_code);
    leave_now(why);
}

static int on_x_io_error(Display*)
{
    leave_now("kelm: the connection to the display is lost; the game ends\n");
}

// The picture in the middle of the window, whatever its size: a window
// manager that forces the window to the whole screen all the same (fluxbox's
// and xfwm4's fullscreen, fluxbox's maximise, whatever the size hints say)
// leaves the picture its own size, whole, centred in black, and the mouse
// reads it as ever (the library reads the pointer over the picture, not over
// the window around it). A window smaller than the picture shows its top-left.
static void centre_picture(Window picture, int window_w, int window_h)
{
    static int at_x = 0, at_y = 0;
    XWindowAttributes a;
    if (!XGetWindowAttributes(watch_connection, picture, &a))
        return;
    const int x = window_w > a.width ? (window_w - a.width) / 2 : 0;
    const int y = window_h > a.height ? (window_h - a.height) / 2 : 0;
    if (x == at_x && y == at_y)
        return;
    at_x = x;
    at_y = y;
    XMoveWindow(watch_connection, picture, x, y);
    XFlush(watch_connection);
}

// While the difficulty dialog waits for a key nothing is drawn, so no error
// would tell that the window went; a connection of its own hears its
// destruction at any time, and each new size it is given.
static void watch_events(Window window, Window picture)
{
    for (;;) {
        XEvent event;
        XNextEvent(watch_connection, &event);
        if (event.type == ConfigureNotify && event.xconfigure.window == window && !shutting_down.load())
            centre_picture(picture, event.xconfigure.width, event.xconfigure.height);
        if (event.type == DestroyNotify && event.xdestroywindow.window == window) {
            if (!shutting_down.load())
                leave_now("kelm: the game's window was closed; the game ends\n");
            return;
        }
    }
}

static bool on_x()
{
    return system_driver && system_driver->id == SYSTEM_XWINDOWS && _xwin.display;
}

// What the desktop knows the window by, set before the library shows it, as
// window managers read it when a window is first shown.
//
// Its class: else the library's own "allegro", "Allegro", and a dock or a
// taskbar could not tie the window to the desktop entry and would list it as
// "allegro". (The library's own xwin_set_window_name names only the drawing
// area inside the window.) The title stays the library's, the program's name.
//
// Its icon, in the title bar, the taskbar and the window switcher, each taking
// the size it needs. The library's own icon hook gives the window one picture
// in WM_HINTS, its mascot unless the program links in another, and desktops
// scale that one picture; they take _NET_WM_ICON before it, and the mascot is
// taken out of the hints as well, for the few that read only those.
void name_window()
{
    if (!on_x() || _xwin.wm_window == None)
        return;
    xwin_set_window_name("kelm", "Kelm");
    XLOCK();
    Display* d = _xwin.display;
    Window w = _xwin.wm_window;
    XClassHint names = {const_cast<char*>("kelm"), const_cast<char*>("Kelm")};
    XSetClassHint(d, w, &names);
    // Whose window it is, for a desktop that offers to end a program that no
    // longer answers: the process and the machine it runs on.
    const unsigned long pid = static_cast<unsigned long>(getpid());
    XChangeProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    char host[256] = "";
    if (gethostname(host, sizeof host - 1) == 0 && host[0] != '\0') {
        char* hosts[] = {host};
        XTextProperty machine;
        if (XStringListToTextProperty(hosts, 1, &machine)) {
            XSetWMClientMachine(d, w, &machine);
            XFree(machine.value);
        }
    }
    // One size only: the library gives the window manager the window's size
    // as its least and its most (WM_NORMAL_HINTS) when it opens it; the
    // Motif hints, which fluxbox and xfwm4 read too, leave out the resize
    // and the maximise (moving, minimising and closing stay).
    const long motif[5] = {1 /* functions */, 4 | 8 | 32 /* move, minimise, close */, 0, 0, 0};
    const Atom motif_hints = XInternAtom(d, "_MOTIF_WM_HINTS", False);
    XChangeProperty(d, w, motif_hints, motif_hints, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(motif),
                    5);
    XChangeProperty(d, w, XInternAtom(d, "_NET_WM_ICON", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(WINDOW_ICON), WINDOW_ICON_LONGS);
    if (XWMHints* hints = XGetWMHints(d, w)) {
        hints->flags &= ~(IconPixmapHint | IconMaskHint);
        XSetWMHints(d, w, hints);
        XFree(hints);
    }
    XUNLOCK();
}

// A screen smaller than the picture cuts part of the field off (on one
// shorter than 480 rows, the bonus walker's path along the bottom): said
// once, at the start.
static void say_a_screen_too_small(Window picture)
{
    XWindowAttributes a;
    if (!XGetWindowAttributes(watch_connection, picture, &a))
        return;
    const int screen_w = WidthOfScreen(a.screen), screen_h = HeightOfScreen(a.screen);
    if (screen_w < a.width || screen_h < a.height)
        std::fprintf(stderr,
                     "kelm: the screen is %dx%d, smaller than the game's %dx%d window: part of the field is out of "
                     "sight\n",
                     screen_w, screen_h, a.width, a.height);
}

void watch_window()
{
    if (!on_x())
        return;
    XSetErrorHandler(on_x_error);
    XSetIOErrorHandler(on_x_io_error);
    watch_connection = XOpenDisplay(DisplayString(_xwin.display));
    if (!watch_connection)
        return;   // then only the errors of the drawing tell the loss
    Window window = _xwin.wm_window;
    Window picture = _xwin.window;
    XSelectInput(watch_connection, window, StructureNotifyMask);
    XSync(watch_connection, False);   // a window already gone shows here, as an error
    say_a_screen_too_small(picture);
    try {
        std::thread(watch_events, window, picture).detach();
    } catch (const std::system_error& e) {
        // Start-up turns this into its failure message.
        throw std::runtime_error(std::string("no thread could be started to watch the window (") + e.what() + ")");
    }
}

void stop_watching_window()
{
    shutting_down.store(true);
}
