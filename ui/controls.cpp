/*
 * Implements the small widgets of the main window. The mod list forces every row to 15 pixels
 * through a delegate, hides rows with a case-insensitive text filter, and passes its mouse moves,
 * releases and double clicks on as signals. On a hint event it shows its own toolTip text for
 * kHintShowMs. The label turns left releases inside it into Clicked. The splitter bar turns a
 * left-button drag into DragStarted, Dragged deltas measured from the press and a final Moved.
 * MakeFlatButton sets up an auto-raised, text-only button that takes no focus.
 */
#include "ui/controls.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QToolTip>
#include <algorithm>

#include "ui/hint_timing.h"

namespace {

constexpr int kItemHeight = 15;

class FixedRowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Only the height is replaced, so each row is exactly kItemHeight tall whatever the font; the
  // width stays the base delegate's.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(kItemHeight);
    return size;
  }
};

}  // namespace

ModListBox::ModListBox(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Uniform sizes let the view take one row's height for all rows, which the fixed-height delegate
  // makes true.
  setUniformItemSizes(true);
  setItemDelegate(new FixedRowDelegate(this));
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Tracking makes mouseMoveEvent fire without a button held, so MouseMoved reports plain
  // hovering.
  viewport()->setMouseTracking(true);
}

int ModListBox::ItemIndexAt(QPoint viewportPos) const {
  const QModelIndex index = indexAt(viewportPos);
  return index.isValid() ? index.row() : -1;
}

QStringList ModListBox::Texts() const {
  QStringList texts;
  for (int i = 0; i < count(); ++i) texts << item(i)->text();
  return texts;
}

void ModListBox::SetTexts(const QStringList& texts) {
  // A keyboard user stays where they were: on the same mod, or where it stood when it
  // has left the list. Only the current row is kept, not the selection.
  const QListWidgetItem* was = currentItem();
  const QString wasText = was != nullptr ? was->text() : QString();
  const int wasRow = currentRow();
  clear();
  addItems(texts);
  ApplyFilter();
  // Nothing was current before, or the new list is empty: the new list is left without a current
  // row.
  if (wasRow < 0 || count() == 0) return;
  const QList<QListWidgetItem*> same =
      findItems(wasText, Qt::MatchExactly | Qt::MatchCaseSensitive);
  // An exact, case-sensitive match comes first; failing that, the old row number is clamped to the
  // new last row, e.g. row 7 in a list that now holds 5 items becomes row 4.
  QListWidgetItem* now = !same.isEmpty() ? same.first() : item(std::min(wasRow, count() - 1));
  // A target hidden by the filter is not made current; NoUpdate leaves the selection untouched.
  if (!now->isHidden()) setCurrentItem(now, QItemSelectionModel::NoUpdate);
}

void ModListBox::SetFilter(const QString& filter) {
  // An unchanged filter skips the pass over every item.
  if (filter == filter_) return;
  filter_ = filter;
  ApplyFilter();
}

void ModListBox::ApplyFilter() {
  for (int i = 0; i < count(); ++i) {
    QListWidgetItem* it = item(i);
    // An empty filter shows every item; otherwise it is a substring match ignoring case, so the
    // filter "ab" shows "xABy".
    const bool shown = filter_.isEmpty() || it->text().contains(filter_, Qt::CaseInsensitive);
    // Items are deselected before they are hidden, so Chosen and selection-based commands never
    // pick them up.
    if (!shown) it->setSelected(false);
    it->setHidden(!shown);
  }
  // The current item must be one the user can see, or keys would act on a hidden one.
  if (currentItem() != nullptr && currentItem()->isHidden()) {
    for (int i = 0; i < count(); ++i) {
      if (!item(i)->isHidden()) {
        setCurrentRow(i, QItemSelectionModel::NoUpdate);
        return;
      }
    }
    // Every item is hidden, so no row is left current.
    setCurrentRow(-1, QItemSelectionModel::NoUpdate);
  }
}

