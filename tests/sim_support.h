// Running kelm-sim from a test: a script in, the printed dumps out.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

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

// Dump n (0-based) of the output, parsed; a JSON null past the end.
nlohmann::json dump_at(const std::string& out, int n);

// The object of slot `slot` in the array `pool` ("enemies", "shots", "explosions")
// of a dump; null when that slot is not listed (free).
nlohmann::json slot_of(const nlohmann::json& dump, const std::string& pool, int slot);
