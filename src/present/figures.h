// Drawing what stands and moves on the field: the defender, the attackers, the
// bonus walker, shots and explosions, each into the back buffer from the World.
#pragma once

// The wall-top row the defender stands on when drawn: its column is player_x
// truncated toward zero.
int player_wall_y_truncated();

// The defender on the wall row of its column, centred on it (the dialog and the frame).
void draw_player();

// An attacker outside the castle, and one that has gone in through the broken door;
// each draws nothing for a slot it has nothing to draw for.
void draw_enemy(int index);
void draw_inside_enemy(int index);

void draw_walker();
void draw_shot(int i);
void draw_explosion(int i);
