// Robustness soak of the CSV upload and download against a misbehaving terminal:
//
//   build/transfer_chaos SECONDS [SEED [RUNS]]
//
// runs transfers through a real pseudo-terminal with the simulated terminal on the other side,
// whose lines are damaged at random (sim/line_mutator.h), and a cancel from another thread
// after a random bound. Run k uses the seed SEED + k; a breach prints that seed, and
// `transfer_chaos 0 SEED` runs exactly that transfer again. RUNS stops it after that many runs
// even before the time is up (a fixed set of runs, for the test). After each run it checks:
//   - the call returned within its bound (no hang; the program stops at once on one);
//   - the result is a defined result code and the last message is not empty;
//   - upload: the file holds exactly the records the host acknowledged with "ACK", in order,
//     and the count reported is their number; after a normal end without an early "END", all
//     of the terminal's records;
//   - download: the terminal's records are the file's first records, as many as the count
//     reported (or one more, when the terminal's last answer never reached the host); after a
//     normal end, all of them.
// Exit status: 0 without a breach, 1 with one, 2 on a hang.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "RukHTCom.h"
#include "sim/download_exchange.h"
#include "sim/line_mutator.h"
#include "sim/upload_exchange.h"
#include "support/sim_port.h"

namespace sim = rukht::sim;
using rukht::testing::ReadBytes;
using rukht::testing::SimPort;
using rukht::testing::TempFolder;

namespace {

using Clock = std::chrono::steady_clock;
using Records = std::vector<std::string>;

// How long a cancelled call may take to return, on a loaded machine under the sanitizers.
constexpr int kReturnAfterCancelMs = 4000;

// No title row, overwrite, lines written and read exactly in the terminal's form.
CsvSet Unconverted() {
    CsvSet csv{};
    csv.withtitle = 1;
    csv.openmode = 2;
    csv.textsep = 16;
    csv.textquote = 1;
    return csv;
}

ComSet LineSettings(int crctype, int protocol = 1) {
    ComSet line{};
    line.port = 1;
    line.baud = 1;
    line.mode = 1;
    line.sendcod = 1;
    line.crctype = crctype;
    line.protocol = protocol;
    return line;
}

struct Plan {
    bool upload = true;
    int crctype = 1;
    double rate = 0.1;
    int cancelAfterMs = 3000;
    int protocol = 1;                                      // upload: 2 sends plain lines, whose damage nothing can see
    sim::DownloadAnswer fault = sim::DownloadAnswer::Ack;  // download: the terminal refuses
    long faultAt = 0, faultTimes = 0;                      // record faultAt, faultTimes times
    Records records;
};

std::string RandomField(std::mt19937_64 &random) {
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-. ";
    std::string field;
    const size_t length = 1 + random() % 12;
    for (size_t k = 0; k < length; ++k) field += kChars[random() % (sizeof kChars - 1)];
    if (random() % 8 == 0) field += "\x83\x8A\x83\x93";  // two double-byte characters
    if (field.front() == ' ') field.front() = 'Z';
    if (field.back() == ' ') field.back() = 'Z';
    return field;
}

Plan MakePlan(uint64_t seed) {
    std::mt19937_64 random(seed);
    Plan plan;
    plan.upload = random() % 2 == 0;
    plan.crctype = random() % 4 == 0 ? 2 : 1;
    const double kRates[] = {0.0, 0.03, 0.1, 0.25, 0.5};
    plan.rate = kRates[random() % 5];
    plan.cancelAfterMs = 800 + static_cast<int>(random() % 6000);
    plan.protocol = random() % 5 == 0 ? 2 : 1;
    const size_t count = random() % 26;
    if (random() % 4 == 0 && count > 0) {
        const sim::DownloadAnswer kFaults[] = {sim::DownloadAnswer::Ful, sim::DownloadAnswer::Nak,
                                               sim::DownloadAnswer::Bel};
        plan.fault = kFaults[random() % 3];
        plan.faultAt = 1 + static_cast<long>(random() % count);
        plan.faultTimes = plan.fault == sim::DownloadAnswer::Ful ? -1 : 1 + static_cast<long>(random() % 24);
    }
    for (size_t n = 0; n < count; ++n) {
        std::string record = RandomField(random);
        for (size_t fields = random() % 4; fields > 0; --fields) record += "," + RandomField(random);
        // Now and then a record near the line's limit: an upload frame holds at most 249
        // bytes of text (longer ones cannot arrive whole and are refused); a plain line is
        // cut after 254 bytes and stored so, which no terminal record reaches; a download
        // record stays within 250 here.
        if (random() % 8 == 0) {
            const size_t length = 200 + random() % (plan.upload && plan.protocol == 1 ? 63 : 51);
            while (record.size() < length) record += static_cast<char>('a' + record.size() % 26);
        }
        plan.records.push_back(record);
    }
    return plan;
}

// Cancels the running call once its bound has passed, and again every 100 ms until it
// returns (a cancel before the call armed itself would otherwise be lost).
class Canceller {
  public:
    explicit Canceller(int afterMs) : thread_([this, afterMs] { Run(afterMs); }) {}
    ~Canceller() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    bool cancelled() const { return cancelled_; }

