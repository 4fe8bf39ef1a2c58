// rukht-sim started, read and waited for.
#include "cli/sim_program.h"
#include "console/text_format.h"
#include "console/translation.h"

namespace rukht::cli {
namespace {

// How long the terminal has to open its line and print it.
constexpr uint32_t kStartMs = 10000;
constexpr char kOwnWords[] = "rukht-sim: ";

// The reason in a line of the program's own, without its name.
std::string Reason(const std::string &line) {
    return line.rfind(kOwnWords, 0) == 0 ? line.substr(sizeof kOwnWords - 1) : line;
}

}  // namespace

std::string SimulatorPath() { return FindProgram("rukht-sim"); }

std::string SimulatorMissing() {
    const std::string self = ThisProgram();
    const std::string folder = self.empty() ? std::string(_("rukht's folder")) : self.substr(0, self.rfind('/'));
    return Format(_("the simulated terminal rukht-sim is neither in %s nor on PATH (it is built and installed "
                    "with rukht)"),
                  folder);
}

SimulatorProgram::~SimulatorProgram() { StopAndReap(); }

bool SimulatorProgram::Start(const std::vector<std::string> &arguments, std::string *error) {
    const std::string program = SimulatorPath();
    if (program.empty()) {
        *error = SimulatorMissing();
        return false;
    }
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    id_ = StartProcessWithOutput(program, argv, &output_);
    if (id_ == 0) {
        *error = Format(_("cannot start %s"), program);
        return false;
    }
    std::string line;
    if (ReadProcessLine(output_, kStartMs, &line) && !line.empty() && line[0] == '/') {
        device_ = line;
        return true;
    }
    *error = line.empty() ? Format(_("%s printed no line to use"), program) : Reason(line);
    StopAndReap();
    return false;
}

bool SimulatorProgram::Finish(uint32_t milliseconds, std::string *failure) {
    if (id_ == 0) {
        *failure = _("it is not running");
        return false;
    }
    EndedProcess ended;
    if (!WaitForProcess(id_, milliseconds, &ended)) {
        StopAndReap();
        *failure = _("its scenario did not end");
        return false;
    }
    id_ = 0;
    // All it said after its line is its failure, when it failed.
    std::string said, line;
    while (ReadProcessLine(output_, 100, &line)) said = Reason(line);
    CloseProcessOutput(&output_);
    if (!ended.signalled && ended.code == 0) return true;
    *failure = !said.empty()     ? said
               : ended.signalled ? Format(_("it ended by signal %d"), ended.code)
                                 : Format(_("it exited with status %d"), ended.code);
    return false;
}

void SimulatorProgram::StopAndReap() {
    if (id_ != 0) {
        EndedProcess ended;
        StopProcess(id_, ProcessStop::Ask);
        if (!WaitForProcess(id_, 2000, &ended)) {
            StopProcess(id_, ProcessStop::Force);
            WaitForProcess(id_, 2000, &ended);
        }
        id_ = 0;
    }
    CloseProcessOutput(&output_);
}

}  // namespace rukht::cli
