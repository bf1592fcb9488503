#include "rules/sky.h"

#include <cstdlib>

#include "world/world.h"

void move_cloud()
{
    world.cloud_x += world.cloud_speed;
    // The cloud starts over once its left edge has passed the right side of the field.
    if (world.cloud_x > static_cast<double>(picture_of(OBJ_CLOUD)->w + FIELD_W)) {
        world.cloud_x = 0.0;
        world.cloud_y = rand() % 60 + 10;
    }
}
