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

// A right click makes the mod under the mouse the only selected and the current one, and
// opens the menu for it. Below the last item there is no mod, so no menu either.
void T_Zep::LB_DModsMouseUp(Qt::MouseButton button, QPoint pos, QPoint globalPos) {
  if (button != Qt::RightButton) return;
  const int index = LB_DMods->ItemIndexAt(pos);
  if (index < 0) return;
  LB_DMods->clearSelection();
  LB_DMods->setCurrentRow(index);
  LB_DMods->item(index)->setSelected(true);
  PopupMenu1->popup(globalPos - QPoint(10, 10));
}

std::string T_Zep::CurrentAvailableMod() const {
  const QListWidgetItem* item = LB_DMods->currentItem();
  return item != nullptr ? item->text().toStdString() : std::string();
}

void T_Zep::Options1Click() {
  const std::string fn = CurrentAvailableMod();
  if (fn.empty()) return;
  const QPoint at = QCursor::pos() - QPoint(10, 10);
  const auto error = Operate([&] {
    if (ModsHandler->ModOptions(fn, at.x(), at.y()) > 0) ModsHandler->ModOptSave(fn);
  });
  ShowError(error);
}

void T_Zep::RenameMod1Click() {
  const std::string fn = CurrentAvailableMod();
  if (fn.empty()) return;
  std::string tn;
  GetValidName("Change Mod Name", "New name for \"" + fn + "\"", fn, tn);
  if (tn.empty() || tn == fn) return;
  const auto error = Operate([&] { ModsHandler->ModRename(fn, tn); });
  ShowError(error);
  RefreshLists(true, false);
}

void T_Zep::DeleteMod1Click() {
  const std::string fn = CurrentAvailableMod();
  if (fn.empty()) return;
  if (!ConfirmStop("Delete Mod \"" + fn + "\" ???", "Warning. Are you SURE?")) return;
  const auto error = Operate([&] { ModsHandler->ModDelete(fn); });
  ShowError(error);
  RefreshLists(true, false);
}

void T_Zep::ExploreMod1Click() {
  const std::string fn = CurrentAvailableMod();
  if (fn.empty()) return;
  ExploreFolder("\"" + ModsHandler->SourceRoot + fn + "\"");
}

void T_Zep::SB_NewModClick() {
  std::string name;
  GetValidName("Create new mod directory", "New name for mod: ", "", name);
  if (name.empty()) return;
  const auto error = Operate([&] {
    const std::string folder = ModsHandler->SourceRoot + name;
    if (!DirectoryExists(folder)) LogCreateDir(folder);
  });
  ShowError(error);
  RefreshLists(true, false);
}
