// What an accessibility client reads of the GTK dialogs through AT-SPI, as a screen reader
// does: a session bus of the test's own (on which GTK's bridge finds the accessibility bus),
// the file settings dialog open, and atspi_reader.py, a separate process, reading its tree.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "RukHTCom.h"
#include "platform/text_encoding.h"
#include "xvfb_display.h"
#include "support/dialog_automation.h"
#include "support/temp_folder.h"
#include "ui/control_ids.h"
#include "support/dialog_fixture.h"

using namespace rukht;
using namespace rukht::testing;
namespace automation = rukht::automation;
namespace ids = rukht::ui::main_ids;
namespace file_ids = rukht::ui::file_ids;

namespace {

// A D-Bus session bus for this process and its children, ended with the test.
class SessionBus {
  public:
    SessionBus() {
        FILE *daemon = popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
        if (daemon == nullptr) return;
        char line[512];
        if (std::fgets(line, sizeof line, daemon)) address_ = Chomped(line);
        if (std::fgets(line, sizeof line, daemon)) pid_ = std::atoi(line);
        pclose(daemon);
        if (!address_.empty()) setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
    }
    ~SessionBus() {
        if (pid_ > 0) kill(pid_, SIGTERM);
    }
    bool Started() const { return !address_.empty() && pid_ > 0; }

  private:
    static std::string Chomped(std::string text) {
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        return text;
    }
    std::string address_;
    int pid_ = -1;
};

// The reader, run beside the dialog without blocking its event loop: Start forks it, Done
// tells once it has ended.
class Reader {
  public:
    explicit Reader(std::string output) : output_(std::move(output)) {}
    void Start(const std::string &utf8Title) {
        const std::string pid = std::to_string(getpid());
        pid_ = fork();
        if (pid_ == 0) {
            if (!freopen(output_.c_str(), "w", stdout)) _exit(126);
            execl("/usr/bin/python3", "python3", RUKHT_ATSPI_READER, pid.c_str(), utf8Title.c_str(),
                  static_cast<char *>(nullptr));
            _exit(127);
        }
    }
    bool Done() {
        if (pid_ <= 0) return true;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
        exit_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        pid_ = -1;
        return true;
    }
    int ExitCode() const { return exit_; }
    // "role<TAB>name" per object, the names in code page 932.
    std::vector<std::pair<std::string, std::string>> Objects() const {
        std::vector<std::pair<std::string, std::string>> objects;
        std::ifstream in(output_);
        for (std::string line; std::getline(in, line);) {
            const size_t tab = line.find('\t');
            if (tab == std::string::npos) continue;
            std::string name;
            Utf8ToCp932(line.substr(tab + 1), &name);
            objects.emplace_back(line.substr(0, tab), name);
        }
        return objects;
    }

  private:
    std::string output_;
    int pid_ = -1;
    int exit_ = -1;
};

std::string Utf8(const char *cp932) {
    std::string utf8;
    Cp932ToUtf8(cp932, &utf8);
    return utf8;
}

// What a user acts on or reads a value from; frames, panes, scroll bars and menus may go
// unnamed (a drop-down list's menu items are named by their entries).
bool IsControlRole(const std::string &role) {
    static const std::set<std::string> roles = {"push button",  "toggle button", "check box", "combo box",
                                                "text",         "password text", "table",     "tree table",
                                                "progress bar", "icon",          "image",     "label"};
    return roles.count(role) != 0;
}

struct Read {
    std::string title;  // code page 932
    std::vector<std::pair<std::string, std::string>> objects;
    int exitCode = -1;
};

// Every control of the four dialogs read back through AT-SPI has a name; the output order
// editor's icon buttons are "UP" and "DOWN", as their captions (and their window texts on
// Windows) are.
TEST(ScreenDialogsAccessibility, EveryControlHasANameTheMoveButtonsUpAndDown) {
    SessionBus bus;
    ASSERT_TRUE(bus.Started()) << "dbus-daemon did not start";
    ASSERT_FALSE(TheDisplay().name().empty()) << "Xvfb did not start";
    ASSERT_TRUE(automation::UseGtkDialogs()) << "GTK did not start";
    TempFolder folder;
    std::vector<Read> reads;
    Reader reader(folder.File("tree.txt"));
    // Reads the dialog on top once the previous steps have opened it.
    auto readTop = [&](const char *resource, const char *title) -> std::vector<automation::Step> {
        return {
            [resource] { return automation::TopDialog() == resource; },
            [&reader, title] {
                reader.Start(Utf8(title));
                return true;
            },
            [&reader, &reads, title] {
                if (!reader.Done()) return false;
                reads.push_back({title, reader.Objects(), reader.ExitCode()});
                return true;
            },
        };
    };
    std::vector<automation::Step> steps;
    auto add = [&steps](std::vector<automation::Step> more) { steps.insert(steps.end(), more.begin(), more.end()); };
    add(readTop("RukHtComDlg", "ルクハンディターミナル通信"));
    add({[] { return automation::Click(ids::kComSettings); }});
    add(readTop("ComPropertiesDlg", "通信設定"));
    add({[] { return automation::Click(ui::com_ids::kCancel); }, [] { return automation::Click(ids::kFileSettings); }});
    add(readTop("FilePropertiesDlg", "ファイル設定"));
    add({[] { return automation::DoubleClick(file_ids::kInputItems, 0); }});
    add(readTop("NAMEINPUTDLG", "名称変更"));
    add({[] { return automation::Click(ui::name_ids::kCancel); },
         [] { return automation::TopDialog() == "FilePropertiesDlg"; },
         [] { return automation::Click(file_ids::kCancel); }, [] { return automation::TopDialog() == "RukHtComDlg"; },
         [] { return automation::Click(ids::kExit); }});
    automation::RunScript(steps);
    ComSetting host = TransferRecord(1, 16, folder.File("OUT.CSV"));
    RukHTComFunc(&host);
    ASSERT_TRUE(automation::ScriptDone());
    ASSERT_EQ(reads.size(), 4u);
    std::set<std::string> buttons;
    for (const Read &read : reads) {
        SCOPED_TRACE(read.title);
        ASSERT_EQ(read.exitCode, 0);
        std::ostringstream unnamed;
        int controls = 0;
        for (const auto &[role, name] : read.objects) {
            if (role == "push button") buttons.insert(name);
            if (!IsControlRole(role)) continue;
            ++controls;
            if (name.empty()) unnamed << " " << role;
        }
        EXPECT_GT(controls, 3);
        EXPECT_EQ(unnamed.str(), "") << "controls without a name";
    }
    EXPECT_TRUE(buttons.count("UP")) << "no push button named UP";
    EXPECT_TRUE(buttons.count("DOWN")) << "no push button named DOWN";
    EXPECT_TRUE(buttons.count("キャンセル"));
}

}  // namespace
