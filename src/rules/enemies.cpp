#include "rules/enemies.h"
#include "rules/world.h"
void spawn_step() {}
void spawn_enemy() {}
void update_enemy(int) {}
void draw_enemy(int) {}
void draw_inside_enemy(int) {}
