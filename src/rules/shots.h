// Arrows and bombs in flight, landed arrows, and the explosions bombs burst into.
#pragma once

#include "layout/layout.h"

// An explosion plays this many frames, then its slot is free.
constexpr int EXPLOSION_FRAMES = FIGURE_FRAMES;

void fire_shot(int type, double x, double y, double target_x, double target_y);
void update_shot(int i);
void spawn_explosion(double x, double y);
void age_explosions();
