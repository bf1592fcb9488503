// The real game at the edges of its process, as a new user's machine can start
// it: limits set by an administrator (memory, descriptors, file size,
// processes), a standard stream closed or a pipe nobody reads, a close signal
// in the first milliseconds, a stop and a resume, a folder with an accent,
// another script or a very long path. Every case ends with the game played
// and ended by the signal's status, or with the start-up failure's message and
// its reason; never by an abort or a crash, never hanging, and with nothing
// left behind in its folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "e2e/game_view.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;

std::string read_text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The processes `pid` started that still run (the library's message box,
// xmessage, waits for the player).
std::vector<pid_t> children_of(pid_t pid)
{
    std::vector<pid_t> kids;
    std::istringstream in(read_text("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children"));
    for (pid_t k; in >> k;)
        kids.push_back(k);
    return kids;
}

// How a start went.
enum Outcome { PLAYED, REFUSED, NEITHER };

// Whether process `pid` is gone (or only waits to be reaped).
bool gone(pid_t pid)
{
    std::string stat = read_text("/proc/" + std::to_string(pid) + "/stat");
    std::size_t end = stat.rfind(')');
    return stat.empty() || end == std::string::npos || stat.compare(end + 1, 3, " Z ") == 0;
}

// The game started by `sh -c 'PREFIX "$0"' GAME`, PREFIX ending with the exec
// that starts it (the game itself when there is no prefix) in a folder of its own (its resource file linked in, and
// whatever `prepare` puts there first), on a private display, its standard
// output and error in game.log; the instruments as `patches` names them
// (empty: the library's configuration names none, and the game looks beside
// the program).
class EdgeGame {
public:
    EdgeGame(XServer& server, const std::string& prefix, const std::string& program = KELM_GAME,
             const std::string& patches = KELM_PATCHES,
             const std::function<void(const ScratchDir&)>& prepare = nullptr)
        : server_(server)
    {
        fs::create_directory_symlink(std::string(KELM_BUILD_DIR) + "/media", dir_.path("media"));
        std::vector<std::string> env = program_env(dir_, dir_.path("capture.wav"), patches);
        if (patches.empty())
            std::ofstream(dir_.path("allegro.cfg")) << "[sound]\ndigi_card = ALSA\nmidi_card = DIGI\n";
        if (prepare)
            prepare(dir_);
        env.push_back("DISPLAY=" + server.display());
        // The folder open to any user, for a game started as another.
        chmod(dir_.folder().c_str(), 0777);
        std::vector<std::string> argv = {program};
        if (!prefix.empty())
            argv = {"sh", "-c", prefix + " \"$0\"", program};
        game_ = std::make_unique<Child>(argv, dir_.folder(), env, dir_.path("game.log"));
    }

    Child& process() { return *game_; }
    const ScratchDir& dir() const { return dir_; }
    // What the game wrote, wherever the case sent it: once the game has ended,
    // all of it, the pipe's reader (a child of the game's) done too.
    std::string said() const
    {
        if (!game_->running())
            poll_until(
                [&] {
                    for (pid_t helper : helpers_) {
                        // A box whose game ended without it (the display
                        // lost under it) holds the pipe open: closed.
                        if (read_text("/proc/" + std::to_string(helper) + "/comm").rfind("xmessage", 0) == 0)
                            kill(helper, SIGKILL);
                        if (!gone(helper))
                            return false;
                    }
                    return true;
                },
                PATIENCE);
        return read_text(dir_.path("game.log")) + read_text(dir_.path("piped.log"));
    }

    // Waits for the dialog on screen (PLAYED), or the start-up's end with its
    // failure message: its box closed for the player, the process ended (REFUSED).
    Outcome start()
    {
        const Picture dialog = dialog_on_screen();
        Outcome outcome = NEITHER;
        poll_until(
            [&] {
                for (pid_t kid : children_of(game_->pid())) {
                    if (read_text("/proc/" + std::to_string(kid) + "/comm").rfind("xmessage", 0) == 0) {
                        boxed_ = true;
                        kill(kid, SIGKILL);   // the player closes it
                    } else if (std::find(helpers_.begin(), helpers_.end(), kid) == helpers_.end()) {
                        helpers_.push_back(kid);
                    }
                }
                if (!game_->running()) {
                    outcome = REFUSED;
                    return true;
                }
                if (!window_)
                    window_ = search_window(server_.display(), {"--name", "^kelm$"});
                if (window_ && differing_pixels(capture_window(server_.display(), window_), dialog) == 0) {
                    outcome = PLAYED;
                    return true;
                }
                return false;
            },
            PATIENCE);
        return outcome;
    }
    bool boxed() const { return boxed_; }
    unsigned long window() const { return window_; }

    // Names in the game's folder other than the case's own.
    std::vector<std::string> left_behind() const
    {
        static const std::set<std::string> own = {"media", "allegro.cfg", "asound.conf", "leaks.supp",
                                                  "capture.wav", "game.log", "piped.log", "err.fifo"};
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_.folder()))
            if (!own.count(entry.path().filename().string()))
                names.push_back(entry.path().filename().string());
        return names;
    }

