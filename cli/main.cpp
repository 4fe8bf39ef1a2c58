// rukht: command-line front end of the library, built on its exported functions only.
//   rukht COMMAND [ARGUMENTS]     rukht help
#include <cstdio>
#include <cstring>

#include "cli/commands.h"

namespace {

using rukht::cli::Command;

const Command kCommands[] = {
    {"demo", "upload and download CSV and menu files with the simulated terminal", rukht::cli::RunDemo},
    {"upload", "receive the terminal's data file into a CSV file", rukht::cli::RunUpload},
    {"download", "send a CSV or menu file to the terminal", rukht::cli::RunDownload},
    {"sim", "play the simulated terminal on a pseudo-terminal (rukht-sim)", rukht::cli::RunSim},
    {"lines", "a tour of the line operations against the simulated terminal", rukht::cli::RunLineTour},
    {"serve", "collect uploads from many ports at once, unattended (jobs file)", rukht::cli::RunServe},
    {"run", "run the job of a settings file (.RHS): any upload, download or program", rukht::cli::RunJob},
    {"settings", "show a settings file as key = value lines, or write one", rukht::cli::RunSettings},
};

int Usage(FILE *out) {
    std::fprintf(out, "usage: rukht COMMAND [ARGUMENTS]\n\ncommands:\n");
    for (const Command &command : kCommands)
        std::fprintf(out, "  %-10s %s\n", command.name, command.summary);
    return out == stdout ? 0 : 2;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 2) return Usage(stderr);
    if (std::strcmp(argv[1], "help") == 0 || std::strcmp(argv[1], "--help") == 0) return Usage(stdout);
    for (const Command &command : kCommands)
        if (std::strcmp(argv[1], command.name) == 0) return command.run(argc - 2, argv + 2);
    std::fprintf(stderr, "rukht: unknown command '%s'\n", argv[1]);
    return Usage(stderr);
}
