// Each held instrument is a sum of harmonics shaped by a body filter, a lead-in baked
// into the wave and then one second looped for as long as the key is held; the drums
// and timpani are single strokes that ring out. Everything comes from our own
// oscillators and fixed-seed noise, so every build writes the same bytes.
#include "instruments.h"

#include <algorithm>
#include <cmath>

#include "patfile.h"

namespace {

const int kRate = 44100;
const double kPi = 3.14159265358979323846;
const double kTopHz = 17000.0;   // no harmonic above this at the highest note a wave serves

double note_hz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// Plain xorshift: our own noise, the same on every build.
struct Noise {
    uint32_t state;
    explicit Noise(uint32_t seed) : state(seed) {}
    double next()   // -1 .. 1
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return double(state) / 2147483648.0 - 1.0;
    }
};

// ---- Held instruments ---------------------------------------------------------------

struct Voicing {
    const char* name;
    int program;
    double tilt;           // harmonic h starts at 1 / h^tilt...
    double cutoff_hz;      // ...then the body rolls it off above here
    int order;             // 6 dB an octave per step
    double formant_hz;     // a resonance of bell or body, 0 for none
    double formant_gain;
    double attack;         // seconds from silence to the held tone
    double attack_dark;    // the roll-off at the first instant, as a share of cutoff_hz
    int players;           // 3 for a section: the same note a hertz flat and sharp
    double release;        // seconds to fade once the key is let go
    double level;          // RMS of the held tone, as a share of full scale
    int roots[3];          // the notes the waves are recorded at, lowest first
    int root_count;
};

const Voicing kVoicings[] = {
    // A mellow horn: strong fundamental, dark bell, a soft tongued start.
    {"horn", 60, 0.9, 700.0, 2, 450.0, 0.6, 0.07, 0.45, 1, 0.2, 0.20, {57, 69, 0}, 2},
    // A section of bowed strings, bright and soft-edged.
    {"strings", 48, 1.0, 3200.0, 1, 0.0, 0.0, 0.12, 0.6, 3, 0.35, 0.16, {57, 69, 81}, 3},
    // Bowed double bass: low and round, with enough upper harmonics to be heard.
    {"contrabass", 43, 1.0, 900.0, 2, 250.0, 0.5, 0.05, 0.6, 1, 0.2, 0.22, {33, 45, 0}, 2},
    // A brassy trumpet, its bell formant around 1.3 kHz; it brightens as it speaks.
    {"trumpet", 56, 0.55, 2600.0, 2, 1300.0, 1.2, 0.04, 0.25, 1, 0.15, 0.18, {62, 74, 86}, 3},
};

double harmonic_amp(const Voicing& v, int h, double f, double cutoff)
{
    double a = std::pow(double(h), -v.tilt);
    a /= std::sqrt(1.0 + std::pow(f / cutoff, 2.0 * v.order));
    if (v.formant_hz > 0.0) {
        double octaves = std::log2(f / v.formant_hz);
        a *= 1.0 + v.formant_gain * std::exp(-octaves * octaves / (2.0 * 0.35 * 0.35));
    }
    return a;
}

// Scales a wave so the part from `from` on has the given RMS, rounded to 16 bits. The
// peak is kept below full scale whatever the RMS asks.
std::vector<int16_t> to_pcm(const std::vector<double>& w, size_t from, double rms_wanted,
                            double peak_wanted)
{
    double sum = 0.0;
    double top = 0.0;
    for (size_t i = 0; i < w.size(); ++i) {
        if (i >= from)
            sum += w[i] * w[i];
        top = std::max(top, std::fabs(w[i]));
    }
    double rms = std::sqrt(sum / double(w.size() - from));
    double scale = 32767.0 * (rms_wanted > 0.0 ? rms_wanted / rms : peak_wanted / top);
    scale = std::min(scale, 32767.0 * 0.97 / top);
    std::vector<int16_t> pcm(w.size());
    for (size_t i = 0; i < w.size(); ++i)
        pcm[i] = int16_t(std::lround(std::clamp(w[i] * scale, -32767.0, 32767.0)));
    return pcm;
}

