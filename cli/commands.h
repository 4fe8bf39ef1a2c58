// The commands of the rukht program. Each lives in a file of its own and is listed once in the
// table of main.cpp; a command gets the arguments after its name and returns the exit code.
#pragma once

namespace rukht::cli {

struct Command {
    const char *name;
    const char *summary;
    int (*run)(int argc, char **argv);
};

int RunDemo(int argc, char **argv);
int RunUpload(int argc, char **argv);
int RunDownload(int argc, char **argv);
int RunSim(int argc, char **argv);
int RunLineTour(int argc, char **argv);
int RunPorts(int argc, char **argv);
int RunServe(int argc, char **argv);

}  // namespace rukht::cli
