// The real game in a real window: what it shows, how it answers keys and the
// mouse, and how it ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "e2e/game_view.h"
#include "support.h"

namespace {

const int W = WINDOW_W;
const int H = WINDOW_H;

// The command line of the child of `parent` named `name`, arguments joined by spaces.
std::string child_command_line(pid_t parent, const std::string& name)
{
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string pid, comm, state;
        pid_t ppid = 0;
        if (!(stat >> pid >> comm >> state >> ppid) || ppid != parent || comm != "(" + name + ")")
            continue;
        std::ifstream cmdline(entry.path() / "cmdline");
        std::string line(std::istreambuf_iterator<char>(cmdline), {});
        for (char& c : line)
            c = c == '\0' ? ' ' : c;
        return line;
    }
    return "";
}

}  // namespace

TEST(GameWindow, TheDialogThenPlayThroughKeysAndMouseThenEsc)
{
    const Picture dialog = dialog_on_screen();
    Game game;
    ASSERT_TRUE(game.started());
    ASSERT_NE(game.window(), 0u) << game.log();

    // The 640x480 window shows the dialog, stretched, in the game's colours.
    Picture shown;
    poll_until([&] { return differing_pixels(shown = game.capture(), dialog) == 0; }, PATIENCE);
    ASSERT_EQ(shown.w, W);
    ASSERT_EQ(shown.h, H);
    ASSERT_EQ(differing_pixels(shown, dialog), 0);

    // Key 4 starts play: the HUD, with the easiest game's 8192 arrows.
    ASSERT_TRUE(game.hold_key("4", [&] { return shows_play(shown = game.capture()); }, PATIENCE));
    EXPECT_TRUE(shows_arrow_count(shown, 8192));
    // The pointer starts in the middle of the field, where start-up put it.
    EXPECT_TRUE(shows_sprite(shown, picture_of(OBJ_POINTER), FIELD_W / 2 - POINTER_FOCUS, FIELD_H / 2 - POINTER_FOCUS));

    // Left held walks the defender: the aim frame, centred on it, moves left.
    int start = aim_frame_centre(shown);
    EXPECT_EQ(start, 160);
    int now = start;
    auto walked_left = [&] {
        now = aim_frame_centre(game.capture());
        return now >= 0 && now <= start - 6;
    };
    EXPECT_TRUE(game.hold_key("Left", walked_left, PATIENCE)) << "the frame is centred on " << now;

    // A click in the aim zone, below its top row and inside the frame, fires an arrow.
    game.move_pointer(now * WINDOW_SCALE, 170 * WINDOW_SCALE);
    auto fell = [&] {
        shown = game.capture();
        return shows_arrows_fired(shown, 8192);
    };
    EXPECT_TRUE(game.hold_button(1, fell, PATIENCE));

    // F12 writes the back buffer; while F12 is held the window keeps showing it, twice the size.
    const std::string shot = game.dir().path("screenshot.pcx");
    auto window_is_shot = [&] {
        PALETTE pal;
        BITMAP* pcx = load_pcx(shot.c_str(), pal);
        if (!pcx)
            return false;
        bool same = pcx->w == FIELD_W && pcx->h == FIELD_H && differing_pixels(game.capture(), on_screen(pcx, pal)) == 0;
        destroy_bitmap(pcx);
        return same;
    };
    EXPECT_TRUE(game.hold_key("F12", window_is_shot, PATIENCE));

    // Esc ends the game, with status 0.
    EXPECT_TRUE(game.hold_key("Escape", [&] { return !game.process().running(); }, PATIENCE));
    EXPECT_EQ(game.process().status(), 0) << game.log();
}

TEST(GameWindow, WithoutItsResourceFileTheMessageShowsAndReturnEnds)
{
    Game game(false);
    ASSERT_TRUE(game.started());
    unsigned long box = game.find_window_of_class("Xmessage", PATIENCE);
    ASSERT_NE(box, 0u) << game.log();

    // The library shows the message through xmessage, given the text as its last argument.
    std::string text = child_command_line(game.process().pid(), "xmessage");
    EXPECT_NE(text.find("initialization failed. sorry. bye."), std::string::npos) << text;

    game.xdo({"windowfocus", "--sync", std::to_string(box)});
    EXPECT_TRUE(game.hold_key("Return", [&] { return !game.process().running(); }, PATIENCE));
    EXPECT_FALSE(game.process().running());
    EXPECT_EQ(game.process().status(), 0) << game.log();
    // The reason goes to the terminal as well: the file's own, in the system's
    // words, not a guess at what may be wrong with it.
    EXPECT_NE(game.log().find("media/kelmdata.dat: No such file or directory"), std::string::npos) << game.log();
    EXPECT_EQ(game.log().find("missing or damaged"), std::string::npos) << game.log();
}

