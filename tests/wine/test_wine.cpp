// The Windows build, kelm.exe from the players' zip, under Wine: in a Wine
// virtual desktop on a private X server it shows the Linux game's dialog to
// the pixel, plays, saves its screenshot, ends with status 0 on Esc and on its
// close button, and shows its start-up failure in Windows' own message box.
// tools/machine/windows/test_wine.sh builds the zip, makes the Wine prefix (named by
// WINEPREFIX) and runs this with KELM_WINE_GAME_DIR naming the unzipped folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "e2e/e2e_support.h"
#include "e2e/game_view.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;

// Wine starts its desktop and its services on a game's first steps: twice
// the end-to-end tests' patience for those, theirs for the rest.
const double START_SECONDS = 2 * PATIENCE;
const double STEP_SECONDS = PATIENCE;

std::string game_dir()
{
    const char* dir = std::getenv("KELM_WINE_GAME_DIR");
    return dir ? dir : "";
}

std::string read_file(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// kelm.exe under Wine in the folder `dir`, on an X server of its own, in the
// prefix's virtual desktop. Going, it ends the game if still running and the
// prefix's Wine server with it, so that the next game's desktop opens on the
// next X server.
class WineGame {
public:
    WineGame(const std::string& dir, const std::string& debug) : dir_(dir)
    {
        if (!server_.ok())
            return;
        game_ = new Child({"wine", "kelm.exe"}, dir, {"DISPLAY=" + server_.display(), "WINEDEBUG=" + debug},
                          log_dir_.path("wine.log"));
    }
    ~WineGame()
    {
        delete game_;
        // Ended, and waited for: a server still going away would take the next game with it.
        run_command({"wineserver", "-k"});
        run_command({"wineserver", "-w"});
    }
    WineGame(const WineGame&) = delete;
    WineGame& operator=(const WineGame&) = delete;

    bool started() const { return game_ != nullptr; }
    Child& process() { return *game_; }
    const std::string& display() const { return server_.display(); }

    // The game's window inside the desktop (its frame, with the title bar),
    // and the 640x480 drawing area inside that.
    unsigned long frame()
    {
        if (frame_ == 0)
            poll_until([&] { return (frame_ = search_window(display(), {"--name", "^kelm$"})) != 0; }, START_SECONDS);
        return frame_;
    }
    unsigned long drawing_area()
    {
        if (area_ == 0 && frame() != 0)
            poll_until([&] { return (area_ = first_child_window(display(), frame_)) != 0; }, STEP_SECONDS);
        return area_;
    }
    Picture capture() { return capture_window(display(), drawing_area()); }

    void xdo(const std::vector<std::string>& args)
    {
        std::vector<std::string> argv = {"env", "DISPLAY=" + display(), "xdotool"};
        argv.insert(argv.end(), args.begin(), args.end());
        run_command(argv);
    }
    bool hold_key(const std::string& keysym, const std::function<bool()>& done, double seconds)
    {
        xdo({"keydown", keysym});
        bool ok = poll_until(done, seconds);
        xdo({"keyup", keysym});
        return ok;
    }
    bool hold_button(const std::function<bool()>& done, double seconds)
    {
        xdo({"mousedown", "1"});
        bool ok = poll_until(done, seconds);
        xdo({"mouseup", "1"});
        return ok;
    }
    void move_pointer(unsigned long window, int x, int y)
    {
        xdo({"mousemove", "--window", std::to_string(window), std::to_string(x), std::to_string(y)});
    }

    // The visible windows named like the game: its own and, on a failed start-up, the message box.
    int windows_named_kelm()
    {
        std::istringstream out(
            run_command({"env", "DISPLAY=" + display(), "xdotool", "search", "--onlyvisible", "--name", "^kelm$"}));
        int n = 0;
        for (std::string line; std::getline(out, line);)
            n += !line.empty();
        return n;
    }

    std::string log() const { return read_file(log_dir_.path("wine.log")); }

private:
    std::string dir_;
    ScratchDir log_dir_{"kelm-wine"};
    XServer server_;
    Child* game_ = nullptr;
    unsigned long frame_ = 0;
    unsigned long area_ = 0;
};

// Wine's frame counter: "... @ approx 82.79fps", every second and a half.
// Its first figure counts from the machine's start, not the game's, and is
// left out.
int frame_rate_count(const std::string& log)
{
    int n = 0;
    for (size_t at = log.find("@ approx "); at != std::string::npos; at = log.find("@ approx ", at + 1))
        n++;
    return n;
}

std::string frame_rates(const std::string& log)
{
    std::istringstream in(log);
    std::string rates;
    bool first = true;
    for (std::string line; std::getline(in, line);) {
        size_t at = line.find("@ approx ");
        if (at == std::string::npos)
            continue;
        if (!first)
            rates += line.substr(at + 9) + " ";
        first = false;
    }
    return rates;
}

class UnderWine : public testing::Test {
protected:
    void SetUp() override
    {
        if (game_dir().empty() || !fs::exists(fs::path(game_dir()) / "kelm.exe"))
            GTEST_SKIP() << "KELM_WINE_GAME_DIR names no unzipped game: run tools/machine/windows/test_wine.sh";
        fresh_world();
    }
};

}  // namespace

