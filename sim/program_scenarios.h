// Scenarios of the two program downloads: the terminal takes a .SYN download over the line
// protocol, or an install of a .HEX program over the installer's protocol. The test keeps
// the terminal object and reads what it received once the scenario has ended or was stopped.
#pragma once

#include <memory>
#include <string>

#include "sim/hex_install_terminal.h"
#include "sim/syn_download_terminal.h"
#include "sim/terminal.h"

namespace rukht::sim {

Scenario SynDownloadScenario(std::shared_ptr<SynDownloadTerminal> terminal);
Scenario HexInstallScenario(std::shared_ptr<HexInstallTerminal> terminal);

// The behaviours from the rukht-sim argument, e.g. "refuse=4:FUL,end=BEL" for syn-download
// (also "silent=N", "ignore-name") and "nak=2x3,can=4,silent=0" for hex-install.
bool ParseSynBehaviour(const std::string &argument, SynBehaviour *behaviour, std::string *error);
bool ParseHexBehaviour(const std::string &argument, HexInstallBehaviour *behaviour, std::string *error);

}  // namespace rukht::sim
