// The siege tune: a march in D minor for horn, trumpet, strings, bass, timpani and
// side drums, written out below as a small score and turned into MIDI tracks.
//
// Form, 40 bars at 100 beats a minute (96 s): a drum-and-timpani intro with a horn call,
// the theme on the horn, the theme varied on the strings, a brighter bridge in F major for
// the trumpet, the theme for everyone, and a four-bar turnaround that ends on the
// dominant with a snare roll, so the library's restart lands on the intro's first beat
// as if it were written there.
#include "audio.h"
#include "resources.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const int kDivisions = 96;                 // ticks per quarter note
const int kStep = kDivisions / 4;          // a sixteenth, the score's smallest unit
const int kStepsPerBar = 16;               // 4/4
const int kBarTicks = kStepsPerBar * kStep;
const uint32_t kQuarterMicros = 600000;    // 100 beats a minute

enum Channel { HORN = 0, STRINGS = 1, BASS = 2, TIMPANI = 3, TRUMPET = 4, DRUMS = 9 };

// General MIDI programs (numbered from 0) and drum keys.
const int kFrenchHorn = 60;
const int kStringEnsemble = 48;
const int kContrabass = 43;
const int kTimpani = 47;
const int kTrumpet = 56;
const int kBassDrum = 36;
const int kSnare = 38;
const int kCrash = 49;

// Events at the same tick go out in this order, so a note that is struck again is
// released first and every set-up message comes before the notes it affects.
enum Order { NOTE_OFF = 0, SETUP = 1, NOTE_ON = 2 };

struct Event {
    int tick;
    int order;
    std::vector<uint8_t> bytes;
};

struct Track {
    const char* name;
    std::vector<Event> events;
};

[[noreturn]] void bad_score(const char* what, const char* where)
{
    std::fprintf(stderr, "music: %s at \"%.24s\"\n", what, where);
    std::abort();
}

void add(Track& t, int tick, int order, std::vector<uint8_t> bytes)
{
    t.events.push_back(Event{tick, order, std::move(bytes)});
}

void add_note(Track& t, int channel, int pitch, int velocity, int start, int length)
{
    velocity = std::clamp(velocity, 1, 127);
    add(t, start, NOTE_ON, {uint8_t(0x90 | channel), uint8_t(pitch), uint8_t(velocity)});
    add(t, start + length, NOTE_OFF, {uint8_t(0x80 | channel), uint8_t(pitch), 0});
}

// ---- Melodies ----------------------------------------------------------------------
//
// A line is notes and rests, "d4:3 bb4:1 r:4 |": a note name with an optional sharp (#)
// or flat (b), its octave (c4 is middle C) and its length in sixteenths; "|" closes a
// bar, which must hold exactly sixteen.

const char* const kHornCall =
    "a3:3 a3:1 d4:12 |"
    "e4:3 e4:1 c#4:8 r:4 |";

// The first seven bars of the theme; it ends one way the first time and another when it
// leads on into the turnaround.
const char* const kTheme =
    "d4:3 d4:1 a4:4 a4:3 g4:1 f4:4 |"      // Dm
    "g4:3 a4:1 bb4:4 a4:4 g4:4 |"          // Gm
    "f4:3 e4:1 d4:4 f4:4 a4:4 |"           // Dm
    "e4:6 c#4:2 a3:8 |"                    // A
    "d4:3 d4:1 a4:4 a4:3 bb4:1 c5:4 |"     // Dm
    "d5:4 c5:2 bb4:2 a4:4 g4:4 |"          // Gm
    "a4:3 g4:1 f4:2 e4:2 c#4:4 e4:4 |";    // A
const char* const kThemeClose = "d4:12 r:4 |";
const char* const kThemeOnward = "d4:4 a3:2 d4:2 f4:4 a4:4 |";

// The theme as the strings sing it: the same shape, filled in, and rising to a
// sharper cadence.
const char* const kThemeVaried =
    "d4:3 d4:1 a4:4 a4:3 g4:1 f4:2 e4:2 |"
    "d4:2 g4:2 a4:2 bb4:2 a4:4 g4:4 |"
    "f4:3 e4:1 d4:2 e4:2 f4:2 g4:2 a4:4 |"
    "c#5:6 bb4:2 a4:8 |"
    "d5:3 c5:1 bb4:2 a4:2 f4:4 a4:4 |"
    "bb4:3 a4:1 g4:2 f4:2 d4:4 g4:4 |"
    "e4:3 f4:1 g4:2 f4:2 e4:4 c#4:4 |"
    "d4:8 a3:4 d4:4 |";

