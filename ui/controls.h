// Small widgets the main window is built from: the mod lists with their mouse events and
// per-item hints, labels that answer clicks, and the bar that resizes the log panel.
#pragma once

#include <QLabel>
#include <QListWidget>
#include <QPoint>
#include <QStringList>
#include <QToolButton>
#include <QWidget>

// A list of mod names with fixed 15-pixel rows. Reports mouse moves, button releases and
// double clicks in viewport coordinates, and shows its own hint text (toolTip) as the hint
// of whatever item the mouse rests on, for a minute.
class ModListBox : public QListWidget {
  Q_OBJECT
 public:
  explicit ModListBox(QWidget* parent);

  // Index of the existing item at a viewport position; -1 where there is none.
  int ItemIndexAt(QPoint viewportPos) const;
  QStringList Texts() const;
  // Replaces all items; every selection is lost. The filter applies to the new items.
  void SetTexts(const QStringList& texts);
  // Shows only the items whose text holds filter, case ignored (all for an empty one);
  // an item that is hidden loses its selection.
  void SetFilter(const QString& filter);
  // Selected and shown: the items a command acts on.
  bool Chosen(int row) const;

 signals:
  void MouseMoved(QPoint viewportPos);
  void MouseUp(Qt::MouseButton button, QPoint viewportPos, QPoint globalPos);
  void DoubleClicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  bool viewportEvent(QEvent* event) override;

 private:
  void ApplyFilter();
  QString filter_;
};

class ClickLabel : public QLabel {
  Q_OBJECT
 public:
  ClickLabel(const QString& text, QWidget* parent);

 signals:
  void Clicked();
  void DoubleClicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
};

// The horizontal bar above the log panel. Dragging it reports how far the mouse has moved
// from where the drag began; releasing it reports the end of the drag.
class SplitterBar : public QWidget {
  Q_OBJECT
 public:
  explicit SplitterBar(QWidget* parent);

 signals:
  void DragStarted();
  void Dragged(int deltaY);
  void Moved();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool dragging_ = false;
  int startY_ = 0;
};

// A flat button: no frame until the mouse is over it, and it takes no keyboard focus.
QToolButton* MakeFlatButton(QWidget* parent, const QString& name, const QString& caption,
                            const QString& hint);
