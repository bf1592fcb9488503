// The bonus walker along the bottom of the field, and the drifting cloud.
#pragma once

// Ticks each hit frame is held, counted down from here (a hit starts at it).
constexpr int WALKER_HIT_FRAME_TIME = 10;

void move_cloud();
void update_walker();
