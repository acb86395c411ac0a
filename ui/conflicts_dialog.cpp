/*
 * Builds the conflict dialog of one mod from a list of override pairs. Each pair becomes a
 * top-level tree item captioned by its direction and file count, with one child per file and one
 * per removed file marked "(removed)". While the tree is built, pairs where the mod is the upper
 * side are counted as overrides and all others as overridden; those two counts then pick the
 * wording of the summary label above the tree. The Close button rejects the dialog, and the tree
 * takes focus with its first pair current.
 */
#include "ui/conflicts_dialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Singular only for exactly one: 0 gives "0 files" and 3 gives "3 files".
QString Files(size_t count) {
  return count == 1 ? QStringLiteral("1 file") : QStringLiteral("%1 files").arg(count);
}

// Zero reads "no mod", so a summary never says "0 mods".
QString Mods(int count) {
  if (count == 0) return QStringLiteral("no mod");
  return count == 1 ? QStringLiteral("1 mod") : QStringLiteral("%1 mods").arg(count);
}

}  // namespace

ConflictsDialog::ConflictsDialog(const std::string& mod, bool active,
                                 const std::vector<ModOverride>& pairs, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("ConflictsDialog"));
  setWindowTitle(QStringLiteral("Conflicts of \"%1\"").arg(Q(mod)));
  setSizeGripEnabled(true);
  resize(560, 380);

  auto* summary = new QLabel(this);
  summary->setObjectName(QStringLiteral("LB_ConflictSummary"));
  summary->setWordWrap(true);

  tree_ = new QTreeWidget(this);
  tree_->setObjectName(QStringLiteral("TW_Conflicts"));
  tree_->setColumnCount(1);
  tree_->header()->hide();
  tree_->setAccessibleName(QStringLiteral("Conflicts"));
  tree_->setAccessibleDescription(
      QStringLiteral("Each mod this one overrides or is overridden by, with the files concerned."));

  int overrides = 0;
  int overridden = 0;
  for (const ModOverride& pair : pairs) {
    // A pair counts as an override by this mod only when its upper name equals mod exactly; every
    // other pair is counted as one where mod is overridden.
    const bool over = pair.upper == mod;
    // Removed files count alongside changed ones, e.g. 2 files and 1 removed file give the caption
    // "(3 files)".
    const size_t count = pair.files.size() + pair.removed.size();
    QString caption;
    if (over) {
      ++overrides;
      // The wording follows the pair's own upperActive flag, not the active argument of the
      // dialog.
      caption = (pair.upperActive ? QStringLiteral("Overrides \"%1\" (%2)")
                                  : QStringLiteral("Would override \"%1\" (%2)"))
                    .arg(Q(pair.lower), Files(count));
    } else {
      ++overridden;
      caption = QStringLiteral("Overridden by \"%1\" (%2)").arg(Q(pair.upper), Files(count));
    }
    auto* top = new QTreeWidgetItem(tree_, QStringList(caption));
    for (const std::string& file : pair.files) new QTreeWidgetItem(top, QStringList(Q(file)));
    for (const std::string& file : pair.removed) {
      new QTreeWidgetItem(top, QStringList(Q(file) + QStringLiteral(" (removed)")));
    }
  }
  tree_->expandAll();
  // Keyboard navigation starts at the first pair; an empty list leaves the tree with no current
  // item.
  if (tree_->topLevelItemCount() > 0) tree_->setCurrentItem(tree_->topLevelItem(0));

  // For a mod that is not active only the override count is reported; overridden pairs are counted
  // but not mentioned.
  if (!active) {
    summary->setText(overrides == 0
                         ? QStringLiteral("\"%1\" is not active; it would override no file of an "
                                          "active mod.")
                               .arg(Q(mod))
                         : QStringLiteral("\"%1\" is not active; it would override files of %2.")
                               .arg(Q(mod), Mods(overrides)));
  } else if (pairs.empty()) {
    summary->setText(QStringLiteral("\"%1\" overrides no file of another active mod, and no active "
                                    "mod overrides its files.")
                         .arg(Q(mod)));
  } else {
    // With pairs present either count may still be zero, which Mods words as "no mod".
    summary->setText(QStringLiteral("\"%1\" overrides files of %2 and is overridden by %3.")
                         .arg(Q(mod), Mods(overrides), Mods(overridden)));
  }

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  // The Close button emits rejected, so closing takes the same reject path as Escape.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(summary);
  // Stretch factor 1 gives all extra height to the tree, so the summary and the buttons keep their
  // natural heights.
  layout->addWidget(tree_, 1);
  layout->addWidget(buttons);
  tree_->setFocus();
}