const char* const kBridge =
    "c5:6 a4:2 f4:4 c5:4 |"                // F
    "c5:3 bb4:1 g4:4 e4:4 g4:4 |"          // C
    "a4:6 f4:2 d4:4 a4:4 |"                // Dm
    "g4:3 f4:1 e4:4 c#5:8 |"               // A
    "d5:6 c5:2 bb4:4 f4:4 |"               // Bb
    "a4:3 bb4:1 c5:4 f5:8 |"               // F
    "d5:4 bb4:4 g4:4 bb4:4 |"              // Gm
    "a4:4 c#5:4 e5:4 g5:4 |";              // A, climbing back into the theme

const char* const kTurnHorn =
    "bb4:8 a4:4 g4:4 |"
    "g4:8 f4:4 e4:4 |"
    "e4:16 |"
    "c#4:8 r:8 |";
const char* const kTurnTrumpet =
    "r:16 |"
    "r:16 |"
    "a4:3 a4:1 a4:4 c#5:4 e5:4 |"
    "e5:8 r:8 |";

struct Line {
    int channel;
    int first_bar;
    int transpose;
    int velocity;
    const char* notes;
};

const Line kLines[] = {
    {HORN, 2, 0, 88, kHornCall},
    {HORN, 4, 0, 96, kTheme},
    {HORN, 11, 0, 96, kThemeClose},
    {STRINGS, 12, 12, 92, kThemeVaried},
    {TRUMPET, 20, 0, 100, kBridge},
    {HORN, 28, 0, 100, kTheme},
    {TRUMPET, 28, 12, 92, kTheme},
    {HORN, 35, 0, 100, kThemeOnward},
    {TRUMPET, 35, 12, 92, kThemeOnward},
    {HORN, 36, 0, 96, kTurnHorn},
    {TRUMPET, 36, 0, 104, kTurnTrumpet},
};

int pitch_class(char letter)
{
    static const int from_a[7] = {9, 11, 0, 2, 4, 5, 7};
    if (letter < 'a' || letter > 'g')
        return -1;
    return from_a[letter - 'a'];
}

int read_number(const char*& p)
{
    if (*p < '0' || *p > '9')
        bad_score("number expected", p);
    int n = 0;
    while (*p >= '0' && *p <= '9')
        n = n * 10 + (*p++ - '0');
    return n;
}

void play_line(Track& t, const Line& line)
{
    const int gap = kStep / 4;   // the breath between notes, so repeated notes are heard
    int step = line.first_bar * kStepsPerBar;
    int in_bar = 0;
    const char* p = line.notes;
    while (*p) {
        const char* token = p;
        if (*p == ' ') {
            ++p;
        } else if (*p == '|') {
            if (in_bar != kStepsPerBar)
                bad_score("bar does not hold sixteen sixteenths", token);
            in_bar = 0;
            ++p;
        } else {
            int pitch = -1;
            if (*p == 'r') {
                ++p;
            } else {
                int pc = pitch_class(*p++);
                if (pc < 0)
                    bad_score("unknown note", token);
                if (*p == '#' || *p == 'b')
                    pc += *p++ == '#' ? 1 : -1;
                pitch = (read_number(p) + 1) * 12 + pc + line.transpose;
            }
            if (*p++ != ':')
                bad_score("length expected", token);
            int length = read_number(p);
            if (pitch >= 0)
                add_note(t, line.channel, pitch, line.velocity, step * kStep, length * kStep - gap);
            step += length;
            in_bar += length;
        }
    }
    if (in_bar != 0)
        bad_score("line does not end on a bar line", line.notes);
}

// ---- Accompaniment -----------------------------------------------------------------
//
// Each section gives a chord per bar and one bar of rhythm per part, repeated. In the
// pitched parts R is the chord's root, F its fifth, O the root an octave up, C the
// whole chord, "." holds the note before and "-" is silence. In the drum parts a digit
// is a stroke and its loudness, "." is nothing.

struct Section {
    int bars;
    const char* chords;
    const char* bass;
    const char* pad;
    int pad_channel;
    const char* timpani;
    const char* snare;
    const char* snare_fill;   // ends every fourth bar
    const char* kick;
    bool crash;
    bool swell;               // the pitched parts grow louder through the section
};

