// The fixture of rukht serve's program tests (serve_program_test.cpp, serve_staging_test.cpp):
// a folder with an upload job, simulated terminals, the jobs file and the serve as a process.
#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "sim/terminal.h"
#include "support/serve_fixture.h"

namespace rukht::testing {

// A folder with an upload job ("up.RHS"), simulated terminals, the jobs file and the serve.
class Serve : public ::testing::Test {
  protected:
    void SetUp() override { WriteUploadJob(dir.File("up.RHS")); }

    sim::Terminal &AddTerminal();
    // One jobs line: "PORT DEVICE up.RHS FOLDER".
    static std::string JobLine(int port, const std::string &device, const std::string &folder) {
        return std::to_string(port) + " " + device + " up.RHS \"" + folder + "\"\n";
    }
    void WriteJobs(const std::string &text) { WriteText(dir.File("jobs"), text); }
    void StartServe();
    // Stops the serve (SIGTERM or SIGINT) and expects exit status 0.
    void StopServe(int signal = SIGTERM);
    std::string journal() const { return dir.File("serve.journal"); }
    size_t Count(const std::string &port, const std::string &result) const {
        return JournalOf(journal(), port, result).size();
    }
    bool WaitJournal(const std::string &port, const std::string &result, size_t count = 1) const {
        return WaitUntil([&] { return Count(port, result) >= count; });
    }
    std::string Explain() const { return ReadText(journal()) + "\n" + (serve ? serve->Output() : ""); }

    // The staging file of a port's transfer under way.
    static std::string Staged(const std::string &folder, int port, const std::string &extension = ".CSV") {
        return folder + "/.rukht-COM" + std::to_string(port) + "/upload" + extension;
    }
    static size_t AcknowledgedRecords(const sim::Terminal &terminal);
    static long Pid(const JournalLine &started) { return std::atol(started.note.c_str() + 4); }  // "pid N, ..."
    // One job on COM1 (`settings` into `out`) whose terminal uploads `records` as `name`; the
    // serve is stopped once 5 are acknowledged. The terminal got "CAN"; *cancelled is the
    // transfer's one journal line, *acknowledged how many records the terminal saw acknowledged.
    void StopOneJobDuringItsTransfer(const std::string &settings, const std::string &out, const std::string &name,
                                     const std::vector<std::string> &records, JournalLine *cancelled,
                                     size_t *acknowledged);

    ServeFolder dir;
    std::vector<std::unique_ptr<sim::Terminal>> terminals;  // outlive the serve
    std::unique_ptr<ServeProgram> serve;
};

// The first `count` records.
std::vector<std::string> Prefix(const std::vector<std::string> &records, size_t count);

}  // namespace rukht::testing
