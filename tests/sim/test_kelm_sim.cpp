// kelm-sim: the script language, the dump, and its refusals.
#include <gtest/gtest.h>

#include <string>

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
    std::string first = dump_line(run.out, 0);
    EXPECT_EQ(json_field(first, "tick"), "0");
    EXPECT_EQ(json_field(first, "score_factor"), "8");
    EXPECT_EQ(json_field(first, "walk_speed"), "[0.10000000000000001,0.20000000000000001]");
    EXPECT_EQ(json_field(first, "door_strength"), "512");
    EXPECT_EQ(json_field(first, "sound_ok"), "true");
    EXPECT_EQ(json_field(first, "enemies"), "[]");
    EXPECT_EQ(json_field(first, "cues"),
              "[{\"call\":\"set_volume\",\"digi\":255,\"midi\":196},{\"call\":\"play_midi\",\"midi\":27,\"loop\":1}]");

    std::string second = dump_line(run.out, 1);
    EXPECT_EQ(json_field(second, "player_x"), "0.10000000000000001");
    EXPECT_EQ(json_field(second, "walk_speed"), "[0.10000000000000001,0.75]");
    EXPECT_EQ(json_slot(second, "enemies", 7),
              "{\"slot\":7,\"x\":12.5,\"y\":200,\"lift\":0,\"push_dx\":0,\"push_dy\":0,\"phase_timer\":0,"
              "\"anim_timer\":0,\"frame\":0,\"dir\":0,\"state\":5,\"wading\":true,\"inside\":false}");
    EXPECT_EQ(json_field(json_slot(second, "shots", 3), "linger"), "4");
    EXPECT_EQ(json_field(json_slot(second, "explosions", 255), "frame"), "2");
    EXPECT_EQ(json_slot(second, "enemies", 0), "") << "free slots are not listed";
    EXPECT_EQ(json_field(second, "cues"), "[]") << "cues are those since the previous dump";
    EXPECT_EQ(dump_line(run.out, 2), second);
}

TEST(KelmSim, WithoutSoundNothingIsPlayed)
{
    SimRun run = run_sim("answer 4\ntick 10\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    std::string d = dump_line(run.out, 0);
    EXPECT_EQ(json_field(d, "sound_ok"), "false");
    EXPECT_EQ(json_field(d, "cues"), "[]");
    EXPECT_EQ(json_field(d, "tick"), "10");
    EXPECT_EQ(json_field(d, "spawn_interval"), "150");
}
