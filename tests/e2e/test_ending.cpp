// How the real game ends other than by Esc: the window's close button, under a
// window manager, ends it as Esc does at every moment of a game, with status
// 0; a signal that asks it to (a logout, Ctrl-C, a closed terminal) ends it
// the same way, and then with the status of a program ended by that signal; a
// crash ends it by its own signal, with a line saying so.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "e2e/game_view.h"
#include "support.h"

namespace {

enum Moment { AT_DIALOG, IN_PLAY, F12_HELD, AT_GAME_OVER, IN_FADE };

const char* moment_name(Moment m)
{
    switch (m) {
    case AT_DIALOG: return "the dialog waiting";
    case IN_PLAY: return "play";
    case F12_HELD: return "a screenshot taken, F12 still held";
    case AT_GAME_OVER: return "GAME OVER just shown";
    case IN_FADE: return "the fade under way";
    }
    return "?";
}

// Brings a fresh game to the moment.
testing::AssertionResult bring_to(Game& game, Moment m)
{
    if (!game.started())
        return testing::AssertionFailure() << "no X server, window manager or game: " << game.log();
    if (game.window() == 0)
        return testing::AssertionFailure() << "no game window: " << game.log();
    const Picture dialog = dialog_on_screen();
    if (!poll_until([&] { return differing_pixels(game.capture(), dialog) == 0; }, PATIENCE))
        return testing::AssertionFailure() << "the dialog never showed";
    if (m == AT_DIALOG)
        return testing::AssertionSuccess();
    // The hardest game, left to the attackers, is over soonest.
    const char* answer = m == AT_GAME_OVER || m == IN_FADE ? "1" : "4";
    if (!game.hold_key(answer, [&] { return shows_play(game.capture()); }, PATIENCE))
        return testing::AssertionFailure() << "play never began";
    if (m == F12_HELD) {
        game.xdo({"keydown", "F12"});
        const std::string shot = game.dir().path("screenshot.pcx");
        if (!poll_until([&] { return std::filesystem::exists(shot); }, PATIENCE))
            return testing::AssertionFailure() << "no screenshot";
    }
    if (m == AT_GAME_OVER || m == IN_FADE) {
        if (!poll_until([&] { return shows_game_over(game.capture()); }, 2 * PATIENCE))
            return testing::AssertionFailure() << "no game over";
    }
    if (m == IN_FADE) {
        // The fade takes 5.3 s of the game's own clock, the first second of it
        // still loud, and the sound goes to the file at about real time: 1.5 s
        // more of it is well inside, with room for a slow window read.
        const long at = game.capture_size();
        if (!poll_until([&] { return game.capture_size() >= at + long(1.5 * 44100) * 4; }, PATIENCE))
            return testing::AssertionFailure() << "the sound stopped";
    }
    return testing::AssertionSuccess();
}

// Files the screenshot's writing left beside it.
std::vector<std::string> temporary_files(const Game& game)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(game.dir().folder())) {
        std::string name = entry.path().filename().string();
        if (name.find(".new-") != std::string::npos)
            names.push_back(name);
    }
    return names;
}

uint32_t le32(const std::string& b, size_t at)
{
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}

// Whether the sound's file was closed by its writer: the WAV file's sizes are
// filled in only when the library takes its sound down, in the shutdown; a
// process cut off leaves them as they were written at the start.
bool sound_closed(const Game& game)
{
    std::ifstream in(game.capture_path(), std::ios::binary);
    std::string b((std::istreambuf_iterator<char>(in)), {});
    // "RIFF", size, "WAVE", then the 16-byte "fmt " chunk and "data", size.
    return b.size() > 44 && b.compare(0, 4, "RIFF") == 0 && le32(b, 4) == b.size() - 8 &&
           b.compare(36, 4, "data") == 0 && le32(b, 40) == b.size() - 44;
}

// Whether signal `sig` is still waiting to be taken by the process `pid`: by
// the process as a whole or by any of its threads.
bool signal_pending(pid_t pid, int sig)
{
    const unsigned long long bit = 1ull << (sig - 1);
    auto pending_in = [&](const std::filesystem::path& status, const std::string& field) {
        std::ifstream in(status);
        for (std::string line; std::getline(in, line);)
            if (line.compare(0, field.size(), field) == 0)
                return (std::stoull(line.substr(field.size()), nullptr, 16) & bit) != 0;
        return false;
    };
    const std::filesystem::path proc = "/proc/" + std::to_string(pid);
    if (pending_in(proc / "status", "ShdPnd:"))
        return true;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(proc / "task", error))
        if (pending_in(task.path() / "status", "SigPnd:"))
            return true;
    return false;
}

}  // namespace

// A game asked to end by a signal keeps that signal's status when its display
// goes while it is ending: the display is frozen as the signal comes, so the
// ending waits on it, and cut off once the game has taken the signal.
TEST(GameEnding, ASignalsStatusHoldsWhenTheDisplayGoesDuringTheEnding)
{
    fresh_world();
    Game game;
    ASSERT_TRUE(bring_to(game, IN_PLAY));
    game.server().signal(SIGSTOP);
    game.process().signal(SIGTERM);
    ASSERT_TRUE(poll_until([&] { return !signal_pending(game.process().pid(), SIGTERM); }, PATIENCE))
        << "the game never took the signal";
    ASSERT_TRUE(game.process().running()) << "the ending did not wait on the display: " << game.log();
    game.server().stop(SIGKILL);
    EXPECT_TRUE(game.process().wait_end(PATIENCE)) << "still running";
    EXPECT_EQ(game.process().killed_by(), 0) << game.log();
    EXPECT_EQ(game.process().status(), 128 + SIGTERM) << game.log();
    EXPECT_NE(game.log().find("; the game ends\n"), std::string::npos) << "the display's loss not heard: " << game.log();
}

