// One port of rukht serve: wait, upload, file, journal, for ever.
#include "serve/serve_worker.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "RukHTCom.h"
#include "console/console_input.h"
#include "console/console_text.h"
#include "serve/serve_filing.h"
#include "serve/serve_journal.h"
#include "serve/serve_kept_records.h"
#include "serve/serve_processors.h"
#include "serve/serve_upload_job.h"
#include "platform/calendar.h"
#include "platform/own_folder.h"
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

bool Exists(const std::string &path) {
    std::error_code ignored;
    return fs::exists(path, ignored);
}

std::string Join(const std::string &first, const std::string &second) {
    return first.empty() ? second : second.empty() ? first : first + "; " + second;
}

std::string Plural(long n, const char *word) { return std::to_string(n) + " " + word + (n == 1 ? "" : "s"); }

// Why the worker cannot take uploads for now; journaled once, then looked at quietly. A fatal
// one ends the worker (its job cannot run here).
struct Trouble {
    std::string result;  // DEVICE_UNAVAILABLE, FOLDER_UNAVAILABLE, FILING_FAILED; JOB_REFUSED
    std::string note;
    bool fatal = false;
};

// What a transfer left in the staging folder to be filed: the store's file, or a workbook
// upload's records that are only in the log yet (and then those records written out as CSV).
enum class Source { Store, Log, Records };
struct Kept {
    std::string announced;  // the name the terminal announced (code page 932)
    int64_t ended = 0;      // when the transfer ended
    bool partial = false;
    Source source = Source::Store;
    long records = -1;  // how many it holds (of the log: the first so many); -1: not known
};

class Worker {
  public:
    explicit Worker(const WorkerSettings &settings) : settings_(settings), journal_(settings.journal) {}
    int Run();
    // From the progress callback, before the library acknowledges a record: the name the
    // terminal announced is noted beside the staging file as soon as the job's report has it
    // (so that it outlives this worker), and a workbook upload's records are made sure of.
    void FollowTransfer();

  private:
    void Journal(const JournalEntry &entry) const { journal_.Append(entry); }
    JournalEntry Entry(const std::string &result, const std::string &note) const {
        JournalEntry entry;
        entry.port = settings_.job.port;
        entry.result = result;
        entry.note = note;
        return entry;
    }
    bool workbook() const { return upload_.setting.filetype == kFileXls; }
    std::string DatabaseTarget() const;
    // The staging folder held by this worker alone: made when it is gone (once the job's folder
    // is there), refused when something else has its name or another worker holds it.
    bool HoldStaging(Trouble *trouble);
    // What is kept, where it lies in the staging folder; whether it is there.
    const std::string &KeptPath(const Kept &kept) const {
        return kept.source == Source::Log ? stagedLog_ : kept.source == Source::Records ? stagedRecords_ : stagedFile_;
    }
    // Files what is kept into the job's folder (a workbook's records from the log written out
    // as CSV first), with the file and its records in *entry; false with *error, when it stays
    // staged.
    bool FileKept(Kept *kept, JournalEntry *entry, std::string *error);
    // Files what is kept, or else leaves it to be filed before the next transfer and says so.
    void FileOrLeave(Kept kept, JournalEntry *entry);
    // Files what an earlier filing left; false while that still fails.
    bool FileLeftOver(Trouble *trouble);
    void RecoverInterrupted();
    // Files what the transfer left and journals it; `ended` is when it ended.
    void FileTransfer(const std::string &announced, int32_t result, long records, const std::string &note,
                      int64_t ended);
    // One transfer; false when the line or the job's folder cannot be used.
    bool TakeOneUpload(Trouble *trouble);
    // Journals the trouble once for the outage it starts or changes.
    void Outage(const Trouble &trouble);
    // A record that cannot be kept must not be acknowledged: the worker ends at once.
    [[noreturn]] void CannotKeep(long record, const std::string &why) const;

    const WorkerSettings &settings_;
    const cli::Journal journal_;
    UploadJob upload_;
    std::string staging_, stagedFile_, stagedNote_, stagedLog_, stagedRecords_;
    OwnFolder folder_;
    RecordLog log_;            // of a workbook upload under way
    RukHTJobReport report_{};  // of the transfer under way
    bool noted_ = false;       // its announced name is in the note
    bool bookGone_ = false;    // the book its store made when it opened is removed
    long kept_ = 0;            // records made sure of
    Watch *watch_ = nullptr;
    bool outage_ = false;  // the worker cannot take uploads: journaled once, then looked at quietly
    std::string outageResult_;
    bool deviceGone_ = false;  // during an outage: the device is not even there
    struct LeftOver : Kept {
        bool pending = false;  // it still waits to be filed
        bool gone = false;     // it was gone at the transfer's end, as the journal said
    } leftOver_;
};

