// One port of rukht serve: wait, upload, file, journal, for ever.
#include "serve/serve_worker.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "RukHTCom.h"
#include "console/console_input.h"
#include "console/console_text.h"
#include "serve/serve_filing.h"
#include "serve/serve_journal.h"
#include "serve/serve_processors.h"
#include "serve/serve_upload_job.h"
#include "platform/calendar.h"
#include "platform/process.h"
#include "settings/setting_values.h"

namespace rukht::cli {
namespace {

namespace fs = std::filesystem;

// Watches, on a thread of its own, for the stop request and, while a transfer runs, for its
// device going away (unplugged: the open line then never answers again). Either cancels the
// transfer; the library's cancel ends it at its next wait. A stop cancels again and again until
// the worker has noticed, so that a request that came between two transfers is not lost to the
// next one starting; a lost device cancels only the transfer under way.
class Watch {
  public:
    Watch(std::string device, uint32_t checkMs)
        : device_(std::move(device)), checkMs_(checkMs), thread_([this] { Run(); }) {}
    ~Watch() {
        finished_ = true;
        thread_.join();
    }
    bool stopRequested() const { return requested_; }
    // Around each transfer; deviceLost() then tells whether the watch cancelled it for that.
    void TransferStarts() {
        std::lock_guard<std::mutex> lock(mutex_);
        inTransfer_ = true;
        deviceLost_ = false;
    }
    void TransferEnded() {
        std::lock_guard<std::mutex> lock(mutex_);
        inTransfer_ = false;
    }
    bool deviceLost() const { return deviceLost_; }
    // Rests up to `milliseconds`, at once awake on a stop request.
    void Rest(uint32_t milliseconds) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return requested_.load(); });
    }

  private:
    using Clock = std::chrono::steady_clock;

    void Run() {
        Clock::time_point nextCheck = Clock::now() + std::chrono::milliseconds(checkMs_);
        while (!finished_) {
            if (requested_) {
                RukHTCancelCom();
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                continue;
            }
            if (WaitControlEvent(deviceLost_ ? 100 : 500) == ControlEvent::Stop) {
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    requested_ = true;
                }
                changed_.notify_all();
                continue;
            }
            std::lock_guard<std::mutex> lock(mutex_);
            if (!inTransfer_) continue;
            if (!deviceLost_ && Clock::now() >= nextCheck) {
                nextCheck = Clock::now() + std::chrono::milliseconds(checkMs_);
                std::error_code error;
                deviceLost_ = !fs::exists(device_, error);
            }
            if (deviceLost_) RukHTCancelCom();  // again until the transfer has ended
        }
    }

    const std::string device_;
    const uint32_t checkMs_;
    std::atomic<bool> requested_{false}, finished_{false}, deviceLost_{false};
    bool inTransfer_ = false;  // guarded by mutex_
    std::mutex mutex_;
    std::condition_variable changed_;
    std::thread thread_;
};

void RemoveQuietly(const std::string &path) {
    std::error_code ignored;
    fs::remove(path, ignored);
}

// Why the worker cannot take uploads for now; journaled once, then looked at quietly.
struct Trouble {
    std::string result;  // DEVICE_UNAVAILABLE, FILING_FAILED
    std::string note;
};

class Worker {
  public:
    explicit Worker(const WorkerSettings &settings) : settings_(settings), journal_(settings.journal) {}
    int Run();
    // From the progress callback: the name the terminal announced is noted beside the staging
    // file as soon as the job's report has it, so that it outlives this worker.
    void NoteAnnouncement();

  private:
    void Journal(const JournalEntry &entry) const { journal_.Append(entry); }
    JournalEntry Entry(const std::string &result, const std::string &note) const {
        JournalEntry entry;
        entry.port = settings_.job.port;
        entry.result = result;
        entry.note = note;
        return entry;
    }
    // Files the staging file into the job's folder; on failure it stays staged, to be filed
    // before the next transfer (nothing else may write the staging file meanwhile).
    void FileStaged(JournalEntry *entry, const std::string &announced, int64_t ended, bool partial);
    bool FileLeftOver(Trouble *trouble);
    void RecoverInterrupted();
    // Files what the transfer left and journals it; `ended` is when it ended.
    void FileTransfer(const std::string &announced, int32_t result, long records, const std::string &note,
                      int64_t ended);
    // One transfer; false when the line or the job's folder cannot be used.
    bool TakeOneUpload(Trouble *trouble);