TEST_F(UnderWine, TheDialogAsOnLinuxThenPlayScreenshotAndEsc)
{
    // The Linux game's dialog, as its window shows it.
    Picture linux_dialog;
    {
        const Picture composed = dialog_on_screen();
        Game linux_game;
        ASSERT_TRUE(linux_game.started());
        ASSERT_NE(linux_game.window(), 0u) << linux_game.log();
        ASSERT_TRUE(poll_until(
            [&] { return differing_pixels(linux_dialog = linux_game.capture(), composed) == 0; }, STEP_SECONDS));
    }

    const std::string shot = (fs::path(game_dir()) / "screenshot.pcx").string();
    std::remove(shot.c_str());
    // Wine's frame counter on: the frame rate goes to the test's output.
    WineGame game(game_dir(), "-all,trace+fps");
    ASSERT_TRUE(game.started());
    ASSERT_NE(game.frame(), 0u) << game.log();
    ASSERT_NE(game.drawing_area(), 0u) << game.log();

    Picture shown;
    poll_until([&] { return differing_pixels(shown = game.capture(), linux_dialog) == 0; }, START_SECONDS);
    ASSERT_EQ(shown.w, WINDOW_W);
    ASSERT_EQ(shown.h, WINDOW_H);
    ASSERT_EQ(differing_pixels(shown, linux_dialog), 0);

    // 4: the easiest game, 8192 arrows, the aim frame centred on the defender at x 160.
    ASSERT_TRUE(game.hold_key("4", [&] { return shows_play(shown = game.capture()); }, STEP_SECONDS)) << game.log();
    EXPECT_TRUE(shows_arrow_count(shown, 8192));

    // A click inside the aim frame fires: the count falls.
    game.move_pointer(game.drawing_area(), 160 * WINDOW_SCALE, 170 * WINDOW_SCALE);
    auto fell = [&] {
        shown = game.capture();
        return shows_arrow_count(shown, 8191) || shows_arrow_count(shown, 8190);
    };
    EXPECT_TRUE(game.hold_button(fell, STEP_SECONDS));

    // Play goes on untouched for a while, so that Wine's frame counter, which
    // speaks every second and a half, gives figures of play alone.
    const int rates_before = frame_rate_count(game.log());
    poll_until([&] { return frame_rate_count(game.log()) >= rates_before + 2; }, 4.0);

    // F12 writes screenshot.pcx beside the game: the window, halved.
    auto window_is_shot = [&] {
        PALETTE pal;
        BITMAP* pcx = load_pcx(shot.c_str(), pal);
        if (!pcx)
            return false;
        bool same =
            pcx->w == FIELD_W && pcx->h == FIELD_H && differing_pixels(game.capture(), on_screen(pcx, pal)) == 0;
        destroy_bitmap(pcx);
        return same;
    };
    EXPECT_TRUE(game.hold_key("F12", window_is_shot, STEP_SECONDS));
    std::remove(shot.c_str());

    // `wine` lives as long as the game: its end is the game's.
    ASSERT_TRUE(game.process().running());
    EXPECT_TRUE(game.hold_key("Escape", [&] { return !game.process().running(); }, STEP_SECONDS));
    EXPECT_EQ(game.process().status(), 0) << game.log();
    std::cout << "Frames a second under Wine (the first figures from the dialog, the last with keys held): "
              << frame_rates(game.log()) << "\n";
}

TEST_F(UnderWine, TheCloseButtonEndsTheGame)
{
    // Both in the dialog, when nothing is drawn, and in play.
    for (bool in_play : {false, true}) {
        SCOPED_TRACE(in_play ? "in play" : "while the dialog waits");
        WineGame game(game_dir(), "-all");
        ASSERT_TRUE(game.started());
        ASSERT_NE(game.frame(), 0u) << "running: " << game.process().running() << "\n" << game.log();
        ASSERT_NE(game.drawing_area(), 0u);
        ASSERT_TRUE(poll_until([&] { return game.capture().w == WINDOW_W; }, START_SECONDS));
        if (in_play) {
            ASSERT_TRUE(game.hold_key("4", [&] { return shows_play(game.capture()); }, STEP_SECONDS));
        }
        ASSERT_TRUE(game.process().running());

        // The close button asks the window to close (WM_CLOSE), as Windows'
        // own taskkill does without /F: asked the same way, it cannot miss the
        // button or hit the title bar while the window is still being activated
        // on a busy machine.
        EXPECT_TRUE(poll_until(
            [&] {
                run_command({"env", "DISPLAY=" + game.display(), "wine", "taskkill", "/IM", "kelm.exe"});
                return game.process().wait_end(2.0);
            },
            STEP_SECONDS));
        EXPECT_EQ(game.process().status(), 0) << game.log();
    }
}

TEST_F(UnderWine, WithoutItsResourceFileWindowsMessageBoxShowsAndReturnEnds)
{
    ScratchDir dir("kelm-wine");
    for (const char* file : {"kelm.exe", "patches.dat"})
        fs::copy_file(fs::path(game_dir()) / file, dir.path(file));
    // Wine's window trace tells the text the box was given.
    WineGame game(dir.folder(), "-all,trace+win");
    ASSERT_TRUE(game.started());
    const std::string given = "set_window_text L\"initialization failed. sorry. bye.\"";
    ASSERT_TRUE(poll_until([&] { return game.windows_named_kelm() == 2 && game.log().find(given) != std::string::npos; },
                           START_SECONDS))
        << game.windows_named_kelm() << " windows";

    // The box has the focus: Return presses its button.
    ASSERT_TRUE(game.process().running());
    EXPECT_TRUE(game.hold_key("Return", [&] { return !game.process().running(); }, STEP_SECONDS));
    EXPECT_FALSE(game.process().running());
    EXPECT_EQ(game.process().status(), 0);
}
