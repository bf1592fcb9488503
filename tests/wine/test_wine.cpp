// The Windows build, kelm.exe from the players' zip, under Wine: in a Wine
// virtual desktop on a private X server it shows the Linux game's dialog to
// the pixel, plays, saves its screenshot, ends with status 0 on Esc and on its
// close button, and shows its start-up failure in Windows' own message box.
// tools/machine/windows/test_wine.sh builds the zip, makes the Wine prefix (named by
// WINEPREFIX) and runs this with KELM_WINE_GAME_DIR naming the unzipped folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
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
    // The program is kelm.exe in `dir` unless named: started elsewhere, it still looks
    // for its files in `dir`, its working folder.
    WineGame(const std::string& dir, const std::string& debug, const std::string& program = "kelm.exe") : dir_(dir)
    {
        if (!server_.ok())
            return;
        game_ = new Child({"wine", program}, dir, {"DISPLAY=" + server_.display(), "WINEDEBUG=" + debug},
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
    // The window with its title bar.
    Picture capture_frame() { return capture_window(display(), frame()); }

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

// The lines of Wine's window trace that give a window a text.
std::string window_texts(const std::string& log)
{
    std::istringstream in(log);
    std::string texts;
    for (std::string line; std::getline(in, line);)
        if (line.find("set_window_text L\"") != std::string::npos)
            texts += line + "\n";
    return texts;
}

uint32_t little_endian(const std::string& b, size_t at, int n)
{
    uint32_t v = 0;
    for (int k = n - 1; k >= 0; k--)
        v = v << 8 | uint8_t(b.at(at + size_t(k)));
    return v;
}

// Whether the fully opaque pixels of an icon file's first image (a 32-bit
// bitmap, rows bottom to top, blue-green-red-alpha) all show somewhere in the
// top rows of `p`, where a title bar draws it; its other pixels blend with
// the bar.
bool shows_first_icon(const Picture& p, const std::string& ico)
{
    const int w = uint8_t(ico.at(6)), h = uint8_t(ico.at(7));
    const size_t pixels = little_endian(ico, 6 + 12, 4) + 40;
    std::vector<std::pair<int, uint32_t>> opaque;  // offset in the picture's rows, colour
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const size_t at = pixels + (size_t(h - 1 - y) * size_t(w) + size_t(x)) * 4;
            if (uint8_t(ico.at(at + 3)) == 255)
                opaque.push_back({y * p.w + x, uint32_t(little_endian(ico, at, 3))});
        }
    if (opaque.empty())
        return false;
    for (int top = 0; top + h <= std::min(p.h, 40); top++)
        for (int left = 0; left + w <= p.w; left++) {
            bool all = true;
            for (size_t i = 0; i < opaque.size() && all; i++) {
                const int at = top * p.w + left + opaque[i].first;
                all = p.at(at % p.w, at / p.w) == opaque[i].second;
            }
            if (all)
                return true;
        }
    return false;
}

// The strings of a version resource (VS_VERSIONINFO, as wrestool extracts it),
// by name. Each block is its length, its value's length, its type (1: text), a
// UTF-16 name, then its value and its children, each on a 4-byte boundary.
void version_strings(const std::string& res, size_t at, size_t end, std::map<std::string, std::string>& out)
{
    auto u16 = [&](size_t i) { return i + 1 < res.size() ? little_endian(res, i, 2) : 0u; };
    auto utf16 = [&](size_t& i) {
        std::string s;
        for (; i + 1 < end && u16(i) != 0; i += 2)
            s += char(u16(i));
        i += 2;
        return s;
    };
    auto align = [](size_t i) { return (i + 3) & ~size_t(3); };
    while (at + 6 <= end) {
        const size_t length = u16(at), value_length = u16(at + 2), type = u16(at + 4);
        if (length == 0)
            return;
        const size_t block_end = std::min(at + length, end);
        size_t i = at + 6;
        const std::string key = utf16(i);
        i = align(i);
        if (type == 1 && value_length > 0) {
            size_t v = i;
            out[key] = utf16(v);
            i = align(i + 2 * value_length);
        } else {
            i = align(i + value_length);
        }
        version_strings(res, i, block_end, out);
        at = align(block_end);
    }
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
    // Wine takes the title bar's icon from the program's resources, as Windows does.
    const std::string ico = read_file(KELM_BUILD_DIR "/kelm.ico");
    ASSERT_GT(ico.size(), 22u) << KELM_BUILD_DIR "/kelm.ico";
    EXPECT_TRUE(poll_until([&] { return shows_first_icon(game.capture_frame(), ico); }, STEP_SECONDS))
        << "the game's icon is not in its title bar";

    Picture shown;
    poll_until([&] { return differing_pixels(shown = game.capture(), linux_dialog) == 0; }, START_SECONDS);
    ASSERT_EQ(shown.w, WINDOW_W);
    ASSERT_EQ(shown.h, WINDOW_H);
    ASSERT_EQ(differing_pixels(shown, linux_dialog), 0);

    // 4: the easiest game, 8192 arrows, the aim frame centred on the defender at x 160.
    ASSERT_TRUE(game.hold_key("4", [&] { return shows_play(shown = game.capture()); }, STEP_SECONDS)) << game.log();
    EXPECT_TRUE(shows_arrow_count(shown, 8192));

    // A click inside the aim frame fires: the count falls. The button is held
    // until the test sees that, and on a busy machine a capture can take as
    // long as several reloads.
    game.move_pointer(game.drawing_area(), 160 * WINDOW_SCALE, 170 * WINDOW_SCALE);
    auto fell = [&] { return shows_arrows_fired(shown = game.capture(), 8192); };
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

TEST_F(UnderWine, WithoutItsResourceFileWindowsMessageBoxTellsWhyAndReturnEnds)
{
    struct Case {
        const char* what;
        bool media_folder;  // an empty media folder beside the program
        bool elsewhere;     // started by its path from another folder, as a shortcut without "Start in" does
    };
    const Case cases[] = {
        {"the resource file missing from media", true, false},
        {"started from a folder with no media folder", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir("kelm-wine");
        std::string program = "kelm.exe";
        if (c.elsewhere) {
            program = (fs::path(game_dir()) / "kelm.exe").string();
        } else {
            for (const char* file : {"kelm.exe", "patches.dat"})
                fs::copy_file(fs::path(game_dir()) / file, dir.path(file));
        }
        if (c.media_folder)
            fs::create_directory(dir.path("media"));
        // Wine's window trace tells the text the box was given: the message, and
        // under it the reason a terminal gets on Linux.
        WineGame game(dir.folder(), "-all,trace+win", program);
        ASSERT_TRUE(game.started());
        const std::string given =
            "set_window_text L\"initialization failed. sorry. bye.\\nmedia/kelmdata.dat: No such file or directory\"";
        EXPECT_TRUE(poll_until(
            [&] { return game.windows_named_kelm() == 2 && game.log().find(given) != std::string::npos; },
            START_SECONDS))
            << game.windows_named_kelm() << " windows; the texts the windows were given:\n"
            << window_texts(game.log());

        // The box has the focus: Return presses its button.
        ASSERT_TRUE(game.process().running());
        EXPECT_TRUE(game.hold_key("Return", [&] { return !game.process().running(); }, STEP_SECONDS));
        EXPECT_FALSE(game.process().running());
        EXPECT_EQ(game.process().status(), 0);
    }
}

TEST_F(UnderWine, TheProgramCarriesTheGamesIconAndVersion)
{
    const std::string exe = (fs::path(game_dir()) / "kelm.exe").string();
    // Every image of the native build's icon file, in its order, as an icon
    // resource of the program (numbered from 1), and the group that lists them.
    const std::string ours = read_file(KELM_BUILD_DIR "/kelm.ico");
    ASSERT_GE(ours.size(), 6u) << KELM_BUILD_DIR "/kelm.ico";
    auto le = little_endian;
    int status = -1;
    const std::string group = run_command({"wrestool", "--extract", "--raw", "--type=14", exe}, &status);
    ASSERT_EQ(status, 0) << "wrestool (icoutils) could not read kelm.exe";
    const size_t count = le(ours, 4, 2);
    ASSERT_EQ(group.size(), 6 + 14 * count) << "the program's icon group lists another number of images";
    for (size_t i = 0; i < count; i++) {
        SCOPED_TRACE("image " + std::to_string(i + 1));
        const size_t entry = 6 + 16 * i;
        const std::string image = run_command(
            {"wrestool", "--extract", "--raw", "--type=3", "--name=" + std::to_string(i + 1), exe}, &status);
        EXPECT_TRUE(image == ours.substr(le(ours, entry + 12, 4), le(ours, entry + 8, 4)));
        EXPECT_EQ(group.substr(6 + 14 * i, 12), ours.substr(entry, 12)) << "size, colours and length";
    }

    const std::string res = run_command({"wrestool", "--extract", "--raw", "--type=16", exe}, &status);
    ASSERT_EQ(status, 0);
    // The numbers Explorer sorts by, after the fixed part's signature: major and
    // minor, then patch and 0, for the file and the product alike.
    const size_t fixed = res.find(std::string("\xbd\x04\xef\xfe", 4));
    ASSERT_NE(fixed, std::string::npos) << "no fixed version part";
    int v[3] = {0, 0, 0};
    ASSERT_EQ(std::sscanf(KELM_VERSION, "%d.%d.%d", &v[0], &v[1], &v[2]), 3);
    auto u16 = [&](size_t i) { return int(little_endian(res, i, 2)); };
    for (size_t part : {fixed + 8, fixed + 16}) {
        SCOPED_TRACE(part == fixed + 8 ? "file version" : "product version");
        EXPECT_EQ(u16(part + 2), v[0]);
        EXPECT_EQ(u16(part), v[1]);
        EXPECT_EQ(u16(part + 6), v[2]);
        EXPECT_EQ(u16(part + 4), 0);
    }
    std::map<std::string, std::string> strings;
    version_strings(res, 0, res.size(), strings);
    const std::pair<const char*, std::string> expected[] = {
        {"ProductName", "Kelm"},
        {"ProductVersion", KELM_VERSION},
        {"FileVersion", KELM_VERSION},
        {"FileDescription", "Kelm, a castle-defence arcade game"},
        {"OriginalFilename", "kelm.exe"},
    };
    for (const auto& [name, value] : expected) {
        SCOPED_TRACE(name);
        EXPECT_EQ(strings[name], value);
    }
}