bool ModListBox::Chosen(int row) const {
  const QListWidgetItem* it = item(row);
  // An out-of-range row gets nullptr from item and so counts as not chosen.
  return it != nullptr && it->isSelected() && !it->isHidden();
}

// The right button leaves the selection alone; its release is the window's to handle.
void ModListBox::mousePressEvent(QMouseEvent* event) {
  // Accepting without calling the base keeps the press from changing the current item or the
  // selection; the release still goes through mouseReleaseEvent and emits MouseUp.
  if (event->button() == Qt::RightButton) {
    event->accept();
    return;
  }
  QListWidget::mousePressEvent(event);
}

void ModListBox::mouseMoveEvent(QMouseEvent* event) {
  QListWidget::mouseMoveEvent(event);
  // Emitted after the base handler, so any drag selection is already updated when listeners run.
  emit MouseMoved(event->position().toPoint());
}

void ModListBox::mouseReleaseEvent(QMouseEvent* event) {
  QListWidget::mouseReleaseEvent(event);
  emit MouseUp(event->button(), event->position().toPoint(), event->globalPosition().toPoint());
}

void ModListBox::mouseDoubleClickEvent(QMouseEvent* event) {
  QListWidget::mouseDoubleClickEvent(event);
  emit DoubleClicked();
}

bool ModListBox::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    // The hint is the list's own text, which the window sets per item as the mouse
    // moves; the items carry none.
    auto* help = static_cast<QHelpEvent*>(event);
    // With no text the event is ignored and any hint on screen is hidden; returning true below
    // still keeps the base handler from seeing it.
    if (toolTip().isEmpty()) {
      QToolTip::hideText();
      event->ignore();
    } else {
      // Shown as plain text: a description may hold "<" and line breaks.
      QToolTip::showText(help->globalPos(),
                         Qt::convertFromPlainText(toolTip(), Qt::WhiteSpaceNormal), this, QRect(),
                         kHintShowMs);
    }
    // Handled in both branches, so the base never shows an item's own hint.
    return true;
  }
  return QListWidget::viewportEvent(event);
}

ClickLabel::ClickLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  // Only a left release still inside the label counts, so pressing and then dragging out cancels
  // the click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    emit Clicked();
  }
}

void ClickLabel::mouseDoubleClickEvent(QMouseEvent* event) {
  QLabel::mouseDoubleClickEvent(event);
  // A double click is followed by its own release, so Clicked can be emitted alongside
  // DoubleClicked.
  if (event->button() == Qt::LeftButton) emit DoubleClicked();
}

SplitterBar::SplitterBar(QWidget* parent) : QWidget(parent) { setCursor(Qt::SizeVerCursor); }

void SplitterBar::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  dragging_ = true;
  // Global coordinates are used because the bar itself moves as the layout follows the drag; a
  // widget-local y would shift under the mouse.
  startY_ = qRound(event->globalPosition().y());
  emit DragStarted();
}

void SplitterBar::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) return;
  // The delta is from the press point, not the last move, so listeners add it to a height they
  // saved at DragStarted.
  emit Dragged(qRound(event->globalPosition().y()) - startY_);
}

void SplitterBar::mouseReleaseEvent(QMouseEvent* event) {
  // A release of another button, or one without a press here, is ignored, so Moved comes once per
  // drag.
  if (!dragging_ || event->button() != Qt::LeftButton) return;
  // The final delta is sent before Moved, so the last position is applied before listeners react
  // to the end of the drag.
  emit Dragged(qRound(event->globalPosition().y()) - startY_);
  dragging_ = false;
  emit Moved();
}

QToolButton* MakeFlatButton(QWidget* parent, const QString& name, const QString& caption,
                            const QString& hint) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setText(caption);
  button->setToolTip(hint);
  button->setAutoRaise(true);
  button->setFocusPolicy(Qt::NoFocus);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  return button;
}