// Each signal that asks for the end, at each moment of a game: the game shuts
// down as on Esc (the sound closed, no screenshot half written) and the process
// ends with 128 + the signal's number, never by the signal itself. A game over
// takes a quarter of a minute to come, so there one signal each: the one a
// logout sends, and the one a shell's kill sends.
class SignalAtAMoment : public testing::TestWithParam<Moment> {};

TEST_P(SignalAtAMoment, EndsTheGameAsEscThenWithTheSignalsStatus)
{
    fresh_world();
    std::vector<int> signals = {SIGTERM, SIGINT, SIGHUP};
    if (GetParam() == AT_GAME_OVER)
        signals = {SIGHUP};
    if (GetParam() == IN_FADE)
        signals = {SIGTERM};
    for (int sig : signals) {
        SCOPED_TRACE(testing::Message() << moment_name(GetParam()) << ", signal " << sig);
        Game game;
        ASSERT_TRUE(bring_to(game, GetParam()));
        game.process().signal(sig);
        EXPECT_TRUE(game.process().wait_end(PATIENCE)) << "still running";
        if (GetParam() == F12_HELD)
            game.xdo({"keyup", "F12"});
        EXPECT_EQ(game.process().killed_by(), 0) << game.log();
        EXPECT_EQ(game.process().status(), 128 + sig) << game.log();
        EXPECT_TRUE(sound_closed(game)) << "the sound was not taken down";
        EXPECT_EQ(temporary_files(game), std::vector<std::string>{});
    }
}

std::string test_name(const testing::TestParamInfo<Moment>& info)
{
    const char* names[] = {"Dialog", "Play", "F12Held", "GameOver", "Fade"};
    return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(GameEnding, SignalAtAMoment,
                         testing::Values(AT_DIALOG, IN_PLAY, F12_HELD, AT_GAME_OVER, IN_FADE), test_name);

// The window's close button, pressed through the window manager as a player
// presses it (_NET_CLOSE_WINDOW, which it turns into WM_DELETE_WINDOW), at each
// moment of a game: the game shuts down as on Esc and ends with status 0. The
// dialog ignores Esc: there the button is the player's one way out.
class CloseButtonAtAMoment : public testing::TestWithParam<Moment> {};

TEST_P(CloseButtonAtAMoment, EndsTheGameAsEscWithStatusZero)
{
    fresh_world();
    SCOPED_TRACE(moment_name(GetParam()));
    Game game(Desktop::MANAGED);
    ASSERT_TRUE(bring_to(game, GetParam()));
    game.wmctrl({"-i", "-c", std::to_string(game.window())});
    EXPECT_TRUE(game.process().wait_end(PATIENCE)) << "still running";
    if (GetParam() == F12_HELD)
        game.xdo({"keyup", "F12"});
    EXPECT_EQ(game.process().killed_by(), 0) << game.log();
    EXPECT_EQ(game.process().status(), 0) << game.log();
    EXPECT_TRUE(sound_closed(game)) << "the sound was not taken down";
    EXPECT_EQ(temporary_files(game), std::vector<std::string>{});
    // Ended by the game's own shutdown, not by the window's loss.
    EXPECT_EQ(game.log().find("the game ends"), std::string::npos) << game.log();
}

INSTANTIATE_TEST_SUITE_P(GameEnding, CloseButtonAtAMoment,
                         testing::Values(AT_DIALOG, IN_PLAY, F12_HELD, AT_GAME_OVER, IN_FADE), test_name);

// A crash, in the dialog or in play, ends the game by its own signal, with one
// line on stderr: never with the status of a game that ended well.
TEST(GameEnding, ACrashEndsByItsOwnSignalWithALine)
{
    // No core files: the games inherit the limit.
    rlimit no_cores = {0, 0};
    ASSERT_EQ(setrlimit(RLIMIT_CORE, &no_cores), 0);
    fresh_world();
    for (Moment m : {AT_DIALOG, IN_PLAY})
        for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
            SCOPED_TRACE(testing::Message() << moment_name(m) << ", signal " << sig);
            Game game;
            ASSERT_TRUE(bring_to(game, m));
            game.process().signal(sig);
            EXPECT_TRUE(game.process().wait_end(PATIENCE)) << "still running";
            EXPECT_EQ(game.process().killed_by(), sig) << game.log();
            const std::string line = "kelm: ended by signal " + std::to_string(sig) + " (";
            EXPECT_NE(game.log().find(line), std::string::npos) << game.log();
        }
}

// Started with INT and HUP ignored (nohup, a shell's background job), the game
// leaves them so, though the library puts in handlers of its own: they end
// nothing, and Esc ends the game as ever, with 0.
TEST(GameEnding, SignalsTheGameWasStartedWithIgnoredStayIgnored)
{
    fresh_world();
    Game game(true, KELM_PATCHES, "INT HUP");
    ASSERT_TRUE(bring_to(game, IN_PLAY));
    game.process().signal(SIGINT);
    game.process().signal(SIGHUP);
    EXPECT_TRUE(game.hold_key("Escape", [&] { return !game.process().running(); }, PATIENCE));
    EXPECT_EQ(game.process().killed_by(), 0) << game.log();
    EXPECT_EQ(game.process().status(), 0) << game.log();
}