private:
    XServer& server_;
    ScratchDir dir_{"kelm-edge"};
    std::unique_ptr<Child> game_;
    std::vector<pid_t> helpers_;   // the pipe's reader of a case's prefix, a child of the game
    unsigned long window_ = 0;
    bool boxed_ = false;
};

// Descriptors a test runner leaves open closed first, so that a limit on
// descriptors holds the game's own, and no box the library leaves behind holds
// the runner's pipes. For a file-size limit, standard error (and output)
// through a pipe to piped.log, read by a cat started before the limit: the
// game's own log, a regular file, would count against the limit itself.
const std::string CLOSE_OTHERS = "exec 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&-; ";
const std::string PIPED = CLOSE_OTHERS + "mkfifo err.fifo; cat err.fifo >>piped.log & exec 2>err.fifo >&2; ";

// What a case expects: the game played, refused (the failure message and a
// reason matching `reason`), or either (a limit near the edge, where the
// figure that starts the game differs between machines), never anything else.
enum Expect { PLAYS, REFUSES, EITHER };

struct LimitCase {
    const char* name;
    std::string prefix;
    Expect expect;
    const char* reason;   // the refusal's line, a regular expression
};

const char* const ANY_REASON =
    "(out of memory|no thread could be started to watch the window|the library could not start|the timer could not "
    "be started|Too many open files|File too large|Resource temporarily unavailable)";

// Checks the end of a started game: played, then ended by TERM with 143; or
// refused with the message and its reason, with status 0.
void check_case(EdgeGame& game, Expect expect, const char* reason,
                const std::function<void(EdgeGame&)>& while_playing = nullptr)
{
    Outcome outcome = game.start();
    ASSERT_NE(outcome, NEITHER) << "neither the dialog nor the end came: " << game.said();
    if (outcome == PLAYED) {
        EXPECT_NE(expect, REFUSES) << "played: " << game.said();
        if (while_playing)
            while_playing(game);
        game.process().signal(SIGTERM);
        ASSERT_TRUE(game.process().wait_end(PATIENCE)) << "still running after TERM";
        EXPECT_EQ(game.process().killed_by(), 0) << game.said();
        EXPECT_EQ(game.process().status(), 143) << game.said();
    } else {
        EXPECT_NE(expect, PLAYS) << "refused: " << game.said();
        EXPECT_EQ(game.process().killed_by(), 0) << game.said();
        EXPECT_EQ(game.process().status(), 0) << game.said();
        const std::string said = game.said();
        EXPECT_TRUE(std::regex_search(said, std::regex(reason))) << "no reason matching " << reason << ": " << said;
        // Near a memory limit Xlib itself can fail to read from the display
        // while the box would come: the game then says so on a line of its
        // own, and ends with 0 all the same.
        EXPECT_TRUE(game.boxed() || said.find("initialization failed. sorry. bye.") != std::string::npos ||
                    (expect == EITHER && said.find("kelm: the connection to the display is lost") != std::string::npos))
            << "no failure message: " << said;
    }
    const std::string said = game.said();
    EXPECT_EQ(said.find("terminate called"), std::string::npos) << said;
    EXPECT_EQ(game.left_behind(), std::vector<std::string>{});
}

