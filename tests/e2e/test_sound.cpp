// The game's real sound, through the library's mixer into a WAV file: what is
// heard when. The file does not keep real time, so the checks look at what is
// in it, placed by how long the file was at the moments the test acted.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "e2e/game_view.h"
#include "support.h"

namespace {

// A 16-bit stereo capture, also mixed down to one channel.
struct Capture {
    int rate = 0;
    long data_offset = 0;          // where the sound starts in the file
    std::vector<int16_t> stereo;   // left, right, left, ...
    std::vector<double> mono;

    // The frame that was being written when the file was `bytes` long.
    long frame_at(long bytes) const { return std::clamp((bytes - data_offset) / 4, 0L, long(mono.size())); }
    long frames(double seconds) const { return long(seconds * rate); }
};

uint32_t le32(const std::string& b, size_t at)
{
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}

// Reads the RIFF chunks up to "data". A file whose writer was cut short keeps
// a data size that does not match: the sound then runs to the end of the file.
Capture read_capture(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string b((std::istreambuf_iterator<char>(in)), {});
    Capture c;
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0)
        return c;
    for (size_t at = 12; at + 8 <= b.size();) {
        std::string id = b.substr(at, 4);
        size_t size = le32(b, at + 4);
        if (id == "fmt " && at + 24 <= b.size()) {
            int channels = uint8_t(b[at + 10]) | uint8_t(b[at + 11]) << 8;
            int bits = uint8_t(b[at + 22]) | uint8_t(b[at + 23]) << 8;
            if (channels != 2 || bits != 16)
                return c;
            c.rate = int(le32(b, at + 12));
        } else if (id == "data") {
            c.data_offset = long(at + 8);
            size_t end = size == 0 || at + 8 + size > b.size() ? b.size() : at + 8 + size;
            for (size_t i = at + 8; i + 4 <= end; i += 4) {
                int16_t l, r;
                std::memcpy(&l, &b[i], 2);
                std::memcpy(&r, &b[i + 2], 2);
                c.stereo.push_back(l);
                c.stereo.push_back(r);
                c.mono.push_back((double(l) + r) / 2.0);
            }
            break;
        }
        at += 8 + size + (size & 1);
    }
    return c;
}

double rms(const Capture& c, long from, long to)
{
    from = std::max(from, 0L);
    to = std::min(to, long(c.mono.size()));
    double sum = 0.0;
    for (long i = from; i < to; i++)
        sum += c.mono[i] * c.mono[i];
    return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

double peak(const Capture& c, long from, long to)
{
    double p = 0.0;
    for (long i = std::max(from, 0L); i < std::min(to, long(c.mono.size())); i++)
        p = std::max(p, std::fabs(c.mono[i]));
    return p;
}

// The start of a sample of the resource file, as the mixer plays it at its own
// pitch at the capture's rate (linear interpolation, as the library's mixer).
std::vector<double> sample_at_rate(int obj, int rate, double seconds)
{
    const SAMPLE* s = static_cast<const SAMPLE*>(world.data[obj].dat);
    std::vector<double> out;
    if (!s || s->bits != 16 || s->stereo)
        return out;
    const uint16_t* data = static_cast<const uint16_t*>(s->data);
    double step = double(s->freq) / rate;
    for (long i = 0; i < long(seconds * rate); i++) {
        double at = i * step;
        unsigned long k = static_cast<unsigned long>(at);
        if (k + 1 >= s->len)
            break;
        double a = int(data[k]) - 32768, b = int(data[k + 1]) - 32768;
        out.push_back(a + (b - a) * (at - k));
    }
    return out;
}

// Every `k` values averaged into one: a quarter of the rate is plenty for
// telling a bowstring from music, and quick to search.
std::vector<double> every(const double* x, long n, int k)
{
    std::vector<double> out;
    for (long i = 0; i + k <= n; i += k) {
        double sum = 0.0;
        for (int j = 0; j < k; j++)
            sum += x[i + j];
        out.push_back(sum / k);
    }
    return out;
}

// How closely the capture anywhere in [from, to) follows the template: the
// best normalised cross-correlation, 1 for an exact (scaled) copy.
double best_match(const Capture& c, const std::vector<double>& shape, long from, long to)
{
    const int k = 4;
    from = std::max(from, 0L);
    to = std::min(to + long(shape.size()), long(c.mono.size()));
    if (to <= from)
        return 0.0;
    std::vector<double> t = every(shape.data(), long(shape.size()), k);
    std::vector<double> x = every(c.mono.data() + from, to - from, k);
    double tt = 0.0;
    for (double v : t)
        tt += v * v;
    double best = 0.0;
    for (size_t lag = 0; lag + t.size() <= x.size(); lag++) {
        double xt = 0.0, xx = 0.0;
        for (size_t i = 0; i < t.size(); i++) {
            xt += x[lag + i] * t[i];
            xx += x[lag + i] * x[lag + i];
        }
        if (xx > 0.0 && tt > 0.0)
            best = std::max(best, xt / std::sqrt(xx * tt));
    }
    return best;
}

// Lets the capture grow by `seconds` of sound past `bytes`.
bool capture_reaches(Game& game, long bytes, double seconds)
{
    long wanted = bytes + long(seconds * 44100) * 4;
    return poll_until([&] { return game.capture_size() >= wanted; }, seconds + PATIENCE);
}

const double FULL_SCALE = 32767.0;

}  // namespace

