// How long a game lasts, played on the built resource file by the reference player
// (tools/dev/refplayer/): a change to the field (the wall, the roads, the fords, the
// ground) or to the player that makes the game much shorter or much longer shows
// here. The bands are the medians recorded when the player last changed
// (docs/measurements.md, "How long a steady player lasts"), from two thirds to one and a half times; a
// player who does nothing plays one game, the same whatever the seed, held within a
// fifth.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "refplayer.h"
#include "world/world.h"
#include "support.h"

namespace {

struct Recorded {
    int answer;
    double steady_median;   // seconds, seeds 1 to SEEDS
    double idle;            // seconds
    bool walker_most;       // the walker makes most of the steady player's score
};

constexpr int SEEDS = 3;
const Recorded RECORDED[] = {
    {1, 19.8, 13.2, false},
    {2, 249.3, 17.0, true},
    {3, 1053.0, 21.2, true},
    {4, 4286.4, 27.8, true},
};
// A killed attacker's worth, times the answer's factor (README, "How to play").
constexpr int KILL_POINTS = 10;
constexpr double STEADY_BAND = 1.5;
constexpr double IDLE_BAND = 1.2;

double seconds(const GameResult& r)
{
    return static_cast<double>(r.ticks) / TICKS_PER_SECOND;
}

// Ticks enough to see a game run past its band's top, and no more.
long cap_for(double top_seconds)
{
    return static_cast<long>(top_seconds * TICKS_PER_SECOND) + 1;
}

// What the player's hands did in one game.
struct Hands {
    std::vector<long> presses;     // ticks a button went down
    long longest_press = 0;        // ticks a button stayed down at most
    long held_above_frame = 0;     // ticks a button stayed down with the pointer above the aim frame
    long first_aim = -1;           // the first press at or below the frame's top
    long first_enemy = -1;      // the first tick an attacker stood on the field
    long press = 0;
    bool keys = false;             // any key held
};
Hands hands;

void watch(const Input& in, long tick)
{
    for (int k = 0; k < GK_COUNT; k++)
        hands.keys |= in.held[k];
    if (hands.first_enemy < 0)
        for (const Enemy& e : world.enemies)
            if (e.state != ENEMY_FREE) {
                hands.first_enemy = tick;
                break;
            }
    if (in.mouse_b == 0) {
        hands.press = 0;
        return;
    }
    if (hands.press == 0) {
        hands.presses.push_back(tick);
        if (hands.first_aim < 0 && (in.mouse_b & BUTTON_LEFT) && in.mouse_y >= AIM_TOP)
            hands.first_aim = tick;
    } else if (in.mouse_y < AIM_TOP) {
        hands.held_above_frame++;
    }
    hands.press++;
    hands.longest_press = std::max(hands.longest_press, hands.press);
}

class Balance : public testing::Test {
protected:
    KeptSeams seams;

    void SetUp() override
    {
        fresh_world();
        hands = Hands{};
        reference_input_seen = watch;
    }
    void TearDown() override { reference_input_seen = nullptr; }
};

}  // namespace

// Also where its score comes from: the walker's hits, counted as the game plays,
// and the rest in whole kills.
TEST_F(Balance, TheSteadyPlayerLastsAndScoresAsRecorded)
{
    for (const Recorded& row : RECORDED) {
        SCOPED_TRACE("answer " + std::to_string(row.answer));
        const double low = row.steady_median / STEADY_BAND, high = row.steady_median * STEADY_BAND;
        std::vector<double> lasted, walker_shares;
        for (int seed = 1; seed <= SEEDS; seed++) {
            GameResult r = play_reference_game(row.answer, PLAYER_STEADY, seed, cap_for(high));
            lasted.push_back(seconds(r));
            ASSERT_GT(r.score, 0);
            EXPECT_LE(r.walker_points, r.score);
            EXPECT_EQ((r.score - r.walker_points) % (KILL_POINTS * world.score_factor), 0) << r.score;
            walker_shares.push_back(static_cast<double>(r.walker_points) / r.score);
        }
        std::sort(lasted.begin(), lasted.end());
        std::sort(walker_shares.begin(), walker_shares.end());
        const double median = lasted[SEEDS / 2];
        EXPECT_GE(median, low) << "games got much shorter";
        EXPECT_LE(median, high) << "games got much longer";
        EXPECT_EQ(walker_shares[SEEDS / 2] > 0.5, row.walker_most) << walker_shares[SEEDS / 2];
    }
}

TEST_F(Balance, APlayerWhoDoesNothingLosesAsSoonAsRecorded)
{
    for (const Recorded& row : RECORDED) {
        SCOPED_TRACE("answer " + std::to_string(row.answer));
        const double high = row.idle * IDLE_BAND;
        GameResult r = play_reference_game(row.answer, PLAYER_IDLE, 1, cap_for(high));
        EXPECT_FALSE(r.capped);
        EXPECT_GE(seconds(r), row.idle / IDLE_BAND);
        EXPECT_LE(seconds(r), high);
        EXPECT_EQ(r.score, 0);
    }
    EXPECT_TRUE(hands.presses.empty());
    EXPECT_FALSE(hands.keys);
}

