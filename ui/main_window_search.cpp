// The search field, which filters both lists as the user types, and the conflict view of
// one mod. A mod the filter hides is never acted on: the commands take only the selected
// mods that are shown (ModListBox::Chosen).
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>

#include "engine/conflict_report.h"
#include "engine/mods_handler.h"
#include "ui/anchors.h"
#include "ui/conflicts_dialog.h"
#include "ui/controls.h"
#include "ui/main_window.h"

namespace {
constexpr int kHeaderTop = 11;
constexpr int kSearchRight = 322;  // design x of the search field's right end
}  // namespace

void T_Zep::SetUpSearch() {
  ED_Search = new QLineEdit(P_Right);
  ED_Search->setObjectName(QStringLiteral("ED_Search"));
  ED_Search->setPlaceholderText(QStringLiteral("Search (Ctrl+F)"));
  ED_Search->setToolTip(QStringLiteral("Show only the mods whose name holds this text"));
  ED_Search->setAccessibleName(QStringLiteral("Search mods"));
  ED_Search->setAccessibleDescription(
      QStringLiteral("Shows only the mods whose name holds the text, in both lists; the "
                     "commands act only on the mods shown. Escape clears it."));
  // Right of the activated list's caption, growing with the panel.
  const int left = 8 + Label1->sizeHint().width() + 10;
  rightAnchors_->Add(ED_Search, QRect(left, kHeaderTop, kSearchRight - left, 21),
                     Anchor::Left | Anchor::Top | Anchor::Right);
  connect(ED_Search, &QLineEdit::textChanged, this, [this](const QString& text) {
    LB_DMods->SetFilter(text);
    LB_AMods->SetFilter(text);
  });

  auto* find = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
  find->setContext(Qt::WindowShortcut);
  connect(find, &QShortcut::activated, this, [this] {
    ED_Search->setFocus(Qt::ShortcutFocusReason);
    ED_Search->selectAll();
  });
  auto* clear = new QShortcut(QKeySequence(Qt::Key_Escape), ED_Search);
  clear->setContext(Qt::WidgetShortcut);
  connect(clear, &QShortcut::activated, ED_Search, &QLineEdit::clear);

  // The conflict view of the current mod, from either list.
  Conflicts1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
  Conflicts1->setShortcutContext(Qt::WidgetShortcut);  // shown in the menu; the window's own below
  auto* conflicts = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_K), this);
  conflicts->setContext(Qt::WindowShortcut);
  connect(conflicts, &QShortcut::activated, this, &T_Zep::ModConflictsClick);

  setTabOrder(SB_Quit, ED_Search);
  setTabOrder(ED_Search, LB_AMods);
}

// Ctrl+K: the current mod of the list that has the focus, else of the activated list.
void T_Zep::ModConflictsClick() {
  ModListBox* list = LB_DMods->hasFocus() ? LB_DMods : LB_AMods;
  const QListWidgetItem* item = list->currentItem();
  if (item == nullptr || item->isHidden()) {
    Log("Choose a mod to see its conflicts.");
    return;
  }
  ShowModConflicts(item->text().toStdString());
}

void T_Zep::ShowModConflicts(const std::string& mod) {
  if (mod.empty()) return;
  std::vector<ModOverride> pairs;
  const auto error = Operate([&] { pairs = ConflictsOf(*ModsHandler, mod); });
  if (error) {
    ShowError(error);
    return;
  }
  // Not modal for the program: the window stays usable, and a second view may sit beside it.
  const int32_t index = ModsHandler->FindMod(mod);
  const bool active = index >= 0 && ModsHandler->AllMods[static_cast<size_t>(index)].Active();
  auto* dialog = new ConflictsDialog(mod, active, pairs, this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->show();
  dialog->raise();
  dialog->activateWindow();
}
