// Long work in the window: a bar with what is being done and how far, and Cancel. The
// bar stands over the log-file field while an operation runs; the window repaints and
// answers Cancel meanwhile, and takes no other command until the operation ends.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProgressBar>
#include <QToolButton>

#include "support/errors.h"
#include "support/progress.h"
#include "ui/anchors.h"
#include "ui/controls.h"
#include "ui/main_window.h"

class WindowProgress : public Progress {
 public:
  explicit WindowProgress(T_Zep& window) : window_(window) {}
  void Report(const std::string& what, int64_t done, int64_t total) override {
    window_.ShowProgress(what, done, total);
  }
  bool CancelRequested() override { return window_.cancelRequested_; }

 private:
  T_Zep& window_;
};

void T_Zep::SetUpProgress() {
  ProgressBar = new QProgressBar(P_Low);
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
  connect(Bt_Cancel, &QToolButton::clicked, this, [this] { cancelRequested_ = true; });
  progress_ = std::make_unique<WindowProgress>(*this);
  previousProgress_ = SetProgress(progress_.get());
}

void T_Zep::ShowProgress(const std::string& what, int64_t done, int64_t total) {
  if (ProgressBar->isHidden()) {
    LWFile->hide();
    ProgressBar->show();
    Bt_Cancel->show();
    progressClock_.start();
    progressClock_.invalidate();
  }
  ProgressBar->setFormat(QString::fromStdString(what) + QStringLiteral(": %p%"));
  ProgressBar->setValue(total > 0 ? static_cast<int>(done * 1000 / total) : 1000);
  // A few repaints a second keep the window alive without slowing the work.
  if (!progressClock_.isValid() || progressClock_.elapsed() >= 50) {
    QApplication::processEvents();
    progressClock_.start();
  }
}

void T_Zep::EndProgress() {
  ProgressBar->hide();
  Bt_Cancel->hide();
  LWFile->show();
  cancelRequested_ = false;
}