    const WorkerSettings &settings_;
    const cli::Journal journal_;
    UploadJob upload_;
    std::string staging_, stagedFile_, stagedNote_;
    RukHTJobReport report_{};  // of the transfer under way
    bool noted_ = false;       // its announced name is in the note
    Watch *watch_ = nullptr;
    bool outage_ = false;      // the worker cannot take uploads: journaled once, then looked at quietly
    bool deviceGone_ = false;  // during an outage: the device is not even there
    struct {
        bool pending = false;  // the staging file still waits to be filed
        std::string name;      // its file name part, when it ended and whether it is partial
        int64_t ended = 0;
        bool partial = false;
    } leftOver_;
};

void Worker::FileStaged(JournalEntry *entry, const std::string &announced, int64_t ended, bool partial) {
    std::string error;
    const std::string name = FileNamePart(announced);
    if (FileUpload(stagedFile_, settings_.job.folder, name, upload_.extension, ended, partial, &entry->file, &error))
        return;
    entry->note = error + "; filed before the next transfer" + (entry->note.empty() ? "" : "; " + entry->note);
    leftOver_.pending = true;
    leftOver_.name = name;
    leftOver_.ended = ended;
    leftOver_.partial = partial;
}

bool Worker::FileLeftOver(Trouble *trouble) {
    if (!leftOver_.pending) return true;
    JournalEntry entry = Entry("FILED", "filed after an earlier failure");
    std::string error;
    if (!FileUpload(stagedFile_, settings_.job.folder, leftOver_.name, upload_.extension, leftOver_.ended,
                    leftOver_.partial, &entry.file, &error)) {
        *trouble = {"FILING_FAILED", error + "; no transfer until it is filed"};
        return false;
    }
    leftOver_.pending = false;
    Journal(entry);
    return true;
}

void Worker::FileTransfer(const std::string &announced, int32_t result, long records, const std::string &note,
                          int64_t ended) {
    JournalEntry entry = Entry(result == 0 ? "OK" : ResultName(result), note);
    entry.terminal = JournalName(announced);
    entry.records = records;
    const bool partial = result != 0;
    if (upload_.database_store()) {
        entry.file = ConsoleText(upload_.database);  // the rows are in the job's table
    } else if (fs::exists(stagedFile_)) {
        if (partial && records == 0)
            RemoveQuietly(stagedFile_);  // nothing acknowledged: no file
        else
            FileStaged(&entry, announced, ended, partial);
    }
    Journal(entry);
}

// The one worker of the process, for the progress callback.
Worker *g_worker = nullptr;

void RUKHT_CDECL FollowTransfer(const char *, int32_t, int32_t, int32_t) {
    if (g_worker != nullptr) g_worker->NoteAnnouncement();
}

void Worker::NoteAnnouncement() {
    if (noted_ || report_.announced == 0) return;
    noted_ = true;
    NoteAnnouncedName(stagedNote_, report_.name);
}

// A worker that ended during a transfer (killed, crashed) left its staging file: what it holds
// was acknowledged record by record, so it is filed as a partial upload.
void Worker::RecoverInterrupted() {
    std::string announced;
    const bool file = fs::exists(stagedFile_), named = AnnouncedName(stagedNote_, &announced);
    if (file || named) {
        int64_t ended = FileWrittenAt(file ? stagedFile_ : stagedNote_);
        if (ended < 0) ended = NowSeconds();
        JournalEntry entry = Entry("INTERRUPTED", "the worker ended during this transfer; what it stored is kept");
        entry.terminal = JournalName(announced);
        entry.records = file && upload_.setting.filetype == kFileCsv ? CountLines(stagedFile_) : -1;
        if (upload_.database_store())
            entry.file = ConsoleText(upload_.database);
        else if (file)
            FileStaged(&entry, announced, ended, true);
        Journal(entry);
    }
    if (!leftOver_.pending) RemoveQuietly(stagedNote_);
}

