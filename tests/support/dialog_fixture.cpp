// Shared pieces of the dialog tests.
#include "support/dialog_fixture.h"

#include <cstring>

#include "settings/setting_presets.h"

namespace rukht::testing {

DialogScript::DialogScript() {
    platform_.user.onDialog = [this](HeadlessDialog &dialog) {
        auto act = acts_.find(dialog.resource());
        if (act != acts_.end()) act->second(dialog);
    };
}

void DialogScript::On(const std::string &resource, DialogAct act) { acts_[resource] = std::move(act); }

std::vector<std::string> DialogScript::Messages() const {
    std::vector<std::string> texts;
    for (const auto &message : platform_.messages) texts.push_back(message.text);
    return texts;
}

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

UnopenablePort::UnopenablePort() { RukHTSetPortDevice(1, "/nonexistent/rukht-test-port"); }
UnopenablePort::~UnopenablePort() { RukHTSetPortDevice(1, nullptr); }

std::string StatusMessage() {
    char message[1024];
    RukHTStatusGet(message, nullptr, nullptr, nullptr);
    return message;
}

}  // namespace rukht::testing
