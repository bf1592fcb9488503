#include "program/startup.h"

#include "present/frame.h"
#include "datafile/check.h"
#include "program/files.h"
#include "platform/close_request.h"
#include "program/devices.h"
#include "platform/failure_box.h"
#include "program/screenshot.h"
#include "platform/sound_start.h"
#include "platform/start_reason.h"
#include "program/instruments.h"
#include "program/loop.h"
#include "program/signals.h"
#include "platform/window.h"
#include "rules/player.h"
#include "rules/wall.h"
#include "world/world.h"
#include "sound/sound.h"

#include <cstdio>
#include <exception>
#include <new>
#include <vector>

const char* const STARTUP_FAILED_MESSAGE = "initialization failed. sorry. bye.";

// Refuses the resource file, with the reason the player is told.
static int refuse_datafile(const char* why)
{
    uszprintf(allegro_error, ALLEGRO_ERROR_SIZE, "%s: %s", world.data_path, why);
    return FAIL_DATAFILE;
}

int load_resources()
{
    // Checked and loaded from one reading of the file: a change to the file or
    // its name in between cannot reach the loader.
    std::vector<unsigned char> file;
    const char* why = nullptr;
    if (!read_datafile(world.data_path, file, &why))
        return refuse_datafile(why);
    if (!datafile_bytes_intact(file.data(), file.size()))
        return refuse_datafile("damaged, or not the game's resource file: its structure fails the checks");
    world.data = load_datafile_bytes(file.data(), file.size(), &why);
    if (!world.data)
        return refuse_datafile(why);
    if (!resources_usable(world.data)) {
        unload_datafile(world.data);
        world.data = nullptr;
        return refuse_datafile("lacks a picture, map, font or sound the game needs, or holds one of the wrong kind");
    }
    set_palette(palette_of(OBJ_PALETTE));
    return 0;
}

void finish_startup()
{
    bind_resources();
    scan_wall();
    update_aim_zone();
    prepare_drawing();
}

// Why the step of the given code failed, for the line on stderr that follows
// the message: the library's own words where it left some, else the game's,
// with the system the library's configuration chose where one did (a system
// without a keyboard or a timer refuses those steps).
static const char* startup_failure_reason(int code)
{
    if (allegro_error[0])
        return allegro_error;
    const char* what = nullptr;
    switch (code) {
    case FAIL_ALLEGRO:
        return library_start_reason();
    case FAIL_KEYBOARD:
        what = "the keyboard could not be read";
        break;
    case FAIL_TIMER:
        what = "the timer could not be started (no thread to be had, or out of memory)";
        break;
    case FAIL_GFX_MODE:
        what = "no 640x480 window in 8-bit colour could be opened";
        break;
    case FAIL_BACK_BUFFER:
        return "out of memory";
    case FAIL_DATAFILE:
        return "the resource file media/kelmdata.dat is missing or damaged";
    case FAIL_MOUSE:
        what = "the mouse could not be read";
        break;
    case FAIL_SYSTEM:
        return "the system refused what the start needed";
    default:
        return "unknown failure";
    }
    const char* chosen = configured_system();
    if (!chosen[0])
        return what;
    static char reason[ALLEGRO_ERROR_SIZE + 1400];
    std::snprintf(reason, sizeof reason, "%s under %s", what, chosen);
    return reason;
}

// The whole start-up; 0, the code of the first step that failed, or
// START_ENDED when a signal asked the game to end before its window opened.
static int init_game()
{
    catch_signals();
    // The end signals are held off while the library starts: it puts in
    // handlers of its own on the way, before it could run them. A display's
    // refusal, which the X library writes out on the way, is held back too:
    // the reason tells it in the game's words.
    hold_start_words();
    int started = allegro_init();
    let_start_words_go(started == 0);
    catch_signals();   // over the library's own
    release_held_signals();
    if (started != 0)
        return FAIL_ALLEGRO;
    if (close_requested.load())
        return START_ENDED;
    // The library names the window after the program's file, through an
    // ASCII copy of a path it has cut short: the game's name instead.
    set_window_title("kelm");
    remove_abandoned_screenshots(SCREENSHOT_NAME);
    if (install_keyboard() != 0)
        return FAIL_KEYBOARD;
    if (install_timer() != 0)
        return FAIL_TIMER;
    set_color_depth(8);
    // Each step's own words only: a driver that was tried and passed over
    // during an earlier step leaves its complaint behind.
    allegro_error[0] = '\0';
    name_window();
    if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, WINDOW_W, WINDOW_H, 0, 0) != 0)
        return FAIL_GFX_MODE;
    watch_window();
    hear_close_button();
    world.back_buffer = create_bitmap_ex(8, FIELD_W, FIELD_H);
    if (!world.back_buffer)
        return FAIL_BACK_BUFFER;
    clear_to_color(world.back_buffer, COLOR_AIM);
    allegro_error[0] = '\0';
    if (load_resources() != 0)
        return FAIL_DATAFILE;
    allegro_error[0] = '\0';
    if (install_mouse() == -1)
        return FAIL_MOUSE;
    world.sound_ok = start_sound(prepare_instruments()) != -1;

    // The library's own pointer is never shown: the frame draws the pointer
    // into the back buffer, at the game's (halved) mouse position.
    set_mouse_sprite(picture_of(OBJ_POINTER));
    set_mouse_sprite_focus(POINTER_FOCUS, POINTER_FOCUS);
    position_mouse(WINDOW_W / 2, WINDOW_H / 2);

    world.keyboard_polled = keyboard_needs_poll();
    world.mouse_polled = mouse_needs_poll();
    use_device_input();
    finish_startup();
    return 0;
}

// The reason on stderr, on a line of its own, first: the box that follows
// waits for the player, and a player at a terminal reads it there. Then the
// one message, in the box with the reason under it, or on the terminal where
// no box can be shown. A game already asked to end by a signal shows no box to
// wait on: the reason is said, and it ends.
static void report_startup_failure(int code)
{
    const char* reason = startup_failure_reason(code);
    fprintf(stderr, "%s\n", reason);
    fflush(stderr);
    if (close_requested.load())
        return;
    if (!show_failure_box(STARTUP_FAILED_MESSAGE, reason)) {
        fputs(STARTUP_FAILED_MESSAGE, stdout);
        fputc('\n', stdout);
        fflush(stdout);
    }
}

// The start-up, with whatever the system refuses it on the way (memory, a
// thread) turned into a start-up failure and its reason: the game ends with
// the message, never by an uncaught exception.
static int start_up()
{
    try {
        return init_game();
    } catch (const std::bad_alloc&) {
        std::snprintf(allegro_error, ALLEGRO_ERROR_SIZE, "out of memory");
    } catch (const std::exception& e) {
        std::snprintf(allegro_error, ALLEGRO_ERROR_SIZE, "%s", e.what());
    }
    return FAIL_SYSTEM;
}

int game_main()
{
    int code = start_up();
    if (code == 0) {
        allegro_error[0] = '\0';
        // Play's own timer refused: the last step of the start, told as the others.
        if (!play_game())
            report_startup_failure(FAIL_TIMER);
    } else if (code != START_ENDED) {
        report_startup_failure(code);
    }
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
    stop_hearing_close_button();
    stop_watching_window();
    allegro_exit();
    release_instruments();
}