bool Worker::TakeOneUpload(Trouble *trouble) {
    if (!FileLeftOver(trouble)) return false;
    RemoveQuietly(stagedFile_);
    RemoveQuietly(stagedNote_);
    report_ = RukHTJobReport{};
    report_.size = sizeof report_;
    noted_ = false;
    watch_->TransferStarts();
    const int32_t result = RunUploadJob(upload_, ArgumentText(stagedFile_), &report_);
    watch_->TransferEnded();
    const int64_t ended = NowSeconds();
    const bool lost = watch_->deviceLost() && result == HTE_CANCEL;
    const std::string announced = report_.name, message = ConsoleText(report_.message);
    // A transfer began once the terminal announced its file, or once records or a file came of it.
    const bool began = report_.announced != 0 || report_.records > 0 || fs::exists(stagedFile_);
    if (began) {
        const std::string note = lost ? settings_.job.device + " went away during the transfer"
                                      : result == 0 ? "" : message;
        FileTransfer(announced, result, report_.records, note, ended);
    }
    if (!leftOver_.pending) RemoveQuietly(stagedNote_);
    if (lost) {
        *trouble = {"DEVICE_UNAVAILABLE", "it went away while the line was open"};
        return false;
    }
    if (!began) {
        if (result == HTE_CANCEL && watch_->stopRequested()) return true;  // stopped while waiting
        // No transfer began: the line failed (the system's reason when it could not be opened).
        std::string reason;
        char kept[1024] = "";
        if (result == HTE_OPEN && RukHTLastOsError(kept, sizeof kept) != 0) reason = " (" + ConsoleText(kept) + ")";
        *trouble = {"DEVICE_UNAVAILABLE", ResultName(result) + ": " + message + reason};
        return false;
    }
    if (result != 0 && !watch_->stopRequested()) watch_->Rest(settings_.pauseMs);
    return true;
}

int Worker::Run() {
    StopWithParent(settings_.parent);
    // Before any thread starts, so that the watch runs there too.
    if (!settings_.processors.empty() && !RunOnProcessors(settings_.processors))
        std::fprintf(stderr, "rukht serve: the worker of COM%d cannot be kept on processor %s; it runs anywhere\n",
                     settings_.job.port, ProcessorListText(settings_.processors).c_str());
    CatchControlEvents(true, false);  // before any thread starts; a reload means nothing here
    const ServeJob &job = settings_.job;
    std::string problem;
    if (!LoadUploadJob(job, &upload_, &problem) || !CheckUploadJob(job, upload_, &problem)) {
        Journal(Entry("JOB_REFUSED", problem));
        return kWorkerJobRefused;
    }
    RukHTSetPortDevice(job.port, ArgumentText(job.device).c_str());
    staging_ = StagingFolder(job.folder, job.port);
    stagedFile_ = StagingFile(staging_, upload_.extension);
    stagedNote_ = StagingNote(staging_);
    RecoverInterrupted();
    g_worker = this;
    RukHTSetProgressCallback(FollowTransfer);

    Watch watch(job.device, settings_.retryMs);
    watch_ = &watch;
    while (!watch.stopRequested()) {
        if (outage_) {
            if (!fs::exists(job.device)) {
                deviceGone_ = true;
                watch.Rest(settings_.retryMs);
                continue;
            }
            if (deviceGone_) Journal(Entry("DEVICE_FOUND", job.device + " is there again"));
            deviceGone_ = false;
        }
        Trouble trouble;
        if (TakeOneUpload(&trouble)) {
            outage_ = false;
            continue;
        }
        if (!outage_) {
            outage_ = true;
            deviceGone_ = !fs::exists(job.device);
            Journal(Entry(trouble.result, (deviceGone_ ? job.device + " is not there; " : std::string()) +
                                              trouble.note + "; tried again every " +
                                              std::to_string(settings_.retryMs) + " ms"));
        }
        watch.Rest(settings_.retryMs);
    }
    watch_ = nullptr;
    RukHTSetProgressCallback(nullptr);
    g_worker = nullptr;
    return 0;
}

}  // namespace

int RunServeWorker(const WorkerSettings &settings) { return Worker(settings).Run(); }

}  // namespace rukht::cli
