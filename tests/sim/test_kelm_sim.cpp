// kelm-sim: the script language, the dump, and its refusals.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "sim_support.h"

TEST(KelmSim, BadLinesStopTheRunNamingTheLine)
{
    const char* bad[] = {
        "bogus",
        "answer 5",
        "answer",
        "mouse 1 2",
        "mouse 1 2 4",
        "key FOO 1",
        "key SPACE 2",
        "tick -1",
        "tick 2x",
        "set nope 1",
        "set score abc",
        "set score 1 2",
        "enemy 1024 x=1",
        "enemy 0 nope=1",
        "enemy 0 x",
        "shot 256 x=1",
        "explosion 0 frame=1.5",
        "srand",
        "dump now",
    };
    for (const char* line : bad) {
        SimRun run = run_sim(std::string("# a comment\n\ntick\n") + line + "\ndump\n");
        EXPECT_EQ(run.status, 2) << line;
        EXPECT_NE(run.err.find("line 4"), std::string::npos) << line << ": " << run.err;
        EXPECT_EQ(run.out, "") << "nothing after the bad line runs: " << line;
    }
}

TEST(KelmSim, MissingDataFileIsReported)
{
    SimRun run = run_sim("dump\n", "--data /nonexistent/kelmdata.dat");
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.err.find("/nonexistent/kelmdata.dat"), std::string::npos);
    EXPECT_EQ(run.out, "");
}

TEST(KelmSim, DumpShowsTheWorldTheSlotsAndTheSoundCalls)
{
    SimRun run = run_sim(
        "answer 1\n"
        "dump\n"
        "set player_x 0.1\n"
        "set walk_speed[1] 0.75\n"
        "enemy 7 x=12.5 y=200 state=5 wading=true\n"
        "shot 3 type=2 state=1 linger=4\n"
        "explosion 255 frame=2 state=0\n"
        "dump\n"
        "dump\n",
        "--sound");
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json first = dump_at(run.out, 0);
    EXPECT_EQ(first["tick"], 0);
    EXPECT_EQ(first["score_factor"], 8);
    EXPECT_EQ(first["walk_speed"], nlohmann::json({0.1, 0.2}));
    EXPECT_EQ(first["door_strength"], 512);
    EXPECT_EQ(first["sound_ok"], true);
    EXPECT_EQ(first["enemies"], nlohmann::json::array());
    EXPECT_EQ(first["cues"], nlohmann::json::parse(R"([{"call":"set_volume","digi":255,"midi":196},
                                                       {"call":"play_midi","midi":27,"loop":1}])"));

    const nlohmann::json second = dump_at(run.out, 1);
    EXPECT_EQ(second["player_x"], 0.1);
    EXPECT_EQ(second["walk_speed"], nlohmann::json({0.1, 0.75}));
    EXPECT_EQ(slot_of(second, "enemies", 7), nlohmann::json::parse(R"({"slot":7,"x":12.5,"y":200,"lift":0,
        "push_dx":0,"push_dy":0,"phase_timer":0,"anim_timer":0,"frame":0,"dir":0,"state":5,"wading":true,
        "inside":false})"));
    EXPECT_EQ(slot_of(second, "shots", 3)["linger"], 4);
    EXPECT_EQ(slot_of(second, "explosions", 255)["frame"], 2);
    EXPECT_TRUE(slot_of(second, "enemies", 0).is_null()) << "free slots are not listed";
    EXPECT_EQ(second["cues"], nlohmann::json::array()) << "cues are those since the previous dump";
    EXPECT_EQ(dump_line(run.out, 2), dump_line(run.out, 1));
}

// Every argument of every call the game makes to the library's sound.
TEST(KelmSim, CuesHoldEveryArgumentOfTheCall)
{
    SimRun run = run_sim("answer 4\ndump\nmouse 160 150 1\ntick\ndump\n", "--sound");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(dump_at(run.out, 1)["cues"], nlohmann::json::parse(R"([{"call":"play_sample","sample":35,
        "volume":255,"pan":128,"freq":1000,"loop":0}])"));
}

TEST(KelmSim, WithoutSoundNothingIsPlayed)
{
    SimRun run = run_sim("answer 4\ntick 10\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json d = dump_at(run.out, 0);
    EXPECT_EQ(d["sound_ok"], false);
    EXPECT_EQ(d["cues"], nlohmann::json::array());
    EXPECT_EQ(d["tick"], 10);
    EXPECT_EQ(d["spawn_interval"], 150);
}

// The fields of `struct NAME { ... };` as world/world.h declares them, one per
// line: the name before its initializer, array bounds or semicolon. A line that
// declares something else fails the test, so no field goes unread.
static std::vector<std::string> declared_fields(const std::string& name)
{
    std::ifstream in(KELM_SOURCE_DIR "/src/world/world.h");
    std::vector<std::string> fields;
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        if (line == "struct " + name + " {") {
            inside = true;
            continue;
        }
        if (!inside)
            continue;
        if (line == "};")
            break;
        std::string code = line.substr(0, line.find("//"));
        if (code.find_first_not_of(" ") == std::string::npos)
            continue;
        // Type and name, then "=", "{", "[" or ";": the name is the last word before.
        std::string head = code.substr(0, code.find_first_of("={[;"));
        size_t end = head.find_last_not_of(" ");
        size_t start = head.find_last_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_0123456789", end);
        bool one_field = code.find(';') != std::string::npos && head.find_first_of(",(") == std::string::npos &&
                         end != std::string::npos && start != std::string::npos && start < end;
        if (!one_field) {
            ADD_FAILURE() << "not read as one field of " << name << ": " << line;
            continue;
        }
        fields.push_back(head.substr(start + 1, end - start));
    }
    return fields;
}

// kelm-sim names the World's fields and those of the pools' records in lists of
// its own; a field added to a record must be added to the dump too, or named
// below as one the dump leaves out.
TEST(KelmSim, TheDumpHoldsEveryFieldOfTheRecords)
{
    SimRun run = run_sim("enemy 0 x=1\nshot 0 x=1\nexplosion 0 x=1\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json dump = dump_at(run.out, 0);
    // The wall rows, this tick's devices and the handles into the resource file.
    const std::set<std::string> left_out = {
        "wall_y", "input", "data", "back_buffer", "route_map", "ground_map", "bound",
    };
    struct Record {
        const char* name;
        nlohmann::json dumped;        // an object holding every field kelm-sim dumps
        std::set<std::string> extra;  // what the dump adds of its own
    } records[] = {
        {"World", dump, {"tick", "cues"}},
        {"Enemy", slot_of(dump, "enemies", 0), {"slot"}},
        {"Shot", slot_of(dump, "shots", 0), {"slot"}},
        {"Explosion", slot_of(dump, "explosions", 0), {"slot"}},
    };
    for (const Record& r : records) {
        SCOPED_TRACE(r.name);
        std::vector<std::string> declared = declared_fields(r.name);
        ASSERT_TRUE(r.dumped.is_object());
        std::set<std::string> seen;
        for (const std::string& f : declared) {
            seen.insert(f);
            EXPECT_NE(r.dumped.contains(f), left_out.count(f) == 1) << f << " is neither dumped nor left out";
        }
        for (const auto& item : r.dumped.items())
            EXPECT_TRUE(seen.count(item.key()) == 1 || r.extra.count(item.key()) == 1)
                << item.key() << " is dumped but not declared";
    }
}