// Each case on a display of its own: a box a refused start leaves behind
// (its game ended under it, the display lost under a memory limit) would
// cover the next game's window.
// The game of a case: the build's own, or (program set) a copy of it with its
// instruments, playing with the copy's resource file.
void run_limit_cases(const std::vector<LimitCase>& cases, const ScratchDir* copy = nullptr)
{
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.prefix);
        XServer server;
        ASSERT_TRUE(server.ok());
        if (!copy) {
            EdgeGame game(server, c.prefix);
            check_case(game, c.expect, c.reason);
            continue;
        }
        EdgeGame game(server, c.prefix, copy->path("kelm"), copy->path("patches.dat"), [&](const ScratchDir& d) {
            fs::remove(d.path("media"));
            fs::create_directory_symlink(copy->path("media"), d.path("media"));
        });
        check_case(game, c.expect, c.reason);
    }
}

// As a uid of its own: root ignores the process limit, and any other
// uid's processes on the machine would count against it.
const std::string AS_OTHER_USER = "exec setpriv --reuid=54321 --regid=54321 --clear-groups";

}  // namespace

// A limit on descriptors or the file size: too little ends the start with the
// failure message and a reason that names what was refused; enough plays; in
// between, either, never an abort or a death by SIGXFSZ.
TEST(ProcessEdge, StartsOrRefusesWithAReasonUnderEachLimit)
{
    if (SANITIZED)
        GTEST_SKIP() << "the sanitizers' runtime needs what the limits take";
    std::vector<LimitCase> cases = {
        {"ulimit -n 4", CLOSE_OTHERS + "ulimit -n 4; exec", REFUSES, "Too many open files"},
        {"ulimit -n 6", CLOSE_OTHERS + "ulimit -n 6; exec", EITHER, ANY_REASON},
        {"ulimit -n 12", CLOSE_OTHERS + "ulimit -n 12; exec", PLAYS, ""},
        {"ulimit -f 0", PIPED + "ulimit -f 0; exec", REFUSES,
         "kelmdata.dat: no copy of it could be made.*File too large"},
        {"ulimit -f 100", PIPED + "ulimit -f 100; exec", REFUSES, "File too large"},
        {"ulimit -f 5000", PIPED + "ulimit -f 5000; exec", PLAYS, ""},
    };
    run_limit_cases(cases);
}

// The same for memory: too little for the library refuses; near the edge the
// thread, the timer or an allocation is what is refused, and the reason says
// which; enough plays.
TEST(ProcessEdge, StartsOrRefusesWithAReasonUnderAMemoryLimit)
{
    if (SANITIZED)
        GTEST_SKIP() << "the sanitizers' runtime needs what the limits take";
    std::vector<LimitCase> cases;
    for (int kb : {20000, 34000, 42000})
        cases.push_back({"ulimit -v", CLOSE_OTHERS + "ulimit -v " + std::to_string(kb) + "; exec",
                         kb <= 20000 ? REFUSES : EITHER, ANY_REASON});
    cases.push_back({"ulimit -v 400000", CLOSE_OTHERS + "ulimit -v 400000; exec", PLAYS, ""});
    run_limit_cases(cases);
}

