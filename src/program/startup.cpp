#include "program/startup.h"

#include "present/frame.h"
#include "program/datafile_check.h"
#include "program/devices.h"
#include "program/loop.h"
#include "program/window_loss.h"
#include "rules/player.h"
#include "rules/world.h"
#include "sound/sound.h"

const char* const STARTUP_FAILED_MESSAGE = "initialization failed. sorry. bye.";

int load_resources()
{
    if (!datafile_intact(world.data_path))
        return FAIL_DATAFILE;
    world.data = load_datafile(world.data_path);
    if (!resources_usable(world.data)) {
        unload_datafile(world.data);
        world.data = nullptr;
        return FAIL_DATAFILE;
    }
    set_palette(static_cast<RGB*>(world.data[OBJ_PALETTE].dat));
    return 0;
}

void finish_startup()
{
    bind_resources();
    scan_wall();
    update_aim_zone();
    prepare_drawing();
}

int init_game()
{
    if (allegro_init() != 0)
        return FAIL_ALLEGRO;
    if (install_keyboard() != 0)
        return FAIL_KEYBOARD;
    if (install_timer() != 0)
        return FAIL_TIMER;
    set_color_depth(8);
    if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, WINDOW_W, WINDOW_H, 0, 0) != 0)
        return FAIL_GFX_MODE;
    watch_window();
    world.back_buffer = create_bitmap_ex(8, FIELD_W, FIELD_H);
    if (!world.back_buffer)
        return FAIL_BACK_BUFFER;
    clear_to_color(world.back_buffer, COLOR_AIM);
    if (load_resources() != 0)
        return FAIL_DATAFILE;
    if (install_mouse() == -1)
        return FAIL_MOUSE;
    world.sound_ok = install_sound(DIGI_AUTODETECT, MIDI_AUTODETECT, nullptr) != -1;

    // The library's own pointer is never shown: the frame draws the pointer
    // into the back buffer, at the game's (halved) mouse position.
    set_mouse_sprite(obj_bitmap(OBJ_POINTER));
    set_mouse_sprite_focus(POINTER_FOCUS, POINTER_FOCUS);
    position_mouse(WINDOW_W / 2, WINDOW_H / 2);

    world.keyboard_polled = keyboard_needs_poll();
    world.mouse_polled = mouse_needs_poll();
    use_device_input();
    finish_startup();
    return 0;
}

int game_main()
{
    if (init_game() == 0)
        play_game();
    else
        allegro_message("%s", STARTUP_FAILED_MESSAGE);
    shut_down();
    return 0;
}

void shut_down()
{
    sound_stop_music();
    show_mouse(nullptr);
    release_drawing();
    if (world.back_buffer)
        destroy_bitmap(world.back_buffer);
    world.back_buffer = nullptr;
    unload_datafile(world.data);
    world.data = nullptr;
    stop_watching_window();
    allegro_exit();
}
