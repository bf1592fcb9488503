/*
 * Holds the single World record, with helpers that reset it, bind its resource handles, empty its
 * pools and convert positions.
 */
#include "world/world.h"

#include <new>

World world;

void reset_world()
{
    // The record holds an atomic, so it is rebuilt in place rather than assigned.
    world.~World();
    new (&world) World();
}

void bind_resources()
{
    for (int i = 0; i < OBJ_COUNT; i++)
        world.bound[i] = !obj_is_spare(i) && object_row(i).binding == BOUND ? world.data[i].dat : nullptr;
    // picture_of may read world.bound, so the loop above has to run first.
    world.route_map = picture_of(OBJ_ROUTE_MAP);
    world.ground_map = picture_of(OBJ_GROUND_MAP);
}

int wall_y_clamped(int column)
{
    return world.wall_y[MID(0, column, FIELD_W - 1)];
}

void empty_pools()
{
    for (Enemy& e : world.enemies)
        e.state = ENEMY_FREE;
    world.enemy_next = 0;
    for (Shot& s : world.shots)
        s.state = SHOT_FREE;
    world.shot_next = 0;
    for (Explosion& x : world.explosions)
        x.state = EXPLOSION_FREE;
    world.explosion_next = 0;
}

int to_pixel(double v)
{
    // 2.75 gives 2 and -0.25 gives -1, where a cast to int would give 0.
    return ftofix(v) >> 16;
}
