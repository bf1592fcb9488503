// One snapshot of the devices per logic tick, taken by the program before the
// tick's rules run. The rules read only this record, so a script or a test can
// stand in for the mouse and the keyboard.
#pragma once

enum GameKey {
    GK_1, GK_2, GK_3, GK_4,
    GK_SPACE, GK_LEFT, GK_RIGHT, GK_DOWN, GK_F12, GK_ESC,
    GK_COUNT,
};

constexpr int BUTTON_LEFT = 1;
constexpr int BUTTON_RIGHT = 2;

struct Input {
    int mouse_x;          // pointer in back-buffer pixels (the window shows them twice as large)
    int mouse_y;
    int mouse_b;          // BUTTON_LEFT | BUTTON_RIGHT
    bool held[GK_COUNT];
};
