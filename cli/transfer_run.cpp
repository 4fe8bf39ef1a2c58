// The console side of a running transfer. The library runs the transfer on the calling thread.
// On a console a second thread reads the status block (RukHTStatusGet) every 100 ms and
// redraws the bar; elsewhere (and on a terminal that cannot clear a line, TERM=dumb) the
// progress callback lists every message. The second thread also gives up on a silent terminal
// and repeats a cancel that a signal asked for (a cancel that came before the transfer armed
// its waits would be lost otherwise). A run given up on is a time-out: the library's words for
// the cancel it ends with are replaced by the time-out's, in its status lines and its result.
#include "cli/transfer_run.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "RukHTCom.h"
#include "cli/exit_status.h"
#include "console/console_text.h"
#include "console/text_format.h"
#include "console/translation.h"

namespace rukht::cli {
namespace {

volatile sig_atomic_t g_signal = 0;
// Set by the watching thread before it cancels a run whose terminal stayed silent too long.
std::atomic<bool> g_timedOut{false};
int g_timeoutSeconds = 0;

// The library's words for the cancel that ends a run (code page 932, as it posts them).
const char kCancelWords[] = "ユーザーによる中断";

// The time-out in the user's words.
std::string TimeoutWords(int seconds) {
    return Format(ngettext("no answer from the terminal for %d second", "no answer from the terminal for %d seconds",
                           static_cast<unsigned long>(seconds)),
                  seconds);
}

// A status message as the console shows it: UTF-8; once the run was given up on, the cancel's
// words become the time-out's (what the library adds after them stays).
std::string Shown(const std::string &message) {
    const size_t cancel = sizeof kCancelWords - 1;
    if (g_timedOut && g_signal == 0 && message.compare(0, cancel, kCancelWords) == 0)
        return TimeoutWords(g_timeoutSeconds) + ConsoleText(message.substr(cancel));
    return ConsoleText(message);
}

// A console that can redraw a line in place: a terminal that knows how to clear the rest of
// a line (not TERM=dumb, nor a terminal without TERM).
bool CanRedrawLine() {
    if (isatty(STDERR_FILENO) != 1) return false;
    const char *term = std::getenv("TERM");
    return term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}

// RukHTCancelCom is one atomic store: safe inside a signal handler.
void OnSignal(int number) {
    g_signal = number;
    RukHTCancelCom();
}

// The two signals that end a run, handled while it lasts.
class SignalScope {
  public:
    SignalScope() {
        g_signal = 0;
        struct sigaction action {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &interrupt_);
        sigaction(SIGTERM, &action, &terminate_);
    }
    ~SignalScope() {
        sigaction(SIGINT, &interrupt_, nullptr);
        sigaction(SIGTERM, &terminate_, nullptr);
    }

  private:
    struct sigaction interrupt_ {
    }, terminate_{};
};

struct Snapshot {
    std::string message;
    int32_t result = 0, count = 0, total = -1;
    bool operator==(const Snapshot &o) const {
        return message == o.message && result == o.result && count == o.count && total == o.total;
    }
};

Snapshot ReadStatus() {
    char message[1024];
    Snapshot s;
    RukHTStatusGet(message, &s.result, &s.count, &s.total);
    s.message = message;
    return s;
}

std::string Bar(const Snapshot &s) {
    char counts[64];
    if (s.total > 0) {
        const int width = 30;
        const int filled = static_cast<int>(static_cast<long long>(width) * (s.count > s.total ? s.total : s.count) /
                                            s.total);
        std::snprintf(counts, sizeof counts, "] %d/%d", s.count, s.total);
        return "[" + std::string(static_cast<size_t>(filled), '#') +
               std::string(static_cast<size_t>(width - filled), '-') + counts;
    }
    std::snprintf(counts, sizeof counts, "[%d]", s.count);
    return counts;
}

// Line mode (a pipe or file, or --verbose): every status message through the progress
// callback, on the transfer's thread, so that none is missed however short it lasted.
Verbosity g_lineVerbosity = Verbosity::Normal;
std::string g_lastLine;
ProgressCallback g_lineCallback = nullptr;  // installed for the running transfer

void RUKHT_CDECL ShowStatusLine(const char *message, int32_t result, int32_t count, int32_t total) {
    if (message == nullptr || *message == '\0') return;
    Snapshot s;
    s.message = message;
    s.result = result;
    s.count = count;
    s.total = total;
    if (g_lineVerbosity == Verbosity::Verbose) {
        std::fprintf(stderr, "%s %s\n", Bar(s).c_str(), Shown(s.message).c_str());
    } else if (s.message != g_lastLine) {
        std::fprintf(stderr, "%s\n", Shown(s.message).c_str());
    }
    g_lastLine = s.message;
}

class StatusView {
  public:
    explicit StatusView(const RunSettings &settings)
        : verbosity_(settings.verbosity),
          bar_(settings.verbosity == Verbosity::Normal && CanRedrawLine()),
          timeout_(settings.timeoutSeconds) {
        g_timedOut = false;
        g_timeoutSeconds = settings.timeoutSeconds;
        if (!bar_ && verbosity_ != Verbosity::Quiet) {
            g_lineVerbosity = verbosity_;
            g_lastLine.clear();
            g_lineCallback = ShowStatusLine;
            RukHTSetProgressCallback(ShowStatusLine);
        }
        thread_ = std::thread([this] { Watch(); });
    }
    ~StatusView() { Stop(); }

