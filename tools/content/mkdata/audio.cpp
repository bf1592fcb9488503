// The game's sound effects (the object table's KIND_SAMPLE rows), synthesised
// from oscillators, filters and our own fixed-seed noise so that every build
// writes the same bytes.
#include "audio.h"
#include "resources.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>
#include "noise.h"

namespace {

const int kRate = 22050;
const double kPi = 3.14159265358979323846;

// The game plays every cue at full volume over music at 196 of 255, so the cues are
// made nearly as loud as a sample can be; the small headroom keeps rounding and the
// library's mixer from clipping.
const double kLoudPeak = 0.90;
const double kBrightPeak = 0.80;   // the bell-like walker chime sounds louder than its peak
// A bomb bursting among the attackers at the door kills one of them a tick, so a dozen
// death cries can sound at once over the music; each is made quieter so that such a
// crowd still stays below full scale in the mix.
const double kCrowdPeak = 0.50;

// A resonant filter that stays stable however fast its cut-off is swept.
struct Filter {
    double ic1 = 0.0;
    double ic2 = 0.0;
    double low = 0.0;
    double band = 0.0;
    void run(double in, double cutoff, double q)
    {
        double g = std::tan(kPi * std::min(cutoff, kRate * 0.45) / kRate);
        double k = 1.0 / q;
        double a1 = 1.0 / (1.0 + g * (g + k));
        double a2 = g * a1;
        double a3 = g * a2;
        double v3 = in - ic2;
        double v1 = a1 * ic1 + a2 * v3;
        double v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2.0 * v1 - ic1;
        ic2 = 2.0 * v2 - ic2;
        low = v2;
        band = v1;
    }
};

std::vector<double> blank(double seconds)
{
    return std::vector<double>(size_t(seconds * kRate), 0.0);
}

double seconds_at(size_t i) { return double(i) / kRate; }

// Rises over `attack` seconds, then falls away with time constant `decay`.
double pluck_env(double t, double attack, double decay)
{
    if (t < attack)
        return t / attack;
    return std::exp(-(t - attack) / decay);
}

// Removes any DC drift, eases in over a millisecond and out over the last few so the cue
// never starts or ends on a click, scales to the wanted peak and rounds to 16 bits.
Sound finish(std::vector<double> wave, double peak)
{
    double prev_in = 0.0;
    double prev_out = 0.0;
    const double pole = 1.0 - 2.0 * kPi * 20.0 / kRate;   // 20 Hz high-pass
    for (double& v : wave) {
        double out = v - prev_in + pole * prev_out;
        prev_in = v;
        prev_out = out;
        v = out;
    }
    size_t ease = size_t(0.001 * kRate);
    for (size_t i = 0; i < ease && i < wave.size(); ++i)
        wave[i] *= double(i) / ease;
    size_t fade = size_t(0.012 * kRate);
    for (size_t i = 0; i < fade && i < wave.size(); ++i)
        wave[wave.size() - 1 - i] *= double(i) / fade;

    double top = 0.0;
    for (double v : wave)
        top = std::max(top, std::fabs(v));
    double scale = top > 0.0 ? peak * 32767.0 / top : 0.0;

    Sound s;
    s.freq = kRate;
    s.samples.reserve(wave.size());
    for (double v : wave)
        s.samples.push_back(int16_t(std::lround(std::clamp(v * scale, -32767.0, 32767.0))));
    return s;
}

} // namespace

