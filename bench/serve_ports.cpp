// rukht serve with many ports at once against one port alone, and both against C programs on
// the same kind of line: simulated terminals (in this process) on pseudo-terminals paced like a
// serial wire, each uploading RECORDS records of SIZE bytes at BAUD bit/s.
//
//   build/bench_serve_ports [PORTS [RECORDS [BAUD [SIZE [WAIT_S [SOAK [CPUS [ROUNDS]]]]]]]]
//                                        defaults 8 1000 115200 60 10 0, CPUS the serve's own, 3
//
// CPUS is passed to the serve as its --cpus (all: the workers wherever the system puts them).
// Two serves run throughout, one with one job and one with PORTS jobs, each on lines of its own,
// and the C programs on lines of their own again. While every worker waits for its terminal, the
// processor time of the PORTS serve (supervisor and workers, from /proc) over WAIT_S seconds.
// Then ROUNDS rounds, in each one after the other:
// 1. one port alone: the ideal program (bench_ideal_pc upload: it answers every line 2 ms after
//    its last byte and does nothing else) takes an upload, then the one-job serve;
// 2. PORTS ports at once: the PORTS serve's terminals all start their uploads at once; each
//    port's rate and the serve's processor time during the transfers, per record;
// 3. PORTS ideal programs at once, then PORTS minimal programs at once (bench_ideal_pc store:
//    the least processor work a host that writes every record to a file before its "ACK" can
//    do, 7 system calls a record), each minimal program on the processors its port's worker may
//    use: their rates, and the minimal programs' processor time per record.
// Each round's figures stand beside their peers of the same round; the last lines give the
// minimum and the median over the rounds. With SOAK > 0, port 1 of the PORTS serve then takes
// SOAK uploads of 10 records, one after the other, and the worker's resident memory after the
// first and after the last is shown.
// A port's rate is its records over the time from the terminal's file name to the host's
// answer to "END", taken from the line as the terminal saw it, for the serve and the programs
// alike. The wire limit is what the wire itself allows: each record is a frame of SIZE + 6
// bytes and a 4-byte answer at 10 bits a byte, plus the 2 ms the host leaves before each
// write: 1 / ((SIZE + 10) * 10 / BAUD + 0.002).
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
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
    int rounds = 3;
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
        if (entry.from == sim::Side::Terminal && !entry.bytes.empty() && entry.bytes.back() == '\r') ++lines;
        if (entry.from == sim::Side::Host) last = Clock::now();
    }
    // The terminal answers only a request made after it began: what a serve's worker asked
    // before (twice a second, until it stopped) is dropped.
    void Upload(const std::vector<std::string> &records) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            first = last = Clock::time_point{};
        }
        lines = 0;
        armed = true;
        terminal->Start(testing::FreshUpload(testing::UploadOf("BENCH", records)));
    }
    double Seconds() {
        std::lock_guard<std::mutex> lock(mutex);
        return std::chrono::duration<double>(last - first).count();
    }

    std::unique_ptr<sim::Terminal> terminal;
    std::atomic<bool> armed{false};
    std::atomic<long> lines{0};  // the terminal's lines of the transfer so far: its file name, the records, "END"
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

// Lines of the same kind, by port from 1.
using Lines = std::vector<Cradle *>;

struct Serve {
    Serve(const std::string &program, ServeFolder &dir, const Lines &lines, const std::string &name,
          const std::string &cpus)
        : journal(dir.File(name + ".journal")) {
        std::string jobs;
        for (size_t i = 0; i < lines.size(); ++i)
            jobs += std::to_string(i + 1) + " " + lines[i]->terminal->DevicePath() + " up.RHS " +
                    dir.Folder(name + "-" + std::to_string(i + 1)) + "\n";
        testing::WriteText(dir.File(name + ".jobs"), jobs);
        std::vector<std::string> arguments{"--journal", journal, dir.File(name + ".jobs")};
        if (!cpus.empty()) arguments.insert(arguments.begin(), {"--cpus", cpus});
        process = std::make_unique<ServeProgram>(arguments, dir.File(name + ".out"), program);
        testing::WaitUntil([&] { return ServeProcesses(*process, journal).size() == lines.size() + 1; });
        pids = ServeProcesses(*process, journal);
    }
    std::string journal;
    std::unique_ptr<ServeProgram> process;
    std::vector<long> pids;
};

