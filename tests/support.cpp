/*
 * Gives tests a clean world, bitmaps, saved hooks and scratch folders. The data file and back
 * buffer are set up on the first fresh_world call and shared by later ones, which reset the world
 * and wipe the buffer; free_all releases them and the maps at exit. KeptSeams and ScratchDir tie
 * their clean-up to scope instead.
 */
#include "support.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <string>
#include <vector>

#include "program/devices.h"
#include "program/loop.h"
#include "sound/sound.h"

static DATAFILE* game_data = nullptr;
static BITMAP* buffer = nullptr;
static std::vector<BITMAP*> maps;

static void free_all()
{
    for (BITMAP* b : maps)
        destroy_bitmap(b);
    maps.clear();
    if (buffer)
        destroy_bitmap(buffer);
    if (game_data)
        unload_datafile(game_data);
}

void fresh_world()
{
    if (!game_data) {
        game_data = load_datafile(KELM_DATA_FILE);
        if (!game_data) {
            std::fprintf(stderr, "%s is missing: build the kelmdata target first\n", KELM_DATA_FILE);
            std::abort();
        }
        set_palette(static_cast<RGB*>(game_data[OBJ_PALETTE].dat));
        buffer = create_bitmap_ex(8, 320, 240);
        // Exit handlers run in reverse order, so free_all runs before the library's own handler,
        // which main registers earlier through install_allegro.
        std::atexit(free_all);
    }
    reset_world();
    world.data = game_data;
    world.back_buffer = buffer;
    clear_to_color(buffer, 0);
    bind_resources();
    sound_log_only = true;
    sound_log_clear();
}

BITMAP* make_map(int w, int h, int fill)
{
    BITMAP* b = create_bitmap_ex(8, w, h);
    clear_to_color(b, fill);
    // The list owns the bitmap from here on: a caller that destroyed it would have free_all
    // destroy it again.
    maps.push_back(b);
    return b;
}

KeptSeams::KeptSeams()
    : input(input_source), keys(keys_source), wait_f12(input_wait_f12_release), pointer(pointer_source),
      poll_mouse(device_poll_mouse), poll_keyboard(device_poll_keyboard), timer_start(tick_timer_start),
      timer_stop(tick_timer_stop), screen_then(screen)
{
}

KeptSeams::~KeptSeams()
{
    input_source = input;
    keys_source = keys;
    input_wait_f12_release = wait_f12;
    pointer_source = pointer;
    device_poll_mouse = poll_mouse;
    device_poll_keyboard = poll_keyboard;
    tick_timer_start = timer_start;
    tick_timer_stop = timer_stop;
    screen = screen_then;
}

ScratchDir::ScratchDir(const char* stem)
{
    std::error_code no_tmpdir;   // TMPDIR unset or gone: the system's own
    std::filesystem::path base = std::filesystem::temp_directory_path(no_tmpdir);
    std::string pattern = ((no_tmpdir ? std::filesystem::path("/tmp") : base) / (std::string(stem) + "-XXXXXX")).string();
    // mkdtemp fills in the X's in place; if it fails, dir stays empty and made() is false.
    if (mkdtemp(pattern.data()))
        dir = pattern;
}

ScratchDir::~ScratchDir()
{
    std::error_code ignored;
    if (made())
        std::filesystem::remove_all(dir, ignored);
}

std::string ScratchDir::write(const std::string& name, const std::vector<uint8_t>& bytes) const
{
    std::string file = path(name);
    // The temporary stream closes at the end of the statement, before the path is returned.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    return file;
}
