// Supervising the workers of rukht serve.
#include "serve/serve_supervisor.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "serve/serve_jobs.h"
#include "serve/serve_journal.h"
#include "platform/process.h"

namespace rukht::cli {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A worker that lived this long before it died starts again after the first back-off.
constexpr milliseconds kSteadyRun{60000};
// The cap on the doubling back-off. Both places that use it take the larger of this and restartMs,
// so a longer configured delay is never shortened by it.
constexpr uint32_t kLongestBackoffMs = 300000;

// One job and the process that runs it. With id 0 and not retiring, the slot waits for startAt; a
// retiring slot stays only while its process lives, because that process may still hold the port
// or device.
struct WorkerSlot {
    ServeJob job;
    ProcessId id = 0;           // 0: not running
    bool retiring = false;      // its line left the jobs file: it is stopping for good
    Clock::time_point startAt;  // when it is (re)started
    Clock::time_point startedAt;
    // The last delay used, 0 until the first death or failed start. A successful start leaves it
    // alone; TakeEnded decides from the worker's lifetime whether it grows or begins again.
    uint32_t backoffMs = 0;
};

std::string Plural(long n, const char *word) { return std::to_string(n) + " " + word + (n == 1 ? "" : "s"); }

class Supervisor {
  public:
    explicit Supervisor(const SupervisorSettings &settings) : settings_(settings), journal_(settings.journal) {}
    int Run();

  private:
    // Port 0 marks entries about the serve as a whole rather than one worker.
    void Journal(int port, const std::string &result, const std::string &note) const {
        JournalEntry entry;
        entry.port = port;
        entry.result = result;
        entry.note = note;
        journal_.Append(entry);
    }
    bool Read(std::vector<ServeJob> *jobs, bool reload);
    void Start(WorkerSlot *slot);
    void StartDue();
    // Milliseconds until the next start is due; -1: none is waiting.
    long NextStartIn() const;
    void TakeEnded();
    void Reload();
    void StopAll();
    bool Blocked(const WorkerSlot &slot) const;

