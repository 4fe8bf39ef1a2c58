// Shared pieces of the dialog tests.
#include "support/dialog_fixture.h"

namespace rukht::testing {

DialogScript::DialogScript() {
    // The lookup happens each time a dialog opens, so acts may be added after construction. The
    // handler keeps this pointer, so the script must stay where it was built.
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

}  // namespace rukht::testing
