// The real game on a desktop, under a window manager (Debian's openbox) on a
// private X server: the window is Kelm's (its class ties it to the desktop
// entry, its icon is the one the package ships), and what a desktop does to a
// window (minimising it, moving it off the screen, moving the focus away
// while a key or a button is held) leaves the game sound.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "e2e/e2e_support.h"
#include "e2e/game_view.h"
#include "support.h"

namespace {

std::string text_of(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The numbers of a 32-bit property, as xprop prints them with format 32c.
std::vector<uint32_t> cardinals(const std::string& display, unsigned long window, const std::string& name)
{
    std::string out = run_command({"env", "DISPLAY=" + display, "xprop", "-id", std::to_string(window), "-notype",
                                   "-f", name, "32c", "=$0+\\n", name});
    std::vector<uint32_t> values;
    size_t at = out.find('=');
    if (at == std::string::npos)
        return values;
    std::istringstream in(out.substr(at + 1));
    for (std::string item; std::getline(in, item, ',');) {
        char* end = nullptr;
        unsigned long v = std::strtoul(item.c_str(), &end, 10);
        if (end == item.c_str())
            return {};
        values.push_back(uint32_t(v));
    }
    return values;
}

// The icon the package installs at `size`, as 0xAARRGGBB row by row (read by
// ImageMagick, not by the code that wrote it).
std::vector<uint32_t> shipped_icon(int size)
{
    const std::string png = std::string(KELM_BUILD_DIR) + "/packaging/icons/" + std::to_string(size) + "x" +
                            std::to_string(size) + "/kelm.png";
    std::string rgba = run_command({"convert", png, "-depth", "8", "rgba:-"});
    std::vector<uint32_t> px;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        auto c = [&](size_t k) { return uint32_t(uint8_t(rgba[i + k])); };
        px.push_back(c(3) << 24 | c(0) << 16 | c(1) << 8 | c(2));
    }
    return px;
}

// The window that has the focus, as the window manager says.
unsigned long active_window(const std::string& display)
{
    std::string out = run_command({"env", "DISPLAY=" + display, "xprop", "-root", "_NET_ACTIVE_WINDOW"});
    size_t at = out.find("# ");
    return at == std::string::npos ? 0 : std::strtoul(out.c_str() + at + 2, nullptr, 16);
}

std::string map_state(const std::string& display, unsigned long window)
{
    std::string out = run_command({"env", "DISPLAY=" + display, "xwininfo", "-id", std::to_string(window)});
    size_t at = out.find("Map State: ");
    return at == std::string::npos ? "" : out.substr(at + 11, out.find('\n', at) - at - 11);
}

// Waits until the game has played on for about `seconds` more: its sound,
// written at about real time, has grown by that much.
bool plays_on_for(Game& game, double seconds)
{
    const long at = game.capture_size();
    return poll_until([&] { return game.capture_size() >= at + long(seconds * 44100) * 4; }, PATIENCE);
}

// The arrows the HUD reads; -1 if no count from `full` down shows.
int arrow_count(const Picture& pic, int full)
{
    for (int n = full; n >= 0; n--)
        if (shows_arrow_count(pic, n))
            return n;
    return -1;
}

// A number the window shows (-1 while it cannot be read), read once it can
// be: a frame may hide it for a moment, and a window that has not drawn for a
// while (the machine busy with other work) shows an older frame meanwhile.
int shown(Game& game, int (*read)(const Picture&))
{
    int value = -1;
    poll_until([&] { return (value = read(game.capture())) >= 0; }, PATIENCE);
    return value;
}

int arrows_shown(const Picture& pic)
{
    return arrow_count(pic, 8192);
}

// Whether the arrows the HUD shows stand still over a second of play. With
// the button still held they never do; without, they may still fall on the
// first try if the window showed a frame from before the button came up, and
// are asked again.
bool arrows_stand_still(Game& game)
{
    return poll_until(
        [&] {
            const int at = shown(game, arrows_shown);
            return plays_on_for(game, 1.0) && at >= 0 && shown(game, arrows_shown) == at;
        },
        PATIENCE);
}

// Where `window`'s top-left corner is on the screen, as xwininfo says.
std::pair<int, int> corner_of(const std::string& display, unsigned long window)
{
    const std::string out = run_command({"env", "DISPLAY=" + display, "xwininfo", "-id", std::to_string(window)});
    auto number = [&](const char* label) {
        size_t at = out.find(label);
        return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + std::strlen(label));
    };
    return {number("Absolute upper-left X:"), number("Absolute upper-left Y:")};
}

