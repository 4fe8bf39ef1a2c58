// getopt_long for the commands: `--opt=value` and `--opt value`, bundled short options, "--"
// ending the options, operands anywhere; a bad option becomes a message instead of getopt's own.
#pragma once

#include <getopt.h>

#include <string>
#include <vector>

namespace rukht::cli {

class OptionParser {
  public:
    // `argv` holds the arguments after the command's name; `shortOptions` without the leading
    // ':' (added here), `longOptions` ends with a zeroed entry.
    OptionParser(const char *command, int argc, char **argv, const char *shortOptions, const option *longOptions);

    // The next option's code (its short letter or its long code); -1 after the last option;
    // '?' for a bad option, with Error() saying what was wrong.
    int Next();
    const char *Value() const { return optarg; }
    // The option as typed, for messages ("--sep").
    const std::string &Name() const { return name_; }
    const std::string &Error() const { return error_; }
    // The operands, once Next() has answered -1.
    std::vector<std::string> Operands() const;

  private:
    std::vector<char *> argv_;
    std::string shortOptions_;
    const option *longOptions_;
    std::string name_, error_;
};

// Prints "rukht COMMAND: MESSAGE", the usage line and where the full help is; returns 2.
int UsageError(const char *command, const char *synopsis, const std::string &message);

}  // namespace rukht::cli
