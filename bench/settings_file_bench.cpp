// Cost of the settings operations: writing and reading a full settings file (120 key lines,
// a protected password) through RukHTComSettingPut/Get, the same without a password, and
// NormaliseSetting from stage 0.
//
//   build/bench_settings_file [iterations] [folder]
//
// Files go to `folder` (default /dev/shm when present); the secret store's key is made in a
// scratch folder there, never the user's own. The median of 5 runs is reported per operation.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "RukHTCom.h"
#include "platform/secret_store.h"
#include "settings/normalise_setting.h"

namespace {

constexpr int kRuns = 5;

ComSetting FullRecord(bool withPassword) {
    ComSetting s;
    RukHTComSetEnable(&s);
    std::strcpy(s.ht_fname, "伝票データ");
    std::strcpy(s.filename, "/data/受信/売上.CSV");
    for (int i = 0; i < 30; ++i) {
        std::snprintf(s.edittbl.itname[i], sizeof s.edittbl.itname[i], "項目%02d", i + 1);
        s.edittbl.out_itno[i] = static_cast<int16_t>(i + 1);
    }
    std::strcpy(s.mdb.uid, "admin");
    if (withPassword) std::strcpy(s.mdb.pwd, "password-63");
    return s;
}

double MedianMicroseconds(int iterations, const std::function<void()> &operation) {
    std::vector<double> runs;
    for (int run = 0; run < kRuns; ++run) {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < iterations; ++i) operation();
        std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
        runs.push_back(took.count() / iterations);
    }
    std::sort(runs.begin(), runs.end());
    return runs[kRuns / 2];
}

}  // namespace

int main(int argc, char **argv) {
    int iterations = argc > 1 ? std::atoi(argv[1]) : 2000;
    std::string folder = argc > 2 ? argv[2] : "/dev/shm";
    std::string scratch = folder + "/rukht-bench-settings-" + std::to_string(std::rand());
    std::string keys = scratch + "-key";
    rukht::SetSecretKeyFolder(keys.c_str());
    std::string path = scratch + ".RHS";

    ComSetting withPassword = FullRecord(true), plain = FullRecord(false), read, work;
    struct Row {
        const char *name;
        std::function<void()> operation;
    } rows[] = {
        {"Put, protected password", [&] { RukHTComSettingPut(path.c_str(), &withPassword); }},
        {"Get, protected password", [&] { RukHTComSettingGet(path.c_str(), &read); }},
        {"Put, no password", [&] { RukHTComSettingPut(path.c_str(), &plain); }},
        {"Get, no password", [&] { RukHTComSettingGet(path.c_str(), &read); }},
        {"NormaliseSetting stage 0", [&] { rukht::NormaliseSetting(0, &withPassword, &work); }},
    };
    std::printf("%d iterations, median of %d runs, files in %s\n", iterations, kRuns, folder.c_str());
    for (const Row &row : rows)
        std::printf("%-28s %10.2f us\n", row.name, MedianMicroseconds(iterations, row.operation));
    std::remove(path.c_str());
    std::remove((keys + "/secret.key").c_str());
    std::remove(keys.c_str());
    return 0;
}