// The left button pressed, and held, with the X pointer at (x, y) of
// `window`. The pointer is put there by a warp, the press comes through the X
// server's test device, and the first press after warps can land where that
// device last was instead, elsewhere on the screen (on a window manager's
// frame it starts a move, which then holds the focus): so the press is
// taken back and made again until it is seen where it was meant to be.
bool press_at(Game& game, unsigned long window, int x, int y)
{
    const std::string display = game.server().display();
    return poll_until(
        [&] {
            game.xdo({"mousemove", "--window", std::to_string(window), std::to_string(x), std::to_string(y)});
            const std::pair<int, int> corner = corner_of(display, window);
            const std::pair<int, int> meant = {corner.first + x, corner.second + y};
            if (game.pointer() != meant)
                return false;
            game.xdo({"mousedown", "1"});
            if (game.pointer() == meant)
                return true;
            game.xdo({"mouseup", "1"});
            return false;
        },
        PATIENCE);
}

testing::AssertionResult start_play(Game& game)
{
    if (!game.started())
        return testing::AssertionFailure() << "no X server, window manager or game: " << game.log();
    if (game.window() == 0)
        return testing::AssertionFailure() << "no game window: " << game.log();
    if (!game.hold_key("4", [&] { return shows_play(game.capture()); }, PATIENCE))
        return testing::AssertionFailure() << "play never began: " << game.log();
    return testing::AssertionSuccess();
}

}  // namespace

// Its class names the game and is the one the desktop entry expects, its
// title is the program's name, and its icon is the package's, pixel for
// pixel, at every size it offers: the sizes title bars, taskbars and window
// switchers take. No picture of the library's is left in its hints.
TEST(Desktop, TheWindowIsKelmsByClassTitleAndIcon)
{
    Game game(Desktop::MANAGED);
    ASSERT_TRUE(game.started()) << game.log();
    ASSERT_NE(game.window(), 0u) << game.log();

    EXPECT_NE(game.property("WM_CLASS").find("= \"kelm\", \"Kelm\""), std::string::npos) << game.property("WM_CLASS");
    std::string entry = text_of(std::string(KELM_SOURCE_DIR) + "/packaging/kelm.desktop");
    EXPECT_NE(entry.find("\nStartupWMClass=Kelm\n"), std::string::npos) << entry;
    EXPECT_NE(game.property("WM_NAME").find("= \"kelm\""), std::string::npos) << game.property("WM_NAME");
    EXPECT_EQ(game.property("WM_HINTS").find("bitmap id"), std::string::npos) << game.property("WM_HINTS");

    // Width, height, then the pixels, for each size in turn.
    std::vector<uint32_t> icon = cardinals(game.server().display(), game.window(), "_NET_WM_ICON");
    std::vector<int> sizes;
    for (size_t at = 0; at + 2 <= icon.size();) {
        const int w = int(icon[at]), h = int(icon[at + 1]);
        ASSERT_EQ(w, h);
        ASSERT_LE(at + 2 + size_t(w) * h, icon.size());
        std::vector<uint32_t> shown(icon.begin() + long(at + 2), icon.begin() + long(at + 2 + size_t(w) * h));
        EXPECT_TRUE(shown == shipped_icon(w)) << "the " << w << "-pixel icon differs from the package's";
        sizes.push_back(w);
        at += 2 + size_t(w) * h;
    }
    EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48, 64, 128}));

    // Whose it is, for a desktop that offers to end a program that no longer
    // answers: the game's process, on this machine.
    EXPECT_EQ(cardinals(game.server().display(), game.window(), "_NET_WM_PID"),
              (std::vector<uint32_t>{uint32_t(game.process().pid())}));
    char host[256] = "";
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    EXPECT_NE(game.property("WM_CLIENT_MACHINE").find("= \"" + std::string(host) + "\""), std::string::npos)
        << game.property("WM_CLIENT_MACHINE");
}

// Where a window sits inside its parent, and its size, as xwininfo says.
struct Place {
    int x = -1, y = -1, w = -1, h = -1;
};

Place place_of(const std::string& display, unsigned long window)
{
    const std::string out = run_command({"env", "DISPLAY=" + display, "xwininfo", "-id", std::to_string(window)});
    auto number = [&](const char* label) {
        size_t at = out.find(label);
        return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + std::strlen(label));
    };
    return {number("Relative upper-left X:"), number("Relative upper-left Y:"), number("Width:"), number("Height:")};
}

// The window has one size, and the window manager is told so: its least and
// its most are the picture's, and the Motif hints that fluxbox and xfwm4 read
// offer no resize and no maximise.
TEST(Desktop, TheWindowManagerIsToldTheWindowsOneSize)
{
    Game game(Desktop::MANAGED);
    ASSERT_TRUE(game.started());
    ASSERT_NE(game.window(), 0u) << game.log();
    const std::string hints = game.property("WM_NORMAL_HINTS");
    EXPECT_NE(hints.find("minimum size: 640 by 480"), std::string::npos) << hints;
    EXPECT_NE(hints.find("maximum size: 640 by 480"), std::string::npos) << hints;
    // Flags, functions, decorations, input mode, status: the functions given,
    // and they are move (4), minimise (8) and close (32) only.
    EXPECT_EQ(cardinals(game.server().display(), game.window(), "_MOTIF_WM_HINTS"),
              (std::vector<uint32_t>{1, 4 | 8 | 32, 0, 0, 0}));
    const Place window = place_of(game.server().display(), game.window());
    EXPECT_EQ(window.w, WINDOW_W);
    EXPECT_EQ(window.h, WINDOW_H);
}