// The steady player's hands keep a person's limits: four presses a second at most,
// a walk a click on the wall (a button held there would drag the defender along),
// no key, and no shot before the first attacker has been in view for the reaction
// time.
TEST_F(Balance, TheSteadyPlayerKeepsAPersonsLimits)
{
    // A whole game: on answer 1 none has come near two minutes.
    GameResult r = play_reference_game(1, PLAYER_STEADY, 1, cap_for(120.0));
    EXPECT_FALSE(r.capped);
    ASSERT_GT(hands.presses.size(), 5u) << "the steady player plays";
    for (size_t i = 1; i < hands.presses.size(); i++)
        ASSERT_GE(hands.presses[i] - hands.presses[i - 1], CLICK_GAP) << "presses at ticks " << hands.presses[i - 1]
                                                                       << " and " << hands.presses[i];
    EXPECT_EQ(hands.held_above_frame, 0);
    EXPECT_FALSE(hands.keys);
    ASSERT_GE(hands.first_enemy, 0);
    ASSERT_GE(hands.first_aim, 0);
    EXPECT_GE(hands.first_aim - hands.first_enemy, REACTION_TICKS);
}

// A person holds the button, and the bow shoots each time it is ready: on the
// answers with reloads longer than the gap between two presses, clicking would
// waste about half the presses.
TEST_F(Balance, NearlyEveryFirePressShoots)
{
    for (int answer = 1; answer <= 3; answer++) {
        SCOPED_TRACE("answer " + std::to_string(answer));
        int presses = 0, shot = 0;
        for (int seed = 1; seed <= SEEDS; seed++) {
            GameResult r = play_reference_game(answer, PLAYER_STEADY, seed, cap_for(60.0));
            presses += r.fire_presses;
            shot += r.presses_that_shot;
        }
        ASSERT_GT(presses, 10);
        EXPECT_GE(shot, presses * 0.8) << shot << " of " << presses;
    }
}

// An attacker standing at the door, put there before the first tick: the player
// takes it in for the reaction time, then shoots at it with the next press it has.
void place_enemy_then_watch(const Input& in, long tick)
{
    if (tick == 0) {
        Enemy& e = world.enemies[ENEMY_POOL / 2];
        e = Enemy{};
        e.x = (DOOR_LEFT + DOOR_RIGHT) / 2.0;
        e.y = DOOR_BOTTOM;
        e.state = ENEMY_AT_DOOR;
        e.anim_timer = 20;
    }
    watch(in, tick);
}

TEST_F(Balance, TheSteadyPlayerShootsANewAttackerOnlyAfterTheReactionTime)
{
    reference_input_seen = place_enemy_then_watch;
    play_reference_game(4, PLAYER_STEADY, 1, 120);
    ASSERT_EQ(hands.first_enemy, 0);
    ASSERT_GE(hands.first_aim, 0) << "no shot at the attacker in front of him";
    // The player sees it from the tick after it was put there.
    const long seen = hands.first_enemy + 1;
    EXPECT_GE(hands.first_aim - seen, REACTION_TICKS);
    EXPECT_LE(hands.first_aim - seen, REACTION_TICKS + CLICK_GAP);
}

// The same attacker with the bow still reloading: one press, held on him until the
// shot leaves.
constexpr int LONG_RELOAD = 40;

void place_enemy_with_the_bow_reloading(const Input& in, long tick)
{
    if (tick == 0)
        world.arrow_cooldown = LONG_RELOAD;
    place_enemy_then_watch(in, tick);
}

TEST_F(Balance, TheSteadyPlayerHoldsTheButtonUntilTheShotLeaves)
{
    reference_input_seen = place_enemy_with_the_bow_reloading;
    GameResult r = play_reference_game(4, PLAYER_STEADY, 1, LONG_RELOAD + 10);
    ASSERT_GE(hands.first_aim, 0) << "no shot at the attacker in front of him";
    ASSERT_LT(hands.first_aim, LONG_RELOAD);
    EXPECT_EQ(r.arrows, 1);
    EXPECT_EQ(r.fire_presses, 1);
    EXPECT_EQ(r.presses_that_shot, 1);
    EXPECT_GE(hands.longest_press, LONG_RELOAD - hands.first_aim + 1) << "let go before the bow was ready";
}

// Its aim comes from its own generator: the seed changes the game, and the game's
// own random numbers are where a fresh game has them, whatever ran before.
TEST_F(Balance, TheSeedIsThePlayersOwnAndTheGameStartsAsAFreshOne)
{
    const long cap = cap_for(RECORDED[0].steady_median * STEADY_BAND);
    GameResult a = play_reference_game(1, PLAYER_STEADY, 1, cap);
    std::srand(12345);
    GameResult again = play_reference_game(1, PLAYER_STEADY, 1, cap);
    EXPECT_EQ(a.ticks, again.ticks);
    EXPECT_EQ(a.score, again.score);
    bool differs = false;
    for (uint32_t seed = 2; seed <= 4 && !differs; seed++) {
        GameResult b = play_reference_game(1, PLAYER_STEADY, seed, cap);
        differs = b.ticks != a.ticks || b.score != a.score || b.arrows != a.arrows;
    }
    EXPECT_TRUE(differs) << "the seed does not reach the aim";
}
