// Test hooks of the GTK windowing back end: a script that acts on the real windows from inside
// their event loop, as a user would (a click goes through the focus and the button's own
// signal), and reads what they show. Texts are code page 932. The hooks reach the windows of
// the back end linked into the test program (not those of the dialog module a host loads), so
// a test first makes that back end the dialogs' platform:
//
//   ASSERT_TRUE(automation::UseGtkDialogs());
//   automation::RunScript({
//       [] { return automation::TopDialog() == "RukHtComDlg"; },   // wait until it is open
//       [] { return automation::Click(1035); },                      // then press 実行
//   });
//   RukHTComFunc(&setting);   // the script runs while the dialog does
#pragma once

#include <functional>
#include <vector>
#include <string>

namespace rukht::ui {
class DialogPlatform;
}

namespace rukht::automation {

// The GTK back end of this test program, started on the display DISPLAY names the first time;
// null without a display.
ui::DialogPlatform *GtkPlatform();
// Makes it the dialogs' platform (ui::SetCurrentPlatform), so that RukHTComFunc's dialogs run
// where these hooks reach them; false without a display.
bool UseGtkDialogs();

// One step: true when it is done, false to be tried again a moment later.
using Step = std::function<bool()>;

// Runs the steps in order from the event loop, one try every few milliseconds, once the
// windowing back end has started (the next dialog or box the library opens).
void RunScript(std::vector<Step> steps);
// True when every step of the last script has run.
bool ScriptDone();

// The resource name of the innermost open dialog; empty for none.
std::string TopDialog();
// The innermost dialog's control `id`: the user clicks it (false when it is disabled, missing
// or its focus was refused), types a text into it (replacing the old one), reads it.
bool Click(int id);
bool Type(int id, const std::string &text);
std::string Text(int id);
bool Enabled(int id);
// Ends the innermost dialog with `value`, as its logic would.
void EndTopDialog(int value);
// Drop-down lists: the user chooses entry `index`.
bool Choose(int id, int index);
// Item lists: the user double-clicks entry `index` (selecting it first).
bool DoubleClick(int id, int index);
// Progress bars: the part shown filled, 0 to 1.
double ProgressFraction(int id);

// The message box or chooser open now: its text (boxes), and the user's answer: a button
// (1 OK, 2 Cancel) for a box, a path (UTF-8 or code page 932 as the file system takes it)
// for a chooser, empty to cancel it.
bool BoxOpen();
std::string BoxText();
bool AnswerBox(int button);
bool AnswerChooser(const std::string &path);

// The innermost dialog's place on screen and its controls' places, in pixels, relative to
// the dialog's client area; and the pixels of one dialog unit.
struct Place {
    int id;  // -1 for controls the logic never addresses
    int x, y, width, height;
};
std::vector<Place> ControlPlaces();
double UnitX();
double UnitY();
// True once the innermost dialog (or the open box) has been drawn anew since the first call:
// a step that waits for what the logic just changed to show.
bool Settled();
// Writes the innermost dialog (or the open box) as a PNG image; false when it cannot.
bool SaveScreenshot(const std::string &pngPath);

// What the display itself shows, read back from the screen (not drawn anew for the picture):
// the innermost dialog's control `id` (its whole box, frame included), pixels 0xRRGGBB row by
// row; empty when the dialog is not on screen.
struct ScreenPicture {
    int width = 0, height = 0;
    std::vector<unsigned> pixels;
    unsigned At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
ScreenPicture CaptureControl(int id);
// The innermost dialog (or the open box) as the screen shows it, written as a PNG image.
bool SaveScreenCapture(const std::string &pngPath);

}  // namespace rukht::automation