// One wave of a held instrument, recorded at `root` and serving low_note..high_note
// (inclusive). The loop is exactly one second, and every partial a whole number of
// hertz, so it joins without a seam.
PatWave held_wave(const Voicing& v, int root, int low_note, int high_note)
{
    const int f0 = int(std::lround(note_hz(root)));
    const double stretch = note_hz(high_note) / f0;   // how far up it gets played
    const int harmonics = int(std::min(kTopHz / stretch, 0.45 * kRate) / (f0 + 1));
    const int head = int(std::lround(v.attack * kRate));
    const int length = head + kRate;

    static const int kDetune[3] = {0, -1, 1};
    struct Partial {
        double hz;
        double phase;
        int h;
    };
    std::vector<Partial> partials;
    Noise noise(uint32_t(0x1234567u + v.program * 977 + root * 131));
    for (int p = 0; p < v.players; ++p)
        for (int h = 1; h <= harmonics; ++h)
            partials.push_back({double(h * (f0 + kDetune[p])), kPi * noise.next(), h});

    std::vector<double> held(partials.size());
    for (size_t k = 0; k < partials.size(); ++k)
        held[k] = harmonic_amp(v, partials[k].h, partials[k].hz, v.cutoff_hz);

    std::vector<double> w(size_t(length), 0.0);
    std::vector<double> amp(partials.size());
    for (int i = 0; i < length; ++i) {
        if (i < head) {
            double x = double(i) / head;
            double cutoff = v.cutoff_hz * (v.attack_dark + (1.0 - v.attack_dark) * x);
            double rise = 0.5 - 0.5 * std::cos(kPi * x);
            for (size_t k = 0; k < partials.size(); ++k)
                amp[k] = rise * harmonic_amp(v, partials[k].h, partials[k].hz, cutoff);
        } else if (i == head) {
            amp = held;
        }
        double t = double(i) / kRate;
        double s = 0.0;
        for (size_t k = 0; k < partials.size(); ++k)
            s += amp[k] * std::sin(2.0 * kPi * partials[k].hz * t + partials[k].phase);
        w[size_t(i)] = s;
    }

    PatWave wave;
    wave.rate = kRate;
    wave.data = to_pcm(w, size_t(head), v.level, 0.0);
    wave.looped = true;
    wave.loop_start = head;
    wave.loop_end = length;
    wave.root_hz = f0;
    wave.low_hz = note_hz(low_note - 0.5);
    wave.high_hz = note_hz(high_note + 0.5);
    wave.sustain = true;
    wave.release_seconds = v.release;
    return wave;
}

Patch held_patch(const Voicing& v)
{
    std::vector<PatWave> waves;
    for (int i = 0; i < v.root_count; ++i) {
        // Each wave serves up to halfway to the next one's root; the outer ones
        // everything beyond, band-limited for an octave past their root.
        int low = i == 0 ? 0 : (v.roots[i - 1] + v.roots[i]) / 2 + 1;
        int high = i + 1 == v.root_count ? 127 : (v.roots[i] + v.roots[i + 1]) / 2;
        PatWave w = held_wave(v, v.roots[i], low, std::min(high, v.roots[i] + 12));
        w.high_hz = note_hz(high + 0.5);
        waves.push_back(std::move(w));
    }
    return Patch{v.name, v.program, -1, pat_bytes(v.name, waves)};
}

// ---- Struck instruments -------------------------------------------------------------

std::vector<double> blank(double seconds) { return std::vector<double>(size_t(seconds * kRate), 0.0); }

// A stroke never starts on a click and ends in silence.
void ease(std::vector<double>& w, double in_seconds, double out_seconds)
{
    size_t in = size_t(in_seconds * kRate);
    size_t out = size_t(out_seconds * kRate);
    for (size_t i = 0; i < in && i < w.size(); ++i)
        w[i] *= double(i) / in;
    for (size_t i = 0; i < out && i < w.size(); ++i)
        w[w.size() - 1 - i] *= double(i) / out;
}

PatWave struck_wave(std::vector<double> w, double root_hz, double peak)
{
    ease(w, 0.0005, 0.03);
    PatWave wave;
    wave.rate = kRate;
    wave.data = to_pcm(w, 0, 0.0, peak);
    wave.root_hz = root_hz;
    wave.low_hz = note_hz(-0.5);
    wave.high_hz = note_hz(127.5);
    return wave;
}

// One-pole filters for shaping noise.
struct LowPass {
    double a;
    double y = 0.0;
    explicit LowPass(double hz) : a(1.0 - std::exp(-2.0 * kPi * hz / kRate)) {}
    double run(double x) { return y += a * (x - y); }
};

struct HighPass {
    LowPass low;
    explicit HighPass(double hz) : low(hz) {}
    double run(double x) { return x - low.run(x); }
};