    // Held by reference: the caller's settings must outlive the supervisor.
    const SupervisorSettings &settings_;
    const cli::Journal journal_;
    std::vector<WorkerSlot> slots_;
};

// Prints every problem to stderr. When it returns false, *jobs is already overwritten, so callers
// must not use it.
bool Supervisor::Read(std::vector<ServeJob> *jobs, bool reload) {
    std::vector<JobProblem> problems;
    *jobs = ReadJobs(settings_.jobs, &problems);
    if (!reload) CheckStagingFolders(*jobs, &problems);  // on a reload they are this serve's workers'
    for (const JobProblem &problem : problems)
        std::fprintf(stderr, "rukht serve: %s\n", problem.Format(settings_.jobs).c_str());
    if (!HasErrors(problems)) return true;
    if (reload) {
        // Only the first problem that is not a warning goes into the journal; the others are on
        // stderr.
        for (const JobProblem &problem : problems)
            if (!problem.warning) {
                Journal(0, "RELOAD_REFUSED", problem.Format(settings_.jobs) + "; the jobs before go on");
                break;
            }
    }
    return false;
}

// Expects a slot without a process. It never touches slots_ itself, so StartDue may call it while
// iterating.
void Supervisor::Start(WorkerSlot *slot) {
    const ServeJob &job = slot->job;
    std::vector<std::string> arguments = {
        settings_.program,
        "serve",
        "--worker",
        "--parent",
        std::to_string(ThisProcess()),
        "--journal",
        settings_.journal,
        "--retry",
        std::to_string(settings_.retryMs),
        "--restart-delay",
        std::to_string(settings_.restartMs),
    };
    if (!settings_.processors.empty()) arguments.insert(arguments.end(), {"--cpus", settings_.processors});
    // The positional arguments come last, after every option: port, device, settings file, folder.
    arguments.insert(arguments.end(), {std::to_string(job.port), job.device, job.settings, job.folder});
    slot->id = StartProcess(settings_.program, arguments);
    slot->startedAt = Clock::now();
    if (slot->id == 0) {  // as if it had died at once
        // With restartMs 1000, failed starts in a row wait 1000, 2000, 4000 ms and so on. The max
        // lifts the first failure from 0 to restartMs.
        slot->backoffMs = std::min<uint32_t>(std::max(slot->backoffMs * 2, settings_.restartMs),
                                             std::max(kLongestBackoffMs, settings_.restartMs));
        slot->startAt = Clock::now() + milliseconds(slot->backoffMs);
        Journal(job.port, "WORKER_DIED",
                "could not be started; tried again in " + std::to_string(slot->backoffMs) + " ms");
        return;
    }
    Journal(job.port, "WORKER_STARTED",
            "pid " + std::to_string(slot->id) + ", " + job.device +
                (settings_.processors.empty() ? "" : ", on processor " + settings_.processors));
}

// A new worker waits while a retiring one still holds its port or device.
bool Supervisor::Blocked(const WorkerSlot &slot) const {
    for (const WorkerSlot &other : slots_)
        if (other.retiring && other.id != 0 && (other.job.port == slot.job.port || other.job.device == slot.job.device))
            return true;
    return false;
}

void Supervisor::StartDue() {
    const Clock::time_point now = Clock::now();
    for (WorkerSlot &slot : slots_)
        if (slot.id == 0 && !slot.retiring && slot.startAt <= now && !Blocked(slot)) Start(&slot);
}

// Blocked slots are left out: one that is due would give 0 and keep the loop spinning. The end of
// the retiring worker wakes the loop instead.
long Supervisor::NextStartIn() const {
    long next = -1;
    const Clock::time_point now = Clock::now();
    for (const WorkerSlot &slot : slots_) {
        if (slot.id != 0 || slot.retiring || Blocked(slot)) continue;
        // The cast drops fractions, so 1 ms is added to wake after the start is due, not just
        // before: 2.7 ms left gives 3. An overdue start gives 0.
        const long in = std::max<long>(
            0, static_cast<long>(std::chrono::duration_cast<milliseconds>(slot.startAt - now).count()) + 1);
        if (next < 0 || in < next) next = in;
    }
    return next;
}

void Supervisor::TakeEnded() {
    EndedProcess ended;
    // Takes every process that has ended, since one wake-up may stand for several.
    while (TakeEndedProcess(&ended)) {
        auto slot = std::find_if(slots_.begin(), slots_.end(), [&](const WorkerSlot &s) { return s.id == ended.id; });
        if (slot == slots_.end()) continue;
        slot->id = 0;
        if (slot->retiring) {
            // Erasing invalidates the iterator, so nothing below may use it. It also unblocks a
            // new worker on the same port or device, which the StartDue after this call starts.
            slots_.erase(slot);
            continue;
        }
        const bool steady = Clock::now() - slot->startedAt >= kSteadyRun;
        // With restartMs 1000, quick deaths wait 1000, 2000, 4000 up to 256000 and then 300000 ms;
        // one after a run of 60 s or more waits 1000 again. The exit status plays no part, so a
        // worker that refused its job is tried again too.
        slot->backoffMs = steady || slot->backoffMs == 0
                              ? settings_.restartMs
                              : std::min<uint32_t>(slot->backoffMs * 2,
                                                   std::max(kLongestBackoffMs, settings_.restartMs));
        slot->startAt = Clock::now() + milliseconds(slot->backoffMs);
        const std::string how = ended.signalled ? "killed by signal " + std::to_string(ended.code)
                                                : "exit status " + std::to_string(ended.code);
        Journal(slot->job.port, "WORKER_DIED",
                "pid " + std::to_string(ended.id) + " " + how + "; started again in " +
                    std::to_string(slot->backoffMs) + " ms");
    }
}

// Compares the slots with the new list: equal jobs keep their process and back-off, the rest
// retire, and unmatched jobs get new slots. A refused file changes nothing.
void Supervisor::Reload() {
    std::vector<ServeJob> jobs;
    if (!Read(&jobs, true)) return;
    long kept = 0, started = 0, retired = 0;
    for (WorkerSlot &slot : slots_) {
        // Already stopping. If its line has come back, the job gets a new slot below, which
        // Blocked holds until this process ends.
        if (slot.retiring) continue;
        if (std::find(jobs.begin(), jobs.end(), slot.job) != jobs.end()) {
            ++kept;
            continue;
        }
        slot.retiring = true;
        ++retired;
        if (slot.id != 0) StopProcess(slot.id, ProcessStop::Ask);
    }
    // A retiring slot without a process would never be reported as ended, so TakeEnded could not
    // remove it.
    slots_.erase(
        std::remove_if(slots_.begin(), slots_.end(), [](const WorkerSlot &s) { return s.retiring && s.id == 0; }),
        slots_.end());
    for (const ServeJob &job : jobs) {
        const bool running = std::any_of(slots_.begin(), slots_.end(),
                                         [&](const WorkerSlot &s) { return !s.retiring && s.job == job; });
        if (running) continue;
        WorkerSlot slot;
        slot.job = job;
        slot.startAt = Clock::now();
        slots_.push_back(slot);
        ++started;
    }
    Journal(0, "RELOADED",
            settings_.jobs + ": " + Plural(kept, "job") + " kept, " + std::to_string(retired) + " stopped, " +
                std::to_string(started) + " new");
}

// Asks all workers to stop, retiring ones included, waits up to stopWaitMs, then forces the rest.
// StartDue is not called from here on, so nothing is restarted.
void Supervisor::StopAll() {
    long running = 0;
    for (WorkerSlot &slot : slots_)
        if (slot.id != 0 && StopProcess(slot.id, ProcessStop::Ask)) ++running;
    const Clock::time_point deadline = Clock::now() + milliseconds(settings_.stopWaitMs);
    auto anyRunning = [&] {
        return std::any_of(slots_.begin(), slots_.end(), [](const WorkerSlot &s) { return s.id != 0; });
    };
    while (anyRunning() && Clock::now() < deadline) {
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
        // The deadline may pass between the loop's test and this line; a negative rest cast to
        // uint32_t would become a wait of weeks, hence at least 1 ms.
        WaitControlEvent(static_cast<uint32_t>(std::max<long long>(1, left)));
        EndedProcess ended;
        while (TakeEndedProcess(&ended))
            for (WorkerSlot &slot : slots_)
                if (slot.id == ended.id) slot.id = 0;
    }
    std::string forced;
    for (WorkerSlot &slot : slots_) {
        if (slot.id == 0) continue;
        StopProcess(slot.id, ProcessStop::Force);
        forced += " COM" + std::to_string(slot.job.port);
    }
    EndedProcess ended;
    // No deadline here: the stop is journaled only once every forced process has been collected.
    while (anyRunning()) {
        WaitControlEvent(100);
        while (TakeEndedProcess(&ended))
            for (WorkerSlot &slot : slots_)
                if (slot.id == ended.id) slot.id = 0;
    }
    Journal(0, "SERVE_STOPPED",
            Plural(running, "worker") + " stopped" + (forced.empty() ? "" : "; ended by force:" + forced));
}

int Supervisor::Run() {
    // Comes before the first worker starts, so that no stop request or worker's end goes
    // unnoticed.
    if (!CatchControlEvents(true, true)) {
        std::fprintf(stderr, "rukht serve: cannot take the stop and reload signals\n");
        return 1;
    }
    std::vector<ServeJob> jobs;
    if (!Read(&jobs, false)) {
        std::fprintf(stderr, "rukht serve: %s refused; nothing started\n", settings_.jobs.c_str());
        return 1;
    }
    // Begun only after the jobs are accepted, so a refused start writes no entry.
    if (!journal_.Begin()) {
        std::fprintf(stderr, "rukht serve: cannot write the journal %s\n", settings_.journal.c_str());
        return 1;
    }
    Journal(0, "SERVE_STARTED", settings_.jobs + ": " + Plural(static_cast<long>(jobs.size()), "job"));
    for (const ServeJob &job : jobs) {
        WorkerSlot slot;
        slot.job = job;
        slot.startAt = Clock::now();
        slots_.push_back(slot);
    }
    StartDue();
    for (;;) {
        const long next = NextStartIn();
        // With no start pending, the wait is the longest the type allows; a wait that runs out
        // only goes round the loop.
        switch (WaitControlEvent(next < 0 ? UINT32_MAX : static_cast<uint32_t>(next))) {
        case ControlEvent::Stop: StopAll(); return 0;
        case ControlEvent::Reload: Reload(); break;
        case ControlEvent::ChildEnded: TakeEnded(); break;
        case ControlEvent::None: break;
        }
        // Runs after every event, since a back-off may have run out, a reload added slots or a
        // retiring worker freed its port.
        StartDue();
    }
}

}  // namespace

int RunSupervisor(const SupervisorSettings &settings) { return Supervisor(settings).Run(); }

}  // namespace rukht::cli
