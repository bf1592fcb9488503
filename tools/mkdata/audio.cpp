// The game's sound effects, synthesised from sine waves and noise.
#include <cstddef>   // objects.h uses size_t without including it
#include "audio.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

const int kRate = 22050;
const double kPi = 3.14159265358979323846;

// A decaying tone that glides from f0 to f1 over its length.
Sound tone(double f0, double f1, double seconds, double level)
{
    Sound s;
    s.freq = kRate;
    int n = int(seconds * kRate);
    s.samples.resize(size_t(n));
    double phase = 0.0;
    for (int i = 0; i < n; ++i) {
        double t = double(i) / n;
        double f = f0 + (f1 - f0) * t;
        phase += 2.0 * kPi * f / kRate;
        double env = (1.0 - t) * std::min(1.0, i / 40.0);
        s.samples[size_t(i)] = int16_t(std::lround(std::sin(phase) * env * level * 32767.0));
    }
    return s;
}

} // namespace

Sound make_arrow_sound() { return tone(440.0, 330.0, 0.25, 0.8); }
Sound make_bomb_sound() { return tone(200.0, 90.0, 0.4, 0.8); }
Sound make_death_sound() { return tone(600.0, 200.0, 0.5, 0.8); }
Sound make_walker_sound() { return tone(660.0, 1320.0, 0.4, 0.8); }

Sound make_blast_sound()
{
    Sound s;
    s.freq = kRate;
    int n = kRate * 7 / 10;
    s.samples.resize(size_t(n));
    uint32_t seed = 12345u;
    for (int i = 0; i < n; ++i) {
        seed = seed * 1664525u + 1013904223u;
        double noise = double(int32_t(seed) >> 16) / 32768.0;
        double env = 1.0 - double(i) / n;
        s.samples[size_t(i)] = int16_t(std::lround(noise * env * env * 0.8 * 32767.0));
    }
    return s;
}