  private:
    void Run(int afterMs) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (changed_.wait_for(lock, std::chrono::milliseconds(afterMs), [this] { return done_; })) return;
        while (!done_) {
            cancelled_ = true;
            RukHTCancelCom();
            changed_.wait_for(lock, std::chrono::milliseconds(100), [this] { return done_; });
        }
    }
    std::mutex mutex_;
    std::condition_variable changed_;
    bool done_ = false;
    std::atomic<bool> cancelled_{false};
    std::thread thread_;
};

// Ends the program when a call does not return within its bound: a hang.
class Watchdog {
  public:
    Watchdog(uint64_t seed, int boundMs) : thread_([this, seed, boundMs] { Run(seed, boundMs); }) {}
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

  private:
    void Run(uint64_t seed, int boundMs) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (changed_.wait_for(lock, std::chrono::milliseconds(boundMs), [this] { return done_; })) return;
        std::printf("BREACH seed %llu: the call did not return within %d ms\n", static_cast<unsigned long long>(seed),
                    boundMs);
        std::fflush(stdout);
        std::_Exit(2);
    }
    std::mutex mutex_;
    std::condition_variable changed_;
    bool done_ = false;
    std::thread thread_;
};

struct Outcome {
    int32_t result = 0, count = 0;
    std::string message;
};

Outcome Status(int32_t result) {
    Outcome outcome;
    outcome.result = result;
    char message[1024] = "";
    RukHTStatusGet(message, nullptr, &outcome.count, nullptr);
    outcome.message = message;
    return outcome;
}

bool IsDefined(int32_t result, bool upload) {
    const int32_t kBoth[] = {0, HTE_FAIL, HTE_OPEN, HTE_FILE, HTE_CANCEL, HTE_TIMEOUT, HTE_FORMAT, HTE_CRC, HTE_PACKET};
    for (int32_t r : kBoth)
        if (result == r) return true;
    if (upload) return result == HTE_WRITE;
    return result == HTE_READ || result == HTR_NAK || result == HTR_BEL || result == HTR_FUL;
}

std::string Hex(int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(value));
    return text;
}

std::string Joined(const Records &records, size_t count) {
    std::string text;
    for (size_t k = 0; k < count && k < records.size(); ++k) text += records[k] + "\r\n";
    return text;
}

long LineCount(const std::string &file) {
    long lines = 0;
    for (size_t at = file.find("\r\n"); at != std::string::npos; at = file.find("\r\n", at + 2)) ++lines;
    return lines;
}

// The call, bounded: cancelled after the plan's bound, a hang after the bound for returning.
template <typename Call>
Outcome RunBounded(uint64_t seed, const Plan &plan, bool *cancelled, Call call) {
    Watchdog watchdog(seed, plan.cancelAfterMs + kReturnAfterCancelMs);
    Canceller canceller(plan.cancelAfterMs);
    const int32_t result = call();
    *cancelled = canceller.cancelled();
    return Status(result);
}

