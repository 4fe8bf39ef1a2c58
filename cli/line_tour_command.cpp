// rukht lines: the simulated terminal on a new pseudo-terminal, mapped to COM1, and a tour of
// the line operations against it; every byte that crosses the line is printed as it went.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "RukHTCom.h"
#include "cli/commands.h"
#include "console/console_text.h"
#include "cli/option_parser.h"
#include "sim/script.h"
#include "sim/terminal.h"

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

class Tour {
public:
    explicit Tour(sim::Terminal &terminal) : terminal_(terminal) {}

    // Prints the step's title, the bytes that crossed since the last step, and the outcome.
    void Step(const char *title, int result, const std::string &detail = "") {
        Show(title, "result " + ResultName(result), detail);
    }
    // A sending alone: one line saying whether the write succeeded. Its bytes are shown with
    // the next step, together with the terminal's answer to them.
    void Sent(const char *title, int written) {
        std::printf("\n%s: %s\n", title, written ? "written" : "not written");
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
        std::vector<sim::TranscriptEntry> entries = terminal_.transcript().Entries();
        for (; shown_ < entries.size(); ++shown_) {
            const sim::TranscriptEntry &entry = entries[shown_];
            std::printf("  %s  %s\n", entry.from == sim::Side::Host ? "PC -> HT" : "HT -> PC",
                        LineBytes(entry.bytes).c_str());
        }
        std::printf("  %s%s%s\n", outcome.c_str(), detail.empty() ? "" : "  ", detail.c_str());
    }

    sim::Terminal &terminal_;
    size_t shown_ = 0;
};

void RunTour(Tour &tour) {
    RukPortHandle port = nullptr;
    char dest[256] = "";
    int result = RukHTPortOpen(&port, 1, 1, 1, 1);
    tour.Step("RukHTPortOpen(COM1, 115200, direct line, checksum type 1)", result);
    if (result != 0) return;

    result = RukHTPutRawData_Wait(port, "VOL", 'F', dest, 10, 3, HTR_DATA);
    tour.Step("RukHTPutRawData_Wait(\"VOL\") waiting for a frame 'F'", result, Tour::Delivered(dest));
    tour.Sent("RukHTPutRawData(\"ACK\")", RukHTPutRawData(port, "ACK"));

    result = RukHTGetTextData_Retry(port, dest, 'D', 10, 3, HTR_DATA);
    tour.Step("RukHTGetTextData_Retry('D', 3 retries): NAK on the damaged frame", result,
              Tour::Delivered(dest));
    tour.Sent("RukHTPutRawData(\"ACK\")", RukHTPutRawData(port, "ACK"));

    result = RukHTGetTextData(port, dest, 'D', 10);
    tour.Step("RukHTGetTextData('D'): a frame split over three writes", result,
              Tour::Delivered(dest));
    tour.Sent("RukHTPutRawData(\"ACK\")", RukHTPutRawData(port, "ACK"));
    result = RukHTGetTextData(port, nullptr, 0, 10);
    tour.Step("RukHTGetTextData(no destination): a handshake word", result);

    result = RukHTPutTextData_Wait(port, "受付完了", 'R', nullptr, 10, 3, HTR_ACK);
    tour.Step("RukHTPutTextData_Wait('R', 3 repeats, mask ACK): sent again after NAK", result);
    RukHTPortClose(port);

    result = RukHTPortOpen(&port, 1, 1, 1, 2);
    tour.Step("RukHTPortClose, RukHTPortOpen(COM1, checksum type 2)", result);
    if (result != 0) return;
    result = RukHTPutTextData_Wait(port, "A001,12", 'D', nullptr, 10, 1, HTR_ACK);
    tour.Step("RukHTPutTextData_Wait('D'): the same record, type 2 checksum", result);

    result = RukHTGetTextData(port, dest, 'D', 2);
    tour.Step("RukHTGetTextData('D', 2 tries) against a silent terminal", result);

    std::thread canceller([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        RukHTCancelCom();
    });
    result = RukHTPutRawData_Wait(port, "VOL", 0, nullptr, 10, 0, HTR_ACK);
    canceller.join();
    tour.Step("RukHTPutRawData_Wait(unlimited), RukHTCancelCom from another thread", result,
              Tour::Status());
    RukHTPortClose(port);

    RukHTSetPortDevice(2, "/nonexistent/ttyRUKHT");
    result = RukHTPortOpen(&port, 2, 2, 1, 1);
    tour.Step("RukHTPortOpen(COM2 = a missing device, 38400)", result, Tour::Status());
    RukHTSetPortDevice(2, nullptr);
}

}  // namespace

int LineTourCommand(int argc, char **argv) {
    const option longOptions[] = {{"help", no_argument, nullptr, 'h'}, {nullptr, 0, nullptr, 0}};
    OptionParser parser("lines", argc, argv, "h", longOptions);
    for (int code; (code = parser.Next()) != -1;) {
        if (code != 'h') return UsageError("lines", "", parser.Error());
        std::fputs("usage: rukht lines\nA tour of the line operations (frames, handshake words, "
                   "retries, cancel)\nagainst the simulated terminal on a new pseudo-terminal.\n",
                   stdout);
        return 0;
    }
    if (!parser.Operands().empty()) return UsageError("lines", "", "takes no operands");
    sim::Terminal terminal;
    std::string error;
    if (!terminal.Start(sim::ScriptScenario(kTerminalScript), &error)) {
        std::fprintf(stderr, "rukht lines: cannot start the simulated terminal: %s\n", error.c_str());
        return 1;
    }
    std::printf("simulated terminal on %s, mapped to COM1\n", terminal.DevicePath().c_str());
    RukHTSetPortDevice(1, terminal.DevicePath().c_str());
    Tour tour(terminal);
    RunTour(tour);
    RukHTSetPortDevice(1, nullptr);
    terminal.Stop();
    std::string failure = terminal.Failure();
    if (!failure.empty()) {
        std::printf("\nthe terminal's script failed: %s\n", ConsoleText(failure).c_str());
        return 1;
    }
    std::printf("\ndone: every exchange went as the terminal expected\n");
    return 0;
}

}  // namespace rukht::cli
