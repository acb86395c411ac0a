// Children placed at fixed design positions that keep their distance to chosen sides of
// their parent when the parent is resized, as the window was designed.
#pragma once

#include <QObject>
#include <QRect>
#include <QSize>
#include <vector>

class QWidget;

namespace Anchor {
constexpr int Left = 1;
constexpr int Top = 2;
constexpr int Right = 4;
constexpr int Bottom = 8;
constexpr int TopLeft = Left | Top;
constexpr int All = Left | Top | Right | Bottom;
}  // namespace Anchor

class AnchorSet : public QObject {
 public:
  // designSize: the parent's size at design time, against which distances are measured.
  AnchorSet(QWidget* parent, QSize designSize);

  // Places child at its design rectangle now and on every resize of the parent.
  void Add(QWidget* child, QRect design, int anchors = Anchor::TopLeft);
  void Apply();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Entry {
    QWidget* child;
    QRect design;
    int anchors;
  };
  QWidget* parent_;
  QSize designSize_;
  std::vector<Entry> entries_;
};
