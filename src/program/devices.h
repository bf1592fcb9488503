// The game's seams to the outside world's devices: where a tick's input, the
// dialog's keys, the wait for F12 to come up and the pointer's place come from.
// The game points them at the library's mouse and keyboard (use_device_input);
// kelm-sim at its script; tests at whatever they need.
#pragma once

#include "world/input.h"

// Fills a snapshot of the mouse and the keys for one tick.
extern void (*input_source)(Input* in);

// Fills only the keys of a snapshot, from the keyboard alone: the difficulty
// dialog looks at nothing else.
extern void (*keys_source)(Input* in);

// Returns once F12 is up again (the screenshot key acts once per press).
extern void (*input_wait_f12_release)();

// Where the pointer is right now, in back-buffer pixels, for drawing it: the
// mouse as it stands when the frame is composed, which may have moved since the
// tick's snapshot. Until use_device_input it is the last snapshot's position.
extern void (*pointer_source)(int* x, int* y);

// Makes the four seams read the library's devices.
void use_device_input();

// The library's polls, as the device reader makes them when its flags ask for
// them (world.mouse_polled, world.keyboard_polled); a test may count them.
extern int (*device_poll_mouse)();
extern int (*device_poll_keyboard)();