// Waits for the uploads under way on `lines`; returns each port's records per second, and in
// *spreadMs how far apart the transfers began.
std::vector<double> WaitForUploads(const Lines &lines, size_t records, double *spreadMs = nullptr) {
    std::vector<double> rates;
    for (size_t i = 0; i < lines.size(); ++i) {
        Cradle &cradle = *lines[i];
        if (!cradle.terminal->WaitDone(600000) || !cradle.terminal->Failure().empty()) {
            std::fprintf(stderr, "port %zu: %s\n", i + 1, cradle.terminal->Failure().c_str());
            std::exit(1);
        }
        rates.push_back(static_cast<double>(records) / cradle.Seconds());
    }
    if (spreadMs != nullptr) {
        Clock::time_point earliest = lines[0]->first, latest = lines[0]->first;
        for (const Cradle *cradle : lines) {
            earliest = std::min(earliest, cradle->first);
            latest = std::max(latest, cradle->first);
        }
        *spreadMs = std::chrono::duration<double, std::milli>(latest - earliest).count();
    }
    return rates;
}

// Runs uploads on `lines` at once (each terminal answers its worker's next request for a
// file, which comes twice a second).
std::vector<double> UploadAll(const Lines &lines, const std::vector<std::string> &records, double *spreadMs = nullptr) {
    for (Cradle *cradle : lines) cradle->Upload(records);
    return WaitForUploads(lines, records.size(), spreadMs);
}

// The records of the uploads under way on `lines` whose terminals have sent them so far.
long SentRecords(const Lines &lines) {
    long sent = 0;
    for (const Cradle *cradle : lines) sent += std::max(0L, cradle->lines.load() - 1);  // less the file name
    return sent;
}

// Waits until `holds` is true of the terminals' line counts.
void WaitForLines(const Lines &lines, const std::function<bool(long fewest, long most)> &holds) {
    for (;;) {
        long fewest = lines[0]->lines, most = fewest;
        for (const Cradle *cradle : lines) {
            fewest = std::min(fewest, cradle->lines.load());
            most = std::max(most, cradle->lines.load());
        }
        if (holds(fewest, most)) return;
        usleep(10000);
    }
}

// The processors each port's worker may run on, to start the minimal program of the port on
// the same ones: the processor time of a wake-up depends on where it happens.
std::vector<cpu_set_t> WorkerPlacement(const Serve &serve, size_t ports) {
    std::vector<cpu_set_t> placement(ports);
    for (size_t port = 1; port <= ports; ++port) {
        cpu_set_t &set = placement[port - 1];
        const std::vector<testing::JournalLine> started = testing::JournalOf(
            serve.journal, "COM" + std::to_string(port), "WORKER_STARTED");
        if (started.empty() || sched_getaffinity(std::atol(started.back().note.c_str() + 4), sizeof set, &set) != 0)
            sched_getaffinity(0, sizeof set, &set);
    }
    return placement;
}

// What the C programs on `lines` did at once: each port's rate, and in store mode each one's
// processor time and system calls per record as the program counted them.
struct ProgramRuns {
    std::vector<double> rates;
    std::vector<double> cpuMicrosPerRecord;
    std::vector<double> callsPerRecord;
};

// Starts the program on each of `lines`, whose terminals have begun their uploads: `mode`
// "upload" (the ideal program) or "store" (the minimal program, into a file of `dir`);
// `placement`: where each port's program runs (null: wherever the system puts it).
std::vector<FILE *> StartPrograms(const std::string &program, const std::string &mode, ServeFolder &dir,
                                  const Lines &lines, const std::vector<std::string> &records, uint32_t baud,
                                  const std::vector<cpu_set_t> *placement) {
    usleep(100000);  // past the terminals' dropping of earlier requests
    cpu_set_t own;
    sched_getaffinity(0, sizeof own, &own);
    std::vector<FILE *> hosts;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string command = program + " " + mode + " " + lines[i]->terminal->DevicePath() + " " +
                              std::to_string(baud);
        command += mode == "store" ? " " + dir.File("minimal-" + std::to_string(i + 1) + ".csv") + " " +
                                         std::to_string(records.size())
                                   : " " + std::to_string(records.size()) + " " + std::to_string(records[0].size());
        // A started program keeps the processors of the thread that started it.
        if (placement != nullptr) sched_setaffinity(0, sizeof(cpu_set_t), &(*placement)[i]);
        hosts.push_back(popen(command.c_str(), "r"));
    }
    sched_setaffinity(0, sizeof own, &own);
    return hosts;
}

