// Uploads into a CSV file and downloads of a CSV file over a pseudo-terminal, against the
// rukht-sim program in a process of its own (so that only the library's time and memory are
// measured). Figures: records per second and their ratio to the ceiling that the 2 ms gap
// before every write sets (one write per record: 500 records/s), processor seconds per 1,000
// records, and the peak memory after each run (it must not grow with the record count).
//   build/bench_text_transfer [upload-records] [download-lines]     (10000 100000)
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "RukHTCom.h"

namespace {

using Clock = std::chrono::steady_clock;

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long PeakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

std::string Beside(const char *name) {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    self[n > 0 ? n : 0] = '\0';
    std::string path = self;
    return path.substr(0, path.rfind('/') + 1) + name;
}

// Starts rukht-sim with the scenario and maps COM1 to its pseudo-terminal.
FILE *StartTerminal(const std::string &scenario) {
    const std::string command = Beside("rukht-sim") + " --linger 0 --scenario " + scenario;
    FILE *sim = popen(command.c_str(), "r");
    char device[512] = "";
    if (sim == nullptr || std::fgets(device, sizeof device, sim) == nullptr) return nullptr;
    device[std::string(device).find_last_not_of("\r\n") + 1] = '\0';
    RukHTSetPortDevice(1, device);
    return sim;
}

void Report(const char *what, long records, int32_t result, double seconds, double cpu) {
    const double rate = records / seconds;
    std::printf(
        "%-34s result %d, %ld records in %.2f s: %.0f records/s = %.3f of the 500/s "
        "ceiling, %.4f CPU s per 1,000 records, peak %ld KiB\n",
        what, result, records, seconds, rate, rate / 500.0, cpu * 1000.0 / records, PeakKiB());
    std::fflush(stdout);
}

void Upload(long records, const std::string &folder) {
    FILE *sim = StartTerminal("upload=name=BENCH,size=60,count=" + std::to_string(records));
    if (sim == nullptr) return;
    const ComSet line{1, 1, 1, 1, 1, 1};
    const CsvSet csv{1, 0, 2, 0, 1, 0, 1, 0};
    const double cpu = CpuSeconds();
    const auto start = Clock::now();
    const int32_t result = RukHTUploadCsv(folder.c_str(), "", &line, nullptr, &csv);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double used = CpuSeconds() - cpu;
    pclose(sim);
    Report(("upload of " + std::to_string(records) + " x 60 bytes").c_str(), records, result, seconds, used);
}

void Download(long lines, const std::string &folder) {
    const std::string path = folder + "/MASTER.CSV";
    FILE *file = std::fopen(path.c_str(), "w");
    for (long n = 1; n <= lines; ++n)
        std::fprintf(file, "\"%08ld\",\"SHELF-%04ld\",\"%s\",\"%06ld\"\r\n", n, n % 9973, "PRODUCT-NAME-0123456789",
                     n * 7 % 1000000);
    std::fclose(file);
    FILE *sim = StartTerminal("download");
    if (sim == nullptr) return;
    const ComSet line{1, 1, 1, 1, 1, 1};
    const CsvSet csv{1, 0, 2, 0, 1, 0, 1, 0};
    const double cpu = CpuSeconds();
    const auto start = Clock::now();
    const int32_t result = RukHTDownloadCsv("", "", path.c_str(), &line, nullptr, &csv);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double used = CpuSeconds() - cpu;
    pclose(sim);
    Report(("download of " + std::to_string(lines) + " lines").c_str(), lines, result, seconds, used);
}

}  // namespace

int main(int argc, char **argv) {
    const long uploads = argc > 1 ? std::atol(argv[1]) : 10000;
    const long downloads = argc > 2 ? std::atol(argv[2]) : 100000;
    char pattern[] = "/tmp/rukht-bench-XXXXXX";
    const std::string folder = mkdtemp(pattern);
    // Small runs first: the peak after the large ones shows whether memory grows with them.
    Upload(uploads / 10, folder);
    Upload(uploads, folder);
    Download(downloads / 10, folder);
    Download(downloads, folder);
    std::system(("rm -rf " + folder).c_str());
    return 0;
}