    void Stop() {
        if (!thread_.joinable()) return;
        stop_ = true;
        thread_.join();
        RukHTSetProgressCallback(nullptr);
        g_lineCallback = nullptr;
        if (bar_) {
            Show(ReadStatus());  // the transfer has returned: the last word is complete
            std::fputs("\n", stderr);
        }
        std::fflush(stderr);
    }

    bool timedOut() const { return g_timedOut; }

  private:
    void Watch() {
        using Clock = std::chrono::steady_clock;
        Snapshot last = ReadStatus();
        Clock::time_point changed = Clock::now();
        while (!stop_) {
            const Snapshot now = ReadStatus();
            if (bar_) Show(now);
            if (!(now == last)) {
                last = now;
                changed = Clock::now();
            } else if (timeout_ > 0 && Clock::now() - changed >= std::chrono::seconds(timeout_)) {
                g_timedOut = true;  // before the cancel: its message is shown as the time-out
            }
            if (g_signal != 0 || g_timedOut) RukHTCancelCom();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    // The bar, redrawn in place.
    void Show(const Snapshot &s) {
        std::fprintf(stderr, "\r%s %s\033[K", Bar(s).c_str(), Shown(s.message).c_str());
        std::fflush(stderr);
    }

    const Verbosity verbosity_;
    const bool bar_;
    const int timeout_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace

ProgressCallback StatusLineCallback() { return g_lineCallback; }

TransferOutcome RunTransfer(const std::function<int32_t()> &transfer, const RunSettings &settings) {
    TransferOutcome outcome;
    SignalScope signals;
    {
        StatusView view(settings);
        outcome.result = transfer();
        view.Stop();
        outcome.timedOut = view.timedOut() && outcome.result == HTE_CANCEL && g_signal == 0;
    }
    outcome.signal = g_signal;
    const Snapshot last = ReadStatus();
    outcome.count = last.count;
    outcome.total = last.total;
    outcome.message = last.message;
    if (outcome.timedOut) outcome.result = HTE_TIMEOUT;  // a time-out everywhere: result, words, status
    return outcome;
}

int ReportOutcome(const char *what, const TransferOutcome &outcome, const RunSettings &settings, const JobPlace &place,
                  const std::string &more) {
    // The result line is for scripts: the same in every language.
    const char *name = RukHTResultName(outcome.result);
    if (outcome.total >= 0) std::printf("result %s, %d of %d %s\n", name, outcome.count, outcome.total, settings.unit);
    else std::printf("result %s, %d %s\n", name, outcome.count, settings.unit);
    std::fflush(stdout);
    auto say = [what](const std::string &line) { std::fprintf(stderr, "rukht %s: %s\n", what, line.c_str()); };
    if (outcome.signal != 0) {
        say(outcome.signal == SIGTERM ? _("terminated") : _("interrupted"));
        if (!more.empty()) say(more);
        return outcome.signal == SIGTERM ? kExitTerminated : kExitInterrupted;
    }
    if (outcome.timedOut) {
        say(Format(_("%s (--timeout); the terminal was told to stop"), TimeoutWords(settings.timeoutSeconds)));
        // What the library adds to its cancel (where the records it took are kept).
        const size_t cancel = sizeof kCancelWords - 1;
        if (outcome.message.compare(0, cancel, kCancelWords) == 0 && outcome.message.size() > cancel)
            say(LibraryStatus(HTE_CANCEL, outcome.message));
        if (!more.empty()) say(more);
        return kExitTimeout;
    }
    if (outcome.result == 0) return kExitOk;
    for (const std::string &line : ExplainFailure(outcome.result, outcome.message, place)) say(line);
    if (!more.empty()) say(more);
    say(LibraryStatus(outcome.result, outcome.message));
    return ExitStatusOf(outcome.result);
}

int RunAndReport(const char *what, const std::function<int32_t()> &transfer, const JobPlace &place,
                 const RunSettings &settings) {
    return ReportOutcome(what, RunTransfer(transfer, settings), settings, place);
}

}  // namespace rukht::cli
