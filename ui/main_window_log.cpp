// The log panel: every line the engine reports, optionally copied to a log file, and the
// busy state that brackets long commands.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QThread>
#include <QToolButton>
#include <algorithm>

#include "support/log_book.h"
#include "support/start_values.h"
#include "ui/file_dialog.h"
#include "ui/main_window.h"

void T_Zep::OnWindowThread(std::function<void()> fn) {
  if (QThread::currentThread() == thread()) {
    fn();
  } else {
    QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
  }
}

// The engine logs from the thread an operation runs on; the lines arrive here in order.
void T_Zep::Log(const std::string& s) {
  if (QThread::currentThread() != thread()) {
    OnWindowThread([this, s] { Log(s); });
    return;
  }
  LWin->appendPlainText(QString::fromStdString(s));
  if (Ck_FLog->isChecked()) {
    if (LogBook != nullptr) LogBook->WriteLog(s);
    // While logging to a file the panel shows each line as it arrives; a command keeps
    // the event loop from painting, so paint now.
    if (LWin->isVisible()) LWin->viewport()->repaint();
  }
}

void T_Zep::LogC(const std::string& s) {
  LWin->clear();
  if (!s.empty()) LWin->appendPlainText(QString::fromStdString(s));
}

// A command can log a line per file; without a log file the panel is repainted once at
// the end instead of for every line.
void T_Zep::SetBusy(bool busy) {
  if (busy) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (!Ck_FLog->isChecked()) LWin->setUpdatesEnabled(false);
  } else {
    if (!Ck_FLog->isChecked()) LWin->setUpdatesEnabled(true);
    QApplication::restoreOverrideCursor();
  }
}

// The log book follows the name field at once, also while logging to file is off.
void T_Zep::LWFileChange(const QString& text) {
  if (LogBook != nullptr) LogBook->Open(text.toStdString());
}

void T_Zep::Bt_LPathClick() {
  const QString chosen =
      SaveDialog::Ask(this, LWFile->text(),
                      QStringLiteral("Log files (*.Log);;Text files (*.txt);;Any file (*.*)"));
  if (!chosen.isEmpty()) LWFile->setText(chosen);
}

void T_Zep::SB_LPCloseClick() {
  if (lowHeight_ > kLowMinHeight) lowBeforeCollapse_ = lowHeight_;
  SetLowHeight(kLowMinHeight);
}

// "Show log": the panel opens at the height it had before "X", a few lines at least.
void T_Zep::ShowLogClick() {
  const bool hadFocus = SB_LPShow->hasFocus();
  SetLowHeight(std::max(lowBeforeCollapse_, kLowSnapHeight));
  if (hadFocus) SB_LPClose->setFocus();
}
