// The processors the workers of rukht serve run on. A worker needs little processor time but
// wakes a few times for every record; a wake-up on a processor that is awake anyway costs far
// less than one that first has to leave its idle state (on a virtual machine several times
// less, on a PC it lets the other processors sleep deeply), so by default every worker runs on
// the one processor the serve started on. "--cpus all" leaves them to the system.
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

// The default: the processor the calling thread runs on, when it is one of `allowed`;
// otherwise an empty list.
std::vector<int> DefaultWorkerProcessors(int current, const std::vector<int> &allowed);

}  // namespace rukht::cli
