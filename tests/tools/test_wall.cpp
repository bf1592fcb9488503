// The wall walk as the game finds it in the resource file: the stretches it is made
// of, what the aim reaches from each of them, the stairs between them, and the
// defender drawn on it behind the parapet.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "present/dialog.h"
#include "present/frame.h"
#include "program/loop.h"
#include "program/startup.h"
#include "rules/difficulty.h"
#include "rules/player.h"
#include "rules/wall.h"
#include "world/world.h"
#include "support.h"

namespace {

// The bonus walker's arrow box: from 16 rows above his feet down to them, 10 columns
// to either side. His feet stay on one row; he paces across the whole field.
const int WALKER_BOX_TOP = 224 - 16;
const int WALKER_BOX_BOTTOM = 224;
const int WALKER_BOX_HALF = 10;

// The ground before the gate, where the attackers batter the door.
const int DOOR_GROUND_BOTTOM = WALL_FOOT + 12;

// One column of the walk: its wall row, and the aim zone of a defender standing at
// the column's left edge, as the game computes it.
struct Column {
    int x;
    int row;
    int aim_bottom;
    int half_width;
    bool fast;

    // The aim zone holds the whole rectangle.
    bool reaches(int left, int top, int right, int bottom) const
    {
        return left >= x - half_width && right <= x + half_width && top >= AIM_TOP && bottom <= aim_bottom;
    }
};

// A level stretch: a run of columns on one row, wider than a stair's tread.
struct Level {
    int left, right, row;
};

class Wall : public testing::Test {
protected:
    std::vector<Column> columns;
    std::vector<Level> levels;
    double start_x = 0.0;   // where a game starts the defender

    void SetUp() override
    {
        fresh_world();
        start_x = world.player_x;
        scan_wall();
        for (int x = int(world.wall_min_x); x <= int(world.wall_max_x); x++) {
            world.player_x = x;
            update_aim_zone();
            columns.push_back({x, int(world.wall_y[x]), int(world.aim_bottom), int(world.aim_half_width),
                               getpixel(world.ground_map, x, FAST_STRETCH_ROW) == GROUND_FAST_STRETCH});
        }
        ASSERT_FALSE(columns.empty());
        size_t start = 0;
        for (size_t i = 1; i <= columns.size(); i++)
            if (i == columns.size() || columns[i].row != columns[start].row) {
                if (i - start > 2)
                    levels.push_back({columns[start].x, columns[i - 1].x, columns[start].row});
                start = i;
            }
    }

    const Column& at(int x) const { return columns[size_t(x - columns.front().x)]; }

    int highest_row() const
    {
        int best = WALL_SCAN_LAST_ROW;
        for (const Level& l : levels)
            best = std::min(best, l.row);
        return best;
    }
};

std::string name(const Level& l)
{
    return "stretch " + std::to_string(l.left) + ".." + std::to_string(l.right) + " on row " + std::to_string(l.row);
}

}  // namespace

TEST_F(Wall, IsOneWalkOfStretchesAtClearlyDifferentHeights)
{
    // The game walks only the first run of wall columns: nothing of the wall lies
    // outside it, where the defender could never go.
    for (int x = 0; x < FIELD_W; x++)
        for (int y = 0; y <= WALL_SCAN_LAST_ROW && (x < world.wall_min_x || x > world.wall_max_x); y++)
            ASSERT_NE(getpixel(world.ground_map, x, y), GROUND_WALL_TOP) << "column " << x << " row " << y;
    EXPECT_GT(columns.size(), 200u) << "the wall should be long enough to walk";
    std::set<int> rows;
    for (const Level& l : levels)
        rows.insert(l.row);
    ASSERT_GE(rows.size(), 3u);
    // Apart by a third of the defender's height, or the eye would not tell them apart.
    const int apart = picture_of(OBJ_PLAYER)->h / 3;
    for (auto r = std::next(rows.begin()); r != rows.end(); ++r)
        EXPECT_GE(*r - *std::prev(r), apart) << "rows " << *std::prev(r) << " and " << *r;
    // Three of them at least far enough apart that the aim frame's change shows at once.
    const int far_apart = 20;
    bool three = false;
    for (int a : rows)
        for (int b : rows)
            for (int c : rows)
                three |= b - a >= far_apart && c - b >= far_apart;
    EXPECT_TRUE(three) << "no three walk rows " << far_apart << " rows apart";
    // Together they span most of the rows the game looks for a wall in.
    EXPECT_GT(*rows.rbegin() - *rows.begin(), (WALL_SCAN_LAST_ROW + 1) / 2);
    // Every stretch keeps the defender's whole picture on the screen.
    EXPECT_GE(*rows.begin(), picture_of(OBJ_PLAYER)->h);
}

// A stair's step, never a jump: between two neighbouring columns the walk rises or
// falls by a sixth of the defender's height at most.
TEST_F(Wall, StepsAreNoTallerThanTheDefenderClimbs)
{
    const int climb = picture_of(OBJ_PLAYER)->h / 6;
    int steps = 0;
    for (size_t i = 1; i < columns.size(); i++) {
        int rise = std::abs(columns[i].row - columns[i - 1].row);
        EXPECT_LE(rise, climb) << "between columns " << columns[i - 1].x << " and " << columns[i].x;
        steps += rise > 0;
    }
    EXPECT_GT(steps, 2 * 3) << "several stretches need stairs up and down";
}

