#include "world/world.h"

#include <new>

World world;

void reset_world()
{
    // The record holds an atomic, so it is rebuilt in place rather than assigned.
    world.~World();
    new (&world) World();
}

BITMAP* obj_bitmap(int index)
{
    return static_cast<BITMAP*>(world.data[index].dat);
}

void bind_resources()
{
    world.route_map = obj_bitmap(OBJ_ROUTE_MAP);
    world.ground_map = obj_bitmap(OBJ_GROUND_MAP);
    world.cloud_pic = obj_bitmap(OBJ_CLOUD);
    world.arrow_icon_dim = obj_bitmap(OBJ_ARROW_ICON_DIM);
    world.arrow_icon_lit = obj_bitmap(OBJ_ARROW_ICON_LIT);
    world.bomb_icon_dim = obj_bitmap(OBJ_BOMB_ICON_DIM);
    world.bomb_icon_lit = obj_bitmap(OBJ_BOMB_ICON_LIT);
    world.player_pic = obj_bitmap(OBJ_PLAYER);
    world.doorway_pic = obj_bitmap(OBJ_DOORWAY);
    world.door_arch_pic = obj_bitmap(OBJ_DOOR_ARCH);
    world.bomb_pic = obj_bitmap(OBJ_BOMB);
    world.text_font = static_cast<FONT*>(world.data[OBJ_TEXT_FONT].dat);
    world.outline_font = static_cast<FONT*>(world.data[OBJ_OUTLINE_FONT].dat);
    world.music = static_cast<MIDI*>(world.data[OBJ_MUSIC].dat);
    world.arrow_sound = static_cast<SAMPLE*>(world.data[OBJ_ARROW_SOUND].dat);
    world.bomb_sound = static_cast<SAMPLE*>(world.data[OBJ_BOMB_SOUND].dat);
    world.blast_sound = static_cast<SAMPLE*>(world.data[OBJ_BLAST_SOUND].dat);
    world.death_sound = static_cast<SAMPLE*>(world.data[OBJ_DEATH_SOUND].dat);
    world.walker_sound = static_cast<SAMPLE*>(world.data[OBJ_WALKER_SOUND].dat);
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
    return ftofix(v) >> 16;
}