// A window manager that grows the window to the whole screen all the same
// (fluxbox's and xfwm4's fullscreen, fluxbox's maximise): the picture keeps
// its size, whole, in the middle of the window, in black around it, and the
// game plays there as ever, the mouse aiming where the picture is; put back,
// the picture fills the window again.
TEST(Desktop, AWindowForcedToTheWholeScreenKeepsItsPictureWholeAndPlayable)
{
    const struct {
        const char* what;
        Desktop desktop;
        const char* state;
    } cases[] = {
        {"fluxbox, fullscreen", Desktop::FLUXBOX, "fullscreen"},
        {"fluxbox, maximised", Desktop::FLUXBOX, "maximized_vert,maximized_horz"},
        {"xfwm4, fullscreen", Desktop::XFWM4, "fullscreen"},
    };
    fresh_world();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Game game(c.desktop);
        ASSERT_TRUE(start_play(game));
        const std::string display = game.server().display();
        const std::string window = std::to_string(game.window());
        const unsigned long picture = game.drawing_area();
        ASSERT_NE(picture, 0u);

        game.wmctrl({"-i", "-r", window, "-b", std::string("add,") + c.state});
        Place grown;
        ASSERT_TRUE(poll_until(
            [&] {
                grown = place_of(display, game.window());
                return grown.w > WINDOW_W + 100 && grown.h > WINDOW_H + 100;
            },
            PATIENCE))
            << "the window manager did not grow the window: " << grown.w << "x" << grown.h;
        Place at;
        EXPECT_TRUE(poll_until(
            [&] {
                at = place_of(display, picture);
                return at.x == (grown.w - WINDOW_W) / 2 && at.y == (grown.h - WINDOW_H) / 2;
            },
            PATIENCE))
            << "the picture is at " << at.x << "," << at.y << " in a " << grown.w << "x" << grown.h << " window";
        EXPECT_EQ(at.w, WINDOW_W);
        EXPECT_EQ(at.h, WINDOW_H);
        Picture whole;
        EXPECT_TRUE(poll_until([&] { return shows_play(whole = capture_window(display, picture)); }, PATIENCE));
        const Picture around = game.capture();
        ASSERT_EQ(around.w, grown.w);
        EXPECT_EQ(around.at(0, 0), 0u) << "not black around the picture";
        EXPECT_EQ(around.at(grown.w - 1, grown.h - 1), 0u) << "not black around the picture";

        // The left button in the aim zone, where the picture shows it, fires.
        // (On this test server, a moment after the first press in a window
        // that grew, the X pointer can be found back where the aim point was
        // before it grew, under both window managers; so the pointer is put
        // on the aim point again each time the picture is read.)
        const std::vector<std::string> to_aim = {"mousemove", "--window", std::to_string(picture),
                                                 std::to_string((FIELD_W / 2) * WINDOW_SCALE),
                                                 std::to_string(170 * WINDOW_SCALE)};
        game.xdo(to_aim);
        EXPECT_TRUE(game.hold_button(
            1,
            [&] {
                game.xdo(to_aim);
                return shows_arrows_fired(capture_window(display, picture), 8192);
            },
            PATIENCE));

        game.wmctrl({"-i", "-r", window, "-b", std::string("remove,") + c.state});
        EXPECT_TRUE(poll_until(
            [&] {
                const Place back = place_of(display, picture);
                return place_of(display, game.window()).w == WINDOW_W && back.x == 0 && back.y == 0;
            },
            PATIENCE))
            << "the picture did not come back to fill the window";

        EXPECT_TRUE(game.hold_key("Escape", [&] { return !game.process().running(); }, PATIENCE));
        EXPECT_EQ(game.process().status(), 0) << game.log();
    }
}