const Section kSections[] = {
    // Intro: the drums set the march going under a held D minor.
    {4, "Dm Dm Dm A",
     "R.......F.......", "C...............", STRINGS, "R.......F.......",
     "6..3 6.3. 6..3 6333", "6..3 6.3. 6363 6666", "7....... 5.......", true, false},
    // The theme on the horn.
    {8, "Dm Gm Dm A Dm Gm A Dm",
     "R...F...R...F...", "C.......C.......", STRINGS, "R...............",
     "5..2 5.2. 5..2 5.2.", "5..2 5.2. 5.3. 5555", "7....... 5.......", false, false},
    // The theme on the strings; the horns hold the chords.
    {8, "Dm Gm Dm A Dm Gm A Dm",
     "R..RF...R..RF...", "C...............", HORN, "R.......F.......",
     "5..3 5.3. 5..3 5.3.", "5..3 5.3. 5333 5555", "7...5...7...5...", false, false},
    // The bridge in F major, strings pulsing in eighths.
    {8, "F C Dm A Bb F Gm A",
     "R.F.O.F.R.F.O.F.", "C.C.C.C.C.C.C.C.", STRINGS, "R...............",
     "6.4. 6.4. 6.4. 6444", "6.4. 6.4. 6666 7777", "8...6...8...6...", true, false},
    // Everyone on the theme.
    {8, "Dm Gm Dm A Dm Gm A Dm",
     "R..RF...R..RF...", "C.......C.......", STRINGS, "R.......F.......",
     "7..5 7.5. 7..5 7555", "7..5 7.5. 7777 8888", "9...7...9...7...", true, false},
    // Turnaround: on to the dominant, timpani and snare rolling into the restart.
    {4, "Bb Gm A A",
     "R.R.R.R.R.R.R.R.", "C...............", STRINGS, "RRRRRRRRRRRRRRRR",
     "3333 3333 4444 4444", "5555 6666 7777 8899", "8...8...8...8...", false, true},
};

struct Chord {
    int root;   // pitch class
    int tones[4];
    int count;
};

Chord read_chord(const char*& p)
{
    while (*p == ' ')
        ++p;
    const char* token = p;
    int root = *p >= 'A' && *p <= 'G' ? pitch_class(char(*p - 'A' + 'a')) : -1;
    if (root < 0)
        bad_score("chord expected", token);
    ++p;
    if (*p == 'b') {
        root = (root + 11) % 12;
        ++p;
    }
    bool minor = *p == 'm';
    if (minor)
        ++p;
    return Chord{root, {root, (root + (minor ? 3 : 4)) % 12, (root + 7) % 12, 0}, 3};
}

// The note of pitch class pc in the octave that starts at `low`.
int place(int pc, int low) { return low + ((pc - low) % 12 + 12) % 12; }

void play_part(Track& t, int channel, const char* rhythm, const Chord& chord, int low,
               int bar, int velocity)
{
    const int gap = kStep / 2;
    int step = 0;
    for (const char* p = rhythm; *p; ++p) {
        if (*p == ' ')
            continue;
        if (*p != '.' && *p != '-') {
            int length = 1;
            for (const char* q = p + 1; *q == '.' || *q == ' '; ++q)
                length += *q == '.';
            int accent = step == 0 ? 10 : step == 8 ? 5 : 0;
            int start = bar * kBarTicks + step * kStep;
            int tones[4];
            int count = 1;
            switch (*p) {
            case 'R': tones[0] = place(chord.root, low); break;
            case 'F': tones[0] = place(chord.root + 7, low); break;
            case 'O': tones[0] = place(chord.root, low) + 12; break;
            case 'C':
                count = chord.count;
                for (int i = 0; i < count; ++i)
                    tones[i] = place(chord.tones[i], low);
                break;
            default: bad_score("unknown part symbol", p);
            }
            for (int i = 0; i < count; ++i)
                add_note(t, channel, tones[i], velocity + accent, start, length * kStep - gap);
        }
        ++step;
    }
    if (step != kStepsPerBar)
        bad_score("part rhythm is not one bar", rhythm);
}

void play_drum(Track& t, int key, const char* rhythm, int bar)
{
    int step = 0;
    for (const char* p = rhythm; *p; ++p) {
        if (*p == ' ')
            continue;
        if (*p >= '1' && *p <= '9')
            add_note(t, DRUMS, key, (*p - '0') * 14 + 1, bar * kBarTicks + step * kStep, kStep / 2);
        else if (*p != '.')
            bad_score("unknown drum symbol", p);
        ++step;
    }
    if (step != kStepsPerBar)
        bad_score("drum rhythm is not one bar", rhythm);
}

// ---- Writing the tracks ------------------------------------------------------------

void put_varlen(std::vector<uint8_t>& out, uint32_t v)
{
    uint8_t buf[5];
    int n = 0;
    buf[n++] = uint8_t(v & 0x7f);
    while (v >>= 7)
        buf[n++] = uint8_t((v & 0x7f) | 0x80);
    while (n > 0)
        out.push_back(buf[--n]);
}