// A taut string let go: a plucked spectrum whose upper harmonics die first, with the
// pitch sagging as the string settles, then the hiss of the arrow leaving.
Sound make_arrow_sound()
{
    std::vector<double> w = blank(0.42);
    Noise noise(0x2a1f9e37u);
    Filter air;
    const double base = 150.0;
    const double pluck_point = 0.18;   // where the fingers let go, as a share of the string
    double phase = 0.0;
    for (size_t i = 0; i < w.size(); ++i) {
        double t = seconds_at(i);
        double f = base * (1.0 + 0.22 * std::exp(-t / 0.025));
        phase += 2.0 * kPi * f / kRate;
        double string = 0.0;
        for (int k = 1; k <= 12; ++k) {
            double amp = std::sin(kPi * k * pluck_point) / (k * k);
            double decay = 0.22 / (1.0 + 0.6 * (k - 1));
            string += amp * std::exp(-t / decay) * std::sin(k * phase);
        }
        string *= std::min(1.0, t / 0.0015);

        double n = noise.next();
        double snap = n * std::exp(-t / 0.004) * 0.35;
        air.run(n, 2600.0 - 1400.0 * std::min(1.0, t / 0.3), 2.5);
        double whoosh = air.band * 0.22 * std::sin(kPi * std::min(1.0, t / 0.32));
        w[i] = string + snap + whoosh;
    }
    return finish(w, kLoudPeak);
}

// The throwing arm's thump, a rush of air as the bomb climbs away, and its fuse
// fizzing through it all.
Sound make_bomb_sound()
{
    std::vector<double> w = blank(0.6);
    Noise noise(0x51ed270bu);
    Filter thud;
    Filter rush;
    Filter fuse;
    double phase = 0.0;
    for (size_t i = 0; i < w.size(); ++i) {
        double t = seconds_at(i);
        double f = 45.0 + 55.0 * std::exp(-t / 0.05);
        phase += 2.0 * kPi * f / kRate;
        double thump = std::sin(phase) * pluck_env(t, 0.003, 0.07);

        double n = noise.next();
        thud.run(n, 400.0, 0.7);
        double knock = thud.low * pluck_env(t, 0.001, 0.025) * 2.0;

        double climb = std::min(1.0, t / 0.35);
        rush.run(n, 350.0 + 1100.0 * climb, 1.8);
        double swell = t < 0.18 ? t / 0.18 : std::exp(-(t - 0.18) / 0.13);
        double air = rush.band * swell * 0.9;

        fuse.run(n, 4500.0, 3.0);
        double crackle = 0.6 + 0.4 * std::sin(2.0 * kPi * 23.0 * t);
        double fizz = fuse.band * 0.12 * crackle * std::min(1.0, t / 0.02);

        w[i] = thump + knock + air + fizz;
    }
    return finish(w, kLoudPeak);
}

// A sharp crack, a roar that darkens as it dies, a low rumble underneath and bits of
// debris pattering down.
Sound make_blast_sound()
{
    std::vector<double> w = blank(0.9);
    Noise noise(0x9e3779b9u);
    Filter roar;
    Filter rumble;
    Filter debris;
    double phase = 0.0;
    double debris_level = 0.0;   // where the current patter is heading
    double debris_env = 0.0;
    for (size_t i = 0; i < w.size(); ++i) {
        double t = seconds_at(i);
        double n = noise.next();

        double crack = n * std::exp(-t / 0.006);

        roar.run(n, 150.0 + 2800.0 * std::exp(-t / 0.11), 0.8);
        double body = roar.low * pluck_env(t, 0.004, 0.2) * 1.4;

        rumble.run(n, 110.0, 0.9);
        double low = rumble.low * pluck_env(t, 0.01, 0.3) * 3.0;

        phase += 2.0 * kPi * (34.0 + 30.0 * std::exp(-t / 0.08)) / kRate;
        double thump = std::sin(phase) * pluck_env(t, 0.004, 0.14) * 0.8;

        // Each debris hit starts a short burst; they thin out as the blast dies.
        double chance = 0.004 * std::exp(-t / 0.35);
        if (t > 0.08 && (noise.next() + 1.0) * 0.5 < chance)
            debris_level = (0.4 + 0.3 * noise.next()) * std::exp(-t / 0.3);
        debris_env += (debris_level - debris_env) * 0.05;
        debris_level *= 0.996;
        debris.run(n, 1800.0, 2.0);
        double patter = debris.band * debris_env;

        w[i] = crack + body + low + thump + patter;
    }
    return finish(w, kLoudPeak);
}