TEST(ProcessEdge, StartsOrRefusesWithAReasonUnderAProcessLimit)
{
    if (SANITIZED)
        GTEST_SKIP() << "the sanitizers' runtime needs what the limits take";
    std::vector<LimitCase> cases;
    for (int n : {1, 2, 3})
        cases.push_back({"--nproc", CLOSE_OTHERS + AS_OTHER_USER + " prlimit --nproc=" + std::to_string(n), REFUSES,
                         "(no thread could be started to watch the window|the library could not start|the timer "
                         "could not be started)"});
    cases.push_back({"--nproc 64", CLOSE_OTHERS + AS_OTHER_USER + " prlimit --nproc=64", PLAYS, ""});
    // The other uid may not reach the build (a clone in /root, which only root
    // may enter): it plays a copy of the game and its files, open to all.
    ScratchDir copy("kelm-other-user");
    ASSERT_TRUE(copy.made());
    chmod(copy.folder().c_str(), 0755);
    fs::copy_file(KELM_GAME, copy.path("kelm"));
    fs::copy_file(KELM_PATCHES, copy.path("patches.dat"));
    fs::create_directory(copy.path("media"));
    fs::copy_file(KELM_DATA_FILE, copy.path("media/kelmdata.dat"));
    for (const char* name : {"kelm", "patches.dat", "media", "media/kelmdata.dat"})
        chmod(copy.path(name).c_str(), std::string(name) == "patches.dat" || std::string(name) == "media/kelmdata.dat"
                                           ? 0644 : 0755);
    run_limit_cases(cases, &copy);
}

// Each standard stream closed, or a pipe whose reader is gone, with a reason
// line to write into it (no instruments): the game plays all the same, and
// TERM ends it with 143. Standard error closed once had the display's
// connection take its place, and every line went into the X protocol.
TEST(ProcessEdge, PlaysWithAStreamClosedOrAPipeNobodyReads)
{
    struct StreamCase {
        const char* name;
        std::string prefix;
        std::vector<int> closed;   // the descriptors it was started without
    };
    // A pipe with no reader: the fifo opened both ways, then that end closed.
    const std::string dead_pipe = "mkfifo err.fifo; exec 4<>err.fifo; exec ";
    const StreamCase cases[] = {
        {"standard input closed", "exec <&-", {0}},
        {"standard output closed", "exec >&-", {1}},
        {"standard error closed", "exec 2>&-", {2}},
        {"all three closed", "exec <&- >&- 2>&-", {0, 1, 2}},
        {"standard error a pipe nobody reads", dead_pipe + "2>err.fifo; exec 4<&-", {}},
        {"both a pipe nobody reads", dead_pipe + "1>err.fifo 2>&1; exec 4<&-", {}},
    };
    XServer server;
    ASSERT_TRUE(server.ok());
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Missing instruments: a line on standard error to write.
        EdgeGame game(server, c.prefix, KELM_GAME, "/nonexistent/patches.dat");
        // Each stream it was started without is the null device in play, so
        // no file the game opens later takes its place (the display's
        // connection once did, and the reason lines went into the X protocol).
        check_case(game, PLAYS, "", [&](EdgeGame& g) {
            for (int fd : c.closed) {
                std::error_code error;
                const std::string at = fs::read_symlink("/proc/" + std::to_string(g.process().pid()) + "/fd/" +
                                                            std::to_string(fd),
                                                        error)
                                           .string();
                EXPECT_EQ(at, "/dev/null") << "descriptor " << fd;
            }
        });
    }
}

