// The window with the keyboard alone, and for screen readers: every command takes focus
// and has a name that says what it does, the lists answer Enter, Delete and the menu key,
// and Tab runs through the window in reading order without a trap.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QToolButton>

#include "ui/controls.h"
#include "ui/main_window.h"

namespace {

void Name(QWidget* widget, const char* name, const char* description) {
  widget->setAccessibleName(QString::fromUtf8(name));
  widget->setAccessibleDescription(QString::fromUtf8(description));
}

// The keys act on the selection; with none, on the row the keyboard stands on, which
// stays in place when a command refills the list.
void ChooseCurrentIfNone(ModListBox* list) {
  if (!list->selectedItems().isEmpty()) return;
  QListWidgetItem* item = list->currentItem();
  if (item != nullptr && !item->isHidden()) item->setSelected(true);
}

QShortcut* KeyOn(QWidget* widget, const QKeySequence& key, Qt::ShortcutContext context) {
  auto* shortcut = new QShortcut(key, widget);
  shortcut->setContext(context);
  return shortcut;
}

}  // namespace

void T_Zep::SetUpKeyboard() {
  // The captions stay as they are (">", "<<", "-->"): the names say what they mean.
  Name(SB1, "Activate selected mods",
       "Activates the mods selected in the available list. Enter in that list does the same.");
  Name(SB2, "Deactivate selected mods",
       "Deactivates the mods selected in the activated list. Enter or Delete there does the same.");
  Name(SB4, "Update selected mods",
       "Carries changes made in the game folder back into the selected activated mods (Ctrl+U).");
  Name(SB3, "Deactivate all mods", "Deactivates every active mod, after a question.");
  Name(SB_Quit, "Close", "Closes Korvane.");
  Name(SB_NewMod, "Create new mod", "Makes a new, empty mod folder.");
  Name(SB_AddMod, "Add mod",
       "Adds a mod from an archive or a folder; dropping one on the available list does the same.");
  Name(SB_GrShow, "Select the group's mods", "Selects the mods of the group named beside it.");
  Name(SB_GrLoad, "Replace current mods by the group",
       "Deactivates all mods, then activates the group's mods.");
  Name(SB_GrAdd, "Activate the group in addition", "Activates the group's mods as well.");
  Name(SB_GrDel, "Deactivate the group's mods", "Deactivates the mods of the group.");
  Name(SB_GrUpd, "Update the group's mods", "Updates the mods of the group.");
  Name(SB_GrSave, "Save all activated mods as the group",
       "Stores every activated mod as the group named beside it.");
  Name(SB_GrSelSave, "Save the selected activated mods as the group",
       "Stores the selected activated mods as the group named beside it.");
  Name(Bt_LPath, "Choose the log file", "Chooses the file the log is copied to.");
  Name(SB_LPClose, "Hide the log panel",
       "Collapses the log panel; \"Show log\" or dragging the bar above it opens it again.");
  Name(SB_LPShow, "Show the log panel", "Opens the collapsed log panel again.");
  Name(LB_DMods, "Available mods",
       "Enter activates the selected mods; the menu key opens the mod menu.");
  Name(LB_AMods, "Activated mods",
       "In activation order. Enter or Delete deactivates the selected mods; the menu key opens the "
       "mod menu.");
  Name(CB_Groups, "Mod group", "The name of the group the buttons beside it work on.");
  Name(Ck_FLog, "Log to file", "Copies every log line, time-stamped, to the log file.");
  Name(LWFile, "Log file", "The file the log is copied to.");
  Name(LWin, "Log", "What the last command did, one line per file.");

  for (QToolButton* button : findChildren<QToolButton*>()) button->setFocusPolicy(Qt::StrongFocus);
  // Tab leaves the log like any other field.
  LWin->setTabChangesFocus(true);

  const auto both = {LB_DMods, LB_AMods};
  for (ModListBox* list : both) {
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
      connect(KeyOn(list, key, Qt::WidgetShortcut), &QShortcut::activated, this, [this, list] {
        ChooseCurrentIfNone(list);
        if (list == LB_DMods) {
          BT1Click();
        } else {
          BT2Click();
        }
      });
    }
    for (const QKeySequence& key :
         {QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)}) {
      connect(KeyOn(list, key, Qt::WidgetShortcut), &QShortcut::activated, this,
              [this, list] { OpenModMenu(list); });
    }
  }
  connect(KeyOn(LB_AMods, QKeySequence(Qt::Key_Delete), Qt::WidgetShortcut), &QShortcut::activated,
          this, [this] {
            ChooseCurrentIfNone(LB_AMods);
            BT2Click();
          });
  connect(KeyOn(this, QKeySequence(Qt::CTRL | Qt::Key_U), Qt::WindowShortcut),
          &QShortcut::activated, this, &T_Zep::SB4Click);
  connect(KeyOn(this, QKeySequence(Qt::Key_F5), Qt::WindowShortcut), &QShortcut::activated, this,
          &T_Zep::Label1Click);

  // Reading order: the available list and its button, the commands, the activated list,
  // the groups bar, the log panel.
  const QList<QWidget*> order = {
      LB_DMods,     SB_NewMod, SB_AddMod, SB1,       SB2,      SB4,        SB3,      SB_Quit,
      LB_AMods,     SB_GrShow, CB_Groups, SB_GrLoad, SB_GrAdd, SB_GrDel,   SB_GrUpd, SB_GrSave,
      SB_GrSelSave, SB_LPShow, Ck_FLog,   LWFile,    Bt_LPath, SB_LPClose, LWin};
  for (qsizetype i = 0; i + 1 < order.size(); ++i) setTabOrder(order[i], order[i + 1]);
}

// The mod menu for the current mod of a list, below that mod, as the menu key opens it.
void T_Zep::OpenModMenu(ModListBox* list) {
  QListWidgetItem* item = list->currentItem();
  if (item == nullptr || item->isHidden()) return;
  if (!item->isSelected()) {
    list->clearSelection();
    item->setSelected(true);
  }
  menuList_ = list;
  UpdateMenuFor(list);
  const QRect rect = list->visualItemRect(item);
  menuKeyAt_ = list->viewport()->mapToGlobal(rect.bottomLeft());
  PopupMenu1->popup(*menuKeyAt_);
}