// From the high tower the defender reaches the bonus walker's whole box, down to
// his feet, over most of the field; from the lowest stretch he cannot reach him.
TEST_F(Wall, FromTheHighestStretchTheAimReachesTheWalker)
{
    const int top = highest_row();
    std::vector<Column> high;
    for (const Column& c : columns)
        if (c.row == top)
            high.push_back(c);
    auto reached = [&](int left, int y0, int right, int y1) {
        for (const Column& c : high)
            if (c.reaches(left, y0, right, y1))
                return true;
        return false;
    };
    // The walker's whole box, wherever he is in the west three quarters of the field.
    for (int x = WALKER_BOX_HALF; x < FIELD_W * 3 / 4; x++)
        ASSERT_TRUE(reached(x - WALKER_BOX_HALF, WALKER_BOX_TOP, x + WALKER_BOX_HALF, WALKER_BOX_BOTTOM))
            << "the walker at " << x;
    EXPECT_TRUE(reached(0, WALKER_BOX_BOTTOM, 0, WALKER_BOX_BOTTOM)) << "the field's west edge, on his row";
    // The lower stretches do not: height is what reaches him.
    const Level* lowest = &levels.front();
    for (const Level& l : levels)
        if (l.row > lowest->row)
            lowest = &l;
    EXPECT_LT(at(lowest->left).aim_bottom, WALKER_BOX_TOP) << name(*lowest);
}

TEST_F(Wall, FromEveryStretchTheAimReachesTheGroundBeforeTheGate)
{
    for (const Level& l : levels) {
        SCOPED_TRACE(name(l));
        bool reached = false;
        for (int x = l.left; x <= l.right; x++)
            reached |= at(x).reaches(DOOR_LEFT, WALL_FOOT, DOOR_RIGHT, DOOR_GROUND_BOTTOM);
        EXPECT_TRUE(reached);
    }
}

// The fast planks are the way over the gate between the two towers: the defender
// walking from one to the other is on them all the way, down to the gallery's own
// level and up again.
TEST_F(Wall, TheFastGalleryJoinsTheTowersOverTheGate)
{
    int first = -1, last = -1;
    for (const Column& c : columns)
        if (c.fast) {
            if (first < 0)
                first = c.x;
            EXPECT_TRUE(last < 0 || last == c.x - 1) << "the fast stretch is broken at " << c.x;
            last = c.x;
        }
    ASSERT_GE(first, 0) << "no fast stretch";
    ASSERT_TRUE(first > columns.front().x && last < columns.back().x) << "the fast stretch lies within the walk";
    EXPECT_GE(last - first + 1, picture_of(OBJ_PLAYER)->w) << "long enough to be worth walking to";
    const int door_middle = (DOOR_LEFT + DOOR_RIGHT) / 2;
    EXPECT_TRUE(first <= door_middle && door_middle <= last) << "over the gate";
    // Both ends step off onto a level stretch: the towers.
    auto level_at = [&](int x) -> const Level* {
        for (const Level& l : levels)
            if (l.left <= x && x <= l.right)
                return &l;
        return nullptr;
    };
    const Level* west = level_at(first - 1);
    const Level* east = level_at(last + 1);
    ASSERT_TRUE(west && east) << "the fast stretch ends at " << first << " and " << last;
    // Its own level lies lower than the towers at its ends.
    bool level = false;
    for (const Level& l : levels)
        if (l.left >= first && l.right <= last) {
            level = true;
            EXPECT_GT(l.row, west->row) << name(l);
            EXPECT_GT(l.row, east->row) << name(l);
        }
    EXPECT_TRUE(level) << "the gallery has a level of its own";
}

// The defender drawn where the game draws him, under the scene: his head shows on
// every column of the walk, nothing in front of it but a quarter at most (the
// corner towers, a stair's parapet beside him), and his feet never do.
TEST_F(Wall, TheDefenderShowsAboveTheParapetAndNeverBelowIt)
{
    BITMAP* player = picture_of(OBJ_PLAYER);
    BITMAP* scene = picture_of(OBJ_SCENE);
    const int boots = 2;
    for (const Column& c : columns) {
        SCOPED_TRACE("column " + std::to_string(c.x));
        int left = c.x - player->w / 2, top = c.row - player->h;
        int head = 0, head_shown = 0, boots_shown = 0;
        for (int y = 0; y < player->h; y++)
            for (int x = 0; x < player->w; x++) {
                if (getpixel(player, x, y) == 0)
                    continue;
                bool shown = top + y >= 0 && getpixel(scene, left + x, top + y) == 0;
                if (y < player->h / 3) {
                    head++;
                    head_shown += shown;
                }
                if (y >= player->h - boots)
                    boots_shown += shown;
            }
        EXPECT_GE(head_shown * 4, head * 3) << "three quarters of his head at least";
        EXPECT_EQ(boots_shown, 0);
    }
}

