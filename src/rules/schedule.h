// The world's step of one tick: every rule in its place, in the one order the
// game has (update_world in schedule.cpp is where that order is written down;
// the steps before it, the input's, are run_tick's in program/tick.cpp).
#pragma once

// One tick of the world after its input was read. After game over only the
// fade goes on.
void update_world();
