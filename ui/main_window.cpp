// Construction and layout of the main window. Controls sit at their design positions
// (pixels at 96 dpi) and keep their distances to the sides they are anchored to; the
// panels that fill a side are placed by the layout functions at the end of this file.
#include "ui/main_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QToolButton>
#include <algorithm>

#include "engine/mods_handler.h"
#include "ui/anchors.h"
#include "ui/controls.h"
#include "ui/fonts.h"
#include "ui/window_placement.h"

namespace {

// Design sizes of the containers, against which anchored distances are measured.
constexpr QSize kFormClient(T_Zep::kDesignWidth, T_Zep::kDesignHeight);
// Both list panels share one design size, so their anchored children are measured against the same
// 414-pixel width.
constexpr QSize kSidePanel(414, 423);
constexpr QSize kMidPanel(67, 423);
constexpr QSize kGroupsBar(900, 25);
constexpr QSize kLogPanel(900, 131);
// Height of the draggable bar between the main part and the log panel.
constexpr int kSplitterHeight = 6;
// Strip kept free above the bar while the log panel is collapsed; the Show log button inside it is
// 2 pixels lower than the strip.
constexpr int kShowLogStrip = 22;
// These must match the heights and widths of kGroupsBar and kMidPanel, since P_MainResize places
// the panels with these values while the anchor sets measure against those sizes.
constexpr int kGroupsBarHeight = 25;
constexpr int kMidWidth = 67;

QWidget* MakePanel(QWidget* parent, const char* name) {
  auto* panel = new QWidget(parent);
  panel->setObjectName(QString::fromLatin1(name));
  return panel;
}

// Sunken one-pixel frame, used for the groups bar and for the log panel.
QFrame* MakeLoweredPanel(QWidget* parent, const char* name) {
  auto* panel = new QFrame(parent);
  panel->setObjectName(QString::fromLatin1(name));
  panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel->setLineWidth(1);
  return panel;
}

}  // namespace

// The order of calls matters: ConnectHandlers uses every button, list and action that
// BuildControls creates, so the controls must be built first.
T_Zep::T_Zep(const std::string& gameFolder, QWidget* parent)
    : QWidget(parent), gameFolder_(gameFolder) {
  setObjectName(QStringLiteral("_Zep"));
  setWindowTitle(QStringLiteral(" Korvane"));
  setFont(TahomaFont(11));
  setAttribute(Qt::WA_AlwaysShowToolTips);
  // Starting at the design client size lets the anchored children begin at their design
  // rectangles.
  resize(kFormClient);
  setMinimumSize(kMinOuterWidth, kMinOuterHeight);
  BuildControls();
  ConnectHandlers();
  SetUpKeyboard();
  SetUpAddMod();
  SetUpProgress();
  SetUpSearch();
  SetUpGames();
  SetUpPlacement();
  FormCreate();
  // Until the stored bounds are read (an unattended run reads none).
  PlaceFirstStart();
}

T_Zep::~T_Zep() { FormDestroy(); }

void T_Zep::BuildControls() {
  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameStyle(QFrame::Box | QFrame::Plain);
  Panel1->setLineWidth(1);
  formAnchors_ = new AnchorSet(this, kFormClient);
  // Anchored to all four sides, Panel1 grows and shrinks with the window while keeping its design
  // margins.
  formAnchors_->Add(Panel1, QRect(8, 8, 902, 587), Anchor::All);
  // Panel1's resize events reach eventFilter, which lays out its contents again.
  Panel1->installEventFilter(this);

  P_Main = MakePanel(Panel1, "P_Main");
  P_Main->setMinimumHeight(kMainMinHeight);
  // Resizes of P_Main reach eventFilter as well and run P_MainResize.
  P_Main->installEventFilter(this);
  P_Left = MakePanel(P_Main, "P_Left");
  P_Mid = MakePanel(P_Main, "P_Mid");
  P_Right = MakePanel(P_Main, "P_Right");

  BuildLists();
  BuildCommandColumn();
  BuildGroupsBar();

  VSplit = new SplitterBar(Panel1);
  VSplit->setObjectName(QStringLiteral("VSplit"));

  BuildLogPanel();
  BuildMenu();
  // The first layout runs only once every panel exists; LayoutPanel1 returns early while the log
  // panel or its anchor sets are missing.
  LayoutPanel1();
}

