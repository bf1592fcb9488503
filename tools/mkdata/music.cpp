// The siege tune, composed note by note into a standard MIDI track.
#include <cstddef>   // objects.h uses size_t without including it
#include "audio.h"

#include <cstdint>
#include <vector>

namespace {

void put_varlen(std::vector<uint8_t>& out, uint32_t v)
{
    // Five 7-bit groups are enough for 32 bits.
    uint8_t buf[5];
    int n = 0;
    buf[n++] = uint8_t(v & 0x7f);
    // Groups are collected lowest first and written in reverse; the high bit marks every byte but
    // the last, so 200 becomes 0x81 0x48.
    while (v >>= 7)
        buf[n++] = uint8_t((v & 0x7f) | 0x80);
    while (n > 0)
        out.push_back(buf[--n]);
}

void put_event(std::vector<uint8_t>& out, uint32_t delta, std::initializer_list<uint8_t> bytes)
{
    put_varlen(out, delta);
    out.insert(out.end(), bytes);
}

} // namespace

Music make_music()
{
    Music m;
    m.divisions = 96;
    std::vector<uint8_t> t;
    put_event(t, 0, {0xff, 0x51, 0x03, 0x07, 0xa1, 0x20});   // 120 bpm
    put_event(t, 0, {0xc0, 48});
    static const uint8_t notes[] = {57, 60, 64, 62, 60, 59, 57, 52};
    for (int rep = 0; rep < 16; ++rep) {
        for (uint8_t n : notes) {
            put_event(t, 0, {0x90, n, 90});
            // The delta of 96 equals m.divisions, so a note lasts one beat, half a second; 16
            // rounds of 8 notes take 64 seconds.
            put_event(t, 96, {0x80, n, 0});
        }
    }
    // The end-of-track event must stay last.
    put_event(t, 0, {0xff, 0x2f, 0x00});
    m.tracks.push_back(t);
    return m;
}
