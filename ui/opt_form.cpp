/*
 * Builds the modal options dialog that shows the mod update flags as eight check boxes on a sunken
 * panel, with Ok and Cancel buttons below it. A caller loads a flag word with Init or SetFlags and
 * runs the dialog. It gets back through done() either DialogOk plus the word that Flags builds
 * from the boxes, or kCancelResult. Two rival pairs, newer-versus-changed updates and
 * newer-versus-all additions, are kept apart by toggled handlers that clear the partner box
 * whenever one box is checked. The global OptForm holds the shared instance that the prompts code
 * reuses.
 */
#include "ui/opt_form.h"

#include <QCheckBox>
#include <QFrame>
#include <QKeySequence>
#include <QShortcut>
#include <QToolButton>

#include "engine/mods_handler.h"
#include "ui/controls.h"
#include "ui/fonts.h"

TOptForm* OptForm = nullptr;

TOptForm::TOptForm(QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("OptForm"));
  setWindowTitle(QStringLiteral("Mod Update Options"));
  setFont(TahomaFont(11));
  // The size leaves room for the panel (8 + 209 = 217 down, 8 + 169 = 177 across) and the buttons
  // from 231 to 261, with a margin of about 10 below and 7 to the right.
  setFixedSize(184, 271);
  setModal(true);

  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel1->setLineWidth(1);
  Panel1->setGeometry(8, 8, 169, 209);

  // Screen order differs from bit order; the tab order follows the screen.
  CB_Upd = AddBox("CB_Upd", "Update Newer Files", 16);
  // The boxes are 23 pixels apart and 17 high, from 16 down to 177, so the last one ends at 194
  // inside the 209-high panel.
  CB_All = AddBox("CB_All", "Update Changed Files", 39);
  CB_New = AddBox("CB_New", "Add Newer Files", 62);
  CB_AddAll = AddBox("CB_AddAll", "Add All Files", 85);
  CB_Del = AddBox("CB_Del", "Remove Deleted Files", 108);
  CB_Dirs = AddBox("CB_Dirs", "Include Directories", 131);
  CB_DelBak = AddBox("CB_DelBak", "Delete Backup Files", 154);
  CB_HLink = AddBox("CB_HLink", "Use Hard Links", 177);

  // The rival pairs react to every change of state, also while flags are being loaded.
  connect(CB_Upd, &QCheckBox::toggled, this, &TOptForm::CB_UpdClick);
  // Clearing a box that is already clear emits no toggled signal, and a handler does nothing for
  // an unchecked box, so the pair handlers never bounce back and forth.
  connect(CB_All, &QCheckBox::toggled, this, &TOptForm::CB_AllClick);
  connect(CB_New, &QCheckBox::toggled, this, &TOptForm::CB_NewClick);
  connect(CB_AddAll, &QCheckBox::toggled, this, &TOptForm::CB_AddAllClick);

  const QFont buttonFont = SegoeFont(12, QFont::Bold);
  SpeedButton1 = MakeFlatButton(this, QStringLiteral("SpeedButton1"), QStringLiteral("Ok"), {});
  SpeedButton1->setGeometry(8, 231, 81, 30);
  SpeedButton1->setFont(buttonFont);
  SpeedButton2 = MakeFlatButton(this, QStringLiteral("SpeedButton2"), QStringLiteral("Cancel"), {});
  SpeedButton2->setGeometry(95, 231, 81, 30);
  SpeedButton2->setFont(buttonFont);
  // Enter is Ok and Escape Cancel, from any control of the dialog.
  for (QToolButton* button : {SpeedButton1, SpeedButton2}) {
    // Lets the flat buttons take focus by Tab or click.
    button->setFocusPolicy(Qt::StrongFocus);
    button->setAccessibleName(button->text());
  }
  // Both the main Return key and the keypad Enter count as Ok.
  for (const QKeySequence& key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
    connect(new QShortcut(key, this), &QShortcut::activated, this, &TOptForm::SpeedButton1Click);
  }
  connect(SpeedButton1, &QToolButton::clicked, this, &TOptForm::SpeedButton1Click);
  connect(SpeedButton2, &QToolButton::clicked, this, &TOptForm::SpeedButton2Click);
}

QCheckBox* TOptForm::AddBox(const char* name, const char* caption, int top) {
  // Parented to the panel, so the geometry is in panel coordinates and Qt deletes the box with the
  // dialog.
  auto* box = new QCheckBox(QString::fromUtf8(caption), Panel1);
  box->setObjectName(QString::fromLatin1(name));
  box->setFont(SegoeFont(11));
  // At x 16 and 145 wide, each box ends at 161, inside the 169-wide panel.
  box->setGeometry(16, top, 145, 17);
  return box;
}

void TOptForm::Init(uint32_t opt, int x, int y) {
  move(x, y - 10);
  SetFlags(opt);
}

// Only these eight bits are shown, so any other bit in opt is absent from what Flags returns
// later.
void TOptForm::SetFlags(uint32_t opt) {
  // The later box of each rival pair is set last, so it wins when both bits are set.
  CB_Upd->setChecked((opt & ModFlag::UpdateNewer) != 0);
  CB_All->setChecked((opt & ModFlag::UpdateChanged) != 0);
  CB_New->setChecked((opt & ModFlag::AddNewer) != 0);
  CB_Del->setChecked((opt & ModFlag::RemoveDeleted) != 0);
  CB_Dirs->setChecked((opt & ModFlag::IncludeDirs) != 0);
  CB_AddAll->setChecked((opt & ModFlag::AddAll) != 0);
  CB_DelBak->setChecked((opt & ModFlag::DeleteBackups) != 0);
  CB_HLink->setChecked((opt & ModFlag::HardLinks) != 0);
}

// Built from the boxes alone, and because of the pair handlers at most one box of each rival pair
// is set.
uint32_t TOptForm::Flags() const {
  uint32_t flags = 0;
  if (CB_Upd->isChecked()) flags |= ModFlag::UpdateNewer;
  if (CB_All->isChecked()) flags |= ModFlag::UpdateChanged;
  if (CB_New->isChecked()) flags |= ModFlag::AddNewer;
  if (CB_Del->isChecked()) flags |= ModFlag::RemoveDeleted;
  if (CB_Dirs->isChecked()) flags |= ModFlag::IncludeDirs;
  if (CB_AddAll->isChecked()) flags |= ModFlag::AddAll;
  if (CB_HLink->isChecked()) flags |= ModFlag::HardLinks;  // counts while hidden too
  if (CB_DelBak->isChecked()) flags |= ModFlag::DeleteBackups;
  return flags;
}

void TOptForm::SetHardLinksVisible(bool visible) { CB_HLink->setVisible(visible); }

// Ends exec with this code; with only Update Newer Files checked the caller gets DialogOk +
// UpdateNewer.
void TOptForm::SpeedButton1Click() { done(static_cast<int>(ModFlag::DialogOk + Flags())); }

void TOptForm::SpeedButton2Click() { done(kCancelResult); }

void TOptForm::reject() { done(kCancelResult); }

void TOptForm::CB_UpdClick() {
  // Only a check clears the partner; unchecking leaves it alone, so both boxes of a pair may be
  // off.
  if (CB_Upd->isChecked()) CB_All->setChecked(false);
}

void TOptForm::CB_AllClick() {
  if (CB_All->isChecked()) CB_Upd->setChecked(false);
}

void TOptForm::CB_NewClick() {
  if (CB_New->isChecked()) CB_AddAll->setChecked(false);
}

void TOptForm::CB_AddAllClick() {
  if (CB_AddAll->isChecked()) CB_New->setChecked(false);
}