// Waits for the programs' uploads and reads what each program said.
ProgramRuns FinishPrograms(const std::vector<FILE *> &hosts, const Lines &lines, size_t records) {
    ProgramRuns runs;
    runs.rates = WaitForUploads(lines, records);
    for (FILE *host : hosts) {
        char out[512] = "";
        double cpu = 0, calls = 0;
        const char *cpuAt = host && std::fgets(out, sizeof out, host) ? std::strstr(out, "cpu ") : nullptr;
        if (cpuAt != nullptr && std::sscanf(cpuAt, "cpu %lf us/record, %lf calls/record", &cpu, &calls) == 2) {
            runs.cpuMicrosPerRecord.push_back(cpu);
            runs.callsPerRecord.push_back(calls);
        }
        if (host == nullptr || pclose(host) != 0) {
            std::fprintf(stderr, "bench_ideal_pc failed: %s", out);
            std::exit(1);
        }
    }
    return runs;
}

ProgramRuns RunPrograms(const std::string &program, const std::string &mode, ServeFolder &dir, const Lines &lines,
                        const std::vector<std::string> &records, uint32_t baud,
                        const std::vector<cpu_set_t> *placement = nullptr) {
    for (Cradle *cradle : lines) cradle->Upload(records);
    return FinishPrograms(StartPrograms(program, mode, dir, lines, records, baud, placement), lines, records.size());
}

// What the serve did while its terminals uploaded at once.
struct ServeRun {
    std::vector<double> rates;
    double spreadMs = 0;
    double share = 0;            // its processor time over the whole of the transfers, % of one core
    double microsPerRecord = 0;  // its processor time a record, see below
};