std::string Worker::DatabaseTarget() const {
    const MdbSet &mdb = upload_.setting.mdb;
    return upload_.data_source() ? "DSN=" + ConsoleText(std::string(mdb.dsn, strnlen(mdb.dsn, sizeof mdb.dsn)))
                                 : ConsoleText(upload_.database);
}

bool Worker::HoldStaging(Trouble *trouble) {
    if (folder_.held() && folder_.StillHeld()) return true;
    std::error_code error;
    if (!fs::is_directory(settings_.job.folder, error)) {
        *trouble = {"FOLDER_UNAVAILABLE",
                    "the folder " + settings_.job.folder + " is not there; no transfer until it is"};
        return false;
    }
    std::string reason;
    switch (folder_.Hold(staging_, &reason)) {
    case FolderHold::Held: RecoverInterrupted(); return true;
    case FolderHold::InUse:
        *trouble = {"JOB_REFUSED",
                    "the staging folder " + reason +
                        ": two workers of one port number and folder would mix their records (a serve of another "
                        "jobs file needs port numbers or a folder of its own)",
                    true};
        return false;
    case FolderHold::NotOwn:
        *trouble = {"JOB_REFUSED",
                    "the staging folder " + reason +
                        "; the worker makes its staging folder itself: remove what is there",
                    true};
        return false;
    case FolderHold::Failed: break;
    }
    *trouble = {"FOLDER_UNAVAILABLE", "the staging folder cannot be made: " + reason + "; no transfer until it can"};
    return false;
}

bool Worker::FileKept(Kept *kept, JournalEntry *entry, std::string *error) {
    if (kept->source == Source::Log) {
        std::vector<std::string> records;
        if (!ReadLoggedRecords(stagedLog_, kept->records, &records)) {
            *error = "cannot read the records kept in " + stagedLog_;
            return false;
        }
        if (!WriteRecordsFile(stagedRecords_, records)) {
            *error = "cannot write the " + Plural(static_cast<long>(records.size()), "record") + " kept in " +
                     stagedLog_ + " out as " + stagedRecords_;
            return false;
        }
        kept->source = Source::Records;
        kept->records = static_cast<long>(records.size());
        RemoveQuietly(stagedLog_);
    }
    entry->records = kept->records;
    const char *extension = kept->source == Source::Records ? ".CSV" : upload_.extension;
    return FileUpload(KeptPath(*kept), settings_.job.folder, FileNamePart(kept->announced), extension, kept->ended,
                      kept->partial, &entry->file, error);
}

void Worker::FileOrLeave(Kept kept, JournalEntry *entry) {
    std::string error;
    if (FileKept(&kept, entry, &error)) return;
    entry->file.clear();
    entry->note = Join(entry->note, error + "; filed before the next transfer");
    static_cast<Kept &>(leftOver_) = kept;
    leftOver_.pending = true;
    leftOver_.gone = false;
}

bool Worker::FileLeftOver(Trouble *trouble) {
    if (!leftOver_.pending) return true;
    if (!Exists(KeptPath(leftOver_))) {  // it went with its folder and did not come back
        if (!leftOver_.gone)
            Journal(Entry("FILING_FAILED", KeptPath(leftOver_) + " is gone: its records are where it went"));
        leftOver_.pending = false;
        return true;
    }
    JournalEntry entry = Entry("FILED", "filed after an earlier failure");
    entry.terminal = JournalName(leftOver_.announced);
    std::string error;
    if (!FileKept(&leftOver_, &entry, &error)) {
        *trouble = {"FILING_FAILED", error + "; no transfer until it is filed"};
        return false;
    }
    leftOver_.pending = false;
    Journal(entry);
    return true;
}

void Worker::FileTransfer(const std::string &announced, int32_t result, long records, const std::string &note,
                          int64_t ended) {
    const std::string ending = result == 0 ? "OK" : ResultName(result);
    JournalEntry entry = Entry(ending, note);
    entry.terminal = JournalName(announced);
    entry.records = records;
    Kept kept{announced, ended, result != 0, Source::Store, records};
    if (upload_.database_store()) {
        entry.file = DatabaseTarget();  // the rows are in the job's table
    } else if (records <= 0) {
        RemoveQuietly(stagedFile_);  // nothing acknowledged (or an empty upload): no file
        if (result == 0) entry.note = "nothing uploaded: no file";
    } else {
        // A workbook store saves its book at the end, in the place of the one it made when it
        // opened (which went as soon as it was there): without a book, its records are the log's.
        if (workbook() && !Exists(stagedFile_) && Exists(stagedLog_)) kept.source = Source::Log;
        if (!Exists(KeptPath(kept))) {
            entry.result = "FILING_FAILED";
            entry.note =
                "the transfer ended " + Join(ending, note) + "; " + KeptPath(kept) +
                " is gone (its folder was moved or removed during the transfer): its records are where it went";
            static_cast<Kept &>(leftOver_) = kept;  // filed should it come back before the next transfer
            leftOver_.pending = true;
            leftOver_.gone = true;
        } else {
            if (kept.source == Source::Log) entry.note = Join(entry.note, "the workbook was not saved");
            FileOrLeave(kept, &entry);
            if (entry.file.empty()) {
                entry.result = "FILING_FAILED";
                entry.note = "the transfer ended " + Join(ending, entry.note);
            } else if (kept.source == Source::Log) {
                entry.note += ": the " + Plural(entry.records, "record") + " acknowledged are kept as CSV";
            }
        }
    }
    Journal(entry);
}

