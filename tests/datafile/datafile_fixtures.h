// Small hand-made datafiles for the resource file checks: a complete resource
// file of tiny objects, objects of every kind the library's loader builds, and
// one broken file for each kind of fault the checks must catch. The tests read
// them from here; kelm-datafile-fixtures writes them out as the fuzzer's seeds.
#pragma once

#include "datafile/check.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

using Bytes = std::vector<unsigned char>;

// Little-endian fields, as bodies hold them.
void put_le16(Bytes& b, unsigned v);
void put_le32(Bytes& b, uint32_t v);

// A property chunk, put before the object it belongs to: "prop", its id, the text.
Bytes dat_property(const char* id, const std::string& text);
// One object as the file stores it: type, stored size, unpacked size, body.
Bytes dat_object(uint32_t type, const Bytes& body);
// The same with its own two sizes, right or wrong.
Bytes dat_object_sized(uint32_t type, long stored, long size, const Bytes& body);
// The object packed with the library's own packer (a negative unpacked size).
Bytes dat_packed_object(uint32_t type, const Bytes& body);
// A whole datafile, "slh." "ALL.", the count and the objects.
Bytes dat_file(const std::vector<Bytes>& objects);
// The same packed as a whole behind "slh!".
Bytes dat_packed_file(const Bytes& file);
// The body of a nested datafile object.
Bytes dat_nested(const std::vector<Bytes>& objects);

// Bodies of the object kinds.
Bytes bitmap_body(int bits, int w, int h);
Bytes font_body(int depth, long first, long last, int w, int h);
Bytes sample_body(int bits, unsigned freq, uint32_t length);
Bytes midi_body();
Bytes palette_body();

// The objects of the resource table, tiny but complete: at each index an
// object of its row's kind that the checks after loading accept (the maps
// packed, so the file stays small), plain data at the spares. `replaced` pairs
// an index with the whole object put there.
std::vector<Bytes> resource_objects();
Bytes resource_file(const std::vector<std::pair<int, Bytes>>& replaced = {});

// A place the game never reads: the first spare index, or the one past the
// table's end when no index is spare.
int unused_slot();

struct DatafileFixture {
    std::string name;
    Bytes file;
    bool loads = false;   // built whole by the loader, refused only after loading
};

// Files the scan accepts and the loader builds: every object kind in a place
// the game never reads, and the whole file packed both ways.
std::vector<DatafileFixture> sound_datafiles();

// Files start-up refuses, one per kind of fault: most by the scan, before the
// loader could choke on them; those marked `loads` only after loading.
std::vector<DatafileFixture> broken_datafiles();

// A verdict of the checks after loading in words: the check and the object by
// its index and table name, as a failing test prints it.
std::string describe(const ResourceVerdict& v);
bool operator==(const ResourceVerdict& a, const ResourceVerdict& b);
std::ostream& operator<<(std::ostream& out, const ResourceVerdict& v);
