// A start the game cannot make, as a player meets it: the reason it names for
// each fault of the display and of the library's configuration, each on a
// private X server of its own (or none at all) or with the configuration file
// in its place; the reason on standard error before the failure box shows,
// and in the box under the message; and a close signal while the box waits
// ending the game at once, the box with it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;

const std::string MESSAGE = "initialization failed. sorry. bye.";

std::string read_text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Whether process `pid` is gone (or only waits to be reaped).
bool gone(pid_t pid)
{
    std::string stat = read_text("/proc/" + std::to_string(pid) + "/stat");
    std::size_t end = stat.rfind(')');
    return stat.empty() || end == std::string::npos || stat.compare(end + 1, 3, " Z ") == 0;
}

// The failure box the game started: an xmessage child of the game's, once
// its words are there to read; 0 while there is none. (In the middle of its
// start a program already bears its new name while its arguments are not
// set up yet: they read as nothing.)
pid_t box_of(pid_t game)
{
    std::istringstream kids(read_text("/proc/" + std::to_string(game) + "/task/" + std::to_string(game) + "/children"));
    for (pid_t kid; kids >> kid;)
        if (read_text("/proc/" + std::to_string(kid) + "/comm").rfind("xmessage", 0) == 0 &&
            !read_text("/proc/" + std::to_string(kid) + "/cmdline").empty())
            return kid;
    return 0;
}

// What the box says: xmessage's last argument, its text.
std::string box_text(pid_t box)
{
    std::string cmdline = read_text("/proc/" + std::to_string(box) + "/cmdline");
    if (!cmdline.empty() && cmdline.back() == '\0')
        cmdline.pop_back();
    return cmdline.substr(cmdline.rfind('\0') + 1);
}

// A display number no server has: neither its lock file nor its socket.
std::string display_with_no_server()
{
    const std::string sockets = read_text("/proc/net/unix");
    for (int n = 4000;; n++) {
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
        if (!fs::exists("/tmp/.X" + std::to_string(n) + "-lock") && !fs::exists(socket) &&
            sockets.find(socket + "\n") == std::string::npos)
            return ":" + std::to_string(n);
    }
}

// A cookie file holding the given key for display ":N" (a server given the
// file takes every key in it, whatever display it is for).
bool write_cookie(const std::string& file, const std::string& display, const std::string& key)
{
    int status = -1;
    run_command({"xauth", "-q", "-f", file, "add", display, "MIT-MAGIC-COOKIE-1", key}, &status);
    return status == 0;
}

// The game started as a player starts it, in a folder of its own that is
// also its home (the library's ~/.allegrorc and ~/allegro.cfg are read
// there), with the resource file in place unless `with_media` is false; its
// standard error in stderr.txt, its standard output in stdout.txt. `env` are
// the case's own settings; DISPLAY, XAUTHORITY and ALLEGRO are the case's
// alone ("-u NAME" entries unset one).
class FailingStart {
public:
    FailingStart(const std::vector<std::string>& env, bool with_media = true,
                 const std::function<void(const ScratchDir&)>& prepare = nullptr,
                 const std::string& program = KELM_GAME)
    {
        if (with_media)
            fs::create_directory_symlink(std::string(KELM_BUILD_DIR) + "/media", dir_.path("media"));
        if (prepare)
            prepare(dir_);
        std::vector<std::string> argv = {"env", "-u", "DISPLAY", "-u", "XAUTHORITY", "-u", "ALLEGRO",
                                         "HOME=" + dir_.folder()};
        for (const std::string& e : env) {
            if (e.rfind("-u ", 0) == 0)
                continue;
            argv.push_back(e);
        }
        argv.insert(argv.end(), {"sh", "-c", "exec \"$0\" 2>stderr.txt", program});
        game_ = std::make_unique<Child>(argv, dir_.folder(), std::vector<std::string>{}, dir_.path("stdout.txt"));
    }

    Child& process() { return *game_; }
    const ScratchDir& dir() const { return dir_; }
    std::string err() const { return read_text(dir_.path("stderr.txt")); }
    std::string out() const { return read_text(dir_.path("stdout.txt")); }
    std::string said() const { return "stdout: " + out() + "\nstderr: " + err(); }

    // Waits for the box or the end; the box's process (0 when the game ended
    // without one). `err_at_box` gets what standard error held when the box
    // was first seen.
    pid_t await_box(std::string* err_at_box = nullptr)
    {
        pid_t box = 0;
        poll_until(
            [&] {
                box = box_of(game_->pid());
                if (box && err_at_box)
                    *err_at_box = err();
                return box != 0 || !game_->running();
            },
            PATIENCE);
        return box;
    }

private:
    ScratchDir dir_{"kelm-failing"};
    std::unique_ptr<Child> game_;
};

// Whether one line of `text` is `line` exactly.
bool has_line(const std::string& text, const std::string& line)
{
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        if (l == line)
            return true;
    return false;
}

}  // namespace

