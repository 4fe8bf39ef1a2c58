// What a record of an upload costs in system calls, counted by strace over the whole of
// `rukht upload` against the simulated terminal on a line paced like a wire at 115200 bit/s.
// Two uploads of different lengths are counted, so that what the program does once (starting,
// opening the line and the file, closing them) drops out of the difference.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#include "support/rukht_runner.h"

namespace {

using clitest::Folder;
using clitest::Outcome;
using clitest::Sim;

// Per record on a paced line: the sleep through the part of the frame that cannot have
// arrived, the read of what came meanwhile, the poll for the last piece and its read, the
// file's one write, the sleep of the gap and the "ACK". Half a call more leaves room for a
// frame handed over in more pieces than the ones before it, and for the program's other thread
// (it wakes a few times a second); one call more a record is over.
constexpr double kCallsPerRecord = 7.5;

std::string ProgramOnPath(const std::string &name) {
    const char *path = std::getenv("PATH");
    std::istringstream folders(path != nullptr && *path != '\0' ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::string candidate = folder + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return "";
}

// strace -c's table: calls by system call.
std::map<std::string, long> CallsIn(const std::string &table) {
    std::map<std::string, long> calls;
    std::istringstream lines(table);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string percent, seconds, each, count, errors, name;
        if (!(fields >> percent >> seconds >> each >> count)) continue;
        if (!(fields >> errors)) continue;
        if (!(fields >> name)) name = errors;  // no errors column on this line
        if (name == "total" || count.find_first_not_of("0123456789") != std::string::npos) continue;
        calls[name] = std::atol(count.c_str());
    }
    return calls;
}

// The system calls of `rukht upload` taking `records` records; empty when it failed.
std::map<std::string, long> UploadCalls(const std::string &strace, int records, bool append) {
    Folder folder;
    const std::string file = folder.File("OUT.CSV"), trace = folder.File("trace");
    if (append) clitest::WriteFile(file, "");
    Sim sim("upload=name=COST,size=60,count=" + std::to_string(records), {}, {"--baud", "115200"});
    std::vector<std::string> arguments{"upload", "-q", "-d", sim.device()};
    if (append) arguments.push_back("--append");
    arguments.push_back(file);
    const Outcome run = clitest::RukhtApart(arguments, {}, {strace, "-f", "-c", "-o", trace});
    EXPECT_EQ(sim.Finish(), 0);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(clitest::LineCount(clitest::FileText(file)), records);
    if (run.status != 0) return {};
    return CallsIn(clitest::FileText(trace));
}

TEST(RecordCost, AnUploadedRecordCostsTheLinesCallsAndOneWrite) {
    const std::string strace = ProgramOnPath("strace");
    ASSERT_FALSE(strace.empty()) << "strace is not installed (scripts/install-deps.sh brings it)";
    {
        Folder folder;
        const Outcome probe = clitest::RukhtApart({"--version"}, {}, {strace, "-f", "-o", folder.File("trace")});
        if (probe.status != 0) GTEST_SKIP() << "strace cannot follow a program here: " << probe.errors;
    }
    constexpr int kShort = 50, kLong = 250;
    for (bool append : {true, false}) {  // the store counts where an append's records end and a new file's
        SCOPED_TRACE(append ? "appending to a file" : "a new file");
        const std::map<std::string, long> shorter = UploadCalls(strace, kShort, append);
        const std::map<std::string, long> longer = UploadCalls(strace, kLong, append);
        ASSERT_FALSE(shorter.empty());
        ASSERT_FALSE(longer.empty());
        long more = 0;
        std::string each;
        for (const auto &[name, count] : longer) {
            const auto found = shorter.find(name);
            const long added = count - (found == shorter.end() ? 0 : found->second);
            more += added;
            if (added != 0) each += " " + name + " " + std::to_string(static_cast<double>(added) / (kLong - kShort));
        }
        const double perRecord = static_cast<double>(more) / (kLong - kShort);
        EXPECT_LE(perRecord, kCallsPerRecord) << "system calls a record:" << each;
    }
}

}  // namespace