// The serve's transfers on `lines`; `alongside` runs once they have all begun. The processor
// time a record is taken while every terminal is past its first tenth of the records and none
// has come to its last tenth, as the minimal programs take theirs: what a transfer does once
// (the line's opening, the filing) is left out of both.
ServeRun RunServe(const Serve &serve, const Lines &lines, const std::vector<std::string> &records,
                  const std::function<void()> &alongside = {}) {
    ServeRun run;
    const long tenth = std::max(1L, static_cast<long>(records.size()) / 10);
    const long last = static_cast<long>(records.size()) - tenth;
    const double before = ServeSeconds(serve.pids);
    const auto start = Clock::now();
    for (Cradle *cradle : lines) cradle->Upload(records);
    if (alongside) {
        WaitForLines(lines, [](long fewest, long) { return fewest > 0; });
        alongside();
    }
    WaitForLines(lines, [&](long fewest, long) { return fewest > tenth; });
    const double windowStarts = ServeSeconds(serve.pids);
    const long sentBefore = SentRecords(lines);
    WaitForLines(lines, [&](long, long most) { return most > last; });
    const double windowCpu = ServeSeconds(serve.pids) - windowStarts;
    const long windowRecords = SentRecords(lines) - sentBefore;
    run.rates = WaitForUploads(lines, records.size(), &run.spreadMs);
    const double cpu = ServeSeconds(serve.pids) - before;
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    run.share = 100.0 * cpu / wall;
    run.microsPerRecord = windowRecords > 0 ? 1e6 * windowCpu / static_cast<double>(windowRecords) : 0;
    return run;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double Min(const std::vector<double> &values) {
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

double Max(const std::vector<double> &values) {
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

double Mean(const std::vector<double> &values) {
    double sum = 0;
    for (double value : values) sum += value;
    return values.empty() ? 0 : sum / static_cast<double>(values.size());
}

// One round's figures (see the top).
struct Round {
    double idealAlone = 0, serveAlone = 0;
    std::vector<double> idealRates, minimalRates;
    ServeRun serve, serveBeside;
    double minimalMicrosPerRecord = 0, minimalBesideMicros = 0, minimalCalls = 0;
};

Round RunRound(const Settings &s, const std::string &hostProgram, ServeFolder &dir, const Lines &aloneLine,
               const Serve &many, const Lines &manyLines, const Lines &programLines,
               const std::vector<std::string> &records) {
    Round round;
    const Lines programAlone{programLines[0]};
    round.idealAlone = RunPrograms(hostProgram, "upload", dir, programAlone, records, s.baud).rates[0];
    round.serveAlone = UploadAll(aloneLine, records)[0];
    round.serve = RunServe(many, manyLines, records);
    round.idealRates = RunPrograms(hostProgram, "upload", dir, programLines, records, s.baud).rates;
    const std::vector<cpu_set_t> placement = WorkerPlacement(many, manyLines.size());
    const ProgramRuns minimal = RunPrograms(hostProgram, "store", dir, programLines, records, s.baud, &placement);
    round.minimalRates = minimal.rates;
    round.minimalMicrosPerRecord = Mean(minimal.cpuMicrosPerRecord);
    round.minimalCalls = Median(minimal.callsPerRecord);
    // Side by side: the serve's transfers and the minimal programs' at the same time, on the
    // same processors, so that both meet the same load on them.
    std::vector<FILE *> hosts;
    round.serveBeside = RunServe(many, manyLines, records, [&] {
        for (Cradle *cradle : programLines) cradle->Upload(records);
        hosts = StartPrograms(hostProgram, "store", dir, programLines, records, s.baud, &placement);
    });
    round.minimalBesideMicros = Mean(FinishPrograms(hosts, programLines, records.size()).cpuMicrosPerRecord);
    return round;
}

void PrintRound(int n, const Round &r, double wireLimit) {
    const double idealAtOnce = Median(r.idealRates);
    std::printf("round %d\n", n);
    std::printf(
        "  one port alone: ideal program %.1f records/s (%.3f of the wire limit), serve %.1f/s: %.4f of the "
        "ideal\n",
        r.idealAlone, r.idealAlone / wireLimit, r.serveAlone, r.serveAlone / r.idealAlone);
    std::printf("  serve, each port at once:");
    for (double rate : r.serve.rates) std::printf(" %.1f", rate);
    std::printf(" records/s (began within %.0f ms)\n", r.serve.spreadMs);
    std::printf(
        "  ideal programs at once: median port %.1f records/s (%.1f to %.1f); serve's slowest port %.4f, "
        "median %.4f of it\n",
        idealAtOnce, Min(r.idealRates), Max(r.idealRates), Min(r.serve.rates) / idealAtOnce,
        Median(r.serve.rates) / idealAtOnce);
    std::printf("  minimal programs at once: median port %.1f records/s, %.2f system calls a record\n",
                Median(r.minimalRates), r.minimalCalls);
    std::printf(
        "  processor time a record: serve %.1f us (%.2f%% of one core while transferring), minimal programs "
        "%.1f us: %.3f\n",
        r.serve.microsPerRecord, r.serve.share, r.minimalMicrosPerRecord,
        r.serve.microsPerRecord / r.minimalMicrosPerRecord);
    std::printf("  side by side: serve %.1f us, minimal programs %.1f us: %.3f (serve's slowest port %.1f/s)\n",
                r.serveBeside.microsPerRecord, r.minimalBesideMicros,
                r.serveBeside.microsPerRecord / r.minimalBesideMicros, Min(r.serveBeside.rates));
}

// The minimum and the median over the rounds of one figure.
void PrintSpread(const char *what, const std::vector<Round> &rounds, const std::function<double(const Round &)> &of,
                 const char *format) {
    std::vector<double> values;
    for (const Round &round : rounds) values.push_back(of(round));
    std::printf("%-58s", what);
    for (double value : values) std::printf(format, value);
    std::printf("  | min ");
    std::printf(format, Min(values));
    std::printf(", median ");
    std::printf(format, Median(values));
    std::printf("\n");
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
    if (argc > 8) s.rounds = std::atoi(argv[8]);
    if (s.ports < 1 || s.ports > 8 || s.records < 1 || s.baud == 0 || s.size < 8 || s.waitSeconds < 1 || s.rounds < 1) {
        std::fprintf(stderr,
                     "usage: bench_serve_ports [PORTS 1..8 [RECORDS [BAUD [SIZE [WAIT_S [SOAK [CPUS [ROUNDS]]]]]]]]\n");
        return 2;
    }
    if (s.cpus == "default") s.cpus.clear();  // a placeholder for the serve's own, to give ROUNDS
    const std::string program = ProgramBeside(argv[0], "rukht");
    const std::string hostProgram = ProgramBeside(argv[0], "bench_ideal_pc");
    ServeFolder dir;
    testing::WriteUploadJob(dir.File("up.RHS"));
    std::vector<std::unique_ptr<Cradle>> cradles;
    for (int i = 0; i < 2 * s.ports + 1; ++i) cradles.push_back(std::make_unique<Cradle>(s.baud));
    Lines manyLines, programLines;
    for (int i = 0; i < s.ports; ++i) {
        manyLines.push_back(cradles[static_cast<size_t>(i)].get());
        programLines.push_back(cradles[static_cast<size_t>(s.ports + i)].get());
    }
    const Lines aloneLine{cradles.back().get()};
    const std::vector<std::string> records = Records("R", s.records, s.size);
    const double wireLimit = 1.0 / (static_cast<double>(s.size + 10) * 10.0 / s.baud + 0.002);
    std::printf("%d ports, %ld records of %ld bytes at %u bit/s; wire limit %.1f records/s; workers on %s; %d rounds\n",
                s.ports, s.records, s.size, s.baud, wireLimit,
                s.cpus.empty() ? "the serve's default" : ("--cpus " + s.cpus).c_str(), s.rounds);

    Serve alone(program, dir, aloneLine, "alone", s.cpus);
    Serve many(program, dir, manyLines, "all", s.cpus);
    usleep(1000000);  // every worker is waiting for its terminal by now
    const double before = ServeSeconds(many.pids);
    const auto start = Clock::now();
    usleep(static_cast<useconds_t>(s.waitSeconds) * 1000000u);
    const double cpu = ServeSeconds(many.pids) - before;
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("waiting: %.2f%% of one core (%.3f s processor time in %.1f s, %zu processes)\n", 100.0 * cpu / wall,
                cpu, wall, many.pids.size());
    std::fflush(stdout);

    std::vector<Round> rounds;
    for (int n = 1; n <= s.rounds; ++n) {
        rounds.push_back(RunRound(s, hostProgram, dir, aloneLine, many, manyLines, programLines, records));
        PrintRound(n, rounds.back(), wireLimit);
        std::fflush(stdout);
    }
    std::printf("over the rounds, each round's figure, then the minimum and the median:\n");
    PrintSpread(
        "one port alone, ideal program, records/s", rounds, [](const Round &r) { return r.idealAlone; }, " %.1f");
    PrintSpread(
        "one port alone, serve / ideal", rounds, [](const Round &r) { return r.serveAlone / r.idealAlone; }, " %.4f");
    PrintSpread(
        "at once, ideal programs' median port, records/s", rounds, [](const Round &r) { return Median(r.idealRates); },
        " %.1f");
    PrintSpread(
        "at once, serve's slowest port / ideal median", rounds,
        [](const Round &r) { return Min(r.serve.rates) / Median(r.idealRates); }, " %.4f");
    PrintSpread(
        "processor time a record, serve (us)", rounds, [](const Round &r) { return r.serve.microsPerRecord; }, " %.1f");
    PrintSpread(
        "processor time a record, minimal programs (us)", rounds,
        [](const Round &r) { return r.minimalMicrosPerRecord; }, " %.1f");
    PrintSpread(
        "serve / minimal programs", rounds,
        [](const Round &r) { return r.serve.microsPerRecord / r.minimalMicrosPerRecord; }, " %.3f");
    PrintSpread(
        "side by side, serve (us)", rounds, [](const Round &r) { return r.serveBeside.microsPerRecord; }, " %.1f");
    PrintSpread(
        "side by side, minimal programs (us)", rounds, [](const Round &r) { return r.minimalBesideMicros; }, " %.1f");
    PrintSpread(
        "side by side, serve / minimal programs", rounds,
        [](const Round &r) { return r.serveBeside.microsPerRecord / r.minimalBesideMicros; }, " %.3f");
    PrintSpread(
        "serve while transferring, % of one core", rounds, [](const Round &r) { return r.serve.share; }, " %.2f");

    // Many small uploads on one port: the worker's memory stays flat.
    if (s.soakUploads > 0) {
        const Lines first{manyLines[0]};
        const std::vector<testing::JournalLine> started = testing::JournalOf(many.journal, "COM1", "WORKER_STARTED");
        const long worker = std::atol(started.back().note.c_str() + 4);
        const std::vector<std::string> few = Records("S", 10, s.size);
        const size_t filedBefore = testing::JournalOf(many.journal, "COM1", "OK").size();
        UploadAll(first, few);
        const long firstKiB = ResidentKiB(worker);
        for (int n = 1; n < s.soakUploads; ++n) UploadAll(first, few);
        testing::WaitUntil([&] {
            return testing::JournalOf(many.journal, "COM1", "OK").size() >=
                   filedBefore + static_cast<size_t>(s.soakUploads);
        });
        std::printf(
            "%d uploads of 10 records on one port: worker resident %ld KiB after the first, %ld KiB after the "
            "last; %zu files filed\n",
            s.soakUploads, firstKiB, ResidentKiB(worker), testing::FilesIn(dir.File("all-1")).size());
    }
    return 0;
}