// The HUD's blocks at their widest: the weapon icons with their counts under them,
// and the score and door texts, right-aligned.
struct HudBox {
    const char* what;
    int left, top, right, bottom;
};
const HudBox HUD_BOXES[] = {
    {"the weapon icons and counts", 0, 0, 95, 42},
    {"the score and door texts", 197, 0, 310, 22},
};

// His whole picture, on every column he can walk to, stays on the screen and off
// the HUD's blocks.
TEST_F(Wall, AtEveryColumnTheDefenderStandsClearOfTheHud)
{
    BITMAP* player = picture_of(OBJ_PLAYER);
    for (const Column& c : columns) {
        SCOPED_TRACE("column " + std::to_string(c.x) + ", wall row " + std::to_string(c.row));
        const int left = c.x - player->w / 2, right = left + player->w - 1;
        const int top = c.row - player->h, bottom = c.row - 1;
        EXPECT_GE(top, 0);
        for (const HudBox& b : HUD_BOXES)
            EXPECT_TRUE(right < b.left || left > b.right || bottom < b.top || top > b.bottom) << b.what;
    }
}

// Wherever he can stand, the weapon icons, the counts and the texts, at their
// widest, leave every pixel of the defender that the scene shows as it is.
TEST_F(Wall, AtEveryColumnTheHudLeavesTheDefenderWhole)
{
    apply_difficulty(4);   // the strongest door: the longest door text
    start_game();
    world.score = 999999;
    world.input.mouse_x = 160;
    world.input.mouse_y = 200;
    BITMAP* player = picture_of(OBJ_PLAYER);
    BITMAP* scene = picture_of(OBJ_SCENE);
    for (const Column& col : columns) {
        const int cx = col.x;
        world.player_x = cx;
        update_aim_zone();
        compose_frame();
        int left = cx - player->w / 2, top = col.row - player->h;
        int covered = 0, first_x = -1, first_y = -1;
        for (int y = 0; y < player->h; y++)
            for (int x = 0; x < player->w; x++) {
                int c = getpixel(player, x, y);
                if (c != 0 && getpixel(scene, left + x, top + y) == 0 &&
                    getpixel(world.back_buffer, left + x, top + y) != c) {
                    if (covered++ == 0)
                        first_x = left + x, first_y = top + y;
                }
            }
        // What covers him: a HUD block where the first covered pixel is in one,
        // else something else drawn over him.
        std::string by = "something drawn after him outside the HUD's blocks (a picture over the wall walk?)";
        for (const HudBox& b : HUD_BOXES)
            if (b.left <= first_x && first_x <= b.right && b.top <= first_y && first_y <= b.bottom)
                by = std::string("the HUD: ") + b.what;
        EXPECT_EQ(covered, 0) << "defender pixels covered at column " << cx << ", the first at (" << first_x << ", "
                              << first_y << ") in colour " << getpixel(world.back_buffer, first_x, first_y) << ", by "
                              << by;
    }
}

// The first screen of the game: the attacker asks from the field, and the defender,
// over the gate where every game starts him, answers. He stands clear of both boxes,
// his head over the parapet, right by the end of the answer box's tail.
TEST_F(Wall, InTheDialogTheDefenderAnswersBesideTheTail)
{
    const HudBox question = {"the question box", 10, 20, 310, 40};
    const HudBox answers = {"the answer box", 10, 100, 200, 155};
    const int tail_x = 150, tail_y = 80;   // where the answer box's tail ends

    world.player_x = start_x;
    const int cx = to_pixel(world.player_x);
    const int row = world.wall_y[cx];
    EXPECT_GE(row, 73);
    EXPECT_LE(row, 100);
    BITMAP* player = picture_of(OBJ_PLAYER);
    const int left = cx - player->w / 2, right = left + player->w - 1;
    const int top = row - player->h, bottom = row - 1;
    const int near = player->h / 3;   // at his feet, on the parapet in front of him, will do
    for (const HudBox& b : {question, answers})
        EXPECT_TRUE(right < b.left || left > b.right || bottom < b.top || top > b.bottom) << b.what;
    const int dx = tail_x < left ? left - tail_x : tail_x > right ? tail_x - right : 0;
    const int dy = tail_y < top ? top - tail_y : tail_y > bottom ? tail_y - bottom : 0;
    EXPECT_LE(dx, near) << "the tail ends " << dx << " columns from him";
    EXPECT_LE(dy, near) << "the tail ends " << dy << " rows from him";

    draw_difficulty_dialog();
    int head = 0, head_shown = 0;
    for (int y = 0; y < player->h / 3; y++)
        for (int x = 0; x < player->w; x++) {
            int c = getpixel(player, x, y);
            if (c == 0)
                continue;
            head++;
            head_shown += getpixel(world.back_buffer, left + x, top + y) == c;
        }
    EXPECT_GT(head, 0);
    EXPECT_GE(head_shown * 4, head * 3) << head_shown << " of " << head << " head pixels shown";
}
