// Running kelm-sim from a test: a script in, the printed dumps out.
#pragma once

#include <string>

struct SimRun {
    int status;            // exit status
    std::string out;       // standard output: one JSON line per dump
    std::string err;       // standard error
};

// Runs build/kelm-sim with the script on standard input, in the build folder
// (so media/kelmdata.dat is found); extra_args go before the script, e.g. "--sound".
SimRun run_sim(const std::string& script, const std::string& extra_args = "");

// Line n (0-based) of the output, without its newline; "" past the end.
std::string dump_line(const std::string& out, int n);

// The raw JSON text of a top-level field of one dump line: a number, true/false,
// an array or an object, as printed; "" if missing.
std::string json_field(const std::string& dump, const std::string& name);

// The object of slot `slot` in the array `pool` ("enemies", "shots", "explosions")
// of one dump line; "" if that slot is not listed (free).
std::string json_slot(const std::string& dump, const std::string& pool, int slot);

// json_field read as a number.
double json_number(const std::string& dump, const std::string& name);
