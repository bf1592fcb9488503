// Each held instrument is a sum of harmonics shaped by a body filter, a lead-in baked
// into the wave and then one second looped for as long as the key is held; the drums
// and timpani are single strokes that ring out. Everything comes from our own
// oscillators and fixed-seed noise, so every build writes the same bytes.
#include "instruments.h"

#include <algorithm>
#include <cmath>

#include "patfile.h"
#include "noise.h"

namespace {

const int kRate = 44100;
const double kPi = 3.14159265358979323846;
const double kTopHz = 17000.0;   // no harmonic above this at the highest note a wave serves

double note_hz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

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
    double level;          // RMS of the held tone at A4, as a share of full scale...
    double rise_db;        // ...growing this much an octave up
    int lowest_root;       // a wave is recorded every half octave from here...
    int highest_root;      // ...to here
};

// The library's synth plays a note's velocity and its channel's volume straight as
// amplitude, which squeezes the tune's dynamics: an accompaniment chord comes out
// nearly as loud as the tune above it. Horn and strings carry both, the tune high and
// the chords low, so they grow louder up their range, as players do.
const Voicing kVoicings[] = {
    // A mellow horn: strong fundamental, dark bell, a soft tongued start.
    {"horn", 60, 0.9, 850.0, 2, 450.0, 0.6, 0.06, 0.45, 1, 0.2, 0.20, 4.5, 54, 72},
    // A section of bowed strings, bright and soft-edged.
    {"strings", 48, 1.0, 3200.0, 1, 0.0, 0.0, 0.08, 0.6, 3, 0.3, 0.19, 4.5, 54, 84},
    // Bowed double bass: low and round, with enough upper harmonics to be heard.
    {"contrabass", 43, 1.0, 900.0, 2, 250.0, 0.5, 0.05, 0.6, 1, 0.2, 0.16, 0.0, 30, 48},
    // A brassy trumpet, its bell formant around 1.3 kHz; it brightens as it speaks.
    {"trumpet", 56, 0.55, 2600.0, 2, 1300.0, 1.2, 0.035, 0.25, 1, 0.15, 0.18, 0.0, 60, 84},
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
    const double stretch = note_hz(std::min(high_note, root + 12)) / f0;   // how far up it gets played
    const int harmonics = int(std::min(kTopHz / stretch, 0.45 * kRate) / (f0 + 1));
    const int head = int(std::lround(v.attack * kRate));
    const int length = head + kRate;

    // Each partial turns by a fixed step every sample: a rotating unit vector.
    static const int kDetune[3] = {0, -1, 1};
    struct Partial {
        int h;
        double hz;
        double re;
        double im;
        double step_re;
        double step_im;
        double amp;
    };
    std::vector<Partial> partials;
    Noise noise(uint32_t(0x1234567u + v.program * 977 + root * 131));
    for (int p = 0; p < v.players; ++p) {
        for (int h = 1; h <= harmonics; ++h) {
            double hz = double(h * (f0 + kDetune[p]));
            double phase = kPi * noise.next();
            double step = 2.0 * kPi * hz / kRate;
            partials.push_back({h, hz, std::cos(phase), std::sin(phase), std::cos(step), std::sin(step),
                                harmonic_amp(v, h, hz, v.cutoff_hz)});
        }
    }

    std::vector<double> w(size_t(length), 0.0);
    for (int i = 0; i < length; ++i) {
        // The lead-in swells quickly and then settles, opening up as it goes, and meets
        // the held tone with neither level nor colour still moving.
        double x = std::min(1.0, double(i) / head);
        double settle = 1.0 - (1.0 - x) * (1.0 - x) * (1.0 - x);
        double cutoff = v.cutoff_hz * (v.attack_dark + (1.0 - v.attack_dark) * settle);
        double s = 0.0;
        for (Partial& p : partials) {
            double amp = i < head ? settle * harmonic_amp(v, p.h, p.hz, cutoff) : p.amp;
            s += amp * p.im;
            double re = p.re * p.step_re - p.im * p.step_im;
            p.im = p.re * p.step_im + p.im * p.step_re;
            p.re = re;
        }
        w[size_t(i)] = s;
    }

    PatWave wave;
    wave.rate = kRate;
    double level = v.level * std::pow(10.0, v.rise_db * (root - 69) / 12.0 / 20.0);
    wave.data = to_pcm(w, size_t(head), level, 0.0);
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
    // Each wave serves the notes nearer its root than any other's; the outer ones
    // everything beyond.
    std::vector<PatWave> waves;
    for (int root = v.lowest_root; root <= v.highest_root; root += 6) {
        int low = root == v.lowest_root ? 0 : root - 3;
        int high = root + 6 > v.highest_root ? 127 : root + 2;
        waves.push_back(held_wave(v, root, low, high));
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

// `peak`, as a share of full scale, sets the stroke's place in the mix: the drums keep
// the march going under the tune, not over it.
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

// The synth hands a drum's voice, and a let-go timpani's, to a later note once it needs
// it, so every stroke here has mostly died within a second or so rather than ringing
// its full natural length and being cut off audibly.

// Kettle drum: the membrane's modes, nearly harmonic thanks to the kettle's air, each
// dying at its own pace, over the felt mallet's soft thud.
Patch make_timpani()
{
    const int root = 43;   // the middle of the tune's D to C# range
    const double f = note_hz(root);
    static const double kRatio[] = {0.85, 1.0, 1.50, 1.98, 2.44, 2.90, 3.36};
    static const double kAmp[] = {0.7, 1.0, 0.55, 0.35, 0.2, 0.12, 0.07};
    static const double kDecay[] = {0.06, 0.8, 0.55, 0.4, 0.3, 0.25, 0.2};
    std::vector<double> w = blank(1.8);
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
    waves[0].release_seconds = 0.9;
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
        double boom = std::sin(phase) * std::exp(-t / 0.2);
        w[i] = boom + 0.5 * knock.run(noise.next()) * std::exp(-t / 0.004);
    }
    std::vector<PatWave> waves{struck_wave(w, note_hz(36), 0.8)};
    return Patch{"bassdrum", -1, 36, pat_bytes("bassdrum", waves)};
}

// Side drum: a short knock of the batter head and the crisp rattle of the snares under
// it, which outlasts it.
Patch make_snare()
{
    std::vector<double> w = blank(0.5);
    Noise noise(0x5a17c0deu);
    HighPass bright(1500.0);
    LowPass soft(9000.0);
    for (size_t i = 0; i < w.size(); ++i) {
        double t = double(i) / kRate;
        double head = 0.7 * std::sin(2.0 * kPi * 190.0 * t) * std::exp(-t / 0.05) +
                      0.4 * std::sin(2.0 * kPi * 330.0 * t) * std::exp(-t / 0.035);
        double snares = soft.run(bright.run(noise.next())) * std::exp(-t / 0.09);
        w[i] = head + 1.5 * snares;
    }
    std::vector<PatWave> waves{struck_wave(w, note_hz(38), 0.65)};
    return Patch{"snare", -1, 38, pat_bytes("snare", waves)};
}

// Crash cymbal: a dense wash of clashing partials under a hiss, bright at the stroke.
Patch make_crash()
{
    std::vector<double> w = blank(1.6);
    Noise noise(0x0c7a5b19u);
    struct Ring {
        double hz;
        double amp;
        double decay;
    };
    std::vector<Ring> rings;
    for (int k = 0; k < 240; ++k) {
        double at = 0.5 + 0.5 * noise.next();
        double hz = 300.0 * std::pow(2.0, 5.2 * at);
        double amp = 0.5 + 0.5 * (0.5 + 0.5 * noise.next());
        rings.push_back({hz, amp, 0.45 - 0.25 * at});
    }
    HighPass hiss(4000.0);
    for (size_t i = 0; i < w.size(); ++i) {
        double t = double(i) / kRate;
        double s = 0.0;
        for (const Ring& r : rings)
            s += r.amp * std::exp(-t / r.decay) * std::sin(2.0 * kPi * r.hz * t);
        w[i] = 0.06 * s + hiss.run(noise.next()) * (0.6 * std::exp(-t / 0.05) + 0.5 * std::exp(-t / 0.35));
    }
    std::vector<PatWave> waves{struck_wave(w, note_hz(49), 0.55)};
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
