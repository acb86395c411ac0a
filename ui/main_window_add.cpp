// Adding a mod from an archive or a folder: the "Add mod" button's menu, and archives or
// folders dropped on the available list.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QToolButton>
#include <QUrl>

#include "engine/log_ops.h"
#include "engine/mod_import.h"
#include "engine/mods_handler.h"
#include "support/prompts.h"
#include "ui/controls.h"
#include "ui/file_dialog.h"
#include "ui/main_window.h"

void T_Zep::SetUpAddMod() {
  auto* menu = new QMenu(SB_AddMod);
  menu->setObjectName(QStringLiteral("AddModMenu"));
  QAction* fromArchive = menu->addAction(QStringLiteral("From an archive..."));
  fromArchive->setObjectName(QStringLiteral("AddFromArchive"));
  QAction* fromFolder = menu->addAction(QStringLiteral("From a folder..."));
  fromFolder->setObjectName(QStringLiteral("AddFromFolder"));
  connect(fromArchive, &QAction::triggered, this, [this] {
    const QString path = OpenDialog::AskArchive(this);
    if (!path.isEmpty()) AddModFrom(path.toStdString());
  });
  connect(fromFolder, &QAction::triggered, this, [this] {
    const QString path = OpenDialog::AskFolder(this);
    if (!path.isEmpty()) AddModFrom(path.toStdString());
  });
  connect(SB_AddMod, &QToolButton::clicked, this,
          [this, menu] { menu->popup(SB_AddMod->mapToGlobal(QPoint(0, SB_AddMod->height()))); });
  LB_DMods->setAcceptDrops(true);
  LB_DMods->viewport()->setAcceptDrops(true);
  LB_DMods->viewport()->installEventFilter(this);
}

// An existing name is offered again in the name box, as a rename would; Cancel gives up.
void T_Zep::AddModFrom(const std::string& source) {
  LogC("");
  std::string name;
  for (;;) {
    ImportResult result;
    SetBusy(true);
    progressInBytes_ = true;  // unpacking counts bytes
    const auto error = Operate([&] { result = ImportMod(*ModsHandler, source, name); });
    progressInBytes_ = false;
    SetBusy(false);
    ShowError(error);
    if (error || result.status != ImportStatus::NameTaken) {
      if (!error && result.status == ImportStatus::Added) Log("Added mod \"" + result.name + "\".");
      break;
    }
    GetValidName("Add mod", "A mod of that name exists. Name for the new mod:", result.name, name);
    if (name.empty()) break;
  }
  RefreshLists(true, false);
}

// Local files and folders dropped on the available list are added, one after another.
bool T_Zep::HandleDrop(QEvent* event) {
  if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
    auto* drag = static_cast<QDragMoveEvent*>(event);
    if (drag->mimeData()->hasUrls()) {
      drag->acceptProposedAction();
      return true;
    }
    return false;
  }
  if (event->type() != QEvent::Drop) return false;
  auto* drop = static_cast<QDropEvent*>(event);
  if (!drop->mimeData()->hasUrls()) return false;
  drop->acceptProposedAction();
  for (const QUrl& url : drop->mimeData()->urls()) {
    if (url.isLocalFile()) AddModFrom(url.toLocalFile().toStdString());
  }
  return true;
}
