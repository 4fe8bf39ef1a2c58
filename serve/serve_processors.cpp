// The processor list of rukht serve's --cpus.
#include "serve/serve_processors.h"

#include <algorithm>
#include <cstdlib>

namespace rukht::cli {
namespace {

bool ReadNumber(const std::string &text, int *value) {
    if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    *value = std::atoi(text.c_str());
    return true;
}

std::string AllowedText(const std::vector<int> &allowed) {
    return allowed.empty() ? "none known" : ProcessorListText(allowed);
}

}  // namespace

bool ReadProcessorList(const std::string &text, const std::vector<int> &allowed, std::vector<int> *processors,
                       std::string *error) {
    processors->clear();
    if (text == "all") return true;
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        const std::string item = text.substr(start, comma - start);
        const size_t dash = item.find('-');
        int first = 0, last = 0;
        const bool range = dash != std::string::npos;
        if (!(range ? ReadNumber(item.substr(0, dash), &first) && ReadNumber(item.substr(dash + 1), &last) &&
                          first <= last
                    : ReadNumber(item, &first))) {
            *error = "\"" + text + "\" is no list of processors such as 2, 0,3 or 0-2 (or all)";
            return false;
        }
        if (!range) last = first;
        for (int cpu = first; cpu <= last; ++cpu) {
            if (std::find(allowed.begin(), allowed.end(), cpu) == allowed.end()) {
                *error = "processor " + std::to_string(cpu) + " is not one this program may run on (" +
                         AllowedText(allowed) + ")";
                return false;
            }
            if (std::find(processors->begin(), processors->end(), cpu) == processors->end()) processors->push_back(cpu);
        }
        start = comma + 1;
    }
    std::sort(processors->begin(), processors->end());
    return true;
}

std::string ProcessorListText(const std::vector<int> &processors) {
    std::string text;
    for (int cpu : processors) text += (text.empty() ? "" : ",") + std::to_string(cpu);
    return text;
}

}  // namespace rukht::cli
