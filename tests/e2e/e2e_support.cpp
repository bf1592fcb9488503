#include "e2e/e2e_support.h"

#define ALLEGRO_NO_COMPATIBILITY
#include <allegro.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The current environment with `extra` ("NAME=value") put over it.
std::vector<std::string> environment_with(const std::vector<std::string>& extra)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const std::string& x : extra)
            replaced = replaced || x.compare(0, name.size() + 1, name + "=") == 0;
        if (!replaced)
            env.push_back(entry);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

std::vector<char*> c_strings(std::vector<std::string>& strings)
{
    std::vector<char*> out;
    for (std::string& s : strings)
        out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// fork and exec with the given descriptors as standard output and error (and,
// when keep_fd >= 0, that one as descriptor 3); -1 on failure.
pid_t spawn(std::vector<std::string> argv, const std::string& dir, std::vector<std::string> env, int out_fd,
            int err_fd, int keep_fd = -1)
{
    std::vector<char*> args = c_strings(argv);
    std::vector<char*> envp = c_strings(env);
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid != 0)
        return pid;
    // A test program that is killed (a timeout) takes its X server and its game with it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
        _exit(127);
    int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    dup2(in, 0);
    dup2(out_fd, 1);
    dup2(err_fd, 2);
    if (keep_fd == 3)
        fcntl(3, F_SETFD, 0);   // dup2 onto itself would keep close-on-exec
    else if (keep_fd >= 0)
        dup2(keep_fd, 3);
    if (!dir.empty() && chdir(dir.c_str()) != 0)
        _exit(126);
    execvpe(args[0], args.data(), envp.data());
    _exit(127);
}

int decode_status(int raw)
{
    if (WIFEXITED(raw))
        return WEXITSTATUS(raw);
    if (WIFSIGNALED(raw))
        return 128 + WTERMSIG(raw);
    return -1;
}

}  // namespace

Child::Child(const std::vector<std::string>& argv, const std::string& dir, const std::vector<std::string>& env,
             const std::string& log, int pass_fd)
{
    int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    pid_ = spawn(argv, dir, environment_with(env), fd, fd, pass_fd);
    close(fd);
}

Child::~Child()
{
    if (running()) {
        kill(pid_, SIGKILL);
        wait_end(PATIENCE);
    }
}

bool Child::running()
{
    if (pid_ <= 0 || status_ >= 0)
        return false;
    int raw = 0;
    if (waitpid(pid_, &raw, WNOHANG) == pid_) {
        status_ = decode_status(raw);
        killed_by_ = WIFSIGNALED(raw) ? WTERMSIG(raw) : 0;
        return false;
    }
    return true;
}

bool Child::wait_end(double seconds)
{
    return poll_until([this] { return !running(); }, seconds);
}

void Child::signal(int sig)
{
    if (running())
        kill(pid_, sig);
}

