// Child processes and the requests a long-running program gets from outside: find a companion
// program, start a program (also reading what it writes), ask it to stop or end it, learn which
// children have ended or wait for one, and wait for a stop or reload request (or a child's end)
// without using the processor.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rukht {

using ProcessId = long;

// Starts the program (a native path) with the arguments, argv[0] included; 0 on failure. The
// child starts with the default handling of every request and none of them held back.
ProcessId StartProcess(const std::string &program, const std::vector<std::string> &arguments);

// The native path of the running program's executable; empty when it cannot be told.
std::string ThisProgram();

// A companion program by its file name: the one beside the running program first, then the
// first in the folders of PATH (empty entries skipped); its native path, empty when neither
// has an executable file of that name.
std::string FindProgram(const std::string &name);

// The reading end of a child's output (StartProcessWithOutput).
struct ProcessOutput {
    long handle = -1;
};

// Starts the program as StartProcess does, its standard output and standard error both going
// into one pipe whose reading end *output receives (read it with ReadProcessLine, close it with
// CloseProcessOutput); 0 on failure.
ProcessId StartProcessWithOutput(const std::string &program, const std::vector<std::string> &arguments,
                                 ProcessOutput *output);
// The next line of a child's output, without its line end, waiting at most `milliseconds` for
// it, asleep meanwhile; false at the end of the output (a last line without its end is still
// given) or when the time ran out.
bool ReadProcessLine(ProcessOutput output, uint32_t milliseconds, std::string *line);
void CloseProcessOutput(ProcessOutput *output);

enum class ProcessStop {
    Ask,    // a stop request the program handles (SIGTERM)
    Force,  // ends it at once (SIGKILL)
};
bool StopProcess(ProcessId id, ProcessStop how);

struct EndedProcess {
    ProcessId id = 0;
    bool signalled = false;  // ended by a signal: `code` is its number; otherwise the exit status
    int code = 0;
};
// One child that has ended, without waiting; false when none has.
bool TakeEndedProcess(EndedProcess *ended);
// Waits up to `milliseconds` for the child `id` to end, asleep meanwhile; true with *ended once
// it has (it is then gone), false while it still runs.
bool WaitForProcess(ProcessId id, uint32_t milliseconds, EndedProcess *ended);

// The running program's own id.
ProcessId ThisProcess();

// The processors the running program may run on, by number, ascending; empty when that cannot
// be told.
std::vector<int> AllowedProcessors();
// Keeps the calling thread, the threads it starts from here on and the programs it starts on
// these processors; false when the system refuses (none of them is one the program may use).
bool RunOnProcessors(const std::vector<int> &processors);

// The running program is asked to stop when its parent ends (a worker never outlives the
// program that supervises it). `parent` is the parent that started it: when that one has
// already ended, the stop request comes at once.
void StopWithParent(ProcessId parent);

// The requests from outside, as WaitControlEvent reports them.
enum class ControlEvent {
    None,        // the time ran out
    Stop,        // SIGTERM or SIGINT
    Reload,      // SIGHUP
    ChildEnded,  // SIGCHLD: one or more children ended (TakeEndedProcess)
};

// From here on the requests are held for WaitControlEvent instead of acting on the process
// (reload and child events only when asked for). Call before any thread starts, so that every
// thread holds them back. False when that cannot be set up.
bool CatchControlEvents(bool reload, bool childEnded);

// Waits up to `milliseconds` for the next request, asleep meanwhile.
ControlEvent WaitControlEvent(uint32_t milliseconds);

}  // namespace rukht
