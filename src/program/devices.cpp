#include "program/devices.h"

#include "platform/close_request.h"

#include "world/world.h"

static void no_input(Input*) {}
static void no_wait() {}
static void snapshot_pointer(int* x, int* y)
{
    *x = world.input.mouse_x;
    *y = world.input.mouse_y;
}

void (*input_source)(Input* in) = no_input;
void (*keys_source)(Input* in) = no_input;
void (*input_wait_f12_release)() = no_wait;
void (*pointer_source)(int* x, int* y) = snapshot_pointer;

int (*device_poll_mouse)() = poll_mouse;
int (*device_poll_keyboard)() = poll_keyboard;

// The library's key codes for the keys the game reads, in GameKey order.
static const int device_keys[GK_COUNT] = {
    KEY_1, KEY_2, KEY_3, KEY_4, KEY_SPACE, KEY_LEFT, KEY_RIGHT, KEY_DOWN, KEY_F12, KEY_ESC,
};

static void read_keys(Input* in)
{
    if (world.keyboard_polled)
        device_poll_keyboard();
    for (int k = 0; k < GK_COUNT; k++)
        in->held[k] = key[device_keys[k]] != 0;
}

static void read_devices(Input* in)
{
    if (world.mouse_polled)
        device_poll_mouse();
    // The mouse runs over the window's pixels, each back-buffer pixel being a 2x2 block.
    in->mouse_x = mouse_x / WINDOW_SCALE;
    in->mouse_y = mouse_y / WINDOW_SCALE;
    in->mouse_b = mouse_b;
    read_keys(in);
}

// A request to close ends the wait too: the key may be held for as long as the player likes.
static void wait_f12_release()
{
    do {
        if (world.keyboard_polled)
            device_poll_keyboard();
    } while (key[KEY_F12] && !close_requested.load());
}

static void read_pointer(int* x, int* y)
{
    // Writes only through x and y, so drawing the pointer leaves the tick's snapshot in
    // world.input as it was.
    if (world.mouse_polled)
        device_poll_mouse();
    *x = mouse_x / WINDOW_SCALE;
    *y = mouse_y / WINDOW_SCALE;
}

void use_device_input()
{
    input_source = read_devices;
    keys_source = read_keys;
    input_wait_f12_release = wait_f12_release;
    pointer_source = read_pointer;
}
