// The processors the workers of rukht serve run on: by default wherever the system puts them,
// or those of --cpus. A worker needs little processor time but has to answer each record 2 ms
// after its last byte; kept on one processor, it waits there whenever another program keeps
// that processor busy, and the gap stretches, while the system moves a worker that wakes to a
// processor that is free. Sharing one processor saves little (the wake-ups of a worker cost
// less on a processor that is awake anyway): measured in bench/README.md.
#pragma once

#include <string>
#include <vector>

namespace rukht::cli {

// Reads a list such as "2", "0,3" or "0-2,5" of processors, each one the program may run on
// (`allowed`); "all" gives an empty list (wherever the system puts them). False, with the
// reason, for anything else.
bool ReadProcessorList(const std::string &text, const std::vector<int> &allowed, std::vector<int> *processors,
                       std::string *error);

// "0,3,5"; empty for an empty list.
std::string ProcessorListText(const std::vector<int> &processors);

}  // namespace rukht::cli
