// The world's step of one tick: every rule in its place, in the one order the
// game has (this file's update_world is where that order is written down).
#pragma once

// One tick of the world after its input was read. After game over only the
// fade goes on.
void update_world();
