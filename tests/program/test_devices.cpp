// The real device reader: the library's key array and mouse state as the game
// reads them, set by hand (the library keeps what is written there when no driver
// is installed), and the polls the reader makes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "program/devices.h"
#include "program/loop.h"
#include "support.h"

namespace {

int mouse_polls = 0;
int keyboard_polls = 0;
int count_mouse_poll() { return mouse_polls++, 0; }
int count_keyboard_poll() { return keyboard_polls++, 0; }

class Devices : public testing::Test {
protected:
    void SetUp() override
    {
        fresh_world();
        use_device_input();
        device_poll_mouse = count_mouse_poll;
        device_poll_keyboard = count_keyboard_poll;
        mouse_polls = keyboard_polls = 0;
        still();
    }
    void TearDown() override
    {
        still();
    }
    // No key down, no button, the pointer in the window's corner.
    static void still()
    {
        for (int k = 0; k < KEY_MAX; k++)
            key[k] = 0;
        mouse_x = mouse_y = mouse_b = 0;
    }
    KeptSeams kept;
};

}  // namespace

TEST_F(Devices, EachKeyOfTheGameIsReadFromItsOwnKey)
{
    struct Case {
        int library_key;
        GameKey game_key;
    };
    const Case cases[] = {
        {KEY_1, GK_1},         {KEY_2, GK_2},         {KEY_3, GK_3},       {KEY_4, GK_4},
        {KEY_SPACE, GK_SPACE}, {KEY_LEFT, GK_LEFT},   {KEY_RIGHT, GK_RIGHT}, {KEY_DOWN, GK_DOWN},
        {KEY_F12, GK_F12},     {KEY_ESC, GK_ESC},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("library key " + std::to_string(c.library_key));
        still();
        key[c.library_key] = 1;
        for (void (*source)(Input*) : {input_source, keys_source}) {
            Input in = {};
            source(&in);
            for (int k = 0; k < GK_COUNT; k++)
                EXPECT_EQ(in.held[k], k == c.game_key) << "game key " << k;
        }
    }
    // Keys the game does not read change nothing.
    still();
    for (int k : {KEY_5, KEY_A, KEY_UP, KEY_ENTER, KEY_F11, KEY_LSHIFT})
        key[k] = 1;
    Input in = {};
    input_source(&in);
    for (int k = 0; k < GK_COUNT; k++)
        EXPECT_FALSE(in.held[k]) << k;
}

TEST_F(Devices, TheWindowsPointerIsHalvedOntoTheFieldAndTheButtonsKept)
{
    struct Case {
        int window_x, window_y, buttons;
        int x, y, b;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0},           {1, 1, 1, 0, 0, BUTTON_LEFT},
        {2, 3, 2, 1, 1, BUTTON_RIGHT}, {638, 478, 3, 319, 239, BUTTON_LEFT | BUTTON_RIGHT},
        {639, 479, 1, 319, 239, BUTTON_LEFT}, {320, 257, 0, 160, 128, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.window_x) + "," + std::to_string(c.window_y));
        mouse_x = c.window_x;
        mouse_y = c.window_y;
        mouse_b = c.buttons;
        Input in = {};
        input_source(&in);
        EXPECT_EQ(in.mouse_x, c.x);
        EXPECT_EQ(in.mouse_y, c.y);
        EXPECT_EQ(in.mouse_b, c.b);
        int px = -1, py = -1;
        pointer_source(&px, &py);
        EXPECT_EQ(px, c.x) << "the pointer picture stands where the game aims";
        EXPECT_EQ(py, c.y);
    }
}

// The difficulty dialog reads the keyboard alone: its reader leaves the mouse's
// part of the snapshot as it was and never polls the mouse.
TEST_F(Devices, TheKeysReaderLeavesTheMouseAlone)
{
    world.mouse_polled = true;
    world.keyboard_polled = true;
    mouse_x = 100, mouse_y = 100, mouse_b = 1;
    Input in = {};
    in.mouse_x = 7, in.mouse_y = 8, in.mouse_b = 0;
    keys_source(&in);
    EXPECT_EQ(in.mouse_x, 7);
    EXPECT_EQ(in.mouse_y, 8);
    EXPECT_EQ(in.mouse_b, 0);
    EXPECT_EQ(mouse_polls, 0);
    EXPECT_EQ(keyboard_polls, 1);
}

TEST_F(Devices, EachDeviceIsPolledOnlyWhenItsFlagAsks)
{
    struct Case {
        bool mouse_flag, keyboard_flag;
    };
    for (Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        SCOPED_TRACE(std::string("mouse ") + (c.mouse_flag ? "polled" : "not") + ", keyboard " +
                     (c.keyboard_flag ? "polled" : "not"));
        world.mouse_polled = c.mouse_flag;
        world.keyboard_polled = c.keyboard_flag;
        mouse_polls = keyboard_polls = 0;
        Input in = {};
        input_source(&in);
        EXPECT_EQ(mouse_polls, c.mouse_flag ? 1 : 0);
        EXPECT_EQ(keyboard_polls, c.keyboard_flag ? 1 : 0);
        int x, y;
        pointer_source(&x, &y);
        EXPECT_EQ(mouse_polls, c.mouse_flag ? 2 : 0);
        EXPECT_EQ(keyboard_polls, c.keyboard_flag ? 1 : 0);
    }
}

namespace {

// Lets F12 go on the third poll of the keyboard.
int release_f12_on_third_poll()
{
    if (++keyboard_polls == 3)
        key[KEY_F12] = 0;
    return 0;
}

}  // namespace

// The screenshot key's wait polls the keyboard before every look when the keyboard
// needs it (the key would otherwise never be seen to go up), and only then.
TEST_F(Devices, TheScreenshotWaitPollsTheKeyboardUntilF12IsUp)
{
    for (bool polled : {true, false}) {
        SCOPED_TRACE(polled ? "keyboard polled" : "keyboard not polled");
        world.keyboard_polled = polled;
        keyboard_polls = 0;
        device_poll_keyboard = release_f12_on_third_poll;
        key[KEY_F12] = 1;
        std::atomic<bool> done{false};
        std::thread waiter([&] {
            input_wait_f12_release();
            done = true;
        });
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(polled ? 2000 : 200);
        while (!done && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        bool returned_by_itself = done;
        key[KEY_F12] = 0;   // a keyboard that needs no polling lets go by itself
        waiter.join();
        if (polled) {
            EXPECT_TRUE(returned_by_itself) << "the wait must poll to see F12 go up";
            EXPECT_EQ(keyboard_polls, 3);
        } else {
            EXPECT_FALSE(returned_by_itself) << "nothing let F12 go, so the wait goes on";
            EXPECT_EQ(keyboard_polls, 0);
        }
    }
}

// A close request (a signal, the close button) ends the wait with F12 still
// held: the player may hold it as long as he likes.
TEST_F(Devices, ACloseRequestEndsTheScreenshotWait)
{
    key[KEY_F12] = 1;
    std::atomic<bool> done{false};
    std::thread waiter([&] {
        input_wait_f12_release();
        done = true;
    });
    close_requested.store(true);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    bool ended = done;
    key[KEY_F12] = 0;
    waiter.join();
    close_requested.store(false);
    EXPECT_TRUE(ended) << "F12 held and the game asked to close, the wait went on";
}
