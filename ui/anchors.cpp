#include "ui/anchors.h"

#include <QEvent>
#include <QWidget>
#include <algorithm>

AnchorSet::AnchorSet(QWidget* parent, QSize designSize)
    : QObject(parent), parent_(parent), designSize_(designSize) {
  parent_->installEventFilter(this);
}

void AnchorSet::Add(QWidget* child, QRect design, int anchors) {
  entries_.push_back({child, design, anchors});
  Apply();
}

namespace {

// One axis: the start and length of a child whose design span is [start, start + length)
// in a parent designed at designExtent and now extent wide.
void Place(int start, int length, int designExtent, int extent, bool nearSide, bool farSide,
           int& outStart, int& outLength) {
  const int farGap = designExtent - (start + length);
  if (nearSide && farSide) {
    outStart = start;
    outLength = std::max(0, extent - start - farGap);
  } else if (farSide) {
    outStart = extent - farGap - length;
    outLength = length;
  } else if (nearSide) {
    outStart = start;
    outLength = length;
  } else {
    // Anchored to neither side: keeps its relative place in the middle.
    outStart = start + (extent - designExtent) / 2;
    outLength = length;
  }
}

}  // namespace

void AnchorSet::Apply() {
  const QSize size = parent_->size();
  for (const Entry& e : entries_) {
    int x, w, y, h;
    Place(e.design.x(), e.design.width(), designSize_.width(), size.width(),
          (e.anchors & Anchor::Left) != 0, (e.anchors & Anchor::Right) != 0, x, w);
    Place(e.design.y(), e.design.height(), designSize_.height(), size.height(),
          (e.anchors & Anchor::Top) != 0, (e.anchors & Anchor::Bottom) != 0, y, h);
    e.child->setGeometry(x, y, w, h);
  }
}

bool AnchorSet::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parent_ && event->type() == QEvent::Resize) Apply();
  return QObject::eventFilter(watched, event);
}
