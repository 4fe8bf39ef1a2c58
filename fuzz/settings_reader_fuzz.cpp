// Fuzz target for the settings-file reader: any bytes as a settings file must read without a
// crash or an overrun, and the record read must survive a write and a second read unchanged.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "RukHTCom.h"
#include "platform/secret_store.h"
#include "settings/settings_file.h"

namespace {

void UseScratchKeyFolder() {
    static bool done = false;
    if (done) return;
    done = true;
    char folder[] = "/tmp/rukht-fuzz-key-XXXXXX";
    if (mkdtemp(folder)) rukht::SetSecretKeyFolder(folder);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    UseScratchKeyFolder();
    FILE *in = fmemopen(const_cast<uint8_t *>(data), size, "r");
    if (in == nullptr) return 0;
    ComSetting first;
    const bool refused = rukht::ReadSettings(in, &first) == rukht::SettingsRead::TooLarge;
    std::fclose(in);
    if (refused) return 0;  // no settings file: the record was left alone

    std::string text;
    if (!rukht::SettingsText(&first, &text)) std::abort();
    FILE *again = fmemopen(&text[0], text.size(), "r");
    if (again == nullptr) return 0;
    ComSetting second;
    rukht::ReadSettings(again, &second);
    std::fclose(again);
    if (std::memcmp(&first, &second, sizeof first) != 0) std::abort();
    return 0;
}
