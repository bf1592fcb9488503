// One snapshot of the devices per logic tick. The rules read only this record,
// so a script or a test can stand in for the mouse and the keyboard.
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

// Fills a snapshot from wherever input comes from: the real devices in the
// game, the script in kelm-sim, nothing at all in unit tests.
extern void (*input_source)(Input* in);

// Fills only the keys of a snapshot, from the keyboard alone: the difficulty
// dialog looks at nothing else.
extern void (*keys_source)(Input* in);

// Returns once F12 is up again (the screenshot key acts once per press).
extern void (*input_wait_f12_release)();

// Where the pointer is right now, in back-buffer pixels, for drawing it: the
// mouse as it stands when the frame is composed, which may have moved since the
// tick's snapshot. Without a mouse it is the snapshot's position.
extern void (*pointer_source)(int* x, int* y);