// The one worker of the process, for the progress callback.
Worker *g_worker = nullptr;

void RUKHT_CDECL OnProgress(const char *, int32_t, int32_t, int32_t) {
    if (g_worker != nullptr) g_worker->FollowTransfer();
}

void Worker::FollowTransfer() {
    if (!noted_ && report_.announced != 0) {
        noted_ = true;
        NoteAnnouncedName(stagedNote_, report_.name);
    }
    if (!workbook() || report_.announced == 0) return;
    // The book the store makes when it opens holds none of this upload's records: it goes as
    // soon as it is there, before a record is received, so that a book in the staging folder
    // after the transfer (or after a crash) is one the store saved after its records.
    if (!bookGone_ && (report_.records > 0 || Exists(stagedFile_))) {
        std::error_code error;
        fs::remove(stagedFile_, error);
        if (error)
            CannotKeep(report_.records + 1, "the workbook " + stagedFile_ + " cannot be removed: " + error.message());
        bookGone_ = true;
    }
    if (report_.records <= kept_) return;
    if (!log_.Holds(report_.records)) CannotKeep(report_.records, "its line is not whole in " + stagedLog_);
    kept_ = report_.records;
}

void Worker::CannotKeep(long record, const std::string &why) const {
    JournalEntry entry = Entry("HTE_WRITE",
                               "record " + std::to_string(record) + " cannot be kept (" + why +
                                   "; is the disk full?): the worker ends before it is acknowledged, so "
                                   "that the terminal keeps it; the next worker files the records before it");
    entry.terminal = JournalName(report_.name);
    entry.records = record - 1;
    Journal(entry);
    std::fprintf(stderr, "rukht serve: COM%d: %s\n", settings_.job.port, entry.note.c_str());
    std::_Exit(kWorkerCannotKeep);
}

// A worker that ended during a transfer (killed, crashed) left its staging file, and for a
// workbook job the log of its records: what they hold was acknowledged record by record, so it
// is filed as a partial upload.
void Worker::RecoverInterrupted() {
    std::string announced;
    const bool named = AnnouncedName(stagedNote_, &announced);
    const bool file = Exists(stagedFile_), log = Exists(stagedLog_), written = Exists(stagedRecords_);
    if (!file && !named && !log && !written) return;
    const std::string &dated = file ? stagedFile_ : log ? stagedLog_ : written ? stagedRecords_ : stagedNote_;
    int64_t ended = FileWrittenAt(dated);
    if (ended < 0) ended = NowSeconds();
    JournalEntry entry = Entry("INTERRUPTED", "the worker ended during this transfer");
    entry.terminal = JournalName(announced);
    Kept kept{announced, ended, true, Source::Store, 0};
    if (upload_.database_store()) {
        entry.file = DatabaseTarget();
        entry.note += "; the rows it stored are in the table";
    } else if (workbook()) {
        std::vector<std::string> logged;
        const long records = log && ReadLoggedRecords(stagedLog_, -1, &logged) ? static_cast<long>(logged.size()) : -1;
        if (written) {  // written out of the log, not yet filed
            kept = {announced, ended, true, Source::Records, CountLines(stagedRecords_)};
            entry.note += "; the records it acknowledged are kept as CSV";
        } else if (file && records != 0) {  // saved after its records
            kept.records = records;
            entry.note += "; the workbook was saved: it is kept";
        } else if (records > 0) {
            kept = {announced, ended, true, Source::Log, records};
            entry.note += "; the workbook was not saved: the " + Plural(records, "record") +
                          " it acknowledged are kept as CSV";
        }
    } else if (file) {
        kept.records = CountLines(stagedFile_);
        entry.note += "; the " + Plural(kept.records, "record") + " it stored are kept";
    }
    if (!upload_.database_store()) {
        if (kept.records != 0) {
            FileOrLeave(kept, &entry);
        } else {
            entry.records = 0;
            entry.note += "; it had stored nothing";
        }
    }
    Journal(entry);
    if (!leftOver_.pending) {
        for (const std::string *path : {&stagedFile_, &stagedLog_, &stagedRecords_, &stagedNote_}) RemoveQuietly(*path);
    }
}

