// Benchmark: round trips per second of RukHTPutTextData_Wait against the simulated terminal
// answering "ACK" at once over a pseudo-terminal, as a share of the 500 per second that the
// 2 ms gap before every write allows. A last phase times the two halves of a round trip apart
// (the gap and the write; the wait for the answer) to show where the time beyond 2 ms goes.
// With --bare a minimal responder thread on the pseudo-terminal's master side stands in for
// the simulated terminal, which separates the terminal's own latency from the library's.
//   build/bench_line_round_trip [--bare] [round trips per run] [runs]
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "RukHTCom.h"
#include "sim/terminal.h"

namespace {

using Clock = std::chrono::steady_clock;

void AnswerEveryLineWithAck(rukht::sim::Line &line) {
    std::string received;
    while (!line.Stopping())
        if (line.ReadLine(&received, 1000)) line.SendLine("ACK");
}

// The least a terminal can do: answer every read that ends on CR with "ACK" CR.
class BareResponder {
  public:
    bool Open() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return false;
        struct termios raw;
        tcgetattr(master_, &raw);
        cfmakeraw(&raw);
        tcsetattr(master_, TCSANOW, &raw);
        thread_ = std::thread([this] { Run(); });
        return true;
    }
    const char *DevicePath() const { return ptsname(master_); }
    ~BareResponder() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (master_ >= 0) close(master_);
    }

  private:
    void Run() {
        char buffer[256];
        while (!stop_) {
            struct pollfd p = {master_, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            ssize_t n = read(master_, buffer, sizeof buffer);
            if (n > 0 && buffer[n - 1] == '\r' && write(master_, "ACK\r", 4) != 4) return;
        }
    }
    int master_ = -1;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

double Microseconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::micro>(to - from).count();
}

}  // namespace

int main(int argc, char **argv) {
    bool bare = argc > 1 && std::strcmp(argv[1], "--bare") == 0;
    if (bare) --argc, ++argv;
    int trips = argc > 1 ? std::max(1, atoi(argv[1])) : 1000;
    int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 5;

    rukht::sim::Terminal terminal;
    BareResponder responder;
    std::string error;
    if (bare ? !responder.Open() : !terminal.Start(AnswerEveryLineWithAck, &error)) {
        std::fprintf(stderr, "terminal: %s\n", bare ? "no pseudo-terminal" : error.c_str());
        return 1;
    }
    RukHTSetPortDevice(1, bare ? responder.DevicePath() : terminal.DevicePath().c_str());
    RukPortHandle port = nullptr;
    if (RukHTPortOpen(&port, 1, 1, 1, 1) != 0) {
        std::fprintf(stderr, "cannot open the line\n");
        return 1;
    }
    std::printf("%s, %d round trips per run\n", bare ? "bare responder" : "simulated terminal", trips);
    std::vector<double> ratios;
    for (int run = 0; run < runs; ++run) {
        int acknowledged = 0;
        Clock::time_point start = Clock::now();
        for (int i = 0; i < trips; ++i)
            if (RukHTPutTextData_Wait(port, "A001,12", 'D', nullptr, 3, 1, HTR_ACK) == HTR_ACK) ++acknowledged;
        double perSecond = trips / (Microseconds(start, Clock::now()) / 1e6);
        ratios.push_back(perSecond / 500.0);
        std::printf("run %d: %d acknowledged, %.1f round trips/s, ratio %.3f\n", run + 1, acknowledged, perSecond,
                    perSecond / 500.0);
    }
    double clearing = 0, sending = 0, answering = 0;
    for (int i = 0; i < trips; ++i) {
        Clock::time_point t0 = Clock::now();
        RukHTPortClear(port);
        Clock::time_point t1 = Clock::now();
        RukHTPutTextData(port, "A001,12", 'D');
        Clock::time_point t2 = Clock::now();
        RukHTGetTextData(port, nullptr, 'D', 3);
        Clock::time_point t3 = Clock::now();
        clearing += Microseconds(t0, t1);
        sending += Microseconds(t1, t2);
        answering += Microseconds(t2, t3);
    }
    std::printf("per round trip: clear %.0f us, gap and write %.0f us, answer %.0f us\n", clearing / trips,
                sending / trips, answering / trips);
    RukHTPortClose(port);
    terminal.Stop();
    std::sort(ratios.begin(), ratios.end());
    std::printf("median ratio to the 500/s ceiling: %.3f (target at least 0.9)\n", ratios[ratios.size() / 2]);
    return 0;
}
