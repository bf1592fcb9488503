// The attackers: spawning at the field's edges, walking by the route and ground
// maps, battering the door, flying when flung, and dying.
#pragma once

// Ticks each dying frame is held, counted down from here (a kill starts at it).
constexpr int DYING_FRAME_TIME = 10;

// Once per tick: count down, and spawn when the countdown has run out.
void spawn_step();
void spawn_enemy();
void update_enemy(int index);
