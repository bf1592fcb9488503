#include "rules/player.h"
#include "rules/world.h"
// Placeholder until the rules land.
void read_input() { input_source(&world.input); }
void update_aim_zone() {}
void player_step() {}
