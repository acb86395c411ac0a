// The pop-up menu of the available list (update options, rename, delete, explore) and the
// "Create new" button.
#include <QCursor>
#include <QMenu>

#include "engine/log_ops.h"
#include "engine/mods_handler.h"
#include "support/file_utils.h"
#include "support/prompts.h"
#include "ui/controls.h"
#include "ui/main_window.h"

void T_Zep::LB_DModsMouseUp(Qt::MouseButton button, QPoint pos, QPoint globalPos) {
  ModListMouseUp(LB_DMods, button, pos, globalPos);
}

void T_Zep::LB_AModsMouseUp(Qt::MouseButton button, QPoint pos, QPoint globalPos) {
  ModListMouseUp(LB_AMods, button, pos, globalPos);
}

// A right click makes the mod under the mouse the only selected and the current one, and
// opens the menu for it. Below the last item there is no mod, so no menu either.
void T_Zep::ModListMouseUp(ModListBox* list, Qt::MouseButton button, QPoint pos, QPoint globalPos) {
  if (button != Qt::RightButton) return;
  const int index = list->ItemIndexAt(pos);
  if (index < 0) return;
  list->clearSelection();
  list->setCurrentRow(index);
  list->item(index)->setSelected(true);
  menuList_ = list;
  menuKeyAt_.reset();
  UpdateMenuFor(list);
  PopupMenu1->popup(globalPos - QPoint(10, 10));
}

// An active mod cannot be renamed or deleted; its update options and folder are at hand.
void T_Zep::UpdateMenuFor(const ModListBox* list) {
  const bool available = list == LB_DMods;
  RenameMod1->setEnabled(available);
  DeleteMod1->setEnabled(available);
}

std::string T_Zep::CurrentMenuMod() const {
  const ModListBox* list = menuList_ != nullptr ? menuList_ : LB_DMods;
  const QListWidgetItem* item = list->currentItem();
  return item != nullptr ? item->text().toStdString() : std::string();
}

void T_Zep::Options1Click() {
  const std::string fn = CurrentMenuMod();
  if (fn.empty()) return;
  // Beside the mouse; opened from the keyboard, where the menu stood (the pointer may be
  // anywhere on the screen).
  const QPoint at = menuKeyAt_.value_or(QCursor::pos() - QPoint(10, 10));
  bool saved = false;
  const auto error = Operate([&] {
    if (ModsHandler->ModOptions(fn, at.x(), at.y()) > 0) saved = ModsHandler->ModOptSave(fn) > 0;
  });
  ShowError(error);
  if (!error && saved) Log("Update options of \"" + fn + "\" saved.");
}

void T_Zep::RenameMod1Click() {
  const std::string fn = CurrentMenuMod();
  if (fn.empty()) return;
  std::string tn;
  GetValidName("Change Mod Name", "New name for \"" + fn + "\"", fn, tn);
  if (tn.empty() || tn == fn) return;
  int32_t result = -1;
  const auto error = Operate([&] { result = ModsHandler->ModRename(fn, tn); });
  ShowError(error);
  if (!error && result == 0) Log("Renamed \"" + fn + "\" to \"" + tn + "\".");
  RefreshLists(true, false);
}

void T_Zep::DeleteMod1Click() {
  const std::string fn = CurrentMenuMod();
  if (fn.empty()) return;
  if (!ConfirmStop("Delete Mod \"" + fn + "\" ???", "Warning. Are you SURE?")) return;
  int32_t result = -1;
  const auto error = Operate([&] { result = ModsHandler->ModDelete(fn); });
  ShowError(error);
  if (!error && result == 0) Log("Deleted \"" + fn + "\".");
  RefreshLists(true, false);
}

void T_Zep::ExploreMod1Click() {
  const std::string fn = CurrentMenuMod();
  if (fn.empty()) return;
  ExploreFolder("\"" + ModsHandler->SourceRoot + fn + "\"");
}

void T_Zep::SB_NewModClick() {
  std::string name;
  GetValidName("Create new mod directory", "New name for mod: ", "", name);
  if (name.empty()) return;
  const auto error = Operate([&] {
    std::string why;
    if (ModsHandler->ModCreate(name, why) != ModCreateResult::Created) ErrorBox(why);
  });
  ShowError(error);
  RefreshLists(true, false);
}
