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

nlohmann::json dump_at(const std::string& out, int n)
{
    std::string line = dump_line(out, n);
    return line.empty() ? nlohmann::json() : nlohmann::json::parse(line);
}

nlohmann::json slot_of(const nlohmann::json& dump, const std::string& pool, int slot)
{
    for (const nlohmann::json& record : dump.at(pool))
        if (record.at("slot") == slot)
            return record;
    return nullptr;
}