// With no display at all, the message and the reason reach the terminal, each on
// a line of its own: the message on standard output, the reason on standard error.
TEST(GameWindow, WithoutADisplayTheMessageAndTheReasonGoToTheTerminal)
{
    ScratchDir dir("kelm-e2e");
    std::filesystem::create_directory(dir.path("media"));
    std::filesystem::copy_file(KELM_DATA_FILE, dir.path("media/kelmdata.dat"));
    Child game({"env", "-u", "DISPLAY", "sh", "-c", "exec \"$0\" 2>stderr.txt", KELM_GAME}, dir.folder(), {},
               dir.path("stdout.txt"));
    ASSERT_TRUE(game.wait_end(PATIENCE));
    EXPECT_EQ(game.status(), 0);
    auto text = [&](const char* name) {
        std::ifstream in(dir.path(name));
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(text("stdout.txt"), "initialization failed. sorry. bye.\n");
    std::string reason = text("stderr.txt");
    EXPECT_NE(reason.find("no display"), std::string::npos) << reason;
    EXPECT_EQ(std::count(reason.begin(), reason.end(), '\n'), 1) << reason;
    EXPECT_EQ(reason.back(), '\n') << reason;
}

TEST(GameWindow, LosingTheWindowOrTheDisplayEndsTheGame)
{
    // Each way says which it was on a line of its own; where two ways race
    // (the window's destruction heard, or the drawing refused) either line does.
    struct Case {
        const char* what;
        bool in_play;
        void (*lose)(Game&);
        const char* said;
    } cases[] = {
        // Nothing is drawn while the dialog waits: no X error tells the loss.
        {"window destroyed while the dialog waits", false,
         [](Game& g) { g.xdo({"windowclose", std::to_string(g.window())}); }, "kelm: the game's window was closed"},
        {"window destroyed in play", true, [](Game& g) { g.xdo({"windowclose", std::to_string(g.window())}); },
         "; the game ends\n"},
        // The window stays, so only the X errors of the drawing tell the loss.
        {"drawing area inside the window destroyed in play", true,
         [](Game& g) { g.xdo({"windowclose", std::to_string(g.drawing_area())}); },
         "kelm: the display refused request"},
        {"client killed, as a window manager's force-close does", true,
         [](Game& g) { g.xdo({"windowkill", std::to_string(g.window())}); }, "; the game ends\n"},
        {"display gone", true, [](Game& g) { g.server().stop(); }, "; the game ends\n"},
        // Killed outright the server closes no window first: only the broken
        // connection tells the loss.
        {"display killed outright", true, [](Game& g) { g.server().stop(SIGKILL); },
         "kelm: the connection to the display is lost"},
    };
    fresh_world();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game game;
        ASSERT_TRUE(game.started());
        ASSERT_NE(game.window(), 0u) << game.log();
        if (c.in_play) {
            ASSERT_TRUE(game.hold_key("4", [&] { return shows_play(game.capture()); }, PATIENCE));
        } else {
            // A moment after start-up the library moves the X pointer from the
            // middle of the screen to the game's start position; after that the
            // waiting game sends the server nothing.
            auto moved = [&] {
                std::pair<int, int> at = game.pointer();
                return at.first >= 0 && at != std::make_pair(512, 384);
            };
            ASSERT_TRUE(poll_until(moved, PATIENCE));
        }
        c.lose(game);
        EXPECT_TRUE(game.process().wait_end(PATIENCE)) << "still running";
        EXPECT_EQ(game.process().status(), 0) << game.log();
        EXPECT_NE(game.log().find(c.said), std::string::npos) << game.log();
    }
}

namespace {

// The game started from its build folder's program on `server`, in a folder
// of its own with the resource file, its sound as `asound_conf` (ALSA's
// configuration, in place of every other) and `allegro_cfg` (the library's)
// say; its standard output and error in game.log there.
struct PlainGame {
    ScratchDir dir{"kelm-e2e"};
    Child* process = nullptr;
    unsigned long window = 0;