bool Worker::TakeOneUpload(Trouble *trouble) {
    // Nothing waits to be filed here: what the staging folder holds is of no transfer.
    for (const std::string *path : {&stagedFile_, &stagedNote_, &stagedLog_, &stagedRecords_}) RemoveQuietly(*path);
    if (workbook() && !log_.Start(stagedLog_)) {
        *trouble = {"FOLDER_UNAVAILABLE", "the records of a workbook upload cannot be kept in " + stagedLog_ +
                                              "; no transfer until they can"};
        return false;
    }
    report_ = RukHTJobReport{};
    report_.size = sizeof report_;
    noted_ = bookGone_ = false;
    kept_ = 0;
    watch_->TransferStarts();
    const int32_t result = RunUploadJob(upload_, ArgumentText(stagedFile_), &report_);
    watch_->TransferEnded();
    log_.End();
    const int64_t ended = NowSeconds();
    const bool lost = watch_->deviceLost() && result == HTE_CANCEL;
    const std::string announced = report_.name, message = ConsoleText(report_.message);
    // A transfer began once the terminal announced its file, or once records or a file came of it.
    const bool began = report_.announced != 0 || report_.records > 0 || Exists(stagedFile_);
    if (began) {
        const std::string note = lost          ? settings_.job.device + " went away during the transfer"
                                 : result == 0 ? ""
                                               : message;
        FileTransfer(announced, result, report_.records, note, ended);
    }
    if (!leftOver_.pending) {
        for (const std::string *path : {&stagedNote_, &stagedLog_}) RemoveQuietly(*path);
    }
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
    // After a failed transfer, and after an empty upload, the terminal is given a rest: one that
    // keeps announcing empty uploads is not answered many times a second.
    if ((result != 0 || report_.records == 0) && !watch_->stopRequested()) watch_->Rest(settings_.pauseMs);
    return true;
}

void Worker::Outage(const Trouble &trouble) {
    if (outage_ && trouble.result == outageResult_) return;
    outage_ = true;
    outageResult_ = trouble.result;
    deviceGone_ = !Exists(settings_.job.device);
    const bool device = trouble.result == "DEVICE_UNAVAILABLE";
    Journal(Entry(trouble.result, (device && deviceGone_ ? settings_.job.device + " is not there; " : std::string()) +
                                      trouble.note + "; tried again every " + std::to_string(settings_.retryMs) +
                                      " ms"));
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
    staging_ = StagingFolder(job.folder, job.port);
    stagedFile_ = StagingFile(staging_, upload_.extension);
    stagedNote_ = StagingNote(staging_);
    stagedLog_ = StagingLog(staging_);
    stagedRecords_ = StagingRecords(staging_);
    // The staging folder first: a worker that may not have it touches nothing, not even the line.
    Trouble trouble;
    if (!HoldStaging(&trouble) && trouble.fatal) {
        Journal(Entry(trouble.result, trouble.note));
        return kWorkerJobRefused;
    }
    RukHTSetPortDevice(job.port, ArgumentText(job.device).c_str());
    g_worker = this;
    RukHTSetProgressCallback(OnProgress);

    Watch watch(job.device, settings_.retryMs);
    watch_ = &watch;
    int status = 0;
    while (!watch.stopRequested()) {
        trouble = Trouble();
        if (!HoldStaging(&trouble) || !FileLeftOver(&trouble)) {
            if (trouble.fatal) {
                Journal(Entry(trouble.result, trouble.note));
                status = kWorkerJobRefused;
                break;
            }
            Outage(trouble);
            watch.Rest(settings_.retryMs);
            continue;
        }
        if (outage_) {
            if (!Exists(job.device)) {
                deviceGone_ = true;
                watch.Rest(settings_.retryMs);
                continue;
            }
            if (deviceGone_) Journal(Entry("DEVICE_FOUND", job.device + " is there again"));
            deviceGone_ = false;
        }
        if (TakeOneUpload(&trouble)) {
            outage_ = false;
            outageResult_.clear();
            continue;
        }
        Outage(trouble);
        watch.Rest(settings_.retryMs);
    }
    watch_ = nullptr;
    RukHTSetProgressCallback(nullptr);
    g_worker = nullptr;
    return status;
}

}  // namespace

int RunServeWorker(const WorkerSettings &settings) { return Worker(settings).Run(); }

}  // namespace rukht::cli