// A close signal at a sweep of moments from the first millisecond of the
// process on, through the library's start-up: 128 + its number every time
// (the process ended by it before its first instruction, or the game asked to
// end), or the start-up failure's message; never SIGABRT or SIGSEGV.
TEST(ProcessEdge, ACloseSignalInTheFirstMillisecondsEndsWithItsStatus)
{
    XServer server;
    ASSERT_TRUE(server.ok());
    const int signals[] = {SIGTERM, SIGINT, SIGHUP};
    int moment = 0;
    for (int us : {0, 500, 1000, 2000, 3000, 4000, 5000, 7000, 10000, 15000, 20000, 30000, 50000, 80000})
        for (int sig : signals) {
            SCOPED_TRACE(testing::Message() << "signal " << sig << " at " << us << " us");
            // The game itself, not a shell before it: its first millisecond.
            EdgeGame game(server, "", KELM_GAME);
            usleep(useconds_t(us + (moment++ % 3) * 137));
            game.process().signal(sig);
            ASSERT_TRUE(game.process().wait_end(PATIENCE)) << "still running: " << game.said();
            const std::string said = game.said();
            EXPECT_NE(game.process().killed_by(), SIGABRT) << said;
            EXPECT_NE(game.process().killed_by(), SIGSEGV) << said;
            EXPECT_TRUE(game.process().status() == 128 + sig ||
                        said.find("initialization failed. sorry. bye.") != std::string::npos)
                << "status " << game.process().status() << ": " << said;
            if (game.process().killed_by() != 0) {
                EXPECT_EQ(game.process().killed_by(), sig) << said;
            }
            EXPECT_EQ(game.left_behind(), std::vector<std::string>{});
        }
}

// The program in a folder whose name has an accent, another script, or a
// path of thousands of characters: the instruments beside it are found (no
// line says the game plays without music), the window is called kelm, and
// the game plays.
TEST(ProcessEdge, FindsItsInstrumentsInAnyFolder)
{
    XServer server;
    ASSERT_TRUE(server.ok());
    ScratchDir root("kelm-folders");
    std::string long_path = root.folder();
    while (long_path.size() < 3000)
        long_path += "/" + std::string(200, 'd');
    const std::string folders[] = {
        root.path("café"),
        root.path("日本語 папка ελληνικά"),
        root.path("bytes \xff\xfe not text"),
        long_path,
    };
    for (const std::string& folder : folders) {
        SCOPED_TRACE(folder.substr(0, 80));
        fs::create_directories(folder);
        fs::copy_file(KELM_GAME, folder + "/kelm", fs::copy_options::overwrite_existing);
        fs::copy_file(KELM_PATCHES, folder + "/patches.dat", fs::copy_options::overwrite_existing);
        EdgeGame game(server, "", folder + "/kelm", "");
        ASSERT_EQ(game.start(), PLAYED) << game.said();
        EXPECT_EQ(game.said().find("without music"), std::string::npos) << game.said();
        game.process().signal(SIGTERM);
        ASSERT_TRUE(game.process().wait_end(PATIENCE));
        EXPECT_EQ(game.process().status(), 143) << game.said();
    }
}

// A file-size limit set under a playing game, below the screenshot's size:
// F12 writes nothing, leaves no temporary file, and play goes on (TERM then
// ends it with 143), never ended by SIGXFSZ. The same F12 without the limit
// writes the picture: the key is read.
TEST(ProcessEdge, AScreenshotPastTheFileSizeLimitIsLetGo)
{
    XServer server;
    ASSERT_TRUE(server.ok());
    // No sound: the test's sound goes to a file, which the limit would hold too.
    EdgeGame game(server, "", KELM_GAME, KELM_PATCHES, [](const ScratchDir& dir) {
        std::ofstream(dir.path("allegro.cfg")) << "[sound]\ndigi_card = 0\nmidi_card = 0\n";
    });
    ASSERT_EQ(game.start(), PLAYED) << game.said();
    const std::string display = "DISPLAY=" + server.display();
    auto xdo = [&](std::vector<std::string> args) {
        args.insert(args.begin(), {"env", display, "xdotool"});
        run_command(args);
    };
    xdo({"windowfocus", "--sync", std::to_string(game.window())});
    auto hold = [&](const std::string& key, const std::function<bool()>& done) {
        xdo({"keydown", key});
        bool ok = poll_until(done, PATIENCE);
        xdo({"keyup", key});
        return ok;
    };
    ASSERT_TRUE(hold("4", [&] { return shows_play(capture_window(server.display(), game.window())); }));
    const std::string shot = game.dir().path("screenshot.pcx");
    ASSERT_TRUE(hold("F12", [&] { return fs::exists(shot); }));
    fs::remove(shot);
    int status = -1;
    run_command({"prlimit", "--pid", std::to_string(game.process().pid()), "--fsize=1000"}, &status);
    ASSERT_EQ(status, 0);
    // F12 held for as long as the one above took to write its file.
    xdo({"keydown", "F12"});
    usleep(500000);
    xdo({"keyup", "F12"});
    EXPECT_TRUE(game.process().running()) << game.said();
    game.process().signal(SIGTERM);
    EXPECT_TRUE(game.process().wait_end(PATIENCE)) << "still running";
    EXPECT_EQ(game.process().killed_by(), 0) << game.said();
    EXPECT_EQ(game.process().status(), 143) << game.said();
    EXPECT_FALSE(fs::exists(shot));
    EXPECT_EQ(game.left_behind(), std::vector<std::string>{});
}

