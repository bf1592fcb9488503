#include "patfile.h"

#include <cmath>

#include "little_endian.h"

namespace {

void put8(std::vector<uint8_t>& out, int v) { out.push_back(uint8_t(v)); }

// A fixed-width text field, cut or padded with zeros; the last byte is always zero.
void put_text(std::vector<uint8_t>& out, const std::string& text, size_t width)
{
    for (size_t i = 0; i < width; ++i)
        out.push_back(i + 1 < width && i < text.size() ? uint8_t(text[i]) : 0);
}

void put_zeros(std::vector<uint8_t>& out, size_t n) { out.insert(out.end(), n, 0); }

// Every frequency in the file is in milli-hertz.
uint32_t millihertz(double hz) { return uint32_t(std::lround(hz * 1000.0)); }

} // namespace

int pat_stage_ms(uint8_t rate, int levels)
{
    static const int kTicksPerStep[4] = {1, 8, 64, 512};
    int steps = rate & 0x3f;
    if (steps == 0)
        return 0;
    int per_level = ((kTicksPerStep[rate >> 6] << 16) / steps) >> 12;
    return levels * per_level / 256;
}

uint8_t pat_rate(double seconds)
{
    uint8_t best = 63;
    double best_error = 1e9;
    for (int range = 0; range < 4; ++range) {
        for (int steps = 1; steps < 64; ++steps) {
            uint8_t rate = uint8_t(range << 6 | steps);
            double error = std::fabs(pat_stage_ms(rate, PAT_FULL) - seconds * 1000.0);
            if (error < best_error) {
                best = rate;
                best_error = error;
            }
        }
    }
    return best;
}

std::vector<uint8_t> pat_bytes(const std::string& name, const std::vector<PatWave>& waves)
{
    uint32_t data_size = 0;
    for (const PatWave& w : waves)
        data_size += uint32_t(w.data.size() * 2);
    const uint32_t layer_size = uint32_t(waves.size()) * PAT_WAVE_HEADER_SIZE + data_size;

    std::vector<uint8_t> out;
    // The magic and the id, each with its closing zero, as the format has them.
    static const char MAGIC[] = "GF1PATCH110";
    static const char ID[] = "ID#000002";
    out.insert(out.end(), MAGIC, MAGIC + sizeof MAGIC);
    out.insert(out.end(), ID, ID + sizeof ID);
    put_text(out, name, 60);
    put8(out, 1);                        // instruments
    put8(out, 14);                       // voices, as the card's own files say
    put8(out, 0);                        // channels
    put16le(out, uint32_t(waves.size()));
    put16le(out, 127);                     // master volume
    put32le(out, data_size);
    put_zeros(out, 36);

    put16le(out, 0);                       // instrument number
    put_text(out, name, 16);
    put32le(out, layer_size);
    put8(out, 1);                        // layers
    put_zeros(out, 40);

    put8(out, 0);                        // layer duplicate
    put8(out, 0);                        // layer number
    put32le(out, layer_size);
    put8(out, int(waves.size()));
    put_zeros(out, 40);

    for (size_t i = 0; i < waves.size(); ++i) {
        const PatWave& w = waves[i];
        put_text(out, name.substr(0, 4) + std::to_string(i), 7);
        put8(out, 0);                    // loop fractions
        put32le(out, uint32_t(w.data.size() * 2));
        put32le(out, uint32_t(w.loop_start * 2));
        put32le(out, uint32_t(w.loop_end * 2));
        put16le(out, uint32_t(w.rate));
        put32le(out, millihertz(w.low_hz));
        put32le(out, millihertz(w.high_hz));
        put32le(out, millihertz(w.root_hz));
        put16le(out, 1);                   // tune
        put8(out, 7);                    // balance: centre
        // Up to full at once and held there; the fourth stage is the release.
        const uint8_t release = pat_rate(w.release_seconds);
        const uint8_t rates[6] = {63, 63, 63, release, 63, 63};
        const uint8_t levels[6] = {PAT_FULL, PAT_FULL, PAT_FULL, 0, 0, 0};
        for (uint8_t r : rates)
            put8(out, r);
        for (uint8_t l : levels)
            put8(out, l);
        put_zeros(out, 6);               // no tremolo, no vibrato
        put8(out, PAT_16BIT | PAT_ENVELOPE | (w.looped ? PAT_LOOPED : 0) | (w.sustain ? PAT_SUSTAIN : 0));
        put16le(out, 60);                  // pitch follows the key...
        put16le(out, 1024);                // ...one semitone a key
        put_zeros(out, 36);
        for (int16_t s : w.data)
            put16le(out, uint16_t(s));
    }
    return out;
}