// A hard game left to the attackers, with one arrow fired: the taunt is silent,
// the music starts with the answer, the arrow's twang follows the click, and the
// fade after game over ends in silence as the game ends by itself.
TEST(GameSound, MusicFromTheAnswerTheArrowOnAClickSilenceAfterTheFade)
{
    fresh_world();
    Game game;
    ASSERT_TRUE(game.started());
    ASSERT_NE(game.window(), 0u) << game.log();
    Picture dialog = dialog_on_screen();
    ASSERT_TRUE(poll_until([&] { return differing_pixels(game.capture(), dialog) == 0; }, PATIENCE));

    ASSERT_TRUE(capture_reaches(game, 0, 1.0)) << "a second of the taunt";
    const long answered = game.capture_size();
    ASSERT_TRUE(game.hold_key("1", [&] { return shows_play(game.capture()); }, PATIENCE));
    const long playing = game.capture_size();
    ASSERT_TRUE(capture_reaches(game, playing, 1.5));

    game.move_pointer(160 * WINDOW_SCALE, 170 * WINDOW_SCALE);
    const long clicked = game.capture_size();
    ASSERT_TRUE(game.hold_button(1, [&] { return shows_arrows_fired(game.capture(), 1024); }, PATIENCE));
    const long fired = game.capture_size();

    // Nobody defends the door: the attackers break in, and the game ends itself after the fade.
    ASSERT_TRUE(game.process().wait_end(2 * PATIENCE)) << "no game over";
    EXPECT_EQ(game.process().status(), 0) << game.log();

    Capture c = read_capture(game.capture_path());
    ASSERT_EQ(c.rate, 44100);
    ASSERT_GT(long(c.mono.size()), c.frame_at(fired) + c.frames(6.0));

    SCOPED_TRACE(testing::Message() << "answered at " << c.frame_at(answered) << ", playing at "
                                    << c.frame_at(playing) << ", clicked at " << c.frame_at(clicked)
                                    << ", fired by " << c.frame_at(fired) << ", end at " << c.mono.size());
    EXPECT_GE(c.frame_at(answered), c.frames(1.0));
    EXPECT_EQ(peak(c, 0, c.frame_at(answered)), 0.0) << "the taunt is silent";
    long music = c.frame_at(playing);
    EXPECT_GT(rms(c, music, music + c.frames(1.5)), 0.02 * FULL_SCALE) << "the music plays from the answer on";

    std::vector<double> twang = sample_at_rate(OBJ_ARROW_SOUND, c.rate, 0.12);
    ASSERT_FALSE(twang.empty());
    EXPECT_GT(best_match(c, twang, c.frame_at(clicked), c.frame_at(fired) + c.frames(0.5)), 0.8)
        << "the arrow's cue after the click";
    EXPECT_LT(best_match(c, twang, music, music + c.frames(1.0)), 0.5) << "nothing like it in the music alone";

    // The fade lasts 320 ticks, 5.3 s: loud as it begins, nothing left at its end.
    long end = long(c.mono.size());
    double fading = rms(c, end - c.frames(5.0), end - c.frames(4.0));
    EXPECT_GT(fading, 0.02 * FULL_SCALE) << "the music goes on into the fade";
    EXPECT_LT(peak(c, end - c.frames(0.05), end), 0.002 * FULL_SCALE) << "silence after the fade";
}

