/*
 * Splits the start arguments into switches and a folder, then settles the game folder. An explicit
 * argument is checked and made absolute against startDir. An unattended run, or a start inside a
 * game folder, uses startDir. Otherwise a picker opens at the most recent game folder.
 */
#include "ui/game_choice.h"

#include <QDir>
#include <QFileInfo>

#include "engine/game_folder.h"
#include "support/paths.h"
#include "support/prompts.h"
#include "ui/file_dialog.h"
#include "ui/user_settings.h"

StartArguments SplitArguments(const std::vector<std::string>& args) {
  StartArguments start;
  for (const std::string& arg : args) {
    const bool dash = !arg.empty() && arg[0] == '-';
    const bool slash = !arg.empty() && arg[0] == '/' && arg.find('/', 1) == std::string::npos &&
                       !QFileInfo(QString::fromStdString(arg)).isDir();
    if (dash || slash) {
      start.switches.push_back(arg);
    } else if (start.folder.isEmpty()) {
      start.folder = QString::fromStdString(arg);
    }
  }
  return start;
}

std::string ChooseGameFolder(const QString& argument, const std::string& startDir,
                             bool unattended) {
  QString folder;
  if (!argument.isEmpty()) {
    // A relative argument is resolved against startDir, not against the process's current
    // directory.
    const QFileInfo info(QDir(QString::fromStdString(startDir)).absoluteFilePath(argument));
    if (!info.isDir()) {
      ErrorBox("The game folder \"" + argument.toStdString() + "\" does not exist or is no folder.");
      return {};
    }
    folder = QDir::cleanPath(info.absoluteFilePath());
  } else if (unattended || IsGameFolder(startDir)) {
    // startDir is returned as given, without the separator and delimiter handling of the other
    // paths.
    return startDir;
  } else {
    const QStringList recent = UserSettings::RecentGameFolders();
    folder = GameDialog::Ask(nullptr, recent.isEmpty() ? QString::fromStdString(startDir)
                                                       : recent.constFirst());
    // An empty answer means the picker was cancelled, and no folder is returned.
    if (folder.isEmpty()) return {};
    folder = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
  }
  return IncludeTrailingPathDelimiter(QDir::toNativeSeparators(folder).toStdString());
}
