#include "rules/shots.h"
#include "rules/world.h"
void fire_shot(int, double, double, double, double) {}
void update_shot(int) {}
void spawn_explosion(double, double) {}
void age_explosions() {}
void draw_shot(int) {}
void draw_explosion(int) {}
