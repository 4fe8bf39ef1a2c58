// What the dialog tests share: a scripted user per dialog on the headless platform, and (from
// support/job_fixture.h) host records to open the dialogs with and a COM port whose device
// cannot be opened (a transfer on it fails at once).
//
//   DialogScript script;
//   script.On("RukHtComDlg", [](HeadlessDialog &d) { d.Press(1011); });
//   script.On("FilePropertiesDlg", [](HeadlessDialog &d) { ... d.Press(1035); });
//   RukHTComFunc(&host);
#pragma once

#include <functional>
#include <map>
#include <string>

#include "RukHTCom.h"
#include "support/headless_platform.h"
#include "support/job_fixture.h"

namespace rukht::testing {

using ui::HeadlessDialog;
using DialogAct = std::function<void(HeadlessDialog &)>;

class DialogScript {
  public:
    DialogScript();
    // What the user does in the dialog of this resource each time it opens; a dialog without
    // an act is closed with Escape.
    void On(const std::string &resource, DialogAct act);
    ui::HeadlessPlatform &platform() { return platform_; }
    // The texts of the message boxes shown, in order.
    std::vector<std::string> Messages() const;

  private:
    ui::HeadlessPlatform platform_;
    std::map<std::string, DialogAct> acts_;
};

}  // namespace rukht::testing
