#include "rules/walker.h"

#include <cstdlib>

#include "world/world.h"

constexpr double WALKER_STEP = 0.25;
constexpr double WALKER_RIGHT_TURN = 336.0;
constexpr double WALKER_LEFT_TURN = -16.0;
constexpr int WALKER_FRAME_TIME = 20;

void update_walker()
{
    const bool hit = world.walker_hit != 0;
    double from = world.walker_x;

    if (world.walker_timer > 0) {
        world.walker_timer--;
        if (hit)
            return;
    } else if (!hit) {
        world.walker_frame = (world.walker_frame + 1) % FIGURE_FRAMES;
        world.walker_timer = WALKER_FRAME_TIME;
    } else if (world.walker_frame != FIGURE_FRAMES - 1) {
        world.walker_frame = (world.walker_frame + 1) % FIGURE_FRAMES;
        world.walker_timer = WALKER_HIT_FRAME_TIME;
        return;
    } else {
        // The hit frames are over: it comes back in from a side chosen at random,
        // keeping its direction, so the step below may turn it round at once.
        world.walker_timer = WALKER_FRAME_TIME;
        from = rand() % 2 == 0 ? WALKER_LEFT_TURN : WALKER_RIGHT_TURN;
        world.walker_hit = 0;
        world.walker_frame = 0;
    }

    if (world.walker_dir == 0) {
        world.walker_x = from + WALKER_STEP;
        if (world.walker_x > WALKER_RIGHT_TURN)
            world.walker_dir = 1;
    } else {
        world.walker_x = from - WALKER_STEP;
        if (world.walker_x < WALKER_LEFT_TURN)
            world.walker_dir = 0;
    }
}
