// rukht download --program as a user runs it: the model (or the file's extension) picks the
// download, against the simulated terminal on a pseudo-terminal of this process.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "program_files.h"
#include "sim/program_scenarios.h"
#include "support/sim_port.h"

using namespace progtest;
using rukht::testing::SimPort;
using rukht::testing::TempFolder;

namespace {

// rukht waits for the terminal without a limit: a run that has not ended after a minute is
// stopped (exit status 124, from timeout). It speaks English here (the C locale), whatever the
// test's caller speaks.
const char kLimited[] = "env -u LANGUAGE LC_ALL=C timeout -k 5 60 ";

// Tests run in the build folder, where the program lies. Exit status, output dropped.
int Rukht(const std::string &arguments) {
    int status = std::system((kLimited + std::string("./rukht ") + arguments + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs a command; its standard output and error, and its exit status.
std::string Output(const std::string &command, int *exitStatus) {
    std::string output;
    FILE *pipe = popen((kLimited + command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return output;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    int status = pclose(pipe);
    *exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return output;
}

}  // namespace

// Both programs as a user runs them: rukht-sim plays a terminal that refuses the header with
// "FUL", and rukht download --program reports it.
TEST(ProgramCommand, SimulatedTerminalProgramRefusesTheHeader) {
    TempFolder folder;
    WriteFile(folder.File("APP.SYN"), SynFile(1, 0));
    WriteFile(folder.File("APP.ini"), "ini");
    // Its line by a link that goes before the line closes: a rukht too late finds no device.
    FILE *sim = popen(("./rukht-sim --linger 0 --expect-timeout 2000 --link '" + folder.File("line") +
                       "' --scenario syn-download=refuse=1:FUL")
                          .c_str(),
                      "r");
    ASSERT_NE(sim, nullptr);
    char device[256] = "";
    ASSERT_NE(std::fgets(device, sizeof device, sim), nullptr);
    device[std::strcspn(device, "\n")] = '\0';
    int status = -1;
    std::string output = Output("./rukht download --device " + std::string(device) + " --folder " + folder.path() +
                                    " --program APP.SYN",
                                &status);
    EXPECT_EQ(status, 1) << output;
    EXPECT_NE(output.find(u8"ハンドシェイク FUL受信<PDTメモリフル>"), std::string::npos) << output;
    EXPECT_NE(output.find("result HTR_FUL, 0 of 140 bytes"), std::string::npos) << output;
    pclose(sim);  // the terminal gives up after 2 s without more blocks
}

TEST(ProgramCommand, ModelOrExtensionChoosesTheDownload) {
    TempFolder folder;
    const std::string program = SynFile(1, 1);
    WriteFile(folder.File("APP.SYN"), program);
    WriteFile(folder.File("APP.ini"), "ini");
    WriteFile(folder.File("APP.HEX"), HexFile(0x100, std::vector<uint8_t>(100, 0x5A)));
    // A .SYN-looking name forced to the installer is refused by it as no HEX file.
    WriteFile(folder.File("ODD.SYN"), "not a program");

    {
        auto terminal = std::make_shared<rukht::sim::SynDownloadTerminal>();
        SimPort sim(rukht::sim::SynDownloadScenario(terminal));
        EXPECT_EQ(Rukht("download --device " + sim.device() + " --folder " + folder.path() +
                        " --program APP.SYN --ht-name HT01"),
                  0);
        sim.terminal().Stop();
        EXPECT_EQ(std::string(terminal->Record().program.begin(), terminal->Record().program.end()), program);
    }
    {
        auto terminal = std::make_shared<rukht::sim::HexInstallTerminal>();
        SimPort sim(rukht::sim::HexInstallScenario(terminal));
        int status = -1;
        const std::string output = Output(
            "./rukht download --device " + sim.device() + " --folder " + folder.path() + " --program APP.HEX", &status);
        EXPECT_EQ(status, 0) << output;
        const std::string size = std::to_string(HexFile(0x100, std::vector<uint8_t>(100, 0x5A)).size());
        EXPECT_NE(output.find("result 0, " + size + " of " + size + " bytes"), std::string::npos) << output;
        sim.terminal().WaitDone(5000);
        sim.terminal().Stop();
        EXPECT_TRUE(terminal->Record().confirmed);
        EXPECT_EQ(terminal->Record().memory.size(), 100u);
    }
    {
        auto terminal = std::make_shared<rukht::sim::HexInstallTerminal>();
        SimPort sim(rukht::sim::HexInstallScenario(terminal));
        EXPECT_EQ(Rukht("download --device " + sim.device() + " --folder " + folder.path() +
                        " --program ODD.SYN --model vaz2600"),
                  1);
        sim.terminal().Stop();
        EXPECT_EQ(terminal->Record().packetsSeen, 0);
    }
}

// The installer tells a program file it cannot read only as a failed install ("例外エラー"),
// after the line was opened: rukht looks at the file first and names it with the reason.
TEST(ProgramCommand, UnreadableHexProgramIsNamedBeforeTheLineIsOpened) {
    TempFolder folder;
    int status = -1;
    const std::string output = Output(
        "./rukht download --device /nonexistent-rukht-tty --folder " + folder.path() + " --program NONE.HEX", &status);
    EXPECT_EQ(status, 5) << output;  // a file failure; 3 had the line been tried
    EXPECT_NE(output.find(folder.File("NONE.HEX") + ": No such file or directory; nothing was sent"), std::string::npos)
        << output;
}