// Kettle drum: the membrane's modes, nearly harmonic thanks to the kettle's air, each
// dying at its own pace, over the felt mallet's soft thud.
Patch make_timpani()
{
    const int root = 43;   // the middle of the tune's D to C# range
    const double f = note_hz(root);
    static const double kRatio[] = {0.85, 1.0, 1.50, 1.98, 2.44, 2.90, 3.36};
    static const double kAmp[] = {0.7, 1.0, 0.55, 0.35, 0.2, 0.12, 0.07};
    static const double kDecay[] = {0.07, 1.3, 0.85, 0.6, 0.45, 0.35, 0.25};
    std::vector<double> w = blank(2.2);
    Noise noise(0x7e3a11c5u);
    LowPass felt(700.0);
    for (size_t i = 0; i < w.size(); ++i) {
        double t = double(i) / kRate;
        double s = 0.0;
        for (size_t k = 0; k < std::size(kRatio); ++k)
            s += kAmp[k] * std::exp(-t / kDecay[k]) * std::sin(2.0 * kPi * f * kRatio[k] * t);
        s += 0.8 * felt.run(noise.next()) * std::exp(-t / 0.012);
        w[i] = s;
    }
    std::vector<PatWave> waves{struck_wave(w, f, 0.9)};
    // Let go, a kettle drum rings on; the synth would cut a wave without sustain.
    waves[0].sustain = true;
    waves[0].release_seconds = 1.2;
    return Patch{"timpani", 47, -1, pat_bytes("timpani", waves)};
}

// Bass drum: a deep boom whose pitch drops as the head slackens, and the beater's knock.
Patch make_bass_drum()
{
    std::vector<double> w = blank(0.7);
    Noise noise(0x2b6f1d03u);
    LowPass knock(2500.0);
    double phase = 0.0;
    for (size_t i = 0; i < w.size(); ++i) {
        double t = double(i) / kRate;
        phase += 2.0 * kPi * (52.0 + 90.0 * std::exp(-t / 0.035)) / kRate;
        double boom = std::sin(phase) * std::exp(-t / 0.22);
        w[i] = boom + 0.5 * knock.run(noise.next()) * std::exp(-t / 0.004);
    }
    std::vector<PatWave> waves{struck_wave(w, note_hz(36), 0.95)};
    return Patch{"bassdrum", -1, 36, pat_bytes("bassdrum", waves)};
}

// Side drum: a short knock of the batter head and the rattle of the snares under it.
Patch make_snare()
{
    std::vector<double> w = blank(0.45);
    Noise noise(0x5a17c0deu);
    HighPass bright(1800.0);
    LowPass soft(9000.0);
    for (size_t i = 0; i < w.size(); ++i) {
        double t = double(i) / kRate;
        double head = 0.7 * std::sin(2.0 * kPi * 190.0 * t) * std::exp(-t / 0.06) +
                      0.4 * std::sin(2.0 * kPi * 330.0 * t) * std::exp(-t / 0.04);
        double snares = soft.run(bright.run(noise.next())) * std::exp(-t / 0.1);
        w[i] = head + 1.2 * snares;
    }
    std::vector<PatWave> waves{struck_wave(w, note_hz(38), 0.9)};
    return Patch{"snare", -1, 38, pat_bytes("snare", waves)};
}

// Crash cymbal: a wash of close, clashing partials with hiss on top, long to die.
Patch make_crash()
{
    std::vector<double> w = blank(2.6);
    Noise noise(0x0c7a5b19u);
    struct Ring {
        double hz;
        double amp;
        double decay;
    };
    std::vector<Ring> rings;
    for (int k = 0; k < 80; ++k) {
        double hz = 400.0 * std::pow(2.0, 4.5 * (0.5 + 0.5 * noise.next()));
        rings.push_back({hz, 0.5 + 0.5 * noise.next(), 0.5 + 0.5 * (0.5 + 0.5 * noise.next())});
    }
    HighPass hiss(5000.0);
    for (size_t i = 0; i < w.size(); ++i) {
        double t = double(i) / kRate;
        double s = 0.0;
        for (const Ring& r : rings)
            s += r.amp * std::exp(-t / r.decay) * std::sin(2.0 * kPi * r.hz * t);
        s = 0.08 * s + 1.0 * hiss.run(noise.next()) * std::exp(-t / 0.6);
        w[i] = s;
    }
    std::vector<PatWave> waves{struck_wave(w, note_hz(49), 0.8)};
    return Patch{"crash", -1, 49, pat_bytes("crash", waves)};
}

} // namespace

std::vector<Patch> make_patches()
{
    std::vector<Patch> patches;
    for (const Voicing& v : kVoicings)
        patches.push_back(held_patch(v));
    patches.push_back(make_timpani());
    patches.push_back(make_bass_drum());
    patches.push_back(make_snare());
    patches.push_back(make_crash());
    return patches;
}
