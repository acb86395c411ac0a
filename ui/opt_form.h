// "Mod Update Options": the eight update flag bits of one mod as check boxes. The dialog
// knows nothing of mods; the caller loads the flags with Init, shows it modally and reads
// its result: DialogOk (0x1000000) plus the flags on Ok, 2 on Cancel.
#pragma once

#include <QDialog>
#include <cstdint>

class QCheckBox;
class QFrame;
class QToolButton;

class TOptForm : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kCancelResult = 2;

  explicit TOptForm(QWidget* owner);

  // Places the dialog's top-left corner at x, y - 10 on the screen and loads the flags.
  void Init(uint32_t opt, int x, int y);
  void SetFlags(uint32_t opt);
  // The flags the boxes show now, hidden ones included.
  uint32_t Flags() const;
  void SetHardLinksVisible(bool visible);

  void SpeedButton1Click();  // Ok
  void SpeedButton2Click();  // Cancel

 public slots:
  // Escape and any other way of closing without Ok count as Cancel.
  void reject() override;

 private:
  void CB_UpdClick();
  void CB_AllClick();
  void CB_NewClick();
  void CB_AddAllClick();
  QCheckBox* AddBox(const char* name, const char* caption, int top);

  QFrame* Panel1;
  QCheckBox* CB_Upd;
  QCheckBox* CB_All;
  QCheckBox* CB_New;
  QCheckBox* CB_AddAll;
  QCheckBox* CB_Del;
  QCheckBox* CB_Dirs;
  QCheckBox* CB_DelBak;
  QCheckBox* CB_HLink;
  QToolButton* SpeedButton1;
  QToolButton* SpeedButton2;
};

// The one options dialog, owned by the main window; null while there is none.
extern TOptForm* OptForm;
