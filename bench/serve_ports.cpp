// rukht serve with many ports at once against one port alone, on lines paced like a serial
// wire: simulated terminals (in this process) on pseudo-terminals, each uploading RECORDS
// records of SIZE bytes at BAUD bit/s into the serve's CSV files.
//
//   build/bench_serve_ports [PORTS [RECORDS [BAUD [SIZE [WAIT_S [SOAK [CPUS]]]]]]]
//                                               defaults 8 1000 115200 60 10 0, CPUS the serve's own
//
// CPUS is passed to the serve as its --cpus (all: the workers wherever the system puts them;
// without it they share the processor the serve starts on).
// 1. One port alone: a serve with one job takes three uploads; the median rate is the reference.
// 2. PORTS ports: a serve with PORTS jobs. While every worker waits for its terminal, the
//    processor time of the serve (supervisor and workers, from /proc) over WAIT_S seconds;
//    then every terminal starts its upload at once, and the rate of each port and the
//    processor time of the serve during the transfers.
// 3. With SOAK > 0: port 1 takes SOAK uploads of 10 records, one after the other, and the
//    worker's resident memory after the first and after the last is shown.
// A port's rate is its records over the time from the terminal's file name to the host's
// answer to "END", taken from the line as the terminal saw it. The wire limit is what the
// wire itself allows: each record is a frame of SIZE + 6 bytes and a 4-byte answer at 10 bits
// a byte, plus the 2 ms the host leaves before each write: 1 / ((SIZE + 10) * 10 / BAUD + 0.002).
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "support/serve_fixture.h"
#include "sim/terminal.h"
#include "sim/upload_exchange.h"

namespace {

using namespace rukht;
using testing::ServeFolder;
using testing::ServeProgram;
using Clock = std::chrono::steady_clock;

struct Settings {
    int ports = 8;
    long records = 1000;
    uint32_t baud = 115200;
    long size = 60;
    int waitSeconds = 10;
    int soakUploads = 0;
    std::string cpus;  // the serve's --cpus; empty: its default
};

// The resident memory of a process (VmRSS), in KiB; 0 when it is gone.
long ResidentKiB(long pid) {
    FILE *status = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
    if (status == nullptr) return 0;
    char line[256];
    long kib = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmRSS: %ld", &kib) == 1) break;
    std::fclose(status);
    return kib;
}

std::vector<std::string> Records(const std::string &prefix, long count, long size) {
    std::vector<std::string> records;
    for (long n = 1; n <= count; ++n) {
        std::string record = prefix + std::to_string(n) + ",";
        while (static_cast<long>(record.size()) < size) record += static_cast<char>('A' + record.size() % 26);
        record.resize(static_cast<size_t>(size));
        records.push_back(record);
    }
    return records;
}

// One simulated terminal and the times its transfer began and ended on the line.
struct Cradle {
    explicit Cradle(uint32_t baud) {
        sim::TerminalOptions options;
        options.wireBaudRate = baud;
        options.expectTimeoutMs = 60000;
        options.transcriptTailBytes = 4096;
        options.transcriptSink = [this](const sim::TranscriptEntry &entry) { Saw(entry); };
        terminal = std::make_unique<sim::Terminal>(options);
        terminal->Open();
    }
    void Saw(const sim::TranscriptEntry &entry) {
        if (!armed) return;
        std::lock_guard<std::mutex> lock(mutex);
        if (entry.from == sim::Side::Terminal && first == Clock::time_point{}) first = Clock::now();
        if (entry.from == sim::Side::Host) last = Clock::now();
    }
    void Upload(const std::vector<std::string> &records) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            first = last = Clock::time_point{};
        }
        armed = true;
        terminal->Start(testing::FreshUpload(testing::UploadOf("BENCH", records)));
    }
    double Seconds() {
        std::lock_guard<std::mutex> lock(mutex);
        return std::chrono::duration<double>(last - first).count();
    }

    std::unique_ptr<sim::Terminal> terminal;
    std::atomic<bool> armed{false};
    std::mutex mutex;
    Clock::time_point first, last;
};

