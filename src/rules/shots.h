// Arrows and bombs in flight, landed arrows, and the explosions bombs burst into.
#pragma once

void fire_shot(int type, double x, double y, double target_x, double target_y);
void update_shot(int i);
void spawn_explosion(double x, double y);
void age_explosions();
void draw_shot(int i);
void draw_explosion(int i);

// Draws a whole picture into the back buffer standing with its bottom centre on
// the pixel (px, py), as every figure of the field is placed.
struct BITMAP;
void blit_standing(BITMAP* pic, int px, int py);