// A bomb bursting in a crowd of attackers over the music kills one a tick, each
// with its death cry: even then hardly a sample reaches full scale.
TEST(GameSound, ABombInACrowdOverTheMusicKeepsItsHeadroom)
{
    XServer server;
    ASSERT_TRUE(server.ok());
    ScratchDir dir("kelm-e2e");
    const std::string capture = dir.path("capture.wav");
    std::vector<std::string> env = program_env(dir, capture);
    env.push_back("DISPLAY=" + server.display());
    Child probe({KELM_MIX_PROBE, KELM_DATA_FILE, capture}, dir.folder(), env, dir.path("probe.log"));
    ASSERT_TRUE(probe.wait_end(PATIENCE));
    std::ifstream log(dir.path("probe.log"));
    std::string said((std::istreambuf_iterator<char>(log)), {});
    ASSERT_EQ(probe.status(), 0) << said;

    long burst = -1, end = -1;
    int kills = -1;
    std::istringstream lines(said);
    for (std::string word; lines >> word;) {
        if (word == "burst")
            lines >> burst;
        else if (word == "kills")
            lines >> kills;
        else if (word == "end")
            lines >> end;
    }
    EXPECT_GE(kills, 10) << said;

    Capture c = read_capture(capture);
    ASSERT_EQ(c.rate, 44100);
    long from = c.frame_at(burst);
    long to = from + c.frames(1.0);
    ASSERT_GE(c.frame_at(end), to) << said;
    EXPECT_GT(rms(c, from, to), 0.1 * FULL_SCALE) << "a busy moment";
    long at_full = 0;
    for (long i = 2 * from; i < 2 * to; i++)
        at_full += std::abs(c.stereo[i]) >= 32767;
    EXPECT_LE(at_full, 2 * (to - from) / 1000) << "samples at full scale in the second after the burst";
}