// A hoarse shout falling away: a voice with the vowel sliding from "ah" to "oh". Kept
// clear of the top octave so that played 25 % faster it does not turn to hiss.
Sound make_death_sound()
{
    std::vector<double> w = blank(0.55);
    Noise noise(0x7f4a7c15u);
    Filter formant[3];
    const double gain[3] = {1.0, 0.55, 0.22};
    double phase = 0.0;
    double drift = 0.0;
    for (size_t i = 0; i < w.size(); ++i) {
        double t = seconds_at(i);
        double n = noise.next();
        drift = 0.999 * drift + 0.001 * n;   // slow wobble of an unsteady voice

        double contour = t < 0.07 ? 260.0 + 60.0 * t / 0.07
                                  : 320.0 - 150.0 * std::pow((t - 0.07) / 0.48, 0.8);
        double f0 = contour * (1.0 + 0.03 * std::sin(2.0 * kPi * 6.0 * t) + 0.4 * drift);
        phase += 2.0 * kPi * f0 / kRate;

        double voice = 0.0;
        for (int k = 1; k * f0 < 4200.0; ++k)
            voice += std::sin(k * phase) / k;
        voice *= 1.0 + 0.25 * std::sin(2.0 * kPi * 33.0 * t);   // the rasp of a cry
        voice += n * 0.15;

        double slide = std::min(1.0, t / 0.45);
        const double centre[3] = {780.0 - 300.0 * slide, 1200.0 - 380.0 * slide, 2500.0};
        double sung = 0.0;
        for (int f = 0; f < 3; ++f) {
            formant[f].run(voice, centre[f], 6.0);
            sung += formant[f].band * gain[f];
        }
        double env = std::min(1.0, t / 0.02) * (t > 0.33 ? std::exp(-(t - 0.33) / 0.08) : 1.0);
        w[i] = sung * env;
    }
    return finish(w, kCrowdPeak);
}

// A bright rising arpeggio of little bells, the last one left ringing.
Sound make_walker_sound()
{
    std::vector<double> w = blank(0.62);
    const double notes[] = {784.0, 1046.5, 1318.5, 1568.0, 2093.0};   // G5 C6 E6 G6 C7
    const double step = 0.055;
    const int count = int(sizeof notes / sizeof notes[0]);
    for (int n = 0; n < count; ++n) {
        bool last = n == count - 1;
        double ring = last ? 0.22 : 0.09;
        size_t start = size_t(n * step * kRate);
        for (size_t i = start; i < w.size(); ++i) {
            double t = seconds_at(i - start);
            // The last bell wavers a little, as a held note does.
            double wobble = last ? 0.006 * notes[n] / 7.0 * std::sin(2.0 * kPi * 7.0 * t) : 0.0;
            double ph = 2.0 * kPi * notes[n] * t + wobble;
            double tone = std::sin(ph) + 0.3 * std::sin(2.0 * ph) * std::exp(-t / 0.03) +
                          0.1 * std::sin(3.0 * ph) * std::exp(-t / 0.06);
            w[i] += tone * pluck_env(t, 0.004, ring) * (last ? 1.0 : 0.8);
        }
    }
    return finish(w, kBrightPeak);
}

// The sound cues of the resource file, each by its row.
const std::vector<Maker> SOUND_MAKERS = {
    {OBJ_BLAST_SOUND, [](const Making& m) { return sample_object(m.name, make_blast_sound()); }},
    {OBJ_BOMB_SOUND, [](const Making& m) { return sample_object(m.name, make_bomb_sound()); }},
    {OBJ_ARROW_SOUND, [](const Making& m) { return sample_object(m.name, make_arrow_sound()); }},
    {OBJ_DEATH_SOUND, [](const Making& m) { return sample_object(m.name, make_death_sound()); }},
    {OBJ_WALKER_SOUND, [](const Making& m) { return sample_object(m.name, make_walker_sound()); }},
};
