// Host records, an unopenable port and the status message for the tests of jobs.
#include "support/job_fixture.h"

#include <cstdio>

#include "settings/setting_presets.h"

namespace rukht::testing {

ComSetting HostRecord() {
    ComSetting host = DefaultSetting();
    host.comset.mode = 1;
    host.setting = 3;
    return host;
}

ComSetting TransferRecord(int32_t direct, int32_t filetype, const std::string &filename) {
    ComSetting host = HostRecord();
    host.direct = direct;
    host.filetype = filetype;
    std::snprintf(host.filename, sizeof host.filename, "%s", filename.c_str());
    std::snprintf(host.ht_fname, sizeof host.ht_fname, "%s", "MASTER");
    return host;
}

ComSetting CsvUploadRecord(const std::string &filename) {
    ComSetting host = TransferRecord(RUKHT_UPLOAD, RUKHT_FILE_CSV, filename);
    host.itemedit = RUKHT_ITEMS_UNUSED;
    return host;
}

UnopenablePort::UnopenablePort() { RukHTSetPortDevice(1, "/nonexistent/rukht-test-port"); }
UnopenablePort::~UnopenablePort() { RukHTSetPortDevice(1, nullptr); }

std::string StatusMessage() {
    char message[1024];
    RukHTStatusGet(message, nullptr, nullptr, nullptr);
    return message;
}

}  // namespace rukht::testing