// The terminal takes the host's last bytes (they are in the line already) and acts on them
// before the line goes.
void LetTerminalTakeLastBytes(SimPort &port) {
    port.terminal().WaitTookHostBytes(5000);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    port.terminal().Stop();
}

sim::TerminalOptions LineOptions(const Plan &plan) {
    sim::TerminalOptions options;
    options.checksumType = plan.crctype;
    options.expectTimeoutMs = 6000;  // longer than the host's waits between its tries
    return options;
}

std::string CheckUpload(uint64_t seed, const Plan &plan, std::string *detail) {
    TempFolder folder;
    auto mutator = std::make_shared<sim::RandomLineMutator>(
        seed, plan.rate, sim::RandomLineMutator::Choices{true, true, true, plan.crctype != 2});
    sim::UploadOptions options;
    options.records = plan.records;
    options.announce = sim::Announcement("DATA", static_cast<long>(plan.records.size()));
    options.mutator = mutator;
    options.protocol = plan.protocol;
    SimPort port(sim::UploadScenario(options), LineOptions(plan));
    ComSet line = LineSettings(plan.crctype, plan.protocol);
    const CsvSet csv = Unconverted();
    bool cancelled = false;
    const Outcome outcome = RunBounded(
        seed, plan, &cancelled, [&] { return RukHTUploadCsv(folder.path().c_str(), "UP.CSV", &line, nullptr, &csv); });
    LetTerminalTakeLastBytes(port);

    long acks = 0;
    for (const std::string &host : port.HostLines()) acks += host == "ACK";
    // The first "ACK" acknowledges the file name, the last one of a normal end the "END".
    const long stored = std::max(0L, acks - 1 - (outcome.result == 0 ? 1 : 0));
    const std::string file = ReadBytes(folder.File("UP.CSV"));
    *detail = "upload of " + std::to_string(plan.records.size()) + " records, protocol " +
              std::to_string(plan.protocol) + ", crc " + std::to_string(plan.crctype) + ", rate " +
              std::to_string(plan.rate) + ", result " + Hex(outcome.result) + " \"" + outcome.message + "\", count " +
              std::to_string(outcome.count) + ", acknowledged " + std::to_string(stored) +
              (cancelled ? ", cancelled" : "") + "\nmutations: " + mutator->log() + "\n" + port.Report() + "\nfile:\n" +
              file;

    if (!IsDefined(outcome.result, true)) return "undefined result " + Hex(outcome.result);
    if (outcome.message.empty()) return "empty message";
    if (plan.protocol == 1 && stored > static_cast<long>(plan.records.size()))
        return "more acknowledgements than records";
    if (plan.protocol == 1 || plan.rate == 0) {
        if (file != Joined(plan.records, static_cast<size_t>(stored)))
            return "the file does not hold exactly the acknowledged records";
    } else if (LineCount(file) != stored) {  // plain lines: what came is stored, damaged or not
        return "the file does not hold as many lines as were acknowledged";
    }
    if (outcome.count != stored) return "count differs from the records acknowledged";
    if (outcome.result == 0 && !mutator->endedEarly() && (plan.protocol == 1 || plan.rate == 0) &&
        stored != static_cast<long>(plan.records.size()))
        return "normal end without all records";
    return "";
}

