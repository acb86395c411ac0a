// The conflict view of one mod: the files by which it overrides other active mods, and
// the active mods that override files of its own (for a mod that is not active: what it
// would override). The report is the engine's, as "korvane-cli conflicts MOD" prints it.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "engine/conflict_report.h"

class QTreeWidget;

class ConflictsDialog : public QDialog {
  Q_OBJECT
 public:
  // active: whether mod is active now (the pairs of a mod that is not say what it would do).
  ConflictsDialog(const std::string& mod, bool active, const std::vector<ModOverride>& pairs,
                  QWidget* parent);

 private:
  QTreeWidget* tree_ = nullptr;
};
