/*
 * Fills the wall-top row of each column and the two ends that clamp the defender, from the ground
 * map bind_resources has bound.
 */
#include "rules/wall.h"

#include "world/world.h"

void scan_wall()
{
    bool found = false;
    bool ended = false;
    for (int k = 0; k < FIELD_W; k++) {
        world.wall_y[k] = -1;
        if (ended)
            continue;
        for (int r = 0; r <= WALL_SCAN_LAST_ROW; r++) {
            if (getpixel(world.ground_map, k, r) == GROUND_WALL_TOP) {
                world.wall_y[k] = r;
                if (!found) {
                    world.wall_min_x = k;
                    found = true;
                }
                break;
            }
        }
        // The first gap ends the run: tops in columns 40 to 90 give ends 40 and 90, and later
        // columns stay -1.
        if (world.wall_y[k] == -1 && found) {
            world.wall_max_x = k - 1;
            ended = true;
        }
    }
    if (found && !ended)
        world.wall_max_x = FIELD_W - 1;
}
