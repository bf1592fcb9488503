// kelm-sim: the real game code driven by a script instead of a player, with no
// display. Reads one command per line from standard input; DEVELOPERS.md
// ("kelm-sim") lists the commands.
#define ALLEGRO_NO_COMPATIBILITY
#include <allegro.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "present/dialog.h"
#include "present/frame.h"
#include "program/devices.h"
#include "program/loop.h"
#include "program/startup.h"
#include "program/tick.h"
#include "rules/difficulty.h"
#include "world/world.h"
#include "sound/sound.h"

namespace {

// Tells how the bytes behind an untyped pointer are read and written: K_INT as int32_t, K_DOUBLE
// as double, K_BOOL as bool. store_text and print_value cast by this tag alone, so an entry tagged
// with the wrong kind would touch the wrong bytes with no complaint from the compiler.
enum Kind { K_INT, K_DOUBLE, K_BOOL };

// One plain World value. The name serves twice, as the word the set command looks for and as the
// key dump writes, so renaming an entry changes both the scripts and the output.
struct Scalar {
    const char* name;
    Kind kind;
    void* at;
};

// One member of a pool record, kept as an offset rather than an address so that a single table
// serves every slot of its pool.
struct Field {
    const char* name;
    Kind kind;
    size_t offset;
};

// dump writes the values in this order. The two walk_speed entries must keep these exact names,
// because dump recognises them by name and joins them into one array.
const Scalar scalars[] = {
    {"fade_ticks", K_INT, &world.fade_ticks},
    {"walk_speed[0]", K_DOUBLE, &world.walk_speed[0]},
    {"walk_speed[1]", K_DOUBLE, &world.walk_speed[1]},
    {"arrow_reload", K_INT, &world.arrow_reload},
    {"bomb_reload", K_INT, &world.bomb_reload},
    {"player_x", K_DOUBLE, &world.player_x},
    {"player_target_x", K_DOUBLE, &world.player_target_x},
    {"door_strength", K_INT, &world.door_strength},
    {"arrow_ammo", K_INT, &world.arrow_ammo},
    {"bomb_ammo", K_INT, &world.bomb_ammo},
    {"score_factor", K_INT, &world.score_factor},
    {"spawn_interval", K_INT, &world.spawn_interval},
    {"spawn_countdown", K_INT, &world.spawn_countdown},
    {"cloud_x", K_DOUBLE, &world.cloud_x},
    {"cloud_y", K_INT, &world.cloud_y},
    {"cloud_speed", K_DOUBLE, &world.cloud_speed},
    {"walker_x", K_DOUBLE, &world.walker_x},
    {"walker_y", K_DOUBLE, &world.walker_y},
    {"walker_timer", K_INT, &world.walker_timer},
    {"walker_frame", K_INT, &world.walker_frame},
    {"walker_hit", K_INT, &world.walker_hit},
    {"walker_dir", K_INT, &world.walker_dir},
    {"score", K_INT, &world.score},
    {"weapon", K_INT, &world.weapon},
    {"switch_cooldown", K_INT, &world.switch_cooldown},
    {"arrow_cooldown", K_INT, &world.arrow_cooldown},
    {"bomb_cooldown", K_INT, &world.bomb_cooldown},
    {"wall_min_x", K_DOUBLE, &world.wall_min_x},
    {"wall_max_x", K_DOUBLE, &world.wall_max_x},
    {"aim_bottom", K_INT, &world.aim_bottom},
    {"aim_half_width", K_INT, &world.aim_half_width},
    {"sound_ok", K_BOOL, &world.sound_ok},
    {"keyboard_polled", K_BOOL, &world.keyboard_polled},
    {"mouse_polled", K_BOOL, &world.mouse_polled},
    {"quit_requested", K_BOOL, &world.quit_requested},
    {"screenshot_requested", K_BOOL, &world.screenshot_requested},
    {"game_over", K_BOOL, &world.game_over},
    {"enemy_next", K_INT, &world.enemy_next},
    {"shot_next", K_INT, &world.shot_next},
    {"explosion_next", K_INT, &world.explosion_next},
};

// The script name is made from the member's own name, so the two cannot drift apart; the kind is
// still given by hand and has to match the member's type.
#define FIELD(type, name, kind) {#name, kind, offsetof(type, name)}

// Each pool's table needs a K_INT entry named state, which dump uses to tell which slots to leave
// out.
const Field enemy_fields[] = {
    FIELD(Enemy, x, K_DOUBLE), FIELD(Enemy, y, K_DOUBLE), FIELD(Enemy, lift, K_DOUBLE),
    FIELD(Enemy, push_dx, K_DOUBLE), FIELD(Enemy, push_dy, K_DOUBLE), FIELD(Enemy, phase_timer, K_INT),
    FIELD(Enemy, anim_timer, K_INT), FIELD(Enemy, frame, K_INT), FIELD(Enemy, dir, K_INT),
    FIELD(Enemy, state, K_INT), FIELD(Enemy, wading, K_BOOL), FIELD(Enemy, inside, K_BOOL),
};

const Field shot_fields[] = {
    FIELD(Shot, x, K_DOUBLE), FIELD(Shot, y, K_DOUBLE), FIELD(Shot, target_x, K_DOUBLE),
    FIELD(Shot, target_y, K_DOUBLE), FIELD(Shot, dir_x, K_DOUBLE), FIELD(Shot, dir_y, K_DOUBLE),
    FIELD(Shot, type, K_INT), FIELD(Shot, state, K_INT), FIELD(Shot, linger, K_INT),
};

const Field explosion_fields[] = {
    FIELD(Explosion, x, K_DOUBLE), FIELD(Explosion, y, K_DOUBLE), FIELD(Explosion, frame_timer, K_INT),
    FIELD(Explosion, frame, K_INT), FIELD(Explosion, state, K_INT),
};

// Describes an array of records without its type: a member lies at base + stride * slot + the
// field's offset. That lets dump and run_command handle all the pools with the same loops.
struct Pool {
    const char* command;
    const char* json_name;
    const Field* fields;
    size_t field_count;
    char* base;
    size_t stride;
    int size;
};

const Pool pools[] = {
    {"enemy", "enemies", enemy_fields, sizeof enemy_fields / sizeof *enemy_fields,
     reinterpret_cast<char*>(world.enemies), sizeof(Enemy), ENEMY_POOL},
    {"shot", "shots", shot_fields, sizeof shot_fields / sizeof *shot_fields,
     reinterpret_cast<char*>(world.shots), sizeof(Shot), SHOT_POOL},
    {"explosion", "explosions", explosion_fields, sizeof explosion_fields / sizeof *explosion_fields,
     reinterpret_cast<char*>(world.explosions), sizeof(Explosion), EXPLOSION_POOL},
};

// Listed in the order of the GK_ codes: the position where run_command finds a name is used
// directly as the index into scripted.held.
const char* const key_names[GK_COUNT] = {"1", "2", "3", "4", "SPACE", "LEFT", "RIGHT", "DOWN", "F12", "ESC"};

// What the player's hands are doing now. It stays as set from one tick to the next, so a key put
// down with "key LEFT 1" is held until "key LEFT 0".
Input scripted = {};
// Counts ticks since the program started; a new answer does not set it back to zero.
long ticks_run = 0;

void scripted_input(Input* in)
{
    *in = scripted;
}

// The player lets go of F12 while the game waits for it.
void scripted_f12_release()
{
    // No script line is read while a tick runs, so the release has to come from here. It lasts:
    // another press needs a new "key F12 1".
    scripted.held[GK_F12] = false;
}

// Accepts a whole word holding a decimal number that fits 32 bits, and leaves *out alone on
// failure.
bool parse_int(const std::string& s, long* out)
{
    // strtol would turn an empty word into 0 with end at the terminator, which would pass the
    // check below.
    if (s.empty())
        return false;
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so a value left by an earlier call would
    // make a good number fail.
    errno = 0;
    long v = std::strtol(s.c_str(), &end, 10);
    // The three ways to fail: "12x" stops at the x, a number too big for long sets errno, and
    // where long has 64 bits 3000000000 parses well but is beyond an int32_t.
    if (*end != '\0' || errno != 0 || v < INT32_MIN || v > INT32_MAX)
        return false;
    *out = v;
    return true;
}

bool parse_double(const std::string& s, double* out)
{
    if (s.empty())
        return false;
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    // The whole word must be used up: "1.5" and "1e3" pass, "1.5px" does not.
    if (*end != '\0')
        return false;
    *out = v;
    return true;
}

// Writes a script's value into the game's memory for both set and the pool commands. The target is
// written only once the text has parsed, so a refused value leaves it as it was.
bool store_text(Kind kind, void* at, const std::string& text)
{
    if (kind == K_DOUBLE)
        return parse_double(text, static_cast<double*>(at));
    long v;
    if (kind == K_BOOL) {
        if (text == "true" || text == "1") v = 1;
        else if (text == "false" || text == "0") v = 0;
        else return false;
        *static_cast<bool*>(at) = v != 0;
        return true;
    }
    // parse_int has already held the value to 32 bits, so the narrowing below loses nothing.
    if (!parse_int(text, &v))
        return false;
    *static_cast<int32_t*>(at) = static_cast<int32_t>(v);
    return true;
}

void print_value(std::ostream& out, Kind kind, const void* at)
{
    char text[40];
    switch (kind) {
    case K_INT:
        out << *static_cast<const int32_t*>(at);
        break;
    case K_DOUBLE:
        // Seventeen significant digits are enough to get the same double back when read again, so
        // 0.1 comes out as 0.10000000000000001. The longest such text is well under the buffer's
        // 40 characters.
        std::snprintf(text, sizeof text, "%.17g", *static_cast<const double*>(at));
        out << text;
        break;
    case K_BOOL:
        out << (*static_cast<const bool*>(at) ? "true" : "false");
        break;
    }
}

// Writes the state as one JSON object on one line, then empties the sound log, so the cues in each
// dump are those logged since the dump before it.
void dump(std::ostream& out)
{
    out << "{\"tick\":" << ticks_run << ",\"data_path\":\"" << world.data_path << "\"";
    out << ",\"tick_count\":" << world.tick_count.load();
    for (const Scalar& s : scalars) {
        // The two speeds are separate entries for set but one array here; the first entry prints
        // both and the second is skipped.
        if (std::strcmp(s.name, "walk_speed[0]") == 0) {
            out << ",\"walk_speed\":[";
            print_value(out, K_DOUBLE, &world.walk_speed[0]);
            out << ",";
            print_value(out, K_DOUBLE, &world.walk_speed[1]);
            out << "]";
            continue;
        }
        if (std::strcmp(s.name, "walk_speed[1]") == 0)
            continue;
        out << ",\"" << s.name << "\":";
        print_value(out, s.kind, s.at);
    }
    for (const Pool& p : pools) {
        out << ",\"" << p.json_name << "\":[";
        // state is the one field every pool's records share by name
        const Field* state = nullptr;
        for (size_t f = 0; f < p.field_count; f++)
            if (std::strcmp(p.fields[f].name, "state") == 0)
                state = &p.fields[f];
        bool first = true;
        for (int i = 0; i < p.size; i++) {
            const char* rec = p.base + p.stride * i;
            // A state of -1 marks a slot with nothing to show. Since such slots are skipped, each
            // record carries its slot number: with only slots 0 and 2 in use, the second element
            // of the array says slot 2.
            if (*reinterpret_cast<const int32_t*>(rec + state->offset) == -1)
                continue;
            out << (first ? "" : ",") << "{\"slot\":" << i;
            first = false;
            for (size_t f = 0; f < p.field_count; f++) {
                out << ",\"" << p.fields[f].name << "\":";
                print_value(out, p.fields[f].kind, rec + p.fields[f].offset);
            }
            out << "}";
        }
        out << "]";
    }
    out << ",\"cues\":[";
    for (int i = 0; i < sound_log_count(); i++) {
        const SoundLibraryCall& c = sound_log_entry(i);
        out << (i ? "," : "");
        switch (c.call) {
        case CALL_PLAY_SAMPLE:
            out << "{\"call\":\"play_sample\",\"sample\":" << c.object << ",\"volume\":" << c.volume
                << ",\"pan\":" << c.pan << ",\"freq\":" << c.freq << ",\"loop\":" << c.loop << "}";
            break;
        case CALL_SET_VOLUME:
            out << "{\"call\":\"set_volume\",\"digi\":" << c.digi << ",\"midi\":" << c.midi << "}";
            break;
        case CALL_PLAY_MIDI:
            out << "{\"call\":\"play_midi\",\"midi\":" << c.object << ",\"loop\":" << c.loop << "}";
            break;
        case CALL_STOP_MIDI:
            out << "{\"call\":\"stop_midi\"}";
            break;
        }
    }
    // Calls the log could not keep are reported as a last cue with their count; the comma is
    // needed only when other cues came before it.
    if (sound_log_dropped() > 0)
        out << (sound_log_count() ? "," : "") << "{\"call\":\"dropped\",\"count\":" << sound_log_dropped() << "}";
    out << "]}\n";
    out.flush();
    sound_log_clear();
}

// One script line; returns an error text, or "" when it was carried out.
std::string run_command(const std::vector<std::string>& w)
{
    // There is always a first word, as main skips blank lines before calling.
    const std::string& cmd = w[0];
    long n;
    if (cmd == "answer") {
        if (w.size() != 2 || !parse_int(w[1], &n) || n < 1 || n > 4)
            return "answer takes a key 1 to 4";
        draw_difficulty_dialog();
        apply_difficulty(static_cast<int>(n));
        start_game();
    } else if (cmd == "mouse") {
        long x, y, b;
        // The word count is tested first so that w[1] to w[3] exist when they are parsed. B is
        // Allegro's button mask: 1 left, 2 right, 3 both.
        if (w.size() != 4 || !parse_int(w[1], &x) || !parse_int(w[2], &y) || !parse_int(w[3], &b) || b < 0 || b > 3)
            return "mouse takes X Y B (B 0 to 3)";
        scripted.mouse_x = static_cast<int>(x);
        scripted.mouse_y = static_cast<int>(y);
        scripted.mouse_b = static_cast<int>(b);
    } else if (cmd == "key") {
        if (w.size() != 3 || (w[2] != "0" && w[2] != "1"))
            return "key takes NAME 0|1";
        int k = 0;
        while (k < GK_COUNT && w[1] != key_names[k])
            k++;
        if (k == GK_COUNT)
            return "unknown key '" + w[1] + "'";
        scripted.held[k] = w[2] == "1";
    } else if (cmd == "tick") {
        // A bare "tick" runs one; "tick 0" is allowed and runs none.
        n = 1;
        if (w.size() > 2 || (w.size() == 2 && (!parse_int(w[1], &n) || n < 0)))
            return "tick takes a count of 0 or more";
        // The script is not read between these ticks, so they all see the same scripted input,
        // apart from an F12 let go on the way.
        for (long i = 0; i < n; i++) {
            run_tick();
            ticks_run++;
        }
    } else if (cmd == "frame") {
        if (w.size() != 1)
            return "frame takes nothing";
        compose_frame();
    } else if (cmd == "save") {
        if (w.size() != 2)
            return "save takes a file name";
        // Saves the back buffer as it stands, so a script wanting the current state gives "frame"
        // first. The pixels are only 8-bit colour numbers, hence the palette from the resource
        // file.
        if (save_pcx(w[1].c_str(), world.back_buffer, static_cast<RGB*>(world.data[OBJ_PALETTE].dat)) != 0)
            return "cannot write '" + w[1] + "'";
    } else if (cmd == "set") {
        if (w.size() != 3)
            return "set takes NAME VALUE";
        for (const Scalar& s : scalars)
            if (w[1] == s.name)
                return store_text(s.kind, s.at, w[2]) ? "" : "bad value '" + w[2] + "' for " + w[1];
        return "unknown World field '" + w[1] + "'";
    } else if (cmd == "srand") {
        if (w.size() != 2 || !parse_int(w[1], &n))
            return "srand takes a number";
        std::srand(static_cast<unsigned>(n));
    } else if (cmd == "dump") {
        if (w.size() != 1)
            return "dump takes nothing";
        dump(std::cout);
    } else {
        // Any other word may name a pool, as in "shot 2 x=10 state=0", which sets two members of
        // slot 2.
        for (const Pool& p : pools) {
            if (cmd != p.command)
                continue;
            // The range check keeps rec inside the pool's array, since everything after it is
            // plain pointer arithmetic.
            if (w.size() < 2 || !parse_int(w[1], &n) || n < 0 || n >= p.size)
                return cmd + " takes a slot 0 to " + std::to_string(p.size - 1) + " and NAME=VALUE pairs";
            char* rec = p.base + p.stride * n;
            // Pairs are stored from left to right as they are read, so those before a bad one have
            // already taken effect when the error is returned. With no pairs the command changes
            // nothing.
            for (size_t i = 2; i < w.size(); i++) {
                size_t eq = w[i].find('=');
                if (eq == std::string::npos)
                    return "expected NAME=VALUE, got '" + w[i] + "'";
                std::string name = w[i].substr(0, eq);
                const Field* field = nullptr;
                for (size_t f = 0; f < p.field_count; f++)
                    if (name == p.fields[f].name)
                        field = &p.fields[f];
                if (!field)
                    return "unknown " + cmd + " field '" + name + "'";
                if (!store_text(field->kind, rec + field->offset, w[i].substr(eq + 1)))
                    return "bad value '" + w[i].substr(eq + 1) + "' for " + name;
            }
            return "";
        }
        return "unknown command '" + cmd + "'";
    }
    return "";
}

}  // namespace

