// The attackers: spawning at the field's edges, walking by the route and ground
// maps, battering the door, flying when flung, dying, and drawing.
#pragma once

// Once per tick: count down, and spawn when the countdown has run out.
void spawn_step();
void spawn_enemy();
void update_enemy(int index);
void draw_enemy(int index);
void draw_inside_enemy(int index);
