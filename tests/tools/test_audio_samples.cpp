// The sound cues: short, loud but unclipped, quiet at both ends, the same on every
// build, and each recognisably the kind of sound it stands for.
#include "audio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ostream>

namespace {

const double kFull = 32767.0;
const double kPi = 3.14159265358979323846;

enum Kind { TONE, NOISE };

struct Cue {
    const char* name;
    Sound (*make)();
    Kind kind;
    double probe;     // seconds in, where the character shows
    double low_hz;    // where a tone's pitch must lie
    double high_hz;
    double peak;      // its loudest sample, as a share of full scale
};

std::ostream& operator<<(std::ostream& os, const Cue& c) { return os << c.name; }

const Cue kCues[] = {
    {"arrow", make_arrow_sound, TONE, 0.02, 110.0, 220.0, 0.9},
    {"bomb", make_bomb_sound, NOISE, 0.2, 0.0, 0.0, 0.9},   // the rush of air after the thump
    {"blast", make_blast_sound, NOISE, 0.02, 0.0, 0.0, 0.9},
    {"death", make_death_sound, TONE, 0.1, 150.0, 450.0, 0.5},   // comes in crowds
    {"walker", make_walker_sound, TONE, 0.01, 600.0, 2400.0, 0.8},
};

double seconds(const Sound& s) { return double(s.samples.size()) / s.freq; }

double rms(const Sound& s, size_t from, size_t count)
{
    double sum = 0.0;
    for (size_t i = from; i < from + count; ++i)
        sum += double(s.samples[i]) * s.samples[i];
    return std::sqrt(sum / count);
}

struct Periodicity {
    double strength;   // 1 for a steady tone, near 0 for noise
    double hz;
};

// The strongest repetition in a short stretch: the highest peak of the normalised
// autocorrelation once it has first fallen below zero, over periods of 1/2500 to 1/60 s.
Periodicity periodicity(const Sound& s, double from, double span)
{
    size_t start = size_t(from * s.freq);
    size_t n = size_t(span * s.freq);
    size_t max_lag = size_t(s.freq / 60);
    size_t min_lag = size_t(s.freq / 2500);
    Periodicity best{0.0, 0.0};
    bool crossed = false;
    for (size_t lag = 1; lag <= max_lag; ++lag) {
        double xy = 0.0, xx = 0.0, yy = 0.0;
        for (size_t i = start; i < start + n; ++i) {
            double x = s.samples[i], y = s.samples[i + lag];
            xy += x * y;
            xx += x * x;
            yy += y * y;
        }
        double r = xy / std::sqrt(xx * yy + 1e-9);
        crossed = crossed || r < 0.0;
        if (crossed && lag >= min_lag && r > best.strength)
            best = Periodicity{r, double(s.freq) / lag};
    }
    return best;
}

// The share of the energy above `hz`, from Hann-windowed spectra of successive frames.
double share_above(const Sound& s, double hz)
{
    const size_t frame = 512;
    double above = 0.0, total = 0.0;
    for (size_t start = 0; start + frame <= s.samples.size(); start += frame) {
        for (size_t bin = 1; bin < frame / 2; ++bin) {
            double re = 0.0, im = 0.0;
            for (size_t i = 0; i < frame; ++i) {
                double w = 0.5 - 0.5 * std::cos(2.0 * kPi * i / frame);
                double a = 2.0 * kPi * bin * i / frame;
                re += w * s.samples[start + i] * std::cos(a);
                im -= w * s.samples[start + i] * std::sin(a);
            }
            double power = re * re + im * im;
            total += power;
            if (double(bin) * s.freq / frame > hz)
                above += power;
        }
    }
    return above / total;
}

class CueTest : public ::testing::TestWithParam<Cue> {};

TEST_P(CueTest, IsAShortMonoSampleAtAUsefulRate)
{
    Sound s = GetParam().make();
    EXPECT_GE(s.freq, 22050);
    EXPECT_GT(seconds(s), 0.15);
    EXPECT_LT(seconds(s), 1.0);
}

// Played at full volume over the music, a cue must come close to full scale to be heard,
// and must not reach it, or it clips in the mixer; the death cry, of which a bomb at the
// door sets off a dozen at once, peaks at half of it.
TEST_P(CueTest, PeaksAtItsLevelBelowFullScale)
{
    Sound s = GetParam().make();
    int peak = 0;
    double sum = 0.0;
    for (int16_t v : s.samples) {
        peak = std::max(peak, std::abs(int(v)));
        sum += v;
    }
    EXPECT_GE(peak, (GetParam().peak - 0.05) * kFull);
    EXPECT_LE(peak, (GetParam().peak + 0.05) * kFull);
    EXPECT_LT(std::fabs(sum / s.samples.size()), 0.005 * kFull) << "a DC offset clicks on and off";
}

TEST_P(CueTest, StartsAndEndsWithoutAClick)
{
    Sound s = GetParam().make();
    EXPECT_LT(std::abs(s.samples.front()), 0.01 * kFull);
    size_t tail = size_t(s.freq / 500);   // the last 2 ms
    for (size_t i = s.samples.size() - tail; i < s.samples.size(); ++i)
        ASSERT_LT(std::abs(s.samples[i]), 0.02 * kFull) << "sample " << i;
}

TEST_P(CueTest, DiesAway)
{
    Sound s = GetParam().make();
    size_t tenth = s.samples.size() / 10;
    double loudest = 0.0;
    for (size_t from = 0; from + tenth <= s.samples.size(); from += tenth / 4)
        loudest = std::max(loudest, rms(s, from, tenth));
    double last = rms(s, s.samples.size() - tenth, tenth);
    EXPECT_LT(last, loudest / 4.0);
}

TEST_P(CueTest, SameSamplesEveryCall)
{
    Sound a = GetParam().make();
    Sound b = GetParam().make();
    EXPECT_EQ(a.freq, b.freq);
    EXPECT_TRUE(a.samples == b.samples);
}

// A bowstring, a voice and bells have a pitch; a rush of air and a blast are noise.
TEST_P(CueTest, HasAPitchOnlyWhereItShould)
{
    const Cue& cue = GetParam();
    Periodicity p = periodicity(cue.make(), cue.probe, 0.04);
    if (cue.kind == TONE) {
        EXPECT_GT(p.strength, 0.6);
        EXPECT_GE(p.hz, cue.low_hz);
        EXPECT_LE(p.hz, cue.high_hz);
    } else {
        EXPECT_LT(p.strength, 0.4) << "repeats at " << p.hz << " Hz";
    }
}

INSTANTIATE_TEST_SUITE_P(Audio, CueTest, ::testing::ValuesIn(kCues),
                         [](const ::testing::TestParamInfo<Cue>& info) { return std::string(info.param.name); });

// The death cry is played at 75 % to 125 % of its own pitch. Slowed down it must still
// be over within a second; sped up, anything above 8.8 kHz would be pushed past the
// top of a 22050 Hz mix and fold back as hiss.
TEST(DeathCry, SurvivesTheRandomPitch)
{
    Sound s = make_death_sound();
    EXPECT_LT(seconds(s) / 0.75, 1.0);
    double top = s.freq / 2.0 / 1.25;
    EXPECT_LT(share_above(s, top), 0.001);
}

} // namespace
