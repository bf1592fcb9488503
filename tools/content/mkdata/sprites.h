// The moving pictures: attackers, the bonus walker, the defender, shots, blasts, the
// cloud, the pointer and the weapon icons.
#pragma once

#include "layout/layout.h"
#include "resource_kinds.h"

constexpr int ENEMY_W = 16;
constexpr int ENEMY_H = 24;
// The crosshair is a square with its hot spot, POINTER_FOCUS, in the middle.
constexpr int POINTER_SIZE = 2 * POINTER_FOCUS + 1;

Picture make_enemy_walk(int heading, int frame);   // heading 0..7 (0 east, clockwise), frame 0..3
Picture make_enemy_dying(int frame);               // frame 0 is also the pose in the air
Picture make_walker_walk(int frame);
Picture make_walker_hit(int frame);
Picture make_player();
Picture make_bomb();
Picture make_explosion(int frame);
Picture make_cloud();
Picture make_pointer();
Picture make_arrow_icon(bool lit);
Picture make_bomb_icon(bool lit);
