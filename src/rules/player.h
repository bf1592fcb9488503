// The defender: reading the tick's input, walking along the wall, the aim zone.
#pragma once

// Acts on this tick's input snapshot (world.input): the walking target, firing,
// the weapon switch, and the screenshot and quit requests the program carries out.
void read_input();

// aim_bottom and aim_half_width from the wall row at the defender's column.
void update_aim_zone();

// The defender's walking step, the clamp to the wall, the aim zone and the two
// fire cooldowns: one tick's worth (its place in the tick: rules/schedule.cpp).
void player_step();