void T_Zep::BuildLists() {
  const QFont listFont = SegoeFont(12);
  const QFont captionFont = SegoeFont(12, QFont::Bold);

  leftAnchors_ = new AnchorSet(P_Left, kSidePanel);
  AnchorSet* left = leftAnchors_;
  Label2 = new ClickLabel(QStringLiteral("Available Mods"), P_Left);
  Label2->setObjectName(QStringLiteral("Label2"));
  Label2->setFont(captionFont);
  // The caption's rectangle takes the label's size hint, so only its position is fixed.
  left->Add(Label2, QRect(QPoint(6, 13), Label2->sizeHint()));
  SB_NewMod = MakeFlatButton(P_Left, QStringLiteral("SB_NewMod"), QStringLiteral("Create new"),
                             QStringLiteral("Make a new empty mod directory"));
  left->Add(SB_NewMod, QRect(138, 11, 100, 21));
  SB_AddMod = MakeFlatButton(P_Left, QStringLiteral("SB_AddMod"), QStringLiteral("Add mod..."),
                             QStringLiteral("Add a mod from an archive or a folder"));
  left->Add(SB_AddMod, QRect(242, 11, 100, 21));
  LB_DMods = new ModListBox(P_Left);
  LB_DMods->setObjectName(QStringLiteral("LB_DMods"));
  LB_DMods->setFont(listFont);
  // Anchored to all sides, the list takes every change of its panel's size, while the caption and
  // buttons keep the default top-left anchor.
  left->Add(LB_DMods, QRect(5, 34, 404, 378), Anchor::All);

  rightAnchors_ = new AnchorSet(P_Right, kSidePanel);
  AnchorSet* right = rightAnchors_;
  Label1 = new ClickLabel(QStringLiteral("Activated Mods"), P_Right);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setFont(captionFont);
  right->Add(Label1, QRect(QPoint(8, 15), Label1->sizeHint()));
  LB_AMods = new ModListBox(P_Right);
  LB_AMods->setObjectName(QStringLiteral("LB_AMods"));
  LB_AMods->setFont(listFont);
  right->Add(LB_AMods, QRect(5, 34, 403, 378), Anchor::All);
}

void T_Zep::BuildCommandColumn() {
  midAnchors_ = new AnchorSet(P_Mid, kMidPanel);
  AnchorSet* mid = midAnchors_;
  const QFont arrowFont = SegoeSemiboldFont(19, QFont::Bold);
  struct Arrow {
    QToolButton** button;
    const char* name;
    const char* caption;
    const char* hint;
    int top;
  };
  // Each entry writes the created button through its member pointer, so the loop fills the members
  // ConnectHandlers uses later.
  const Arrow arrows[] = {
      {&SB1, "SB1", ">", "Activate selected mods", 34},
      {&SB2, "SB2", "<", "Deactivate selected mods", 84},
      {&SB4, "SB4", "><", "Update selected mods", 136},
      {&SB3, "SB3", "<<", "Deactivate all mods", 204},
  };
  for (const Arrow& a : arrows) {
    *a.button = MakeFlatButton(P_Mid, QString::fromLatin1(a.name), QString::fromLatin1(a.caption),
                               QString::fromLatin1(a.hint));
    (*a.button)->setFont(arrowFont);
    // All four buttons keep the default top-left anchor, so they stay at their design tops as the
    // column grows taller.
    mid->Add(*a.button, QRect(1, a.top, 64, 30));
  }
  SB_Quit = MakeFlatButton(P_Mid, QStringLiteral("SB_Quit"), QStringLiteral("Close"), {});
  SB_Quit->setFont(SegoeFont(12));
  // Anchored to the bottom, Close keeps 423 - 376 - 30 = 17 pixels to the column's lower edge at
  // any height.
  mid->Add(SB_Quit, QRect(1, 376, 64, 30), Anchor::Left | Anchor::Bottom);
}

