// The real mouse and keyboard as the game's input source.
#pragma once

// Makes input_source and input_wait_f12_release read the library's devices.
void use_device_input();