// A temporary file left by a game killed while it wrote its screenshot (its
// process gone) is removed by the next start; one of a game still running
// (this test's own process) is not.
TEST(ProcessEdge, TheNextStartRemovesATemporaryLeftByAKilledGame)
{
    XServer server;
    ASSERT_TRUE(server.ok());
    pid_t killed = fork();
    if (killed == 0)
        _exit(0);
    ASSERT_GT(killed, 0);
    int raw;
    ASSERT_EQ(waitpid(killed, &raw, 0), killed);
    std::string stale, live;
    EdgeGame game(server, "", KELM_GAME, KELM_PATCHES, [&](const ScratchDir& dir) {
        stale = dir.path("screenshot.pcx.new-" + std::to_string(killed) + "-0");
        live = dir.path("screenshot.pcx.new-" + std::to_string(getpid()) + "-0");
        std::ofstream(stale) << "half a picture";
        std::ofstream(live) << "being written";
    });
    ASSERT_EQ(game.start(), PLAYED) << game.said();
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(live));
    fs::remove(live);
    game.process().signal(SIGTERM);
    ASSERT_TRUE(game.process().wait_end(PATIENCE));
    EXPECT_EQ(game.process().status(), 143);
}

// A game stopped in play (Ctrl-Z, kill -STOP) and continued 40 s later goes
// on where it stood: the ticks that fell due while it was stopped are not
// owed, so the first picture after the resume is still play, not the GAME
// OVER that 40 s of the hardest game, left to the attackers, comes to.
TEST(ProcessEdge, AStoppedGameGoesOnWhereItStoodWhenContinued)
{
    fresh_world();
    Game game;
    ASSERT_TRUE(game.started() && game.window() != 0) << game.log();
    const Picture dialog = dialog_on_screen();
    ASSERT_TRUE(poll_until([&] { return differing_pixels(game.capture(), dialog) == 0; }, PATIENCE));
    ASSERT_TRUE(game.hold_key("1", [&] { return shows_play(game.capture()); }, PATIENCE));
    const Picture before = game.capture();
    game.process().signal(SIGSTOP);
    sleep(40);   // how long it stands still, not a wait for a result
    game.process().signal(SIGCONT);
    Picture after;
    ASSERT_TRUE(poll_until(
        [&] {
            after = game.capture();
            return differing_pixels(after, before) > 0;
        },
        PATIENCE))
        << "nothing moved after the resume"
        << (game.process().running() ? "" : " (the game has ended: the stop's ticks owed at once?)") << "\n"
        << game.log();
    EXPECT_FALSE(shows_game_over(after));
    EXPECT_TRUE(shows_play(after));
    game.process().signal(SIGTERM);
    ASSERT_TRUE(game.process().wait_end(PATIENCE));
    EXPECT_EQ(game.process().status(), 143) << game.log();
}
