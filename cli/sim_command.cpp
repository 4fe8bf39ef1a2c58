// rukht sim: the simulated terminal, for trying a host program without a handheld terminal.
// It is the rukht-sim program (beside this one, else on PATH), run in this process's place with
// the same arguments.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/sim_program.h"
#include "console/text_format.h"
#include "console/translation.h"

namespace rukht::cli {

int SimCommand(int argc, char **argv) {
    std::string program = SimulatorPath();
    if (program.empty()) {
        std::fprintf(stderr, "rukht sim: %s\n", SimulatorMissing().c_str());
        return 1;
    }
    std::vector<char *> arguments{program.data()};
    for (int i = 0; i < argc; ++i) arguments.push_back(argv[i]);
    arguments.push_back(nullptr);
    execv(program.c_str(), arguments.data());
    std::fprintf(stderr, "rukht sim: %s\n", Format(_("cannot start %s: %s"), program, std::strerror(errno)).c_str());
    return 1;
}

}  // namespace rukht::cli
