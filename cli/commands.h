// The commands of the rukht program. Each lives in a file of its own and is listed once in the
// table of main.cpp; a command gets the arguments after its name and returns the exit code.
#pragma once

#include "serve/serve_command.h"  // ServeCommand

namespace rukht::cli {

struct Command {
    const char *name;
    const char *summary;
    int (*run)(int argc, char **argv);
};

int DemoCommand(int argc, char **argv);
int UploadCommand(int argc, char **argv);
int DownloadCommand(int argc, char **argv);
int SimCommand(int argc, char **argv);
int LineTourCommand(int argc, char **argv);
int PortsCommand(int argc, char **argv);
int RunCommand(int argc, char **argv);
int SettingsCommand(int argc, char **argv);
int DialogCommand(int argc, char **argv);

}  // namespace rukht::cli
