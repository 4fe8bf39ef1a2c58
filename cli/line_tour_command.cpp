// rukht lines: the simulated terminal (the program rukht-sim) on a new pseudo-terminal, mapped
// to COM1, and a tour of the line operations against it; every byte that crosses the line is
// printed as it went, read from the transcript the terminal writes as the line runs.
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "RukHTCom.h"
#include "cli/commands.h"
#include "cli/option_parser.h"
#include "cli/sim_program.h"
#include "console/console_input.h"
#include "console/console_text.h"
#include "console/text_format.h"
#include "console/translation.h"

namespace rukht::cli {
namespace {

// The terminal's side, step by step in the order of the tour below.
const char kTerminalScript[] =
    "# file name on VOL\n"
    "expect VOL\n"
    "frame F DEMO.DAT,2\n"
    "expect ACK\n"
    "# a record that arrives damaged, then again after the NAK\n"
    "bad-crc D A001,12\n"
    "expect NAK\n"
    "frame D A001,12\n"
    "expect ACK\n"
    "split 40 ^DB002,|品名,|3*7B\\r\n"
    "expect ACK\n"
    "send END\n"
    "# a reply frame refused once\n"
    "expect-frame R 受付完了\n"
    "send NAK\n"
    "expect-frame R 受付完了\n"
    "send ACK\n"
    "# the second line is opened with checksum type 2\n"
    "crc 2\n"
    "expect-frame D A001,12\n"
    "send ACK\n"
    "ignore 3500\n";

// How long the terminal has, after the tour's last step, to end its script (it ignores the
// host for its last 3.5 seconds).
constexpr uint32_t kTerminalEndMs = 15000;

// One entry of the terminal's transcript (rukht-sim --transcript): who sent the bytes, and the
// bytes as they crossed.
struct LineEntry {
    bool fromHost;
    std::string bytes;
};

// The bytes of a transcript line, its escapes (\r, \n, \\, \xHH) undone.
std::string Unescaped(const std::string &text) {
    std::string bytes;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            bytes += text[i];
            continue;
        }
        const char next = text[++i];
        if (next == 'r') bytes += '\r';
        else if (next == 'n') bytes += '\n';
        else if (next == 'x' && i + 2 < text.size()) {
            bytes += static_cast<char>(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else bytes += next;
    }
    return bytes;
}

// "    123 ms host     115200  BYTES": the time, the sender, the rate, a mark for bytes at a
// rate the receiver does not listen at, then the bytes.
bool ParseEntry(const std::string &line, LineEntry *entry) {
    unsigned atMs = 0, rate = 0;
    char sender[16] = "";
    int end = 0;
    if (std::sscanf(line.c_str(), "%u ms %15s %u%n", &atMs, sender, &rate, &end) != 3) return false;
    if (line.size() < static_cast<size_t>(end) + 2) return false;
    entry->fromHost = std::string(sender) == "host";
    entry->bytes = Unescaped(line.substr(static_cast<size_t>(end) + 2));
    return true;
}

// The transcript file as the terminal writes it, read on as it grows.
class TranscriptFile {
  public:
    explicit TranscriptFile(const std::string &path) : in_(path, std::ios::binary) {}
    std::vector<LineEntry> NewEntries() {
        std::vector<LineEntry> entries;
        char buffer[4096];
        in_.clear();
        while (in_.read(buffer, sizeof buffer) || in_.gcount() > 0) {
            pending_.append(buffer, static_cast<size_t>(in_.gcount()));
            if (!in_) break;
        }
        for (size_t end; (end = pending_.find('\n')) != std::string::npos; pending_.erase(0, end + 1)) {
            LineEntry entry;
            if (ParseEntry(pending_.substr(0, end), &entry)) entries.push_back(entry);
        }
        return entries;
    }

  private:
    std::ifstream in_;
    std::string pending_;  // a line not yet written whole
};

class Tour {
  public:
    explicit Tour(TranscriptFile &transcript) : transcript_(transcript) {}

    // Prints the step's title, the bytes that crossed since the last step, and the outcome.
    void Step(const char *title, int result, const std::string &detail = "") {
        Show(title, "result " + ResultName(result), detail);
    }
    // A sending alone: one line saying whether the write succeeded. Its bytes are shown with
    // the next step, together with the terminal's answer to them.
    void Sent(const char *title, int written) {
        std::printf("\n%s: %s\n", title, written ? _("written") : _("not written"));
    }

    static std::string Status() {
        char message[1024];
        RukHTStatusGet(message, nullptr, nullptr, nullptr);
        return "status \"" + ConsoleText(message) + "\"";
    }

    static std::string Delivered(const char *dest) { return "text \"" + ConsoleText(dest) + "\""; }

  private:
    void Show(const char *title, const std::string &outcome, const std::string &detail) {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));  // let the last bytes land
        std::printf("\n%s\n", title);
        for (const LineEntry &entry : transcript_.NewEntries())
            std::printf("  %s  %s\n", entry.fromHost ? "PC -> HT" : "HT -> PC", LineBytes(entry.bytes).c_str());
        std::printf("  %s%s%s\n", outcome.c_str(), detail.empty() ? "" : "  ", detail.c_str());
    }

    TranscriptFile &transcript_;
};

