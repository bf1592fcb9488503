// The real mouse and keyboard as the game's input source.
#pragma once

// Makes input_source, keys_source, input_wait_f12_release and pointer_source read
// the library's devices.
void use_device_input();

// The library's polls, as the device reader makes them when its flags ask for
// them (world.mouse_polled, world.keyboard_polled); a test may count them.
extern int (*device_poll_mouse)();
extern int (*device_poll_keyboard)();