std::vector<uint8_t> meta(uint8_t type, std::vector<uint8_t> data)
{
    std::vector<uint8_t> m = {0xff, type, uint8_t(data.size())};
    m.insert(m.end(), data.begin(), data.end());
    return m;
}

// Every track ends exactly at the end of the last bar, so when the library starts the
// piece again nothing is cut short and no beat is lost or doubled.
std::vector<uint8_t> encode(Track& t, int end_tick)
{
    std::vector<uint8_t> out;
    std::vector<uint8_t> name = meta(0x03, std::vector<uint8_t>(t.name, t.name + std::strlen(t.name)));
    out.push_back(0);
    out.insert(out.end(), name.begin(), name.end());

    std::stable_sort(t.events.begin(), t.events.end(), [](const Event& a, const Event& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    int now = 0;
    for (const Event& e : t.events) {
        if (e.tick > end_tick)
            bad_score("note runs past the end of the piece", t.name);
        put_varlen(out, uint32_t(e.tick - now));
        out.insert(out.end(), e.bytes.begin(), e.bytes.end());
        now = e.tick;
    }
    put_varlen(out, uint32_t(end_tick - now));
    std::vector<uint8_t> end = meta(0x2f, {});
    out.insert(out.end(), end.begin(), end.end());
    return out;
}

struct Voice {
    int channel;
    int program;
    int volume;
    int pan;
};

const Voice kVoices[] = {
    {HORN, kFrenchHorn, 110, 52},
    {STRINGS, kStringEnsemble, 88, 76},
    {BASS, kContrabass, 108, 64},
    {TIMPANI, kTimpani, 100, 60},
    {TRUMPET, kTrumpet, 100, 70},
    {DRUMS, 0, 96, 64},
};

} // namespace

Music make_music()
{
    Track conductor{"siege march", {}};
    Track horn{"horn", {}};
    Track trumpet{"trumpet", {}};
    Track strings{"strings", {}};
    Track bass{"bass", {}};
    Track timpani{"timpani", {}};
    Track drums{"drums", {}};

    // Tempo, metre, key and every channel's instrument are set at the very start of the
    // first track, so each pass through the loop begins from the same state.
    add(conductor, 0, SETUP, meta(0x51, {uint8_t(kQuarterMicros >> 16), uint8_t(kQuarterMicros >> 8),
                                         uint8_t(kQuarterMicros)}));
    add(conductor, 0, SETUP, meta(0x58, {4, 2, 24, 8}));
    add(conductor, 0, SETUP, meta(0x59, {0xff, 1}));   // one flat, minor
    for (const Voice& v : kVoices) {
        uint8_t ch = uint8_t(v.channel);
        if (v.channel != DRUMS)
            add(conductor, 0, SETUP, {uint8_t(0xc0 | ch), uint8_t(v.program)});
        add(conductor, 0, SETUP, {uint8_t(0xb0 | ch), 7, uint8_t(v.volume)});
        add(conductor, 0, SETUP, {uint8_t(0xb0 | ch), 10, uint8_t(v.pan)});
    }

    for (const Line& line : kLines)
        play_line(line.channel == HORN ? horn : line.channel == TRUMPET ? trumpet : strings, line);

    int bar = 0;
    for (const Section& s : kSections) {
        const char* chords = s.chords;
        for (int i = 0; i < s.bars; ++i, ++bar) {
            Chord chord = read_chord(chords);
            int swell = s.swell ? 24 * i / s.bars : 0;
            play_part(bass, BASS, s.bass, chord, 28, bar, 88 + swell);
            play_part(s.pad_channel == HORN ? horn : strings, s.pad_channel, s.pad, chord, 53, bar,
                      (s.pad_channel == HORN ? 56 : 62) + swell);
            play_part(timpani, TIMPANI, s.timpani, chord, 38, bar, 76 + swell);
            play_drum(drums, kSnare, i % 4 == 3 ? s.snare_fill : s.snare, bar);
            play_drum(drums, kBassDrum, s.kick, bar);
            if (s.crash && i == 0)
                add_note(drums, DRUMS, kCrash, 100, bar * kBarTicks, kStep * 4);
        }
        if (*chords != '\0')
            bad_score("more chords than bars", chords);
    }

    const int end_tick = bar * kBarTicks;
    Music m;
    m.divisions = kDivisions;
    for (Track* t : {&conductor, &horn, &trumpet, &strings, &bass, &timpani, &drums})
        m.tracks.push_back(encode(*t, end_tick));
    return m;
}

// The music of the resource file.
const std::vector<Maker> MUSIC_MAKERS = {
    {OBJ_MUSIC, [](const Making& m) { return midi_object(m.name, make_music()); }},
};