void RunTour(Tour &tour) {
    RukPortHandle port = nullptr;
    char dest[256] = "";
    int result = RukHTPortOpen(&port, 1, 1, 1, 1);
    tour.Step(_("RukHTPortOpen(COM1, 115200, direct line, checksum type 1)"), result);
    if (result != 0) return;

    result = RukHTPutRawData_Wait(port, "VOL", 'F', dest, 10, 3, HTR_DATA);
    tour.Step(_("RukHTPutRawData_Wait(\"VOL\") waiting for a frame 'F'"), result, Tour::Delivered(dest));
    tour.Sent(_("RukHTPutRawData(\"ACK\")"), RukHTPutRawData(port, "ACK"));

    result = RukHTGetTextData_Retry(port, dest, 'D', 10, 3, HTR_DATA);
    tour.Step(_("RukHTGetTextData_Retry('D', 3 retries): NAK on the damaged frame"), result, Tour::Delivered(dest));
    tour.Sent(_("RukHTPutRawData(\"ACK\")"), RukHTPutRawData(port, "ACK"));

    result = RukHTGetTextData(port, dest, 'D', 10);
    tour.Step(_("RukHTGetTextData('D'): a frame split over three writes"), result, Tour::Delivered(dest));
    tour.Sent(_("RukHTPutRawData(\"ACK\")"), RukHTPutRawData(port, "ACK"));
    result = RukHTGetTextData(port, nullptr, 0, 10);
    tour.Step(_("RukHTGetTextData(no destination): a handshake word"), result);

    result = RukHTPutTextData_Wait(port, "受付完了", 'R', nullptr, 10, 3, HTR_ACK);
    tour.Step(_("RukHTPutTextData_Wait('R', 3 repeats, mask ACK): sent again after NAK"), result);
    RukHTPortClose(port);

    result = RukHTPortOpen(&port, 1, 1, 1, 2);
    tour.Step(_("RukHTPortClose, RukHTPortOpen(COM1, checksum type 2)"), result);
    if (result != 0) return;
    result = RukHTPutTextData_Wait(port, "A001,12", 'D', nullptr, 10, 1, HTR_ACK);
    tour.Step(_("RukHTPutTextData_Wait('D'): the same record, type 2 checksum"), result);

    result = RukHTGetTextData(port, dest, 'D', 2);
    tour.Step(_("RukHTGetTextData('D', 2 tries) against a silent terminal"), result);

    std::thread canceller([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        RukHTCancelCom();
    });
    result = RukHTPutRawData_Wait(port, "VOL", 0, nullptr, 10, 0, HTR_ACK);
    canceller.join();
    tour.Step(_("RukHTPutRawData_Wait(unlimited), RukHTCancelCom from another thread"), result, Tour::Status());
    RukHTPortClose(port);

    RukHTSetPortDevice(2, "/nonexistent/ttyRUKHT");
    result = RukHTPortOpen(&port, 2, 2, 1, 1);
    tour.Step(_("RukHTPortOpen(COM2 = a missing device, 38400)"), result, Tour::Status());
    RukHTSetPortDevice(2, nullptr);
}

}  // namespace

int LineTourCommand(int argc, char **argv) {
    const option longOptions[] = {{"help", no_argument, nullptr, 'h'}, {nullptr, 0, nullptr, 0}};
    OptionParser parser("lines", argc, argv, "h", longOptions);
    for (int code; (code = parser.Next()) != -1;) {
        if (code != 'h') return UsageError("lines", "", parser.Error());
        std::fputs(_("usage: rukht lines\nA tour of the line operations (frames, handshake words, "
                     "retries, cancel)\nagainst the simulated terminal on a new pseudo-terminal.\n"),
                   stdout);
        return 0;
    }
    if (!parser.Operands().empty()) return UsageError("lines", "", _("takes no operands"));
    // The terminal's script and its transcript, in a folder of the run's own.
    char folder[] = "/tmp/rukht-lines-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        std::fprintf(stderr, "rukht lines: %s\n",
                     Format(_("cannot make a folder in %s: %s"), "/tmp", std::strerror(errno)).c_str());
        return 1;
    }
    const std::string script = std::string(folder) + "/terminal.script";
    const std::string transcript = std::string(folder) + "/transcript";
    std::ofstream(script, std::ios::binary) << kTerminalScript;
    std::ofstream(transcript, std::ios::binary).close();  // there to be read from the start
    SimulatorProgram terminal;
    std::string error;
    const bool started = terminal.Start({"--script", script, "--transcript", transcript, "--linger", "0"}, &error);
    TranscriptFile lines(transcript);
    std::string failure;
    bool passed = false;
    if (started) {
        std::printf("%s\n", Format(_("simulated terminal on %s, mapped to COM1"), terminal.device()).c_str());
        RukHTSetPortDevice(1, ArgumentText(terminal.device()).c_str());
        Tour tour(lines);
        RunTour(tour);
        RukHTSetPortDevice(1, nullptr);
        passed = terminal.Finish(kTerminalEndMs, &failure);
    }
    unlink(script.c_str());
    unlink(transcript.c_str());
    rmdir(folder);
    if (!started) {
        std::fprintf(stderr, "rukht lines: %s\n", Format(_("cannot start the simulated terminal: %s"), error).c_str());
        return 1;
    }
    if (!passed) {
        std::printf("\n%s\n", Format(_("the terminal's script failed: %s"), ConsoleText(failure)).c_str());
        return 1;
    }
    std::printf("\n%s\n", _("done: every exchange went as the terminal expected"));
    return 0;
}

}  // namespace rukht::cli