    PlainGame(const XServer& server, const std::string& asound_conf, const std::string& allegro_cfg)
    {
        std::filesystem::create_directory_symlink(std::string(KELM_BUILD_DIR) + "/media", dir.path("media"));
        std::vector<std::string> env = program_env(dir, dir.path("capture.wav"));
        if (!asound_conf.empty())
            std::ofstream(dir.path("asound.conf")) << asound_conf;
        if (!allegro_cfg.empty())
            std::ofstream(dir.path("allegro.cfg")) << allegro_cfg;
        env.push_back("DISPLAY=" + server.display());
        env.push_back("HOME=" + dir.folder());
        process = new Child({KELM_GAME}, dir.folder(), env, dir.path("game.log"));
        poll_until([&] { return (window = search_window(server.display(), {"--name", "^kelm$"})) != 0; }, PATIENCE);
    }
    ~PlainGame() { delete process; }
    std::string log() const
    {
        std::ifstream in(dir.path("game.log"));
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

}  // namespace

// Without a sound device the game plays silently and says so in one line of
// its own, with ALSA's reason, and nothing of ALSA's own complaints (which
// its library would print by itself, line after line, at every start); with
// one, it says nothing at all. Either way it plays, and ends on Esc with 0.
TEST(GameWindow, WithoutASoundDeviceOneLineSaysSoAndNothingOfALSAs)
{
    // A card that no machine has, named, as a default device with no card
    // behind it: ALSA complains that it cannot find it.
    const std::string no_card = "pcm.!default { type hw card \"kelm_no_such_card\" }\n"
                                "ctl.!default { type hw card \"kelm_no_such_card\" }\n";
    const std::string patches = std::string("patches = ") + KELM_PATCHES + "\n";
    const struct {
        const char* what;
        std::string asound_conf;
        std::string allegro_cfg;
        bool silent;
    } cases[] = {
        // As on a player's machine: the library chooses every driver itself.
        {"no sound card, the library choosing its drivers", no_card, "[sound]\n" + patches, true},
        // No music driver: the library starts its silent one and says it started.
        {"no sound card, the library choosing, no music", no_card, "[sound]\nmidi_card = 0\n" + patches, true},
        {"no sound card, ALSA named in allegro.cfg", no_card,
         "[sound]\ndigi_card = ALSA\nmidi_card = DIGI\n" + patches, true},
        // The tests' own device (program_env's): ALSA's null device behind a file.
        {"a sound device", "", "", false},
    };
    const std::string line = "no sound device: the game plays silently: ";
    fresh_world();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        XServer server;
        ASSERT_TRUE(server.ok());
        PlainGame game(server, c.asound_conf, c.allegro_cfg);
        ASSERT_NE(game.window, 0u) << game.log();
        const std::string display = "DISPLAY=" + server.display();
        run_command({"env", display, "xdotool", "windowfocus", "--sync", std::to_string(game.window)});
        run_command({"env", display, "xdotool", "keydown", "4"});
        EXPECT_TRUE(poll_until([&] { return shows_play(capture_window(server.display(), game.window)); }, PATIENCE))
            << game.log();
        run_command({"env", display, "xdotool", "keyup", "4"});
        run_command({"env", display, "xdotool", "keydown", "Escape"});
        EXPECT_TRUE(game.process->wait_end(PATIENCE));
        run_command({"env", display, "xdotool", "keyup", "Escape"});
        EXPECT_EQ(game.process->status(), 0) << game.log();

        const std::string log = game.log();
        EXPECT_EQ(log.find("ALSA lib"), std::string::npos) << log;
        if (c.silent) {
            EXPECT_EQ(log.rfind(line, 0), 0u) << log;
            EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
            EXPECT_NE(log.find("kelm_no_such_card"), std::string::npos) << "ALSA's reason left out: " << log;
        } else {
            EXPECT_EQ(log, "");
        }
    }
}

// A screen smaller than the window (shorter than 480 rows, or narrower than
// 640 columns) cuts part of the field off: said once, at the start; a screen
// the window fits on says nothing of it.
TEST(GameWindow, AScreenSmallerThanTheWindowIsSaidOnce)
{
    const struct {
        const char* screen;
        bool said;
    } cases[] = {{"800x400x24", true}, {"600x768x24", true}, {"640x480x24", false}, {"1024x768x24", false}};
    fresh_world();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        XServer server({}, c.screen);
        ASSERT_TRUE(server.ok());
        PlainGame game(server, "", "");
        ASSERT_NE(game.window, 0u) << game.log();
        std::string size = c.screen;
        size = size.substr(0, size.rfind('x'));
        const std::string said = "kelm: the screen is " + size + ", smaller than the game's 640x480 window: part of "
                                 "the field is out of sight\n";
        // Said as the window opens; the dialog shows after it, once start-up is done.
        const Picture dialog = dialog_on_screen();
        EXPECT_TRUE(poll_until(
            [&] {
                return game.log().find(said) != std::string::npos ||
                       differing_pixels(capture_window(server.display(), game.window), dialog) == 0;
            },
            PATIENCE))
            << game.log();
        const std::string log = game.log();
        EXPECT_EQ(log, c.said ? said : "") << log;
    }
}
