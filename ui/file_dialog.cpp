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
  lastOffered = startName;
  if (nextFileName) {
    QString answer = *nextFileName;
    nextFileName.reset();
    return answer;
  }
  QFileDialog dialog(parent);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  dialog.setNameFilter(filter);
  dialog.setSizeGripEnabled(true);
  if (!startName.isEmpty()) dialog.selectFile(startName);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

}  // namespace SaveDialog
