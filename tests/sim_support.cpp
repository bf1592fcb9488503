/*
 * Hands a script to the simulator through the shell, with all three streams redirected to scratch
 * files that are read back before their folder goes, and picks dumps and pool records out of the
 * text.
 */
#include "sim_support.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

#include "support.h"

static std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

SimRun run_sim(const std::string& script, const std::string& extra_args)
{
    SimRun run{-1, "", ""};
    ScratchDir scratch("kelm-sim");
    if (!scratch.made())
        return run;
    {
        // The block closes the stream, so the whole script is written out before the shell reads
        // it.
        std::ofstream s(scratch.path("script"));
        s << script;
    }
    std::string cmd = std::string("cd '") + KELM_BUILD_DIR + "' && '" + KELM_SIM + "' " + extra_args + " <'" +
                      scratch.path("script") + "' >'" + scratch.path("out") + "' 2>'" + scratch.path("err") + "'";
    int rc = std::system(cmd.c_str());
    // An exit code of 3 gives 3; a shell that did not exit normally gives -1, as does a failed
    // scratch folder.
    run.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    run.out = slurp(scratch.path("out"));
    run.err = slurp(scratch.path("err"));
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
