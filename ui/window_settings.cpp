// The window's own settings, kept in the mods folder's settings file beside the engine's
// options: position and outer size, the log panel's height, the log file, and the group
// last typed.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <algorithm>

#include "engine/mods_handler.h"
#include "engine/settings_names.h"
#include "support/ini_file.h"
#include "ui/main_window.h"

namespace {
const std::string kSection = Settings::OptionsSection;
}  // namespace

void T_Zep::Settings(bool save) {
  const auto error = Attempt([&] {
    TIniFile ini(ModsHandler->SettingsFile);
    if (save) {
      const QRect outer = OuterBounds();
      ini.WriteString(kSection, "Logfile", LWFile->text().toStdString());
      ini.WriteBool(kSection, "Log to file", Ck_FLog->isChecked());
      ini.WriteInteger(kSection, "Win Top", outer.top());
      ini.WriteInteger(kSection, "Win Left", outer.left());
      ini.WriteInteger(kSection, "Win Width", outer.width());
      ini.WriteInteger(kSection, "Win Height", outer.height());
      ini.WriteInteger(kSection, "Win Split", lowHeight_);
      ini.WriteString(kSection, "Last Group", CB_Groups->currentText().toStdString());
      ini.Release();
      return;
    }
    LWFile->setText(QString::fromStdString(ini.ReadString(kSection, "Logfile", "")));
    Ck_FLog->setChecked(ini.ReadBool(kSection, "Log to file", false));
    // A bound that is missing or no number keeps the first start's value.
    const QRect first = OuterBounds();
    bool stored = false;
    for (const char* key : {"Win Top", "Win Left", "Win Width", "Win Height"}) {
      stored = stored || ini.ValueExists(kSection, key);
    }
    if (stored) {
      PlaceOuter(QRect(ini.ReadInteger(kSection, "Win Left", first.left()),
                       ini.ReadInteger(kSection, "Win Top", first.top()),
                       ini.ReadInteger(kSection, "Win Width", first.width()),
                       ini.ReadInteger(kSection, "Win Height", first.height())));
    }
    // An open panel shows a few lines at least; 2 (or less) is the collapsed panel.
    const int split = ini.ReadInteger(kSection, "Win Split", lowHeight_);
    SetLowHeight(split <= kLowMinHeight ? kLowMinHeight : std::max(split, kLowSnapHeight));
    CB_Groups->setEditText(QString::fromStdString(ini.ReadString(kSection, "Last Group", "")));
  });
  ShowError(error);
}
