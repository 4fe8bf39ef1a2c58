// Options of the named transfer scenarios, and the record files they send or fill.
#include "sim/scenario_options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace rukht::sim {

bool ScenarioOptions::Parse(const std::string &argument, const std::vector<std::string> &known, std::string *error) {
    size_t start = 0;
    while (start <= argument.size()) {
        size_t comma = argument.find(',', start);
        if (comma == std::string::npos) comma = argument.size();
        const std::string item = argument.substr(start, comma - start);
        start = comma + 1;
        if (item.empty()) continue;
        const size_t equals = item.find('=');
        const std::string key = item.substr(0, equals);
        bool isKnown = false;
        for (const std::string &k : known) isKnown = isKnown || k == key;
        if (!isKnown) {
            if (error) *error = "unknown option " + key;
            return false;
        }
        values_[key] = equals == std::string::npos ? "1" : item.substr(equals + 1);
    }
    return true;
}

std::string ScenarioOptions::Text(const std::string &key, const std::string &fallback) const {
    auto found = values_.find(key);
    return found == values_.end() ? fallback : found->second;
}

bool ScenarioOptions::Number(const std::string &key, long fallback, long *value, std::string *error) const {
    auto found = values_.find(key);
    if (found == values_.end()) {
        *value = fallback;
        return true;
    }
    if (found->second == "all") {
        *value = -1;
        return true;
    }
    char *end = nullptr;
    *value = std::strtol(found->second.c_str(), &end, 10);
    if (found->second.empty() || *end != '\0') {
        if (error) *error = "option " + key + " wants a number";
        return false;
    }
    return true;
}

bool ReadRecordFile(const std::string &path, std::vector<std::string> *lines, std::string *error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines->push_back(line);
    }
    return true;
}

}  // namespace rukht::sim