void T_Zep::BuildGroupsBar() {
  Panel2 = MakeLoweredPanel(P_Main, "Panel2");
  barAnchors_ = new AnchorSet(Panel2, kGroupsBar);
  AnchorSet* bar = barAnchors_;

  SB_GrShow = MakeFlatButton(Panel2, QStringLiteral("SB_GrShow"), QStringLiteral("Mod Groups:"),
                             QStringLiteral("Select mods in group"));
  bar->Add(SB_GrShow, QRect(5, 2, 91, 21), Anchor::Left | Anchor::Bottom);

  CB_Groups = new QComboBox(Panel2);
  CB_Groups->setObjectName(QStringLiteral("CB_Groups"));
  CB_Groups->setEditable(true);
  // Typed text is never added to the list of entries.
  CB_Groups->setInsertPolicy(QComboBox::NoInsert);
  // Left and right anchors give the combo box the bar's whole change in width, while the buttons
  // from x 477 on keep their distance to the right edge.
  bar->Add(CB_Groups, QRect(102, 2, 347, 21), Anchor::Left | Anchor::Right | Anchor::Bottom);

  const QFont arrowFont = TahomaFont(11, QFont::Bold);
  struct GroupButton {
    QToolButton** button;
    const char* name;
    const char* caption;
    const char* hint;
    int left;
    bool bold;
  };
  const GroupButton buttons[] = {
      {&SB_GrLoad, "SB_GrLoad", "-->", "Replace current mods", 477, true},
      {&SB_GrAdd, "SB_GrAdd", "++>", "Add to current mods", 547, true},
      {&SB_GrDel, "SB_GrDel", "<--", "Deactivate mods group", 617, true},
      {&SB_GrUpd, "SB_GrUpd", ">-<", "Update mods group", 686, true},
      {&SB_GrSave, "SB_GrSave", "Save", "Save all activated mods", 756, false},
      {&SB_GrSelSave, "SB_GrSelSave", "Save Sel.", "Save selected activated mods", 826, false},
  };
  for (const GroupButton& b : buttons) {
    *b.button = MakeFlatButton(Panel2, QString::fromLatin1(b.name), QString::fromLatin1(b.caption),
                               QString::fromLatin1(b.hint));
    if (b.bold) (*b.button)->setFont(arrowFont);
    // Right-anchored, e.g. the last button ends 900 - 826 - 64 = 10 pixels from the bar's right
    // edge at any width.
    bar->Add(*b.button, QRect(b.left, 2, 64, 21), Anchor::Right | Anchor::Bottom);
  }
}

void T_Zep::BuildLogPanel() {
  P_Low = MakeLoweredPanel(Panel1, "P_Low");
  P_Low->setMinimumHeight(kLowMinHeight);
  P_Low->setFont(SegoeFont(11));
  lowAnchors_ = new AnchorSet(P_Low, kLogPanel);
  AnchorSet* low = lowAnchors_;
  const QFont boldFont = SegoeFont(11, QFont::Bold);

  Ck_FLog = new QCheckBox(QStringLiteral("Log to file"), P_Low);
  Ck_FLog->setObjectName(QStringLiteral("Ck_FLog"));
  Ck_FLog->setLayoutDirection(Qt::RightToLeft);  // caption left of the box
  low->Add(Ck_FLog, QRect(6, 7, 73, 17));

  LWFile = new QLineEdit(P_Low);
  LWFile->setObjectName(QStringLiteral("LWFile"));
  // The field stretches with the panel and keeps 900 - 103 - 706 = 91 pixels to its right edge,
  // room for the two buttons beside it.
  low->Add(LWFile, QRect(103, 5, 706, 21), Anchor::Left | Anchor::Top | Anchor::Right);

  Bt_LPath = MakeFlatButton(P_Low, QStringLiteral("Bt_LPath"), QStringLiteral("..."), {});
  Bt_LPath->setFont(boldFont);
  low->Add(Bt_LPath, QRect(825, 6, 33, 20), Anchor::Top | Anchor::Right);

  SB_LPClose = MakeFlatButton(P_Low, QStringLiteral("SB_LPClose"), QStringLiteral("X"),
                              QStringLiteral("Hide log panel"));
  SB_LPClose->setFont(boldFont);
  // At y -1 the close button starts one pixel above the panel's top edge.
  low->Add(SB_LPClose, QRect(880, -1, 18, 21), Anchor::Top | Anchor::Right);

  // The way back to a collapsed panel, shown only while it is collapsed.
  SB_LPShow = MakeFlatButton(Panel1, QStringLiteral("SB_LPShow"), QStringLiteral("Show log"),
                             QStringLiteral("Show the log panel"));
  SB_LPShow->setFont(SegoeFont(11));
  // It is a child of Panel1, not of the log panel, so it stays reachable while that panel is
  // collapsed; LayoutPanel1 places it.
  SB_LPShow->hide();

  LWin = new QPlainTextEdit(P_Low);
  LWin->setObjectName(QStringLiteral("LWin"));
  LWin->setReadOnly(true);
  LWin->setLineWrapMode(QPlainTextEdit::NoWrap);
  LWin->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  low->Add(LWin, QRect(6, 32, 883, 89), Anchor::All);
}