// Each fault of the display and of the library's configuration, and of the
// resource file, named for what it is: the words of the game's reason, on
// standard error; where a display takes the box, the reason there before the
// box shows, and in the box under the message.
TEST(FailureBox, EachCauseIsNamedOnStandardErrorAndInTheBox)
{
    XServer plain;
    ASSERT_TRUE(plain.ok());
    // A server that lets in only the holders of its cookie.
    ScratchDir cookies("kelm-cookies");
    ASSERT_TRUE(write_cookie(cookies.path("server"), ":0", "0123456789abcdef0123456789abcdef"));
    XServer guarded({"-auth", cookies.path("server")});
    ASSERT_TRUE(guarded.ok());
    ASSERT_TRUE(write_cookie(cookies.path("wrong"), guarded.display(), "fedcba9876543210fedcba9876543210"));
    const std::string nobody = display_with_no_server();
    const std::string on_plain = "DISPLAY=" + plain.display();
    auto config = [](const std::string& name, const std::string& text) {
        return [=](const ScratchDir& d) {
            fs::create_directories(fs::path(d.path(name)).parent_path());
            std::ofstream(d.path(name)) << text;
        };
    };
    // The library's configuration beside the program: a copy of it, in the folder.
    auto beside_program = [&](const std::string& text) {
        return [=](const ScratchDir& d) {
            fs::create_directory(d.path("program"));
            fs::copy_file(KELM_GAME, d.path("program/kelm"));
            std::ofstream(d.path("program/allegro.cfg")) << text;
        };
    };
    struct Cause {
        const char* name;
        std::vector<std::string> env;
        std::function<void(const ScratchDir&)> prepare;
        bool with_media;
        bool program_copy;   // the game run from program/ in its folder
        // The reason, with HOME for the folder: a regular expression.
        std::string reason;
        bool boxed;   // a display that takes the box
    };
    const std::string server_words = "the server says \"[^\"]+\"";
    const Cause causes[] = {
        {"DISPLAY unset", {}, nullptr, true, false, "no display to open the window on: DISPLAY is not set", false},
        {"DISPLAY empty", {"DISPLAY="}, nullptr, true, false,
         "no display to open the window on: DISPLAY is set but empty", false},
        {"no server", {"DISPLAY=" + nobody}, nullptr, true, false,
         "no display " + nobody + " to open the window on \\(is its X server running\\?\\)", false},
        {"no cookie", {"DISPLAY=" + guarded.display(), "XAUTHORITY=" + cookies.path("none")}, nullptr, true, false,
         "the display " + guarded.display() + " refused the game: it is not authorised there \\(" + server_words +
             "\\); its cookie is looked for in " + cookies.path("none") + " \\(XAUTHORITY\\), which does not exist",
         false},
        {"a cookie not the server's", {"DISPLAY=" + guarded.display(), "XAUTHORITY=" + cookies.path("wrong")},
         nullptr, true, false,
         "the display " + guarded.display() + " refused the game: it is not authorised there \\(" + server_words +
             "\\); its cookie is looked for in " + cookies.path("wrong") + " \\(XAUTHORITY\\)",
         false},
        {"no cookie, XAUTHORITY unset", {"DISPLAY=" + guarded.display()}, nullptr, true, false,
         "the display " + guarded.display() + " refused the game: it is not authorised there \\(" + server_words +
             "\\); its cookie is looked for in HOME/.Xauthority \\(XAUTHORITY is not set\\), which does not exist",
         false},
        {"no such screen", {"DISPLAY=" + plain.display() + ".5"}, nullptr, true, false,
         "the display " + plain.display() + " has no screen 5 \\(it has 1\\): DISPLAY=" + plain.display() +
             ".5 names a screen that does not exist",
         false},
        {"a system the library does not have, in ~/.allegrorc", {on_plain},
         config(".allegrorc", "[system]\nsystem = NOPE\n"), true, false,
         "the library could not start the system NOPE that HOME/.allegrorc names \\(\\[system\\] system\\)", true},
        {"a system the library refuses here, in $ALLEGRO", {on_plain, "ALLEGRO=cfg"},
         config("cfg/allegro.cfg", "# another game's\n[System]\n  System =  XDGA  \n"), true, false,
         "the library could not start the system XDGA that cfg/allegro.cfg names \\(\\[system\\] system\\)", true},
        {"a system without a keyboard driver, beside the program", {on_plain},
         beside_program("[system]\nsystem = NONE\n"), true, true,
         "the keyboard could not be read under the system NONE that HOME/program/allegro.cfg names \\(\\[system\\] "
         "system\\)",
         true},
        {"~/allegro.cfg read before ~/.allegrorc", {on_plain},
         [&](const ScratchDir& d) {
             config("allegro.cfg", "[system]\nsystem = NOPE\n")(d);
             config(".allegrorc", "[system]\nsystem = XDGA\n")(d);
         },
         true, false, "the library could not start the system NOPE that HOME/allegro.cfg names \\(\\[system\\] system\\)", true},
        {"the resource file missing", {on_plain}, nullptr, false, false, "media/kelmdata.dat: No such file or directory",
         true},
        {"the resource file a folder", {on_plain}, config("media/kelmdata.dat/x", ""), false, false,
         "media/kelmdata.dat: not a regular file", true},
    };
    for (const Cause& c : causes) {
        SCOPED_TRACE(c.name);
        FailingStart game(c.env, c.with_media, c.prepare, c.program_copy ? "./program/kelm" : KELM_GAME);
        const std::string words = std::regex_replace(c.reason, std::regex("HOME"), game.dir().folder());
        const std::regex reason(words);
        // Standard error holds the reason alone: nothing of the X library's own
        // (a server's refusal, which the reason quotes).
        const std::regex alone(words + "\n");
        std::string err_at_box;
        const pid_t box = game.await_box(&err_at_box);
        if (c.boxed) {
            ASSERT_NE(box, 0) << "no box: " << game.said();
            // The reason was written before the box came, and the box holds
            // the message and, under it, the same reason.
            EXPECT_TRUE(std::regex_match(err_at_box, alone)) << "not on stderr when the box came: " << err_at_box;
            const std::string text = box_text(box);
            EXPECT_TRUE(std::regex_match(text, std::regex(std::regex_replace(MESSAGE, std::regex("\\."), "\\.") +
                                                          "\n(.*)\n")))
                << text;
            ASSERT_GT(text.size(), MESSAGE.size() + 1) << "the box holds no reason: " << text;
            const std::string under = text.substr(MESSAGE.size() + 1, text.size() - MESSAGE.size() - 2);
            EXPECT_TRUE(std::regex_match(under, reason)) << text;
            EXPECT_TRUE(has_line(err_at_box, under)) << "the box's reason is not stderr's: " << text;
            // The player closes it: the game ends, with 0.
            kill(box, SIGKILL);
            ASSERT_TRUE(game.process().wait_end(PATIENCE)) << "still running with its box closed";
            EXPECT_EQ(game.process().status(), 0) << game.said();
            EXPECT_EQ(game.out(), "") << "the message went into the box alone";
        } else {
            // No display to show a box on (an xmessage tried, if any, gives
            // up at once): the message on the terminal.
            ASSERT_TRUE(game.process().wait_end(PATIENCE)) << game.said();
            EXPECT_EQ(game.process().status(), 0) << game.said();
            EXPECT_EQ(game.out(), MESSAGE + "\n") << game.said();
            EXPECT_TRUE(std::regex_match(game.err(), alone)) << game.said();
        }
    }
}

