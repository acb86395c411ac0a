// Where the window stands. The stored bounds are outer bounds (frame included), as the
// settings have always held them; the window is placed by its inner geometry, so the frame
// the desktop draws is taken off first. That frame is known only once the window is on
// screen: until then the one drawn last time stands in, and when the real one differs the
// window is placed once more, so that the bounds read are the bounds written at the end.
#include <QTimer>

#include "ui/main_window.h"
#include "ui/user_settings.h"
#include "ui/window_placement.h"

namespace {
constexpr int kFrameCheckMs = 50;
constexpr int kFrameChecks = 60;  // the desktop gets three seconds to frame the window
}  // namespace

void T_Zep::SetUpPlacement() {
  frameEstimate_ = UserSettings::FrameMargins();
  frameTimer_ = new QTimer(this);
  frameTimer_->setInterval(kFrameCheckMs);
  connect(frameTimer_, &QTimer::timeout, this,
          [this] { SettleFrame(++frameChecks_ >= kFrameChecks); });
}

bool T_Zep::FrameKnown() const { return isVisible() && frameGeometry() != geometry(); }

QMargins T_Zep::FrameMargins() const {
  if (!FrameKnown()) return frameEstimate_;
  const QRect outer = frameGeometry();
  const QRect inner = geometry();
  return QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                  outer.right() - inner.right(), outer.bottom() - inner.bottom());
}

QRect T_Zep::OuterBounds() const {
  if (pendingOuter_ && geometry() == placedInner_) return *pendingOuter_;
  const QRect inner = windowState() & (Qt::WindowMinimized | Qt::WindowMaximized |
                                       Qt::WindowFullScreen)
                          ? normalGeometry()
                          : geometry();
  return inner.marginsAdded(FrameMargins());
}

void T_Zep::PlaceOuter(const QRect& wanted) {
  UpdateMinimumSize();
  const QMargins frame = FrameMargins();
  QRect outer = wanted;
  outer.setSize(outer.size().expandedTo(minimumSize().grownBy(frame)));
  outer = Placement::InView(outer, Placement::AvailableScreens(), Placement::PrimaryAvailable());
  setGeometry(outer.marginsRemoved(frame));
  placedInner_ = geometry();
  // The limit follows the height asked for even before the resize event arrives.
  SetLowMax(outer.height() - 380);
  pendingFirstStart_ = false;
  if (FrameKnown()) {
    pendingOuter_.reset();
    frameTimer_->stop();
  } else {
    pendingOuter_ = outer;
    frameChecks_ = 0;
    frameTimer_->start();
  }
}

void T_Zep::PlaceFirstStart() {
  const QSize outer = QSize(kDesignWidth, kDesignHeight).grownBy(FrameMargins());
  PlaceOuter(Placement::FirstStart(outer, Placement::PrimaryAvailable()));
  pendingFirstStart_ = pendingOuter_.has_value();
}

// Called by the timer while the frame is still unknown; giveUp: the desktop draws no
// frame, or takes too long to tell it. A window moved or resized in the meantime (by the
// user, or the desktop) stays where it was put.
void T_Zep::SettleFrame(bool giveUp) {
  if (!pendingOuter_) return;
  if (geometry() != placedInner_ || (!FrameKnown() && giveUp)) {
    pendingOuter_.reset();
    frameTimer_->stop();
    return;
  }
  if (!FrameKnown()) return;
  const QMargins frame = FrameMargins();
  QRect outer = *pendingOuter_;
  if (pendingFirstStart_) {
    outer = Placement::FirstStart(QSize(kDesignWidth, kDesignHeight).grownBy(frame),
                                  Placement::PrimaryAvailable());
  }
  pendingOuter_.reset();
  pendingFirstStart_ = false;
  frameTimer_->stop();
  frameEstimate_ = frame;
  UserSettings::SetFrameMargins(frame);
  UpdateMinimumSize();
  if (frameGeometry() != outer) setGeometry(outer.marginsRemoved(frame));
}