// Processor time of a process so far, all its threads, in seconds (the scheduler's own count in
// nanoseconds, finer than the clock ticks of /proc/PID/stat); 0 when it is gone.
double ProcessSeconds(long pid) {
    double total = 0;
    std::error_code error;
    for (const auto &task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        FILE *stat = std::fopen((task.path() / "schedstat").c_str(), "r");
        if (stat == nullptr) continue;
        unsigned long long ns = 0;
        if (std::fscanf(stat, "%llu", &ns) == 1) total += static_cast<double>(ns) / 1e9;
        std::fclose(stat);
    }
    return total;
}

// The serve's processes: the supervisor and the workers the journal names.
std::vector<long> ServeProcesses(const ServeProgram &serve, const std::string &journal) {
    std::vector<long> pids{static_cast<long>(serve.pid())};
    for (const testing::JournalLine &line : testing::ReadJournal(journal))
        if (line.result == "WORKER_STARTED") pids.push_back(std::atol(line.note.c_str() + 4));
    return pids;
}

double ServeSeconds(const std::vector<long> &pids) {
    double total = 0;
    for (long pid : pids) total += ProcessSeconds(pid);
    return total;
}

std::string ProgramBeside(const char *argv0, const char *name) {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe", error);
    return (error ? std::filesystem::path(argv0).parent_path() : self.parent_path()) / name;
}

struct Serve {
    Serve(const std::string &program, ServeFolder &dir, std::vector<std::unique_ptr<Cradle>> &cradles, int count,
          const std::string &name, const std::string &cpus)
        : journal(dir.File(name + ".journal")) {
        std::string jobs;
        for (int i = 0; i < count; ++i)
            jobs += std::to_string(i + 1) + " " + cradles[static_cast<size_t>(i)]->terminal->DevicePath() +
                    " up.RHS " + dir.Folder(name + "-" + std::to_string(i + 1)) + "\n";
        testing::WriteText(dir.File(name + ".jobs"), jobs);
        std::vector<std::string> arguments{"--journal", journal, dir.File(name + ".jobs")};
        if (!cpus.empty()) arguments.insert(arguments.begin(), {"--cpus", cpus});
        process = std::make_unique<ServeProgram>(arguments, dir.File(name + ".out"), program);
        testing::WaitUntil([&] { return ServeProcesses(*process, journal).size() == static_cast<size_t>(count) + 1; });
    }
    std::string journal;
    std::unique_ptr<ServeProgram> process;
};

// Runs uploads on the first `count` cradles at once; returns each port's records per second,
// and in *spreadMs how far apart the transfers began (each terminal answers its worker's next
// request for a file, which comes twice a second).
std::vector<double> UploadAll(std::vector<std::unique_ptr<Cradle>> &cradles, int count,
                              const std::vector<std::string> &records, double *spreadMs = nullptr) {
    for (int i = 0; i < count; ++i) cradles[static_cast<size_t>(i)]->Upload(records);
    std::vector<double> rates;
    for (int i = 0; i < count; ++i) {
        Cradle &cradle = *cradles[static_cast<size_t>(i)];
        if (!cradle.terminal->WaitDone(600000) || !cradle.terminal->Failure().empty()) {
            std::fprintf(stderr, "port %d: %s\n", i + 1, cradle.terminal->Failure().c_str());
            std::exit(1);
        }
        rates.push_back(static_cast<double>(records.size()) / cradle.Seconds());
    }
    if (spreadMs != nullptr) {
        Clock::time_point earliest = cradles[0]->first, latest = cradles[0]->first;
        for (int i = 1; i < count; ++i) {
            earliest = std::min(earliest, cradles[static_cast<size_t>(i)]->first);
            latest = std::max(latest, cradles[static_cast<size_t>(i)]->first);
        }
        *spreadMs = std::chrono::duration<double, std::milli>(latest - earliest).count();
    }
    return rates;
}

}  // namespace

