// The window's own settings, kept in the mods folder's JSGME.INI beside the engine's
// options: position and outer size, the log panel's height, the log file, and the group
// last typed.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "engine/mods_handler.h"
#include "support/ini_file.h"
#include "ui/main_window.h"

namespace {
const std::string kSection = "ZEPH OPTIONS";
}  // namespace

void T_Zep::Settings(bool save) {
  const auto error = Attempt([&] {
    TIniFile ini(ModsIniFile);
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
    // Each default is the value the window has just before that step.
    LWFile->setText(QString::fromStdString(ini.ReadString(kSection, "Logfile", "")));
    Ck_FLog->setChecked(ini.ReadBool(kSection, "Log to file", false));
    QRect outer = OuterBounds();
    move(outer.left(), ini.ReadInteger(kSection, "Win Top", outer.top()));
    outer = OuterBounds();
    move(ini.ReadInteger(kSection, "Win Left", outer.left()), outer.top());
    SetOuterWidth(ini.ReadInteger(kSection, "Win Width", OuterBounds().width()));
    SetOuterHeight(ini.ReadInteger(kSection, "Win Height", OuterBounds().height()));
    SetLowHeight(ini.ReadInteger(kSection, "Win Split", lowHeight_));
    CB_Groups->setEditText(QString::fromStdString(ini.ReadString(kSection, "Last Group", "")));
  });
  ShowError(error);
}