void T_Zep::BuildMenu() {
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  struct Item {
    QAction** action;
    const char* name;
    const char* caption;
  };
  const Item items[] = {
      {&Options1, "Options1", "Mod Updating"},
      {&RenameMod1, "RenameMod1", "Rename Mod"},
      {&DeleteMod1, "DeleteMod1", "Delete Mod"},
      {&ExploreMod1, "ExploreMod1", "Explore Mod"},
      {&Conflicts1, "Conflicts1", "Conflicts..."},
  };
  // addAction makes the menu the parent of each action; the member keeps only a pointer for
  // ConnectHandlers.
  for (const Item& item : items) {
    *item.action = PopupMenu1->addAction(QString::fromLatin1(item.caption));
    (*item.action)->setObjectName(QString::fromLatin1(item.name));
  }
}

void T_Zep::ConnectHandlers() {
  connect(SB1, &QToolButton::clicked, this, &T_Zep::BT1Click);
  connect(SB2, &QToolButton::clicked, this, &T_Zep::BT2Click);
  connect(SB3, &QToolButton::clicked, this, &T_Zep::bT3Click);
  connect(SB4, &QToolButton::clicked, this, &T_Zep::SB4Click);
  connect(SB_Quit, &QToolButton::clicked, this, &T_Zep::Button1Click);
  connect(SB_NewMod, &QToolButton::clicked, this, &T_Zep::SB_NewModClick);
  connect(Label2, &ClickLabel::DoubleClicked, this, &T_Zep::Label2DblClick);
  connect(Label1, &ClickLabel::Clicked, this, &T_Zep::Label1Click);
  connect(LB_DMods, &ModListBox::MouseMoved, this, &T_Zep::LB_DModsMouseMove);
  connect(LB_DMods, &ModListBox::MouseUp, this, &T_Zep::LB_DModsMouseUp);
  connect(LB_AMods, &ModListBox::DoubleClicked, this, &T_Zep::LB_AModsDblClick);
  connect(LB_AMods, &ModListBox::MouseUp, this, &T_Zep::LB_AModsMouseUp);
  connect(SB_GrShow, &QToolButton::clicked, this, &T_Zep::SB_GrShowClick);
  connect(SB_GrLoad, &QToolButton::clicked, this, &T_Zep::SB_GrLoadClick);
  connect(SB_GrAdd, &QToolButton::clicked, this, &T_Zep::SB_GrAddClick);
  connect(SB_GrDel, &QToolButton::clicked, this, &T_Zep::SB_GrDelClick);
  connect(SB_GrUpd, &QToolButton::clicked, this, &T_Zep::SB_GrUpdClick);
  connect(SB_GrSave, &QToolButton::clicked, this, &T_Zep::SB_GrSaveClick);
  connect(SB_GrSelSave, &QToolButton::clicked, this, &T_Zep::SB_GrSelSaveClick);
  connect(Options1, &QAction::triggered, this, &T_Zep::Options1Click);
  connect(RenameMod1, &QAction::triggered, this, &T_Zep::RenameMod1Click);
  connect(DeleteMod1, &QAction::triggered, this, &T_Zep::DeleteMod1Click);
  connect(ExploreMod1, &QAction::triggered, this, &T_Zep::ExploreMod1Click);
  // The lambda reads CurrentMenuMod when the action fires, not when it is connected.
  connect(Conflicts1, &QAction::triggered, this,
          [this] { ShowModConflicts(CurrentMenuMod()); });
  connect(LWFile, &QLineEdit::textChanged, this, &T_Zep::LWFileChange);
  connect(Bt_LPath, &QToolButton::clicked, this, &T_Zep::Bt_LPathClick);
  connect(SB_LPClose, &QToolButton::clicked, this, &T_Zep::SB_LPCloseClick);
  connect(SB_LPShow, &QToolButton::clicked, this, &T_Zep::ShowLogClick);
  connect(VSplit, &SplitterBar::DragStarted, this, &T_Zep::VSplitDragStarted);
  connect(VSplit, &SplitterBar::Dragged, this, &T_Zep::VSplitDragged);
  connect(VSplit, &SplitterBar::Moved, this, &T_Zep::VSplitMoved);
}