std::string CheckDownload(uint64_t seed, const Plan &plan, std::string *detail) {
    TempFolder folder;
    Records lines;  // the file's non-empty lines are its records
    std::string content;
    std::mt19937_64 random(seed ^ 0x5eed);
    for (const std::string &record : plan.records) {
        if (random() % 10 == 0) content += "\r\n";
        content += record + "\r\n";
        lines.push_back(record);
    }
    std::ofstream(folder.File("DL.CSV"), std::ios::binary) << content;

    auto mutator = std::make_shared<sim::RandomLineMutator>(
        seed, plan.rate, sim::RandomLineMutator::Choices{false, false, false, plan.crctype != 2});
    // A doubled answer comes in one write: one that comes later is taken for the answer to the
    // next record (answers carry no sequence), and a terminal that refuses that record then
    // holds one record less than the count.
    sim::DownloadOptions options;
    options.result = std::make_shared<sim::DownloadResult>();
    options.mutator = mutator;
    options.fault = plan.fault;
    options.faultAt = plan.faultAt;
    options.faultTimes = plan.faultTimes;
    SimPort port(sim::DownloadScenario(options), LineOptions(plan));
    ComSet line = LineSettings(plan.crctype);
    const CsvSet csv = Unconverted();
    bool cancelled = false;
    const std::string path = folder.File("DL.CSV");
    const Outcome outcome = RunBounded(seed, plan, &cancelled,
                                       [&] { return RukHTDownloadCsv("", "", path.c_str(), &line, nullptr, &csv); });
    LetTerminalTakeLastBytes(port);

    const Records &stored = options.result->records;
    std::string storedText;
    for (const std::string &r : stored) storedText += r + "\n";
    *detail = "download of " + std::to_string(lines.size()) + " records, crc " + std::to_string(plan.crctype) +
              ", refusal " + std::to_string(static_cast<int>(plan.fault)) + " at " + std::to_string(plan.faultAt) +
              " x" + std::to_string(plan.faultTimes) + ", rate " + std::to_string(plan.rate) + ", result " +
              Hex(outcome.result) + " \"" + outcome.message + "\", count " + std::to_string(outcome.count) +
              ", terminal stored " + std::to_string(stored.size()) + (cancelled ? ", cancelled" : "") +
              "\nmutations: " + mutator->log() + "\n" + port.Report() + "\nstored:\n" + storedText;

    if (!IsDefined(outcome.result, false)) return "undefined result " + Hex(outcome.result);
    if (outcome.message.empty()) return "empty message";
    if (stored.size() > lines.size() || !std::equal(stored.begin(), stored.end(), lines.begin()))
        return "the terminal holds records that are not the file's first records";
    const auto count = static_cast<size_t>(outcome.count < 0 ? 0 : outcome.count);
    if (stored.size() < count) return "count above the records the terminal stored";
    if (stored.size() > count + 1) return "the terminal stored more than one record beyond the count";
    if (outcome.result == 0 && (stored.size() != lines.size() || count != lines.size()))
        return "normal end without all records";
    return "";
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: transfer_chaos SECONDS [SEED [RUNS]]\n");
        return 64;
    }
    const long seconds = std::strtol(argv[1], nullptr, 10);
    const uint64_t first = argc > 2 ? std::strtoull(argv[2], nullptr, 10)
                                    : static_cast<uint64_t>(Clock::now().time_since_epoch().count()) % 1000000007u;
    const long maxRuns = argc > 3 ? std::strtol(argv[3], nullptr, 10) : 0;
    const bool verbose = std::getenv("TRANSFER_CHAOS_VERBOSE") != nullptr;
    std::printf("transfer_chaos: %ld s from seed %llu\n", seconds, static_cast<unsigned long long>(first));
    std::fflush(stdout);
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    long runs = 0, uploads = 0, breaches = 0;
    for (uint64_t seed = first;; ++seed) {
        const Plan plan = MakePlan(seed);
        std::string detail;
        const std::string breach = plan.upload ? CheckUpload(seed, plan, &detail) : CheckDownload(seed, plan, &detail);
        ++runs;
        uploads += plan.upload;
        if (!breach.empty()) {
            ++breaches;
            std::printf("BREACH seed %llu: %s\n%s\n", static_cast<unsigned long long>(seed), breach.c_str(),
                        detail.c_str());
        } else if (verbose) {
            const size_t second = detail.find('\n', detail.find('\n') + 1);
            std::printf("seed %llu: %s\n", static_cast<unsigned long long>(seed), detail.substr(0, second).c_str());
        }
        std::fflush(stdout);
        if (Clock::now() >= end || runs == maxRuns) break;
    }
    std::printf("transfer_chaos: %ld runs (%ld uploads, %ld downloads), seeds %llu..%llu, %ld breaches\n", runs,
                uploads, runs - uploads, static_cast<unsigned long long>(first),
                static_cast<unsigned long long>(first + runs - 1), breaches);
    return breaches ? 1 : 0;
}
