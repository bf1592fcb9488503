// kelm-mix-probe: the busiest moment the game's sound knows, played for real
// through the library's mixer: the music as the game starts it, then a bomb
// bursting in a crowd of attackers at the door, which it kills one a tick,
// each with its death cue at its own pitch. The game's own rules make every
// call. The library's configuration (from $ALLEGRO) says where the sound goes.
//
//   kelm-mix-probe DATAFILE CAPTURE
//
// Prints "burst BYTES", the size of CAPTURE as the burst starts, then
// "kills N" and "end BYTES" after it; exit status 0, or 2 if sound or the file
// cannot be had.
#define ALLEGRO_NO_COMPATIBILITY
#include <allegro.h>

#include <sys/stat.h>

#include <cstdio>

#include "program/loop.h"
#include "program/startup.h"
#include "program/tick.h"
#include "rules/schedule.h"
#include "rules/difficulty.h"
#include "rules/player.h"
#include "rules/shots.h"
#include "rules/wall.h"
#include "world/world.h"
#include "sound/sound.h"

namespace {

// The crowd at the door, all within the blast's kill radius of its centre.
const double BURST_X = 163.0;
const double BURST_Y = 133.0;
const int CROWD = 11;   // as many as gather at the door in a hard game

long file_size(const char* path)
{
    struct stat st;
    return stat(path, &st) == 0 ? long(st.st_size) : 0;
}

// Logic ticks at the game's rate, the library's mixer running meanwhile.
int run_ticks(int n)
{
    int kills = 0;
    for (int t = 0; t < n; t++) {
        int dying_before = 0;
        for (const Enemy& e : world.enemies)
            dying_before += e.state == ENEMY_DYING;
        update_world();
        int dying_after = 0;
        for (const Enemy& e : world.enemies)
            dying_after += e.state == ENEMY_DYING;
        kills += dying_after > dying_before ? dying_after - dying_before : 0;
        rest(1000 / 60);
    }
    return kills;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || allegro_init() != 0 || install_timer() != 0)
        return 2;
    if (install_sound(DIGI_AUTODETECT, MIDI_AUTODETECT, nullptr) != 0)
        return 2;
    set_color_depth(8);
    world.data_path = argv[1];
    if (load_resources() != 0)
        return 2;
    bind_resources();
    scan_wall();
    update_aim_zone();
    world.sound_ok = true;

    apply_difficulty(1);
    world.spawn_countdown = 1 << 30;   // only the crowd below is on the field
    start_game();
    run_ticks(60);

    for (int i = 0; i < CROWD; i++) {
        Enemy& e = world.enemies[i];
        e = Enemy{};
        e.x = BURST_X - 15.0 + 3.0 * i;
        e.y = BURST_Y + (i % 3) * 4.0;
        e.dir = 6;
        e.state = ENEMY_AT_DOOR;
    }
    std::printf("burst %ld\n", file_size(argv[2]));
    spawn_explosion(BURST_X, BURST_Y);
    int kills = run_ticks(90);
    std::printf("kills %d\n", kills);
    run_ticks(30);
    std::printf("end %ld\n", file_size(argv[2]));

    sound_stop_music();
    unload_datafile(world.data);
    world.data = nullptr;
    allegro_exit();
    return 0;
}
