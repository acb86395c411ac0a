/*
 * Computes window rectangles against the screens' available geometries. InView keeps a rectangle
 * when its top strip can be grabbed on some screen and it fits its home screen. Otherwise it
 * shrinks the rectangle to that screen and clamps it inside. FirstStart centres a size on the
 * primary screen, and the two screen queries supply the lists these functions take.
 */
#include "ui/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace Placement {

namespace {

bool TitleBarReachable(const QRect& outer, const QList<QRect>& available) {
  const QRect bar(outer.left(), outer.top(), outer.width(),
                  std::min(kTitleBarHeight, outer.height()));
  for (const QRect& screen : available) {
    const QRect seen = bar.intersected(screen);
    // An 800-wide window at x -750 shows only 50 pixels of its bar on a screen that starts at 0,
    // fewer than 100, so it does not count as reachable.
    if (seen.height() == bar.height() && seen.width() >= std::min(kTitleBarGrip, bar.width()))
      return true;
  }
  return false;
}

// The screen most of the window lies on; the primary one when it lies on none.
QRect HomeScreen(const QRect& outer, const QList<QRect>& available, const QRect& primary) {
  QRect home = primary;
  qint64 best = 0;
  for (const QRect& screen : available) {
    const QRect common = outer.intersected(screen);
    // Computed in 64 bits, since width times height of large rectangles can exceed an int.
    const qint64 area = static_cast<qint64>(common.width()) * common.height();
    // Strictly greater, so a tie keeps the earlier screen, and no overlap at all keeps the primary
    // one.
    if (area > best) {
      best = area;
      home = screen;
    }
  }
  return home;
}

}  // namespace

QRect InView(const QRect& outer, const QList<QRect>& available, const QRect& primary) {
  if (available.isEmpty() || primary.isEmpty()) return outer;
  const QRect home = HomeScreen(outer, available, primary);
  const bool tooLarge = outer.width() > home.width() || outer.height() > home.height();
  if (!tooLarge && TitleBarReachable(outer, available)) return outer;
  const QSize size = outer.size().boundedTo(home.size());
  // QRect::right is left + width - 1, so this is the last left edge that fits: on a 1920-wide home
  // screen from 0, an 800-wide window gets x at most 1120; size was bounded to home first, so the
  // upper bound never falls below the lower one.
  const int x = std::clamp(outer.left(), home.left(), home.right() + 1 - size.width());
  const int y = std::clamp(outer.top(), home.top(), home.bottom() + 1 - size.height());
  return QRect(QPoint(x, y), size);
}

QRect FirstStart(QSize outerSize, const QRect& primary) {
  if (primary.isEmpty()) return QRect(QPoint(0, 0), outerSize);
  const QSize size = outerSize.boundedTo(primary.size());
  // An 800 x 600 size on a 1920 x 1040 primary screen at the origin lands at 560, 220.
  return QRect(primary.left() + (primary.width() - size.width()) / 2,
               primary.top() + (primary.height() - size.height()) / 2, size.width(),
               size.height());
}

QList<QRect> AvailableScreens() {
  QList<QRect> screens;
  for (const QScreen* screen : QGuiApplication::screens()) screens << screen->availableGeometry();
  return screens;
}

QRect PrimaryAvailable() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->availableGeometry() : QRect();
}

}  // namespace Placement
