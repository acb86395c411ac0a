// The "Game..." button: the game folders opened lately and "Open game folder...". Another
// game opens in a window of its own (a second start of the program, which hands over to
// that game's window when one is open already); this window stays on its game.
#include <QAction>
#include <QLineEdit>
#include <QCoreApplication>
#include <QDir>
#include <QMenu>
#include <QProcess>
#include <QToolButton>

#include "ui/anchors.h"
#include "ui/controls.h"
#include "ui/file_dialog.h"
#include "ui/main_window.h"
#include "ui/user_settings.h"

// Builds the "Game..." button and its menu; the menu is refilled each time it is about to show, so
// it follows the recent-folder settings as they stand at that moment.
void T_Zep::SetUpGames() {
  SB_Game = MakeFlatButton(P_Right, QStringLiteral("SB_Game"), QStringLiteral("Game..."),
                           QStringLiteral("Open another game folder, or one opened lately"));
  SB_Game->setFocusPolicy(Qt::StrongFocus);
  SB_Game->setAccessibleName(QStringLiteral("Open game folder"));
  SB_Game->setAccessibleDescription(
      QStringLiteral("Lists the game folders opened lately and opens one, or another folder, in a "
                     "window of its own."));
  rightAnchors_->Add(SB_Game, QRect(326, 11, 82, 21), Anchor::Top | Anchor::Right);
  GameMenu = new QMenu(SB_Game);
  GameMenu->setObjectName(QStringLiteral("GameMenu"));
  SB_Game->setMenu(GameMenu);
  // InstantPopup opens the menu on any click of the button, with no separate arrow part.
  SB_Game->setPopupMode(QToolButton::InstantPopup);
  connect(GameMenu, &QMenu::aboutToShow, this, &T_Zep::FillGameMenu);
  // Tab goes from the search field to this button and then on to the activated list.
  setTabOrder(ED_Search, SB_Game);
  setTabOrder(SB_Game, LB_AMods);
}

void T_Zep::FillGameMenu() {
  GameMenu->clear();
  // This window's own game is left out of the list; its folder goes through CanonicalFolder before
  // the comparison.
  const QString current = UserSettings::CanonicalFolder(QString::fromStdString(gameFolder_));
  int shown = 0;
  for (const QString& folder : UserSettings::RecentGameFolders()) {
    if (folder == current) continue;
    QAction* action = GameMenu->addAction(QDir::toNativeSeparators(folder));
    // Only shown entries are counted, so the names run RecentGame1, RecentGame2 without a gap
    // where the current folder was skipped.
    action->setObjectName(QStringLiteral("RecentGame%1").arg(++shown));
    connect(action, &QAction::triggered, this, [this, folder] { OpenGame(folder); });
  }
  // For example, when the only recent folder is this window's own, a disabled line says so.
  if (shown == 0) {
    QAction* none = GameMenu->addAction(QStringLiteral("No other game folder opened lately"));
    none->setEnabled(false);
  }
  GameMenu->addSeparator();
  QAction* open = GameMenu->addAction(QStringLiteral("Open game folder..."));
  open->setObjectName(QStringLiteral("OpenGame1"));
  connect(open, &QAction::triggered, this, [this] {
    const QString chosen = GameDialog::Ask(this, QString::fromStdString(gameFolder_));
    // An empty result, such as a cancelled dialog, opens nothing.
    if (!chosen.isEmpty()) OpenGame(chosen);
  });
}

void T_Zep::OpenGame(const QString& folder) {
  Log("Opening the game folder " + QDir::toNativeSeparators(folder).toStdString() +
      " in a window of its own.");
  // When a gameOpener_ is set, the folder is handed to it and no process is started.
  if (gameOpener_) {
    gameOpener_(folder);
    return;
  }
  // Otherwise the program's own executable is started detached, with the folder as its one
  // argument; a failure is only logged.
  if (!QProcess::startDetached(QCoreApplication::applicationFilePath(), {folder})) {
    Log("Korvane could not be started for that folder.");
  }
}

void T_Zep::BringToFront() {
  // Clearing only the minimized flag restores the window while keeping its other state, such as
  // maximized.
  if (isMinimized()) setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  show();
  raise();
  activateWindow();
}