// A close signal while the box waits for the player ends the game at once
// with 128 + its number, the box closed with it; also where the start failed
// under a memory limit, on the timer or a thread refused. A game killed
// outright (a second signal, a force-quit) takes its box with it too.
TEST(FailureBox, ACloseSignalWhileTheBoxWaitsEndsTheGameAndTheBox)
{
    XServer server;
    ASSERT_TRUE(server.ok());
    struct Case {
        std::string name;
        int sig;
        bool with_media;
        std::string limit;   // a prefix of the shell's that starts the game
    };
    std::vector<Case> cases;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        cases.push_back({"the resource file missing, signal " + std::to_string(sig), sig, false, ""});
    cases.push_back({"the game killed", SIGKILL, false, ""});
    // The sanitizers' runtime needs more than these limits leave.
    for (int kb : {30000, 36000})
        if (!SANITIZED)
            cases.push_back({"ulimit -v " + std::to_string(kb), SIGTERM, true, "ulimit -v " + std::to_string(kb) + "; "});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir("kelm-boxed");
        if (c.with_media)
            fs::create_directory_symlink(std::string(KELM_BUILD_DIR) + "/media", dir.path("media"));
        Child game({"env", "-u", "ALLEGRO", "HOME=" + dir.folder(), "DISPLAY=" + server.display(), "sh", "-c",
                    c.limit + "exec \"$0\" 2>stderr.txt", KELM_GAME},
                   dir.folder(), {}, dir.path("stdout.txt"));
        pid_t box = 0;
        ASSERT_TRUE(poll_until([&] { return (box = box_of(game.pid())) != 0 || !game.running(); }, PATIENCE));
        ASSERT_NE(box, 0) << "no box: " << read_text(dir.path("stderr.txt"));
        game.signal(c.sig);
        ASSERT_TRUE(game.wait_end(PATIENCE)) << "still waiting on its box";
        EXPECT_EQ(game.killed_by(), c.sig == SIGKILL ? SIGKILL : 0);
        EXPECT_EQ(game.status(), 128 + c.sig);
        EXPECT_TRUE(poll_until([&] { return gone(box); }, PATIENCE)) << "the box is left behind";
        EXPECT_EQ(read_text(dir.path("stdout.txt")), "");
    }
}
