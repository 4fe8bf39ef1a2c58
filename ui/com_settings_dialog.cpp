// The communication settings dialog "ComPropertiesDlg": terminal model and line settings of
// WorkingSetting, each list offering only what its permission mask allows. A change of model
// is written at once, with the normalisation for the new model.
#include "settings/normalise_setting.h"
#include "settings/option_tables.h"
#include "ui/choice_controls.h"
#include "ui/control_ids.h"
#include "ui/dialog_tables.h"
#include "ui/front_end.h"
#include "ui/settings_dialogs.h"

namespace rukht::ui {
namespace {

using namespace com_ids;

// The six line lists, in the order they are filled.
struct LineList {
    int id;
    OptionTable table;
    int32_t ComSet::*field;
};
const LineList kLineLists[] = {
    {kPort, kPortOptions, &ComSet::port},          {kMode, kModeOptions, &ComSet::mode},
    {kBaud, kBaudOptions, &ComSet::baud},          {kSendCode, kSendCodeOptions, &ComSet::sendcod},
    {kCrcType, kCrcTypeOptions, &ComSet::crctype}, {kProtocol, kProtocolOptions, &ComSet::protocol},
};

class ComSettingsLogic : public DialogLogic {
  public:
    void Open(DialogHandle dialog) override {
        CenterDialog(dialog);
        Platform().SetSmallIcon(dialog, kWindowIcon);
        const ComSetting &w = WorkingSetting();
        FillChoiceCombo(dialog, kModel, kHtTypeOptions, w.httype, w.httype_perm);
        FillLineLists(dialog);
    }

    void Command(DialogHandle dialog, int id, Notification notification) override {
        ComSetting &w = WorkingSetting();
        switch (id) {
        case kModel:
            if (notification != Notification::SelectionChanged) return;
            w.httype = SelectedChoice(dialog, kModel);
            NormaliseSetting(1, &HostSetting(), &w);
            FillLineLists(dialog);
            return;
        case kOk:
            w.httype = SelectedChoice(dialog, kModel);
            for (const LineList &list : kLineLists) w.comset.*list.field = SelectedChoice(dialog, list.id);
            Platform().EndDialog(dialog, kEndOk);
            return;
        case kCancel: Platform().EndDialog(dialog, kEndCancel); return;
        default: return;  // 1, the Enter key: nothing
        }
    }

  private:
    static void FillLineLists(DialogHandle dialog) {
        const ComSetting &w = WorkingSetting();
        for (const LineList &list : kLineLists)
            FillChoiceCombo(dialog, list.id, list.table, w.comset.*list.field, w.comset_perm.*list.field);
    }
};

}  // namespace

int RunComSettingsDialog() {
    ComSettingsLogic logic;
    return Platform().RunModal(ComSettingsDialogTable(), logic);
}

}  // namespace rukht::ui
