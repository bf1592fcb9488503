// The bonus walker pacing along the bottom of the field.
#pragma once

// Ticks each hit frame is held, counted down from here (a hit starts at it).
constexpr int WALKER_HIT_FRAME_TIME = 10;

void update_walker();
