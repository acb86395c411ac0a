// The groups bar: applying, updating and saving named groups of mods, saving the selected
// activated mods as a group, and selecting a group's members in both lists.
#include <QComboBox>
#include <algorithm>

#include "engine/mods_handler.h"
#include "engine/name_rules.h"
#include "support/prompts.h"
#include "ui/controls.h"
#include "ui/main_window.h"

std::string T_Zep::GroupText() const { return CB_Groups->currentText().toStdString(); }

void T_Zep::RunGroupCommand(bool busy, bool rescan,
                            const std::function<void(const std::string&)>& op) {
  LogC("");
  const std::string name = GroupText();
  if (name.empty()) return;
  if (!GroupExists()) {
    Log("There is no group \"" + name + "\".");
    return;
  }
  if (busy) SetBusy(true);
  const auto error = Operate([&] { op(name); });
  if (busy) SetBusy(false);
  ShowError(error);
  RefreshLists(rescan, false);
}

void T_Zep::SB_GrLoadClick() {
  RunGroupCommand(true, false, [this](const std::string& fn) { ModsHandler->GroupLoad(fn, true); });
}

void T_Zep::SB_GrAddClick() {
  RunGroupCommand(true, false,
                  [this](const std::string& fn) { ModsHandler->GroupLoad(fn, false); });
}

void T_Zep::SB_GrDelClick() {
  RunGroupCommand(true, false, [this](const std::string& fn) { ModsHandler->GroupUnLoad(fn); });
}

void T_Zep::SB_GrUpdClick() {
  RunGroupCommand(true, true, [this](const std::string& fn) { ModsHandler->GroupUpdate(fn); });
}

// A name the settings file could not hold back is refused before anything is asked,
// with the engine's reason, the one korvane-cli gives.
bool T_Zep::GroupNameRefused(const std::string& name) {
  const std::string problem = GroupNameProblem(name);
  if (problem.empty()) return false;
  Log("Group \"" + name + "\" not saved: " + problem + ".");
  return true;
}

// "Save" with no active mod would delete the group: that is asked first.
void T_Zep::SB_GrSaveClick() {
  LogC("");
  const std::string name = GroupText();
  if (name.empty() || GroupNameRefused(name)) return;
  const int active = LB_AMods->count();
  if (active == 0) {
    if (!GroupExists()) {
      Log("No mod is active: there is nothing to save as \"" + name + "\".");
      return;
    }
    if (!ConfirmStop("No mod is active. Delete Group \"" + name + "\" ?", "Warning")) return;
  }
  const auto error = Operate([&] { ModsHandler->GroupSave(name); });
  ShowError(error);
  if (!error) {
    Log(active == 0 ? "Group \"" + name + "\" deleted."
                    : "Group \"" + name + "\" saved with " + std::to_string(active) +
                          (active == 1 ? " mod." : " mods."));
  }
  RefreshLists(false, false);
}

bool T_Zep::GroupExists() const {
  bool exists = false;
  TStringList members;
  if (Attempt([&] { exists = GroupMembers(*ModsHandler, GroupText(), members); })) return false;
  return exists;
}

// "Save Sel.": the selected activated mods, top to bottom, become the group; with none
// selected the group is deleted after the user agrees.
void T_Zep::SB_GrSelSaveClick() {
  const std::string name = GroupText();
  if (name.empty() || GroupNameRefused(name)) return;
  TStringList members;
  for (int i = 0; i < LB_AMods->count(); ++i) {
    if (LB_AMods->Chosen(i)) members.push_back(LB_AMods->item(i)->text().toStdString());
  }
  const std::string key = GroupKey(name);
  if (members.empty() && !ConfirmStop("Delete Group \"" + key + "\" ?", "Warning")) return;
  const auto error = Operate([&] { StoreGroup(*ModsHandler, name, members); });
  ShowError(error);
  if (!error) {
    const size_t count = members.size();
    Log(count == 0 ? "Group \"" + key + "\" deleted."
                   : "Group \"" + key + "\" saved with " + std::to_string(count) +
                         (count == 1 ? " mod." : " mods."));
  }
  RefreshLists(false, false);
}

// "Mod Groups:": selects in both lists every mod that is a member of the group, by the
// same exact name the group commands look mods up with. Nothing is refilled, so the
// selection is there for the next command.
void T_Zep::SB_GrShowClick() {
  const std::string name = GroupText();
  if (name.empty()) return;
  TStringList members;
  const auto error = Attempt([&] { GroupMembers(*ModsHandler, name, members); });
  ShowError(error);
  for (ModListBox* list : {LB_AMods, LB_DMods}) {
    for (int i = 0; i < list->count(); ++i) {
      const std::string mod = list->item(i)->text().toStdString();
      list->item(i)->setSelected(std::find(members.begin(), members.end(), mod) != members.end());
    }
    list->update();
  }
}
