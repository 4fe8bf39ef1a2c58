// Benchmark: a .SYN download of a 64 KiB program over a pseudo-terminal against the simulated
// Redez8000 answering every block at once. Prints bytes per second and its ratio to the
// ceiling of the 2 ms gap before every write for 64-byte blocks (64 bytes / 2 ms = 32000 B/s).
//
//   build/bench_prog_syn [runs]      (default 5 runs; the median is reported)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "RukHTCom.h"
#include "sim/program_scenarios.h"
#include "support/sim_port.h"

namespace {

// N1 = 682 gives 682 + 341 blocks of 64 bytes: 12 + 64 * 1023 = 65484 bytes.
std::string Program() {
    const int n1 = 682;
    std::string bytes = "BENCHHDR";
    bytes += static_cast<char>(n1 & 0xFF);
    bytes += static_cast<char>(n1 >> 8);
    for (int i = 0; i < 64 * (n1 + (n1 + 1) / 2); ++i) bytes += static_cast<char>(i * 7);
    bytes += std::string(2, '\0');
    return bytes;
}

}  // namespace

int main(int argc, char **argv) {
    int runs = argc > 1 ? std::atoi(argv[1]) : 5;
    if (runs < 1) runs = 1;
    rukht::testing::TempFolder folder;
    const std::string program = Program();
    std::ofstream(folder.File("BENCH.SYN"), std::ios::binary) << program;
    std::ofstream(folder.File("BENCH.ini"), std::ios::binary) << "bench";

    std::vector<double> rates;
    for (int run = 0; run < runs; ++run) {
        auto terminal = std::make_shared<rukht::sim::SynDownloadTerminal>();
        rukht::testing::SimPort sim(rukht::sim::SynDownloadScenario(terminal));
        ComSet line{1, 1, 1, 1, 1, 1};
        auto start = std::chrono::steady_clock::now();
        int32_t result = RukHTDownloadProgSyn("BENCH", folder.path().c_str(), "BENCH.SYN", &line);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        sim.terminal().Stop();
        if (result != 0 || terminal->Record().program.size() != program.size()) {
            std::fprintf(stderr, "run %d failed: result %d\n", run + 1, result);
            return 1;
        }
        rates.push_back(program.size() / seconds);
        std::printf("run %d: %.0f bytes/s (%.2f s)\n", run + 1, rates.back(), seconds);
    }
    std::sort(rates.begin(), rates.end());
    double median = rates[rates.size() / 2];
    const double ceiling = 64.0 / 0.002;
    std::printf("median of %d runs: %.0f bytes/s for %zu bytes; ratio to the %.0f bytes/s ceiling: %.2f\n", runs,
                median, program.size(), ceiling, median / ceiling);
    return 0;
}