int main(int argc, char **argv) {
    Settings s;
    if (argc > 1) s.ports = std::atoi(argv[1]);
    if (argc > 2) s.records = std::atol(argv[2]);
    if (argc > 3) s.baud = static_cast<uint32_t>(std::atol(argv[3]));
    if (argc > 4) s.size = std::atol(argv[4]);
    if (argc > 5) s.waitSeconds = std::atoi(argv[5]);
    if (argc > 6) s.soakUploads = std::atoi(argv[6]);
    if (argc > 7) s.cpus = argv[7];
    if (s.ports < 1 || s.ports > 8 || s.records < 1 || s.baud == 0 || s.size < 8 || s.waitSeconds < 1) {
        std::fprintf(stderr, "usage: bench_serve_ports [PORTS 1..8 [RECORDS [BAUD [SIZE [WAIT_S [SOAK [CPUS]]]]]]]\n");
        return 2;
    }
    const std::string program = ProgramBeside(argv[0], "rukht");
    ServeFolder dir;
    testing::WriteUploadJob(dir.File("up.RHS"));
    std::vector<std::unique_ptr<Cradle>> cradles;
    for (int i = 0; i < s.ports; ++i) cradles.push_back(std::make_unique<Cradle>(s.baud));
    const std::vector<std::string> records = Records("R", s.records, s.size);
    const double wireLimit = 1.0 / (static_cast<double>(s.size + 10) * 10.0 / s.baud + 0.002);
    std::printf("%d ports, %ld records of %ld bytes at %u bit/s; wire limit %.1f records/s; workers on %s\n",
                s.ports, s.records, s.size, s.baud, wireLimit,
                s.cpus.empty() ? "the serve's processor" : ("--cpus " + s.cpus).c_str());

    double alone = 0;
    {
        Serve serve(program, dir, cradles, 1, "alone", s.cpus);
        std::vector<double> runs;
        for (int run = 0; run < 3; ++run) runs.push_back(UploadAll(cradles, 1, records)[0]);
        std::sort(runs.begin(), runs.end());
        alone = runs[1];
        std::printf("one port alone: %.1f records/s (%.3f of the wire limit; median of %.1f %.1f %.1f)\n", alone,
                    alone / wireLimit, runs[0], runs[1], runs[2]);
    }

    Serve serve(program, dir, cradles, s.ports, "all", s.cpus);
    const std::vector<long> pids = ServeProcesses(*serve.process, serve.journal);
    usleep(1000000);  // every worker is waiting for its terminal by now
    double before = ServeSeconds(pids);
    auto start = Clock::now();
    usleep(static_cast<useconds_t>(s.waitSeconds) * 1000000u);
    double cpu = ServeSeconds(pids) - before;
    double wall = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("waiting: %.2f%% of one core (%.3f s processor time in %.1f s, %zu processes)\n",
                100.0 * cpu / wall, cpu, wall, pids.size());

    before = ServeSeconds(pids);
    start = Clock::now();
    double spreadMs = 0;
    const std::vector<double> rates = UploadAll(cradles, s.ports, records, &spreadMs);
    cpu = ServeSeconds(pids) - before;
    wall = std::chrono::duration<double>(Clock::now() - start).count();
    double slowest = rates[0], fastest = rates[0];
    for (size_t i = 0; i < rates.size(); ++i) {
        std::printf("port %zu: %.1f records/s (%.4f of one port alone)\n", i + 1, rates[i], rates[i] / alone);
        slowest = std::min(slowest, rates[i]);
        fastest = std::max(fastest, rates[i]);
    }
    std::printf("transferring: %.2f%% of one core (%.3f s processor time in %.1f s)\n", 100.0 * cpu / wall, cpu,
                wall);
    std::printf("slowest port %.4f, fastest %.4f of one port alone; the transfers began within %.0f ms\n",
                slowest / alone, fastest / alone, spreadMs);

    // Many small uploads on one port: the worker's memory stays flat.
    if (s.soakUploads > 0) {
        const std::vector<testing::JournalLine> started = testing::JournalOf(serve.journal, "COM1", "WORKER_STARTED");
        const long worker = std::atol(started.back().note.c_str() + 4);
        const std::vector<std::string> few = Records("S", 10, s.size);
        UploadAll(cradles, 1, few);
        const long before = ResidentKiB(worker);
        for (int n = 1; n < s.soakUploads; ++n) UploadAll(cradles, 1, few);
        testing::WaitUntil([&] {
            return testing::JournalOf(serve.journal, "COM1", "OK").size() >= static_cast<size_t>(s.soakUploads) + 1;
        });
        std::printf("%d uploads of 10 records on one port: worker resident %ld KiB after the first, %ld KiB after the "
                    "last; %zu files filed\n",
                    s.soakUploads, before, ResidentKiB(worker), testing::FilesIn(dir.File("all-1")).size());
    }
    return 0;
}
