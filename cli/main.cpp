// rukht: command-line front end of the library, built on its exported functions only (and the
// settings record's named values, settings/setting_values.h); beside them it has its serve
// command (serve/), the console texts (console/) and the platform's services for programs
// (processes, placing a file): the simulated terminal it plays against is the program rukht-sim.
//   rukht COMMAND [ARGUMENTS]     rukht help [COMMAND]     rukht --version
#include <cstdio>
#include <cstring>

#include "RukHTCom.h"
#include "cli/commands.h"
#include "cli/exit_status.h"

namespace {

using rukht::cli::Command;

// One line per command; a new command adds its line here and its Run function to commands.h.
const Command kCommands[] = {
    {"upload", "receive the terminal's data file into a CSV file, workbook or database table", rukht::cli::UploadCommand},
    {"download", "send a CSV, menu, workbook or table to the terminal, or load a program", rukht::cli::DownloadCommand},
    {"ports", "list the serial devices and their COM ports", rukht::cli::PortsCommand},
    {"demo", "upload and download CSV and menu files with the simulated terminal", rukht::cli::DemoCommand},
    {"sim", "play the simulated terminal on a pseudo-terminal (rukht-sim)", rukht::cli::SimCommand},
    {"lines", "a tour of the line operations against the simulated terminal", rukht::cli::LineTourCommand},
    {"serve", "collect uploads from many ports at once, unattended (jobs file)", rukht::cli::ServeCommand},
    {"run", "run the job of a settings file (.RHS): any upload, download or program", rukht::cli::RunCommand},
    {"settings", "show a settings file as key = value lines, or write one", rukht::cli::SettingsCommand},
    {"dialog", "open the communication dialog on screen, optionally on a settings file (.RHS)", rukht::cli::DialogCommand},
};

const char kSynopsis[] = "usage: rukht [-V|--version] [-h|--help] COMMAND [ARGUMENTS]\n";

const Command *Find(const char *name) {
    for (const Command &command : kCommands)
        if (std::strcmp(name, command.name) == 0) return &command;
    return nullptr;
}

int Help() {
    std::printf("%s\ncommands:\n", kSynopsis);
    for (const Command &command : kCommands) std::printf("  %-10s %s\n", command.name, command.summary);
    std::printf("  %-10s %s\n", "help", "the options of a command (rukht help upload)");
    std::printf("\nExit status: 0 done, 1 transfer failed, 2 bad command line, 3 port cannot be opened or lost,\n"
                "4 no answer in time, 5 file or database failure, 130 Ctrl-C, 143 SIGTERM.\n");
    return rukht::cli::kExitOk;
}

int Unknown(const char *what, const char *name) {
    std::fprintf(stderr, "rukht: unknown %s '%s'\n%sTry 'rukht help' for the commands.\n", what, name, kSynopsis);
    return rukht::cli::kExitUsage;
}

// rukht help COMMAND: the command's own --help.
int HelpFor(const char *name) {
    const Command *command = Find(name);
    if (command == nullptr) return Unknown("command", name);
    char help[] = "--help";
    char *argv[] = {help, nullptr};
    return command->run(1, argv);
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "%sTry 'rukht help' for the commands.\n", kSynopsis);
        return rukht::cli::kExitUsage;
    }
    const char *first = argv[1];
    if (std::strcmp(first, "-V") == 0 || std::strcmp(first, "--version") == 0) {
        std::printf("rukht %s\n", RukHTVersion());
        return rukht::cli::kExitOk;
    }
    if (std::strcmp(first, "help") == 0 || std::strcmp(first, "--help") == 0 || std::strcmp(first, "-h") == 0)
        return argc > 2 ? HelpFor(argv[2]) : Help();
    if (const Command *command = Find(first)) return command->run(argc - 2, argv + 2);
    return Unknown(first[0] == '-' ? "option" : "command", first);
}