namespace {

// The instrument file in each shape start-up refuses, made from the real one
// where it is a file.
enum BadPatches { PIPE, FOLDER, DEVICE, SPARSE_TAIL, DRUM_BANK_999, WAVE_OF_3_GB };

struct BadPatchesCase {
    const char* name;
    const char* why;
};

const BadPatchesCase bad_patches[] = {
    {"Pipe", "not a regular file"},
    {"Folder", "not a regular file"},
    {"LinkToADevice", "not a regular file"},
    {"SparseTailOf3GB", "larger than the 16 MiB it may hold"},
    {"DrumBank999", "its index numbers the drum bank outside 1 to 129"},
    {"WaveOf3GB", "a wave is longer than its patch holds"},
};

// Makes the instrument file of the given shape in `dir`; its path.
std::string make_bad_patches(const ScratchDir& dir, BadPatches shape)
{
    const std::string path = dir.path("patches.dat");
    std::ifstream in(KELM_PATCHES, std::ios::binary);
    std::vector<uint8_t> real((std::istreambuf_iterator<char>(in)), {});
    switch (shape) {
    case PIPE: return mkfifo(path.c_str(), 0600) == 0 ? path : "";
    case FOLDER: return mkdir(path.c_str(), 0700) == 0 ? path : "";
    case DEVICE: return symlink("/dev/zero", path.c_str()) == 0 ? path : "";
    case SPARSE_TAIL: return dir.write("patches.dat", real) == path && truncate(path.c_str(), 3L << 30) == 0 ? path : "";
    case DRUM_BANK_999: {
        const std::string bank = "129 begin_multipatch";
        auto at = std::search(real.begin(), real.end(), bank.begin(), bank.end());
        if (at == real.end())
            return "";
        std::copy_n("999", 3, at);
        return dir.write("patches.dat", real);
    }
    case WAVE_OF_3_GB: {
        // The first object's body follows "PAT " and its two sizes; its first
        // wave's length is 8 bytes into the wave's header, after the patch's 239.
        const std::string type = "PAT ";
        auto at = std::search(real.begin(), real.end(), type.begin(), type.end());
        if (at == real.end())
            return "";
        size_t length_at = size_t(at - real.begin()) + 12 + 239 + 8;
        const uint32_t length = 3000000000u;
        for (int i = 0; i < 4; i++)
            real[length_at + i] = uint8_t(length >> (8 * i));
        return dir.write("patches.dat", real);
    }
    }
    return "";
}

}  // namespace

// With its instrument file refused, whatever its shape, the game says so on a
// line of its own, plays with no music, and every cue still sounds.
class RefusedInstruments : public testing::TestWithParam<BadPatches> {};

TEST_P(RefusedInstruments, TheGamePlaysWithoutMusicAndTheCuesStillSound)
{
    fresh_world();
    ScratchDir files("kelm-e2e");
    const std::string patches = make_bad_patches(files, GetParam());
    ASSERT_FALSE(patches.empty());
    Game game(true, patches);
    ASSERT_TRUE(game.started());
    ASSERT_NE(game.window(), 0u) << game.log();
    ASSERT_TRUE(game.hold_key("4", [&] { return shows_play(game.capture()); }, PATIENCE)) << game.log();
    const long playing = game.capture_size();
    ASSERT_TRUE(capture_reaches(game, playing, 1.0));

    game.move_pointer(160 * WINDOW_SCALE, 170 * WINDOW_SCALE);
    const long clicked = game.capture_size();
    ASSERT_TRUE(game.hold_button(1, [&] { return shows_arrows_fired(game.capture(), 8192); }, PATIENCE));
    const long fired = game.capture_size();
    ASSERT_TRUE(capture_reaches(game, fired, 0.5));
    EXPECT_TRUE(game.hold_key("Escape", [&] { return !game.process().running(); }, PATIENCE));
    EXPECT_EQ(game.process().status(), 0) << game.log();

    const std::string line = patches + ": " + bad_patches[GetParam()].why + "; the game plays without music\n";
    EXPECT_NE(game.log().find(line), std::string::npos) << game.log();
    Capture c = read_capture(game.capture_path());
    ASSERT_EQ(c.rate, 44100);
    EXPECT_EQ(peak(c, c.frame_at(playing), c.frame_at(playing) + c.frames(1.0)), 0.0) << "no music";
    std::vector<double> twang = sample_at_rate(OBJ_ARROW_SOUND, c.rate, 0.12);
    ASSERT_FALSE(twang.empty());
    EXPECT_GT(best_match(c, twang, c.frame_at(clicked), c.frame_at(fired) + c.frames(0.5)), 0.8)
        << "the arrow's cue after the click";
}

std::string bad_patches_name(const testing::TestParamInfo<BadPatches>& info)
{
    return bad_patches[info.param].name;
}

INSTANTIATE_TEST_SUITE_P(GameSound, RefusedInstruments,
                         testing::Values(PIPE, FOLDER, DEVICE, SPARSE_TAIL, DRUM_BANK_999, WAVE_OF_3_GB),
                         bad_patches_name);
