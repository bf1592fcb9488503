#include "sim_support.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

static std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

SimRun run_sim(const std::string& script, const std::string& extra_args)
{
    char dir[] = "/tmp/kelm-sim-XXXXXX";
    SimRun run{-1, "", ""};
    if (!mkdtemp(dir))
        return run;
    std::string d = dir;
    {
        std::ofstream s(d + "/script");
        s << script;
    }
    std::string cmd = std::string("cd '") + KELM_BUILD_DIR + "' && '" + KELM_SIM + "' " + extra_args +
                      " <'" + d + "/script' >'" + d + "/out' 2>'" + d + "/err'";
    int rc = std::system(cmd.c_str());
    run.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    run.out = slurp(d + "/out");
    run.err = slurp(d + "/err");
    std::remove((d + "/script").c_str());
    std::remove((d + "/out").c_str());
    std::remove((d + "/err").c_str());
    rmdir(dir);
    return run;
}

std::string dump_line(const std::string& out, int n)
{
    std::istringstream in(out);
    std::string line;
    for (int i = 0; std::getline(in, line); i++)
        if (i == n)
            return line;
    return "";
}

// The end of the JSON value that starts at pos.
static size_t value_end(const std::string& s, size_t pos)
{
    int depth = 0;
    bool in_string = false;
    for (size_t i = pos; i < s.size(); i++) {
        char c = s[i];
        if (in_string) {
            if (c == '\\') i++;
            else if (c == '"') in_string = false;
            continue;
        }
        if (c == '"') in_string = true;
        else if (c == '[' || c == '{') depth++;
        else if (c == ']' || c == '}') {
            if (depth == 0) return i;
            if (--depth == 0) return i + 1;
        } else if (c == ',' && depth == 0) return i;
    }
    return s.size();
}

// Finds "name": at nesting depth 1 of the object that starts at `from`.
static std::string field_in(const std::string& s, size_t from, const std::string& name)
{
    std::string key = "\"" + name + "\":";
    int depth = 0;
    bool in_string = false;
    for (size_t i = from; i < s.size(); i++) {
        char c = s[i];
        if (in_string) {
            if (c == '\\') i++;
            else if (c == '"') in_string = false;
            continue;
        }
        if (c == '"') {
            if (depth == 1 && s.compare(i, key.size(), key) == 0) {
                size_t v = i + key.size();
                return s.substr(v, value_end(s, v) - v);
            }
            in_string = true;
        } else if (c == '[' || c == '{') depth++;
        else if (c == ']' || c == '}') {
            if (--depth == 0) break;
        }
    }
    return "";
}

std::string json_field(const std::string& dump, const std::string& name)
{
    return field_in(dump, 0, name);
}

std::string json_slot(const std::string& dump, const std::string& pool, int slot)
{
    std::string arr = json_field(dump, pool);
    size_t i = 0;
    while ((i = arr.find('{', i)) != std::string::npos) {
        size_t end = value_end(arr, i);
        std::string obj = arr.substr(i, end - i);
        if (field_in(obj, 0, "slot") == std::to_string(slot))
            return obj;
        i = end;
    }
    return "";
}

double json_number(const std::string& dump, const std::string& name)
{
    return std::atof(json_field(dump, name).c_str());
}