// Exits with 2 for a bad option or script line, 1 when the library or resource file cannot be
// used, and 0 when the script ran to its end.
int main(int argc, char** argv)
{
    bool sound = false;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--sound") {
            sound = true;
        } else if (a == "--data" && i + 1 < argc) {
            world.data_path = argv[++i];
        } else {
            std::fprintf(stderr, "usage: kelm-sim [--data FILE] [--sound] < script\n");
            return 2;
        }
    }

    // SYSTEM_NONE starts Allegro without a display; memory bitmaps, which are all that is drawn on
    // here, still work.
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
        std::fprintf(stderr, "kelm-sim: cannot start the library\n");
        return 1;
    }
    set_color_depth(8);
    world.back_buffer = create_bitmap_ex(8, 320, 240);
    clear_to_color(world.back_buffer, COLOR_AIM);
    if (load_resources() != 0) {
        std::fprintf(stderr, "kelm-sim: cannot use the resource file '%s'\n", world.data_path);
        return 1;
    }
    // The sound settings and input hooks are in place before finish_startup and the first command,
    // so whatever sound calls follow go to the log and input comes from the script.
    world.sound_ok = sound;
    sound_log_only = true;
    input_source = scripted_input;
    input_wait_f12_release = scripted_f12_release;
    finish_startup();

    std::string line;
    // Blank and comment lines are counted too, so the number in an error message is the line's
    // place in the script.
    for (int number = 1; std::getline(std::cin, line); number++) {
        std::istringstream words(line);
        std::vector<std::string> w;
        // Words are split at white space with no quoting, so a file name given to save cannot
        // contain a space.
        for (std::string word; words >> word;)
            w.push_back(word);
        if (w.empty() || w[0][0] == '#')
            continue;
        std::string error = run_command(w);
        // The first failing line ends the run; dumps already written stay in the output.
        if (!error.empty()) {
            std::fprintf(stderr, "kelm-sim: line %d: %s\n", number, error.c_str());
            return 2;
        }
    }
    destroy_bitmap(world.back_buffer);
    unload_datafile(world.data);
    return 0;
}
