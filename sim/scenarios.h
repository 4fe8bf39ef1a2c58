// Named scenarios, for the rukht-sim program (--scenario NAME[=ARGUMENT]). A file that adds an
// exchange registers it with one static object:
//
//   static const rukht::sim::ScenarioRegistration kUpload{
//       "upload", "FILE: send the records of FILE as an upload", &MakeUploadScenario};
//
// where MakeUploadScenario(const std::string &argument, std::string *error) returns
// the Scenario (or an empty one with *error set). Tests call such factories directly.
#pragma once

#include <string>
#include <vector>

#include "sim/terminal.h"

namespace rukht::sim {

using ScenarioFactory = Scenario (*)(const std::string &argument, std::string *error);

// A scenario's help, marked for the catalogues of the programs' words (po/): rukht-sim --list
// shows it in the user's language.
#define RUKHT_SIM_HELP(text) text

struct ScenarioInfo {
    const char *name;
    const char *help;  // "ARGUMENT: what it does"
    ScenarioFactory make;
};

void RegisterScenario(const ScenarioInfo &info);
const std::vector<ScenarioInfo> &RegisteredScenarios();
const ScenarioInfo *FindScenario(const std::string &name);

struct ScenarioRegistration {
    ScenarioRegistration(const char *name, const char *help, ScenarioFactory make) {
        RegisterScenario({name, help, make});
    }
};

}  // namespace rukht::sim
