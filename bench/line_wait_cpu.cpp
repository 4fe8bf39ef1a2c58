// Benchmark: processor time of RukHTGetTextData waiting 10 tries (about 5 s) for a terminal
// that never answers, as a share of the wall time. A spinning wait would show 100%.
//   build/bench_line_wait_cpu [runs]
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "RukHTCom.h"

namespace {

double CpuSeconds() {
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char **argv) {
    int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    // A pseudo-terminal whose other side stays open and silent: the line of a terminal that
    // is switched on but does not answer.
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        std::perror("pseudo-terminal");
        return 1;
    }
    RukHTSetPortDevice(1, ptsname(master));
    RukPortHandle port = nullptr;
    if (RukHTPortOpen(&port, 1, 1, 1, 1) != 0) {
        std::fprintf(stderr, "cannot open the line\n");
        return 1;
    }
    std::vector<double> shares;
    for (int run = 0; run < runs; ++run) {
        char dest[256];
        double cpu0 = CpuSeconds();
        auto wall0 = std::chrono::steady_clock::now();
        int32_t result = RukHTGetTextData(port, dest, 'D', 10);
        double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        double cpu = CpuSeconds() - cpu0;
        shares.push_back(cpu / wall);
        std::printf("run %d: result 0x%08X wall %.3f s cpu %.4f s share %.3f%%\n", run + 1,
                    static_cast<unsigned>(result), wall, cpu, 100.0 * cpu / wall);
    }
    RukHTPortClose(port);
    close(master);
    std::sort(shares.begin(), shares.end());
    std::printf("median CPU share of one core: %.3f%% (target below 2%%)\n", 100.0 * shares[shares.size() / 2]);
    return 0;
}
