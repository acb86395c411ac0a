// Long work in the window: a bar with what is being done and how far, and Cancel. The
// bar stands over the log-file field while an operation runs; the window repaints and
// answers Cancel meanwhile, and takes no other command until the operation ends.
#include <QApplication>
#include <QElapsedTimer>
#include <QKeySequence>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QShortcut>
#include <QThread>
#include <QToolButton>
#include <atomic>
#include <mutex>

#include "support/errors.h"
#include "support/progress.h"
#include "ui/anchors.h"
#include "ui/controls.h"
#include "ui/main_window.h"

namespace {

// A bar that shows its text as given: a "%" in a mod's name is no placeholder.
class PlainTextBar : public QProgressBar {
 public:
  using QProgressBar::QProgressBar;
  void SetText(const QString& text) {
    text_ = text;
    update();
  }
  QString text() const override { return text_; }

 private:
  QString text_;
};

}  // namespace

// Reports from the operation's thread are kept and shown when the window's thread is
// free; a report that comes while one waits replaces it, so the window never lags behind.
class WindowProgress : public Progress {
 public:
  explicit WindowProgress(T_Zep& window) : window_(window) {}
  void Report(const std::string& what, int64_t done, int64_t total) override {
    if (QThread::currentThread() == window_.thread()) {
      window_.ShowProgress(what, done, total);
      return;
    }
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      what_ = what;
      done_ = done;
      total_ = total;
    }
    if (!waiting_.exchange(true)) window_.OnWindowThread([this] { ShowLatest(); });
  }
  bool CancelRequested() override { return window_.cancelRequested_; }

 private:
  void ShowLatest() {
    std::string what;
    int64_t done = 0;
    int64_t total = 0;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      waiting_ = false;
      what = what_;
      done = done_;
      total = total_;
    }
    window_.ShowProgress(what, done, total);
  }

  T_Zep& window_;
  std::mutex mutex_;
  std::string what_;
  int64_t done_ = 0;
  int64_t total_ = 0;
  std::atomic<bool> waiting_{false};
};

void T_Zep::SetUpProgress() {
  ProgressBar = new PlainTextBar(P_Low);
  ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
  ProgressBar->setRange(0, 1000);
  ProgressBar->setAccessibleName(QStringLiteral("Progress"));
  lowAnchors_->Add(ProgressBar, QRect(103, 5, 706, 21), Anchor::Left | Anchor::Top | Anchor::Right);
  ProgressBar->hide();
  Bt_Cancel = MakeFlatButton(P_Low, QStringLiteral("Bt_Cancel"), QStringLiteral("Cancel"),
                             QStringLiteral("Stop the operation"));
  Bt_Cancel->setFocusPolicy(Qt::StrongFocus);
  Bt_Cancel->setAccessibleName(QStringLiteral("Cancel the operation"));
  lowAnchors_->Add(Bt_Cancel, QRect(812, 5, 60, 21), Anchor::Top | Anchor::Right);
  Bt_Cancel->hide();
  connect(Bt_Cancel, &QToolButton::clicked, this, [this] {
    cancelRequested_ = true;
    // Seen at once: the work stops at its next safe point.
    Bt_Cancel->setEnabled(false);
  });
  // Escape stops the work as Cancel does; the shortcut lives only while a bar shows.
  cancelKey_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  cancelKey_->setContext(Qt::WindowShortcut);
  cancelKey_->setEnabled(false);
  connect(cancelKey_, &QShortcut::activated, Bt_Cancel, &QToolButton::click);
  progress_ = std::make_unique<WindowProgress>(*this);
  previousProgress_ = SetProgress(progress_.get());
}

void T_Zep::ShowProgress(const std::string& what, int64_t done, int64_t total) {
  if (ProgressBar->isHidden()) {
    LWFile->hide();
    Bt_LPath->hide();
    ProgressBar->show();
    Bt_Cancel->show();
    cancelKey_->setEnabled(true);
    // The command's own control is disabled now; a keyboard user lands on Cancel.
    const QWidget* focused = QApplication::focusWidget();
    if (focused == nullptr || !focused->isEnabled()) Bt_Cancel->setFocus(Qt::OtherFocusReason);
    progressClock_.start();
    progressClock_.invalidate();
  }
  static_cast<PlainTextBar*>(ProgressBar)->SetText(ProgressText(what, done, total));
  ProgressBar->setValue(total > 0 ? static_cast<int>(done * 1000 / total) : 1000);
  // Work on the window's own thread: a few repaints a second keep the window alive
  // without slowing the work.
  if (workingAside_) return;
  if (!progressClock_.isValid() || progressClock_.elapsed() >= 50) {
    QApplication::processEvents();
    progressClock_.start();
  }
}

// "Activating X: 1,200 of 4,000 files (30%)"; adding a mod counts bytes.
QString T_Zep::ProgressText(const std::string& what, int64_t done, int64_t total) const {
  const QLocale locale;
  const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
  const QString count =
      progressInBytes_
          ? QStringLiteral("%1 of %2")
                .arg(locale.formattedDataSize(done), locale.formattedDataSize(total))
          : QStringLiteral("%1 of %2 files").arg(locale.toString(done), locale.toString(total));
  return QStringLiteral("%1: %2 (%3%)")
      .arg(QString::fromStdString(what), count, QString::number(percent));
}

void T_Zep::EndProgress() {
  ProgressBar->hide();
  Bt_Cancel->hide();
  cancelKey_->setEnabled(false);
  Bt_Cancel->setEnabled(true);
  LWFile->show();
  Bt_LPath->show();
  cancelRequested_ = false;
}
