#include "program/tick.h"

#include "program/devices.h"
#include "program/screenshot.h"
#include "rules/player.h"
#include "rules/schedule.h"
#include "world/world.h"

// F12's screenshot, between the tick's input step and its world step: the
// picture is the frame the player saw when pressing.
static void take_screenshot_if_asked()
{
    if (!world.screenshot_requested)
        return;
    world.screenshot_requested = false;
    // A screenshot that cannot be written is let go: play goes on.
    save_screenshot(SCREENSHOT_NAME, world.back_buffer, palette_of(OBJ_PALETTE));
    // Waiting for the release makes one press one file, however long it is held.
    input_wait_f12_release();
}

void run_tick()
{
    input_source(&world.input);
    read_input();
    take_screenshot_if_asked();
    update_world();
}
