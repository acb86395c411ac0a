/*
 * Implements the window's prompt handler with Qt dialogs run modally over whichever window is
 * active. The message boxes report only whether Ok was chosen. The input box writes back the text
 * only when it is accepted. The options prompt drives a TOptForm and passes its exec code straight
 * back.
 */
#include "ui/qt_prompts.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <memory>

#include "ui/opt_form.h"

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Null when no window of the program is active; the dialogs then open without a parent.
QWidget* DialogParent() { return QApplication::activeWindow(); }

// OK and Cancel with Cancel as the default button, so that a stray Enter never agrees.
bool Confirm(QMessageBox::Icon icon, const std::string& text, const std::string& caption) {
  QMessageBox box(icon, Q(caption), Q(text), QMessageBox::Ok | QMessageBox::Cancel, DialogParent());
  box.setDefaultButton(QMessageBox::Cancel);
  box.setEscapeButton(QMessageBox::Cancel);
  return box.exec() == QMessageBox::Ok;
}

}  // namespace

void QtPrompts::ErrorBox(const std::string& text) {
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), Q(text), QMessageBox::Ok,
                  DialogParent());
  box.exec();
}

bool QtPrompts::ConfirmStop(const std::string& text, const std::string& caption) {
  return Confirm(QMessageBox::Critical, text, caption);
}

bool QtPrompts::ConfirmWarning(const std::string& text, const std::string& caption) {
  return Confirm(QMessageBox::Warning, text, caption);
}

bool QtPrompts::InputBox(const std::string& caption, const std::string& prompt,
                         std::string& value) {
  bool ok = false;
  const QString entry = QInputDialog::getText(DialogParent(), Q(caption), Q(prompt),
                                              QLineEdit::Normal, Q(value), &ok);
  // On Cancel, value keeps the proposal the caller passed in.
  if (ok) value = entry.toStdString();
  return ok;
}

uint32_t QtPrompts::UpdateOptions(uint32_t flags, bool showHardLinks, int x, int y) {
  // Holds a dialog made here only when none is shared, and deletes it on return.
  std::unique_ptr<TOptForm> temporary;
  TOptForm* form = OptForm;
  if (form == nullptr) {
    temporary = std::make_unique<TOptForm>(DialogParent());
    form = temporary.get();
  }
  form->SetHardLinksVisible(showHardLinks);
  form->Init(flags, x, y);
  // The exec code is the form's done() value: DialogOk plus the flags, or kCancelResult.
  return static_cast<uint32_t>(form->exec());
}
