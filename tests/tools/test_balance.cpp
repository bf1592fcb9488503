// How long a game lasts, played on the built resource file by the reference player
// (tools/dev/refplayer/): a change to the field (the wall, the roads, the fords, the
// ground) that makes the game much shorter or much longer shows here. The bands are
// the medians recorded when the wall last changed (README: "How long a steady
// player lasts"), from two thirds to one and a half times; a player who does nothing
// plays one game, the same whatever the seed, held within a fifth.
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
};

constexpr int SEEDS = 3;
const Recorded RECORDED[] = {
    {1, 21.2, 13.2},
    {2, 225.7, 17.0},
    {3, 925.1, 21.2},
    {4, 3879.0, 27.8},
};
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
    std::vector<long> clicks;      // ticks a button went down
    long longest_press = 0;        // ticks a button stayed down at most
    long first_aim = -1;           // the first click below the walk band
    long first_attacker = -1;      // the first tick an attacker stood on the field
    long press = 0;
    bool keys = false;             // any key held
};
Hands hands;

void watch(const Input& in, long tick)
{
    for (int k = 0; k < GK_COUNT; k++)
        hands.keys |= in.held[k];
    if (hands.first_attacker < 0)
        for (const Enemy& e : world.enemies)
            if (e.state != ENEMY_FREE) {
                hands.first_attacker = tick;
                break;
            }
    if (in.mouse_b == 0) {
        hands.press = 0;
        return;
    }
    if (hands.press == 0) {
        hands.clicks.push_back(tick);
        if (hands.first_aim < 0 && (in.mouse_b & BUTTON_LEFT) && in.mouse_y >= AIM_TOP)
            hands.first_aim = tick;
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

TEST_F(Balance, TheSteadyPlayerLastsAsLongAsRecorded)
{
    for (const Recorded& row : RECORDED) {
        SCOPED_TRACE("answer " + std::to_string(row.answer));
        const double low = row.steady_median / STEADY_BAND, high = row.steady_median * STEADY_BAND;
        std::vector<double> lasted;
        for (int seed = 1; seed <= SEEDS; seed++)
            lasted.push_back(seconds(play_reference_game(row.answer, PLAYER_STEADY, seed, cap_for(high))));
        std::sort(lasted.begin(), lasted.end());
        const double median = lasted[SEEDS / 2];
        EXPECT_GE(median, low) << "games got much shorter";
        EXPECT_LE(median, high) << "games got much longer";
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
    EXPECT_TRUE(hands.clicks.empty());
    EXPECT_FALSE(hands.keys);
}

// The steady player's hands keep a person's limits: a click is one tick down, four
// clicks a second at most, no key, and no shot before the first attacker has been
// in view for the reaction time.
TEST_F(Balance, TheSteadyPlayerKeepsAPersonsLimits)
{
    GameResult r = play_reference_game(1, PLAYER_STEADY, 1, cap_for(RECORDED[0].steady_median * STEADY_BAND));
    EXPECT_FALSE(r.capped);
    ASSERT_GT(hands.clicks.size(), 5u) << "the steady player plays";
    EXPECT_EQ(hands.longest_press, 1);
    for (size_t i = 1; i < hands.clicks.size(); i++)
        ASSERT_GE(hands.clicks[i] - hands.clicks[i - 1], CLICK_GAP) << "clicks at ticks " << hands.clicks[i - 1]
                                                                     << " and " << hands.clicks[i];
    EXPECT_FALSE(hands.keys);
    ASSERT_GE(hands.first_attacker, 0);
    ASSERT_GE(hands.first_aim, 0);
    EXPECT_GE(hands.first_aim - hands.first_attacker, REACTION_TICKS);
}

// An attacker standing at the door, put there before the first tick: the player
// takes it in for the reaction time, then shoots at it with the next click it has.
void place_attacker_then_watch(const Input& in, long tick)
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
    reference_input_seen = place_attacker_then_watch;
    play_reference_game(4, PLAYER_STEADY, 1, 120);
    ASSERT_EQ(hands.first_attacker, 0);
    ASSERT_GE(hands.first_aim, 0) << "no shot at the attacker in front of him";
    // The player sees it from the tick after it was put there.
    const long seen = hands.first_attacker + 1;
    EXPECT_GE(hands.first_aim - seen, REACTION_TICKS);
    EXPECT_LE(hands.first_aim - seen, REACTION_TICKS + CLICK_GAP);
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