// What a desktop does to a window in play, then undoes: the game plays on
// meanwhile, as it does behind another window, and the window shows play
// again, still moving, and still ends on Esc.
TEST(Desktop, AWindowMinimisedOrMovedOffTheScreenInPlayComesBack)
{
    struct Case {
        const char* what;
        void (*away)(Game&);
        void (*back)(Game&);
        const char* away_state;   // the window's map state while away
    } cases[] = {
        {"minimised, then restored", [](Game& g) { g.xdo({"windowminimize", std::to_string(g.window())}); },
         [](Game& g) { g.wmctrl({"-i", "-a", std::to_string(g.window())}); }, "IsUnMapped"},
        // Nearly all of it past the screen's top-left corner, as a window
        // dragged there or left by a second screen that went away.
        {"moved off the screen, then back",
         [](Game& g) { g.xdo({"windowmove", "--sync", std::to_string(g.window()), "-600", "-440"}); },
         [](Game& g) { g.xdo({"windowmove", "--sync", std::to_string(g.window()), "100", "100"}); }, "IsViewable"},
    };
    fresh_world();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game game(Desktop::MANAGED);
        ASSERT_TRUE(start_play(game));
        const std::string display = game.server().display();

        c.away(game);
        EXPECT_TRUE(poll_until([&] { return map_state(display, game.window()) == c.away_state; }, PATIENCE));
        EXPECT_TRUE(plays_on_for(game, 1.0));
        EXPECT_TRUE(game.process().running()) << game.log();

        c.back(game);
        ASSERT_TRUE(poll_until([&] { return map_state(display, game.window()) == "IsViewable"; }, PATIENCE));
        Picture first;
        EXPECT_TRUE(poll_until([&] { return shows_play(first = game.capture()); }, PATIENCE));
        EXPECT_TRUE(poll_until([&] { return differing_pixels(game.capture(), first) > 0; }, PATIENCE))
            << "the picture stands still";

        EXPECT_TRUE(game.hold_key("Escape", [&] { return !game.process().running(); }, PATIENCE));
        EXPECT_EQ(game.process().status(), 0) << game.log();
    }
}

// A key or a button held while the player moves the focus to another window
// and let go there: back in the game, nothing is still held. (The key's and
// the button's release go to the other window.)
TEST(Desktop, FocusLostWithAKeyOrAButtonHeldLeavesNothingHeld)
{
    struct Case {
        const char* what;
        void (*press)(Game&);
        void (*release)(Game&);
        // While held, the game answers it (nullptr: nothing shows), from
        // the arrows shown before.
        bool (*answering)(Game& g, int arrows_before);
        // Back in the game: what shows that it is no longer held.
        bool (*let_go)(Game& g);
    } cases[] = {
        // Down held stops the defender where it stands, over Left and Right.
        {"Down held", [](Game& g) { g.xdo({"keydown", "Down"}); }, [](Game& g) { g.xdo({"keyup", "Down"}); }, nullptr,
         [](Game& g) {
             const int from = shown(g, aim_frame_centre);
             auto walked = [&] {
                 int now = aim_frame_centre(g.capture());
                 return from >= 0 && now >= from + 2;
             };
             return g.hold_key("Right", walked, PATIENCE);
         }},
        // The left button held in the aim zone fires again and again.
        {"the left button held in the aim zone",
         [](Game& g) { ASSERT_TRUE(press_at(g, g.window(), (FIELD_W / 2) * WINDOW_SCALE, 170 * WINDOW_SCALE)); },
         [](Game& g) { g.xdo({"mouseup", "1"}); },
         [](Game& g, int before) {
             const int now = arrow_count(g.capture(), 8192);
             return before >= 0 && now >= 0 && now < before;
         },
         arrows_stand_still},
    };
    fresh_world();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game game(Desktop::MANAGED);
        ASSERT_TRUE(start_play(game));
        const std::string display = game.server().display();
        const unsigned long mine = game.window();
        ASSERT_TRUE(poll_until([&] { return active_window(display) == mine; }, PATIENCE));

        const int before = shown(game, arrows_shown);
        c.press(game);
        if (c.answering)
            EXPECT_TRUE(poll_until([&] { return c.answering(game, before); }, PATIENCE));
        else
            ASSERT_TRUE(plays_on_for(game, 0.2));   // the press reached the game

        // Another program's window takes the focus; there it is let go.
        Child other({"xmessage", "-name", "other", "another program"}, game.dir().folder(), {"DISPLAY=" + display},
                    game.dir().path("other.log"));
        unsigned long theirs = game.find_window_of_class("Xmessage", PATIENCE);
        ASSERT_NE(theirs, 0u);
        game.wmctrl({"-i", "-a", std::to_string(theirs)});
        ASSERT_TRUE(poll_until([&] { return active_window(display) == theirs; }, PATIENCE));
        c.release(game);

        game.wmctrl({"-i", "-a", std::to_string(mine)});
        ASSERT_TRUE(poll_until([&] { return active_window(display) == mine; }, PATIENCE));
        EXPECT_TRUE(c.let_go(game)) << "still held\n" << game.log();

        EXPECT_TRUE(game.hold_key("Escape", [&] { return !game.process().running(); }, PATIENCE));
        EXPECT_EQ(game.process().status(), 0) << game.log();
    }
}
