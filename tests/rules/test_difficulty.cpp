// The taunt's answer sets the game's difficulty.
#include <gtest/gtest.h>

#include "rules/difficulty.h"
#include "support.h"

TEST(Difficulty, TheHighestHeldNumberAnswers)
{
    // Several numbers at once give the highest: 2, 3 and 4 held answer 4. Without a number the
    // answer is 0, even with Escape and Space down.
    struct Case {
        std::initializer_list<GameKey> held;
        int answer;
    } cases[] = {
        {{}, 0}, {{GK_1}, 1}, {{GK_2}, 2}, {{GK_1, GK_3}, 3}, {{GK_4, GK_1}, 4}, {{GK_2, GK_4, GK_3}, 4},
        {{GK_ESC, GK_SPACE}, 0},
    };
    for (const Case& c : cases) {
        testing::Message held;
        for (GameKey k : c.held)
            held << " " << int(k);
        SCOPED_TRACE(testing::Message() << "keys held:" << held);
        Input in = {};
        for (GameKey k : c.held)
            in.held[k] = true;
        EXPECT_EQ(difficulty_answer(in), c.answer);
    }
}

TEST(Difficulty, EachAnswerWritesItsRowAndNothingElse)
{
    // The rows stand in answer order, so answer 1 reads rows[0]. From row to row door_strength
    // doubles, from 512 to 4096, while score_factor halves, from 8 to 1.
    struct Row {
        int score_factor;
        double slow, fast;
        int spawn_interval, arrow_reload, bomb_reload, door_strength, arrow_ammo, bomb_ammo;
    } rows[] = {
        {8, 0.1, 0.2, 30, 40, 120, 512, 1024, 16},
        {4, 0.15, 0.35, 90, 25, 50, 1024, 2048, 128},
        {2, 0.2, 0.4, 120, 20, 40, 2048, 4096, 256},
        {1, 0.25, 0.5, 150, 15, 30, 4096, 8192, 512},
    };
    for (int answer = 1; answer <= 4; answer++) {
        SCOPED_TRACE(testing::Message() << "answer " << answer);
        fresh_world();
        // Both cooldowns start non-zero, so the zeros expected below must come from
        // apply_difficulty().
        world.arrow_cooldown = 7;
        world.bomb_cooldown = 9;
        // Set after fresh_world(), which would otherwise reset them, to values that would show a
        // stray write.
        world.weapon = WEAPON_BOMB;
        world.switch_cooldown = 3;
        world.score = 11;
        world.player_x = 99.5;
        apply_difficulty(answer);
        const Row& r = rows[answer - 1];
        EXPECT_EQ(world.score_factor, r.score_factor);
        EXPECT_EQ(world.walk_speed[0], r.slow);
        EXPECT_EQ(world.walk_speed[1], r.fast);
        EXPECT_EQ(world.spawn_interval, r.spawn_interval);
        EXPECT_EQ(world.arrow_reload, r.arrow_reload);
        EXPECT_EQ(world.bomb_reload, r.bomb_reload);
        EXPECT_EQ(world.door_strength, r.door_strength);
        EXPECT_EQ(world.arrow_ammo, r.arrow_ammo);
        EXPECT_EQ(world.bomb_ammo, r.bomb_ammo);
        EXPECT_EQ(world.arrow_cooldown, 0);
        EXPECT_EQ(world.bomb_cooldown, 0);
        // Untouched by the answer:
        EXPECT_EQ(world.weapon, WEAPON_BOMB);
        EXPECT_EQ(world.switch_cooldown, 3);
        // Still the 60 that fresh_world() left: answer 4 sets the interval to 150 but does not
        // touch the countdown already running.
        EXPECT_EQ(world.spawn_countdown, 60);
        EXPECT_EQ(world.score, 11);
        EXPECT_EQ(world.player_x, 99.5);
    }
}

