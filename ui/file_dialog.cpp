/*
 * Wraps the save, open and game-folder dialogs behind one-shot answers kept in file-scope
 * variables. Each setter stores an optional answer; the next matching call returns it and clears
 * it, so a queued answer serves exactly one call and later calls show a real dialog. The save and
 * game-folder calls also record the start value they were given, even when a queued answer skips
 * the dialog, so tests can check what would have been offered.
 */
#include "ui/file_dialog.h"

#include <QFileDialog>

namespace {
std::optional<QString> nextFileName;
QString lastOffered;
}  // namespace

namespace SaveDialog {

void SetNextFileName(const QString& fileName) { nextFileName = fileName; }

QString LastOfferedName() { return lastOffered; }

QString Ask(QWidget* parent, const QString& startName, const QString& filter) {
  // Recorded before the queued check, so LastOfferedName reflects this call either way.
  lastOffered = startName;
  if (nextFileName) {
    QString answer = *nextFileName;
    nextFileName.reset();
    return answer;
  }
  QFileDialog dialog(parent);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // There is no overwrite question; the caller gets the name of an existing file as it is.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  dialog.setNameFilter(filter);
  dialog.setSizeGripEnabled(true);
  if (!startName.isEmpty()) dialog.selectFile(startName);
  // Cancel, or an accept with no file, returns an empty string, the same as a queued empty name.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

}  // namespace SaveDialog

namespace {
std::optional<QString> nextPath;

// Shared by AskArchive and AskFolder, so one queued path answers whichever of the two is called
// next.
std::optional<QString> TakeNextPath() {
  std::optional<QString> path = nextPath;
  nextPath.reset();
  return path;
}
}  // namespace

namespace OpenDialog {

void SetNextPath(const QString& path) { nextPath = path; }

QString AskArchive(QWidget* parent) {
  if (const auto path = TakeNextPath()) return *path;
  return QFileDialog::getOpenFileName(
      parent, QStringLiteral("Add mod from an archive"), QString(),
      QStringLiteral("Archives (*.zip *.7z *.rar *.tar *.tar.gz *.tgz *.tar.bz2 *.tar.xz "
                     "*.tar.zst);;All files (*)"));
}

QString AskFolder(QWidget* parent) {
  if (const auto path = TakeNextPath()) return *path;
  return QFileDialog::getExistingDirectory(parent, QStringLiteral("Add mod from a folder"));
}

}  // namespace OpenDialog

namespace {
std::optional<QString> nextGamePath;
QString lastGameStart;
}  // namespace

namespace GameDialog {

void SetNextPath(const QString& path) { nextGamePath = path; }

QString LastStartFolder() { return lastGameStart; }

QString Ask(QWidget* parent, const QString& startFolder) {
  lastGameStart = startFolder;
  if (nextGamePath) {
    QString answer = *nextGamePath;
    nextGamePath.reset();
    return answer;
  }
  return QFileDialog::getExistingDirectory(
      parent, QStringLiteral("Choose the game folder (the folder the mods go into)"), startFolder);
}

}  // namespace GameDialog