// Layout ----------------------------------------------------------------------------------

void T_Zep::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Placed here as well as by the resize events of the panels, so that the layout is
  // complete while the window is still hidden.
  if (formAnchors_ == nullptr) return;
  formAnchors_->Apply();
  // FormResize recomputes the log panel's ceiling from the new outer height.
  FormResize();
}


bool T_Zep::eventFilter(QObject* watched, QEvent* event) {
  // Events on the available list's viewport go to HandleDrop first; when it returns true, the
  // event goes no further.
  if (LB_DMods != nullptr && watched == LB_DMods->viewport() && HandleDrop(event)) return true;
  if (event->type() == QEvent::Resize) {
    if (watched == Panel1) LayoutPanel1();
    if (watched == P_Main) P_MainResize();
  }
  return QWidget::eventFilter(watched, event);
}

// In a narrow window "Create new" and "Add mod..." move left, at their own widths, so
// that both stay whole above the list; they stop at the list's caption.
void T_Zep::FitListButtons() {
  const int right = LB_DMods->geometry().right();
  // Nothing to do while "Add mod..." still ends within the list's right edge, which is the case at
  // the design positions.
  if (SB_AddMod->geometry().right() <= right) return;
  const int addWidth = SB_AddMod->sizeHint().width();
  const int newWidth = SB_NewMod->sizeHint().width();
  const int addLeft = right + 1 - addWidth;
  // E.g. list right 300 and button widths 80 and 90 give addLeft 221 and newLeft max(caption right
  // + 6, 127); with the caption ending at 130 the new button starts at 136.
  const int newLeft = std::max(Label2->geometry().right() + 6, addLeft - 4 - newWidth);
  SB_AddMod->setGeometry(addLeft, SB_AddMod->y(), addWidth, SB_AddMod->height());
  // Between the caption and "Add mod..." the new button shrinks instead, e.g. min(90, 221 - 4 -
  // 136) = 81.
  SB_NewMod->setGeometry(newLeft, SB_NewMod->y(), std::min(newWidth, addLeft - 4 - newLeft),
                         SB_NewMod->height());
}

// 380 pixels of outer height are held back for the rest of the window, e.g. an outer height of 700
// lets the log panel grow to 320.
void T_Zep::FormResize() { SetLowMax(OuterBounds().height() - 380); }

// A small window shows less of the panel, but an open panel keeps a few lines and gets
// back the height asked for when the window grows again.
void T_Zep::SetLowMax(int maxHeight) {
  // The ceiling never drops below kLowSnapHeight; LayoutPanel1 can still cut the shown height when
  // the main part needs room.
  lowMax_ = std::max(maxHeight, kLowSnapHeight);
  LayoutPanel1();
}

void T_Zep::SetLowHeight(int height) {
  // The outer max guards against a ceiling below the minimum, so the clamp range is never empty.
  lowHeight_ = std::clamp(height, kLowMinHeight, std::max(kLowMinHeight, lowMax_));
  LayoutPanel1();
}

int T_Zep::LowHeight() const {
  // lowHeight_ is left alone when lowMax_ shrinks, so the min gives the shown height, e.g. a
  // stored 200 shows as 120 under a ceiling of 120 and returns to 200 when the ceiling rises to
  // 250.
  return lowHeight_ <= kLowMinHeight ? kLowMinHeight : std::min(lowHeight_, lowMax_);
}

