// rukht serve's command line, the entry from rukht's table of commands: the arguments after
// "serve", the exit code back.
#pragma once

namespace rukht::cli {

int ServeCommand(int argc, char **argv);

}  // namespace rukht::cli
