// rukht sim: the simulated terminal, for trying a host program without a handheld terminal.
// It is the rukht-sim program beside this one, started with the same arguments.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/commands.h"

namespace rukht::cli {

int SimCommand(int argc, char **argv) {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) {
        std::perror("rukht sim");
        return 1;
    }
    self[n] = '\0';
    std::string program = self;
    program = program.substr(0, program.rfind('/') + 1) + "rukht-sim";
    std::vector<char *> arguments{program.data()};
    for (int i = 0; i < argc; ++i) arguments.push_back(argv[i]);
    arguments.push_back(nullptr);
    execv(program.c_str(), arguments.data());
    std::fprintf(stderr, "rukht sim: cannot start %s: %s\n", program.c_str(), std::strerror(errno));
    return 1;
}

}  // namespace rukht::cli