// Panel1 holds the main part, the splitter directly above the log panel, and the log
// panel at the bottom.
void T_Zep::LayoutPanel1() {
  // This is called from BuildControls and from eventFilter, possibly before all panels exist.
  if (P_Low == nullptr || lowAnchors_ == nullptr || barAnchors_ == nullptr) return;
  const QRect r = Panel1->contentsRect();
  int low = LowHeight();
  // The main part keeps its minimum height while the window is too small for both.
  const int room = r.height() - kSplitterHeight - kMainMinHeight;
  // E.g. a room of 50 cuts a wanted 120 down to 50; a room below kLowMinHeight still leaves
  // kLowMinHeight.
  if (low > room) low = std::max(kLowMinHeight, room);
  // The log panel is aligned to the bottom of the frame's contents, with the splitter directly on
  // top of it.
  const int lowTop = r.y() + r.height() - low;
  P_Low->setGeometry(r.x(), lowTop, r.width(), low);
  VSplit->setGeometry(r.x(), lowTop - kSplitterHeight, r.width(), kSplitterHeight);
  // A collapsed panel leaves a strip above the bar with the button that opens it again.
  const bool collapsed = lowHeight_ <= kLowMinHeight;
  const int strip = collapsed ? kShowLogStrip : 0;
  if (SB_LPShow != nullptr) {
    // At least 70 pixels wide and exactly 2 pixels lower than the strip; it is placed 6 pixels in
    // from the right edge of the contents.
    const QSize button = SB_LPShow->sizeHint().expandedTo(QSize(70, kShowLogStrip - 2));
    // Its top lies one pixel into the strip, e.g. lowTop 500 gives 500 - 6 - 22 + 1 = 473.
    SB_LPShow->setGeometry(r.right() - 6 - button.width(), lowTop - kSplitterHeight - strip + 1,
                           button.width(), kShowLogStrip - 2);
    SB_LPShow->setVisible(collapsed);
  }
  // The main part ends above the strip when the panel is collapsed and above the splitter
  // otherwise; max 0 keeps the height from going negative.
  P_Main->setGeometry(r.x(), r.y(), r.width(),
                      std::max(0, lowTop - kSplitterHeight - strip - r.y()));
  lowAnchors_->Apply();
  P_MainResize();
}

// Both lists stay equally wide; an odd spare pixel stays free left of the right list.
void T_Zep::P_MainResize() {
  if (barAnchors_ == nullptr || rightAnchors_ == nullptr) return;
  const int width = P_Main->width();
  const int height = std::max(0, P_Main->height() - kGroupsBarHeight);
  // E.g. width 900: (900 - 67) / 2 = 416 per list; the middle column covers 416 to 482 and the
  // right list starts at 900 - 416 = 484, so pixel 483 stays free.
  const int side = std::max(0, (width - kMidWidth) / 2);
  // The groups bar takes the bottom 25 pixels across the full width, and the three columns share
  // the height above it.
  Panel2->setGeometry(0, height, width, kGroupsBarHeight);
  P_Left->setGeometry(0, 0, side, height);
  P_Mid->setGeometry(side, 0, kMidWidth, height);
  P_Right->setGeometry(width - side, 0, side, height);
  for (AnchorSet* anchors : {leftAnchors_, midAnchors_, rightAnchors_, barAnchors_}) {
    anchors->Apply();
  }
  // This runs after the anchor sets are applied, so a window that grows again first gets the
  // design positions back and is then checked.
  FitListButtons();
}

// Remembered once per drag, since Dragged reports the distance from the press, not from the
// previous move.
void T_Zep::VSplitDragStarted() { dragStartHeight_ = LowHeight(); }

void T_Zep::VSplitDragged(int deltaY) {
  const int room = Panel1->contentsRect().height() - kSplitterHeight - kMainMinHeight;
  // Dragging up gives a negative delta and a taller panel, e.g. a start of 131 and a delta of -40
  // ask for 171, which is then capped by the room and by SetLowHeight's clamp.
  SetLowHeight(std::min(dragStartHeight_ - deltaY, std::max(kLowMinHeight, room)));
}

// After a drag the log panel is either collapsed or tall enough to show a few lines.
void T_Zep::VSplitMoved() {
  // A drag that ends between the minimum and the snap height opens the panel to the snap height; a
  // panel at exactly kLowMinHeight stays collapsed.
  if (lowHeight_ > kLowMinHeight && lowHeight_ < kLowSnapHeight) SetLowHeight(kLowSnapHeight);
}

// The minimum outer size, or less on a screen too small for it.
void T_Zep::UpdateMinimumSize() {
  // The frame margins are taken off because setMinimumSize applies to the client area, not the
  // outer window.
  const QMargins frame = FrameMargins();
  QSize outer(kMinOuterWidth, kMinOuterHeight);
  const QRect home = Placement::PrimaryAvailable();
  // An empty available rectangle leaves the full minimum; otherwise a primary screen smaller than
  // the minimum bounds it.
  if (!home.isEmpty()) outer = outer.boundedTo(home.size());
  setMinimumSize(std::max(0, outer.width() - frame.left() - frame.right()),
                 std::max(0, outer.height() - frame.top() - frame.bottom()));
}

void T_Zep::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // This runs on every show, not only the first.
  UpdateMinimumSize();
  // FormShow runs on the first show only; later shows only refresh the minimum size.
  if (!shown_) {
    shown_ = true;
    FormShow();
  }
}
