// Running the real game in a real window: a private X server, the game as a
// child process in a folder of its own, keys and buttons held through xdotool,
// the window's picture read back, and the game's sound written to a file.
#pragma once

#include <sys/types.h>

#include <csignal>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support.h"

// A child process; killed and reaped when it goes out of scope if still running.
class Child {
public:
    // Runs argv[0] (found on PATH) in `dir` with the current environment plus
    // `env` ("NAME=value"); its standard output and error go to the file `log`.
    // A descriptor `pass_fd` of ours, if given, is its descriptor 3.
    Child(const std::vector<std::string>& argv, const std::string& dir, const std::vector<std::string>& env,
          const std::string& log, int pass_fd = -1);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return pid_; }
    bool running();
    // Waits up to `seconds` for the end; true if it ended. status() is then its
    // exit status, or 128 + the signal that ended it; killed_by() that signal,
    // 0 when it exited by itself.
    bool wait_end(double seconds);
    int status() const { return status_; }
    int killed_by() const { return killed_by_; }
    void signal(int sig);

private:
    pid_t pid_ = -1;
    int status_ = -1;
    int killed_by_ = 0;
};

// An Xvfb of its own on the first free display number, 1024x768 in 24-bit
// colour unless `screen` says otherwise ("800x400x24"), with `extra` arguments
// of the server's (such as {"-auth", FILE}).
class XServer {
public:
    explicit XServer(const std::vector<std::string>& extra = {}, const std::string& screen = "1024x768x24");
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    bool ok() const { return !display_.empty(); }
    const std::string& display() const { return display_; }   // ":N"
    // Ends the server: by default as asked to, closing its windows first;
    // SIGKILL cuts every connection with no word to the clients.
    void stop(int sig = SIGTERM);
    // Sends the server a signal and leaves it be: SIGSTOP freezes the display,
    // so that its clients wait on it, SIGCONT lets it go on.
    void signal(int sig);

private:
    ScratchDir dir_{"kelm-e2e"};
    Child* server_ = nullptr;
    std::string display_;
};

// Runs a command to its end and returns its standard output; status gets its exit status.
std::string run_command(const std::vector<std::string>& argv, int* status = nullptr);

// How long a test waits for whatever it expects to happen: a deadline on a
// condition polled every 20 ms, long enough for a 2-core machine busy with
// other work. A passing test never waits it out, so it costs nothing.
constexpr double PATIENCE = 60.0;

// Whether this build runs under the sanitizers, whose own runtime needs the
// descriptors, threads and memory that tight limits take away before the
// game's first instruction.
constexpr bool SANITIZED =
#ifdef __SANITIZE_ADDRESS__
    true;
#else
    false;
#endif

// Asks `done` every 20 ms until it says yes or `seconds` have passed.
bool poll_until(const std::function<bool()>& done, double seconds);

// An RGB picture as the X server shows it.
struct Picture {
    int w = 0;
    int h = 0;
    std::vector<uint8_t> rgb;   // w * h * 3
    uint32_t at(int x, int y) const
    {
        const uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
};

// The first visible window matching xdotool search's `what` (such as
// {"--name", "^kelm$"}) on `display`; 0 if there is none.
unsigned long search_window(const std::string& display, const std::vector<std::string>& what);

// The first child of `window` on `display`; 0 if it has none.
unsigned long first_child_window(const std::string& display, unsigned long window);

// What `window` on `display` shows; an empty picture if it cannot be read.
Picture capture_window(const std::string& display, unsigned long window);

// Writes into `dir` what a program under test reads: the configuration that
// sends the library's sound to the WAV file `capture` and names the instrument
// file `patches`, and the leak checker's list of the library's own leaks;
// returns the environment that points at them.
std::vector<std::string> program_env(const ScratchDir& dir, const std::string& capture,
                                     const std::string& patches = KELM_PATCHES);

// The 8-bit colour of a palette entry (6 bits a channel) as the library's X
// driver puts it on a 24-bit display.
uint32_t screen_rgb(const struct RGB& entry);

// Where the game's window opens: on a bare X server, as every test had it, or
// on a desktop, with a window manager (Debian's openbox) that frames the
// window, closes it through WM_DELETE_WINDOW when asked (_NET_CLOSE_WINDOW, as
// a title bar's close button does), minimises it and moves the focus away; or
// under one of two that grow a window to the whole screen when asked to
// (_NET_WM_STATE's fullscreen, and fluxbox's maximise too), whatever its size
// hints say: fluxbox and xfwm4 (with a session bus of its own, for its
// settings).
enum class Desktop { BARE, MANAGED, FLUXBOX, XFWM4 };

// A window manager running on `display`, ready once it has said so on the
// root window; ended with it.
class WindowManager {
public:
    explicit WindowManager(const std::string& display, Desktop which = Desktop::MANAGED);
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;
    bool ok() const { return ok_; }

private:
    ScratchDir dir_{"kelm-wm"};
    Child* bus_ = nullptr;
    Child* wm_ = nullptr;
    bool ok_ = false;
};

// The game, started from its build folder's program in a fresh working folder
// that has (or lacks) the resource file, on a private X server, its sound
// written to capture.wav in that folder, its instruments read from `patches`,
// and the signals named in `ignored` ("INT HUP") ignored from its start, as
// nohup or a shell's background job starts a program.
class Game {
public:
    explicit Game(bool with_media = true, const std::string& patches = KELM_PATCHES, const std::string& ignored = "",
                  Desktop desktop = Desktop::BARE);
    explicit Game(Desktop desktop) : Game(true, KELM_PATCHES, "", desktop) {}
    ~Game();

    bool started() const { return server_.ok() && game_ != nullptr && (!wm_ || wm_->ok()); }
    Child& process() { return *game_; }
    XServer& server() { return server_; }
    const ScratchDir& dir() const { return dir_; }
    std::string capture_path() const { return dir_.path("capture.wav"); }
    long capture_size() const;   // bytes written to the capture so far

    // The game's window (0 until it is mapped), waited for up to `seconds`.
    unsigned long window(double seconds = PATIENCE);
    // The window the library draws in, inside the game's window.
    unsigned long drawing_area();
    // Where the X pointer is, in window pixels (the window sits at the screen's corner).
    std::pair<int, int> pointer();
    // A window of another program, by its class, waited for up to `seconds`.
    unsigned long find_window_of_class(const std::string& cls, double seconds);
    Picture capture();

    // xdotool with the game's display.
    void xdo(const std::vector<std::string>& args);
    // wmctrl with the game's display: asks the window manager; its status.
    int wmctrl(const std::vector<std::string>& args);
    // Holds the key (an X key name such as "4", "Left", "Escape") until `done`
    // says yes or `seconds` have passed, then lets it go; `done`'s last answer.
    bool hold_key(const std::string& keysym, const std::function<bool()>& done, double seconds);
    // The pointer to window pixel (x, y), then the same with the left button.
    void move_pointer(int x, int y);
    bool hold_button(int button, const std::function<bool()>& done, double seconds);

    // A command's log of standard output and error so far, for failure messages.
    std::string log() const;

    // A property of the game's window as xprop prints it ("WM_CLASS(STRING) =
    // ..."); empty if the window lacks it.
    std::string property(const std::string& name);

private:
    ScratchDir dir_{"kelm-e2e"};
    XServer server_;
    WindowManager* wm_ = nullptr;
    Child* game_ = nullptr;
    unsigned long window_ = 0;
};
