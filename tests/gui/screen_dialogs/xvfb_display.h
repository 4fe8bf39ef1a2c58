// A virtual X display for the tests of the dialogs on screen: Xvfb started on a free display
// number, DISPLAY pointing at it. GTK keeps its display for the life of the process, so there
// is one per process (TheDisplay), stopped when the process ends.
#pragma once

#include <string>

namespace rukht::testing {

class XvfbDisplay {
  public:
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay &) = delete;
    XvfbDisplay &operator=(const XvfbDisplay &) = delete;
    // ":N"; empty when Xvfb could not start.
    const std::string &name() const { return name_; }
    XvfbDisplay();

  private:
    friend XvfbDisplay &TheDisplay();
    int pid_ = -1;
    std::string name_;
};

// The display of this process, started by the first call.
XvfbDisplay &TheDisplay();

}  // namespace rukht::testing