XServer::XServer(const std::vector<std::string>& extra, const std::string& screen)
{
    // Xvfb picks a free display number itself and writes it to descriptor 3
    // once it takes connections, so parallel test runs never collide. Without
    // -noreset it would start over whenever its last client leaves, and a
    // program connecting at that moment would find no display.
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return;
    std::vector<std::string> argv = {"Xvfb", "-displayfd", "3", "-noreset", "-screen", "0", screen, "-nolisten", "tcp"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    server_ = new Child(argv, dir_.folder(), {}, dir_.path("xvfb.log"), fds[1]);
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    while (server_->running() && poll(&p, 1, int(PATIENCE * 1000)) > 0) {
        char c;
        if (read(fds[0], &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    close(fds[0]);
    if (!number.empty())
        display_ = ":" + number;
}

XServer::~XServer()
{
    stop();
}

void XServer::stop(int sig)
{
    if (server_) {
        server_->signal(sig);
        server_->wait_end(PATIENCE);
        delete server_;
        server_ = nullptr;
    }
}

void XServer::signal(int sig)
{
    if (server_)
        server_->signal(sig);
}

std::string run_command(const std::vector<std::string>& argv, int* status)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return "";
    int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    pid_t pid = spawn(argv, "", environment_with({}), fds[1], null_fd);
    close(null_fd);
    close(fds[1]);
    std::string out;
    char buf[65536];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0)
        out.append(buf, size_t(n));
    close(fds[0]);
    int raw = 0;
    waitpid(pid, &raw, 0);
    if (status)
        *status = decode_status(raw);
    return out;
}

bool poll_until(const std::function<bool()>& done, double seconds)
{
    Clock::time_point start = Clock::now();
    for (;;) {
        if (done())
            return true;
        if (seconds_since(start) > seconds)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

uint32_t screen_rgb(const RGB& entry)
{
    // Each 6-bit channel stretched over 0..255 by the library's own table, as
    // its X driver shows an 8-bit mode on a 24-bit display.
    auto wide = [](int v) { return uint32_t(_rgb_scale_6[v & 63]); };
    return wide(entry.r) << 16 | wide(entry.g) << 8 | wide(entry.b);
}

std::vector<std::string> program_env(const ScratchDir& dir, const std::string& capture, const std::string& patches)
{
    // ALSA's file plugin in front of its null device; `plug` turns the
    // library's unsigned 16-bit into the signed 16-bit of a WAV file.
    std::ofstream(dir.path("asound.conf"))
        << "pcm.!default { type plug slave { pcm { type file; slave.pcm { type null }; file \"" << capture
        << "\"; format \"wav\" }; format S16_LE } }\n";
    // The library's own configuration: ALSA for samples, its software synth for
    // the music, and fragments small enough that the null device keeps about
    // to real time.
    std::ofstream(dir.path("allegro.cfg")) << "[sound]\ndigi_card = ALSA\nmidi_card = DIGI\nalsa_fragsize = 441\npatches = "
                                           << patches << "\n";
    // In the sanitizer build, the leak checker at the program's end is told of
    // what the library keeps until then: the patch file its software synth
    // opens on play_midi, and what its ALSA driver allocates on install_sound;
    // and it keeps its list of what it let pass to itself, so that the game's
    // standard error holds what the game says, in this build as in the others.
    std::ofstream(dir.path("leaks.supp")) << "leak:play_midi\nleak:install_sound\n";
    return {"ALSA_CONFIG_PATH=" + dir.path("asound.conf"), "ALLEGRO=" + dir.folder(),
            "LSAN_OPTIONS=suppressions=" + dir.path("leaks.supp") + ":fast_unwind_on_malloc=0:print_suppressions=0"};
}

WindowManager::WindowManager(const std::string& display, Desktop which)
{
    // Its own home and configuration folders: the default configuration,
    // nothing of the machine's, and nothing written outside the test.
    std::vector<std::string> env = {"DISPLAY=" + display, "HOME=" + dir_.folder(),
                                    "XDG_CONFIG_HOME=" + dir_.path("config"), "XDG_CACHE_HOME=" + dir_.path("cache"),
                                    "XDG_DATA_HOME=" + dir_.path("data")};
    if (which == Desktop::FLUXBOX || which == Desktop::XFWM4) {
        if (which == Desktop::FLUXBOX) {
            wm_ = new Child({"fluxbox", "-no-slit", "-no-toolbar"}, dir_.folder(), env, dir_.path("fluxbox.log"));
        } else {
            // xfwm4 reads its settings through a session bus, started here
            // as a child of the test's own (so that it ends with the test),
            // and no accessibility bus.
            const std::string bus = dir_.path("bus");
            bus_ = new Child({"dbus-daemon", "--session", "--nofork", "--address=unix:path=" + bus}, dir_.folder(),
                             env, dir_.path("bus.log"));
            if (!poll_until([&] { return access(bus.c_str(), F_OK) == 0 || !bus_->running(); }, PATIENCE) ||
                !bus_->running())
                return;
            env.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=" + bus);
            env.push_back("NO_AT_BRIDGE=1");
            wm_ = new Child({"xfwm4", "--compositor=off", "--sm-client-disable"}, dir_.folder(), env,
                            dir_.path("xfwm4.log"));
        }
        // Ready once it names itself on the root window and says there
        // which window is active (xfwm4) or which it manages (fluxbox), the
        // last of what each sets there as it starts.
        const std::string last = which == Desktop::FLUXBOX ? "_NET_CLIENT_LIST(WINDOW)" : "_NET_ACTIVE_WINDOW(WINDOW)";
        auto ready = [&] {
            const std::string root = run_command({"env", "DISPLAY=" + display, "xprop", "-root"});
            return (root.find("_NET_SUPPORTING_WM_CHECK(WINDOW)") != std::string::npos &&
                    root.find(last) != std::string::npos) ||
                   !wm_->running();
        };
        ok_ = wm_->running() && poll_until(ready, PATIENCE) && wm_->running();
        return;
    }
    // It is ready once it runs its start-up command: it names itself on the
    // root window earlier, but a window asking to be shown before it has
    // taken in the windows already there is never shown (its request is
    // dropped), and the game would wait for its window for good.
    const std::string ready_file = dir_.path("ready");
    wm_ = new Child({"openbox", "--sm-disable", "--startup", "touch " + ready_file}, dir_.folder(), env,
                    dir_.path("openbox.log"));
    auto ready = [&] { return access(ready_file.c_str(), F_OK) == 0 || !wm_->running(); };
    ok_ = wm_->running() && poll_until(ready, PATIENCE) && wm_->running();
}

WindowManager::~WindowManager()
{
    delete wm_;
    delete bus_;
}

Game::Game(bool with_media, const std::string& patches, const std::string& ignored, Desktop desktop)
{
    if (dir_.folder().empty() || !server_.ok())
        return;
    if (desktop != Desktop::BARE) {
        wm_ = new WindowManager(server_.display(), desktop);
        if (!wm_->ok())
            return;
    }
    if (with_media)
        std::filesystem::create_directory_symlink(std::string(KELM_BUILD_DIR) + "/media", dir_.path("media"));
    std::vector<std::string> env = program_env(dir_, capture_path(), patches);
    env.push_back("DISPLAY=" + server_.display());
    std::vector<std::string> argv = {KELM_GAME};
    if (!ignored.empty())
        argv = {"sh", "-c", "trap '' " + ignored + "; exec \"$0\"", KELM_GAME};
    game_ = new Child(argv, dir_.folder(), env, dir_.path("game.log"));
}

Game::~Game()
{
    delete game_;
    delete wm_;
}

std::string Game::property(const std::string& name)
{
    std::string out =
        run_command({"env", "DISPLAY=" + server_.display(), "xprop", "-id", std::to_string(window()), name});
    return out.find("not found") != std::string::npos || out.find("no such atom") != std::string::npos ? "" : out;
}

long Game::capture_size() const
{
    struct stat st;
    return stat(capture_path().c_str(), &st) == 0 ? long(st.st_size) : 0;
}

void Game::xdo(const std::vector<std::string>& args)
{
    std::vector<std::string> argv = {"env", "DISPLAY=" + server_.display(), "xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    run_command(argv);
}

int Game::wmctrl(const std::vector<std::string>& args)
{
    std::vector<std::string> argv = {"env", "DISPLAY=" + server_.display(), "wmctrl"};
    argv.insert(argv.end(), args.begin(), args.end());
    int status = -1;
    run_command(argv, &status);
    return status;
}

unsigned long search_window(const std::string& display, const std::vector<std::string>& what)
{
    std::vector<std::string> argv = {"env", "DISPLAY=" + display, "xdotool", "search", "--onlyvisible"};
    argv.insert(argv.end(), what.begin(), what.end());
    std::string out = run_command(argv);
    return std::strtoul(out.c_str(), nullptr, 10);
}

unsigned long Game::window(double seconds)
{
    if (window_ == 0 && started()) {
        poll_until([&] { return (window_ = search_window(server_.display(), {"--name", "^kelm$"})) != 0; }, seconds);
        if (window_)
            xdo({"windowfocus", "--sync", std::to_string(window_)});
    }
    return window_;
}

unsigned long first_child_window(const std::string& display, unsigned long window)
{
    // xwininfo lists each child as "     0x200003 (has no name): ...".
    std::istringstream out(
        run_command({"env", "DISPLAY=" + display, "xwininfo", "-children", "-id", std::to_string(window)}));
    for (std::string line; std::getline(out, line);) {
        size_t at = line.find_first_not_of(' ');
        if (at != std::string::npos && line.compare(at, 2, "0x") == 0)
            return std::strtoul(line.c_str() + at, nullptr, 16);
    }
    return 0;
}

unsigned long Game::drawing_area()
{
    return first_child_window(server_.display(), window());
}

std::pair<int, int> Game::pointer()
{
    // "X=320\nY=240\nSCREEN=0\nWINDOW=...\n"
    std::istringstream out(run_command({"env", "DISPLAY=" + server_.display(), "xdotool", "getmouselocation", "--shell"}));
    int x = -1, y = -1;
    for (std::string line; std::getline(out, line);) {
        if (line.compare(0, 2, "X=") == 0)
            x = std::atoi(line.c_str() + 2);
        if (line.compare(0, 2, "Y=") == 0)
            y = std::atoi(line.c_str() + 2);
    }
    return {x, y};
}

unsigned long Game::find_window_of_class(const std::string& cls, double seconds)
{
    unsigned long id = 0;
    poll_until([&] { return (id = search_window(server_.display(), {"--class", cls})) != 0; }, seconds);
    return id;
}

Picture Game::capture()
{
    return capture_window(server_.display(), window());
}

Picture capture_window(const std::string& display, unsigned long window)
{
    Picture pic;
    // import holds the server while it reads; a window that goes in the midst
    // of it can leave it, and the server, waiting for good: it gets a deadline.
    std::string ppm = run_command({"env", "DISPLAY=" + display, "timeout", "20", "import",
                                   "-window", std::to_string(window), "-depth", "8", "ppm:-"});
    // P6, width, height, maximum value, one whitespace, then the pixels.
    std::istringstream head(ppm);
    std::string magic;
    int maxval = 0;
    head >> magic >> pic.w >> pic.h >> maxval;
    if (magic != "P6" || maxval != 255 || pic.w <= 0 || pic.h <= 0) {
        pic.w = pic.h = 0;
        return pic;
    }
    size_t start = size_t(head.tellg()) + 1;
    size_t bytes = size_t(pic.w) * pic.h * 3;
    if (ppm.size() < start + bytes) {
        pic.w = pic.h = 0;
        return pic;
    }
    pic.rgb.assign(ppm.begin() + long(start), ppm.begin() + long(start + bytes));
    return pic;
}

bool Game::hold_key(const std::string& keysym, const std::function<bool()>& done, double seconds)
{
    xdo({"keydown", keysym});
    bool ok = poll_until(done, seconds);
    xdo({"keyup", keysym});
    return ok;
}

void Game::move_pointer(int x, int y)
{
    xdo({"mousemove", "--window", std::to_string(window()), std::to_string(x), std::to_string(y)});
}

bool Game::hold_button(int button, const std::function<bool()>& done, double seconds)
{
    xdo({"mousedown", std::to_string(button)});
    bool ok = poll_until(done, seconds);
    xdo({"mouseup", std::to_string(button)});
    return ok;
}

std::string Game::log() const
{
    std::ifstream in(dir_.path("game.log"));
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
