// The main window: the available mods on the left, the activated mods on the right, the
// command column between them, the groups bar below and the log panel at the bottom.
//
// The window's code is split by concern: construction and layout (main_window.cpp),
// start-up and shut-down (startup.cpp), the command column (main_window_commands.cpp), the
// groups bar (main_window_groups.cpp), the mod menu and "Create new"
// (main_window_menu.cpp), the log panel (main_window_log.cpp) and the stored window
// settings (window_settings.cpp).
#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/progress.h"
#include "support/start_values.h"

class QCheckBox;
class QProgressBar;
class QShortcut;
class QTimer;
class QComboBox;
class QFrame;
class QLineEdit;
class QMenu;
class QAction;
class QPlainTextEdit;
class QToolButton;
class AnchorSet;
class ClickLabel;
class ModListBox;
class SplitterBar;
class TModsHandler;
class TOptForm;

// The key by which a second start finds the running window.
inline constexpr char kWindowClassName[] = "Jfj_VO_TpthArkbr_Dipdnd_Gdzno_8Jb#nBnataegW1d2";

class T_Zep : public QWidget {
  Q_OBJECT
 public:
  // gameFolder: the folder the mods are activated into, with a trailing delimiter.
  explicit T_Zep(const std::string& gameFolder = StartDir, QWidget* parent = nullptr);
  ~T_Zep() override;

  // False when start-up was abandoned (no mods folder); the program then ends.
  bool AppStarted() const { return appStarted_; }
  // True after a run with the switch U; the program ends without waiting for the user.
  bool BatchRun() const { return batchRun_; }
  const std::string& GameFolder() const { return gameFolder_; }
  TModsHandler& Handler() { return *ModsHandler; }

  // A second start for this game: the window comes back from the task bar and to the front.
  void BringToFront();

  void RefreshLists(bool rescan, bool resort);
  void SetBusy(bool busy);
  void Log(const std::string& s);
  void LogC(const std::string& s);
  void Settings(bool save);

  // The log panel's height as shown, and its limits. The height asked for is kept while
  // a smaller window shows less, so that the panel comes back when the window grows.
  int LowHeight() const;
  int LowMaxHeight() const { return lowMax_; }
  void SetLowHeight(int height);

  // Opening another game folder: by default a window of its own, in a new process; tests
  // put their own in its place.
  void SetGameOpener(std::function<void(const QString&)> opener) {
    gameOpener_ = std::move(opener);
  }

  // Long work: the bar over the log-file field, with Cancel.
  void ShowProgress(const std::string& what, int64_t done, int64_t total);
  QString ProgressText(const std::string& what, int64_t done, int64_t total) const;
  bool progressInBytes_ = false;  // the operation counts bytes, not files (adding a mod)
  std::atomic<bool> cancelRequested_{false};
  // Runs fn on the window's thread: at once when called there, else as soon as it is free.
  void OnWindowThread(std::function<void()> fn);

  // Outer window bounds (frame included), as stored in the settings. While the desktop
  // has not yet told the frame, the bounds the window is being placed at.
  QRect OuterBounds() const;
  // Places the window at outer bounds, brought into view on the screens there are.
  void PlaceOuter(const QRect& outer);
  // The first start's place: the design size, centred on the primary screen.
  void PlaceFirstStart();

  static constexpr int kDesignWidth = 918;  // the client area at the first start
  static constexpr int kDesignHeight = 603;
  static constexpr int kMinOuterWidth = 640;
  static constexpr int kMinOuterHeight = 420;
  static constexpr int kLowMinHeight = 2;
  static constexpr int kLowSnapHeight = 65;  // also the least an open log panel shows
  static constexpr int kMainMinHeight = 300;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Start-up and shut-down.
  void FormCreate();
  void FormShow();
  void FormDestroy();
  bool FindModsFolder();

  // Construction.
  void BuildControls();
  void BuildLists();
  void BuildCommandColumn();
  void BuildGroupsBar();
  void BuildLogPanel();
  void BuildMenu();
  void ConnectHandlers();
  void SetUpKeyboard();   // main_window_keys.cpp
  void SetUpAddMod();     // main_window_add.cpp
  void SetUpProgress();   // main_window_progress.cpp
  void SetUpSearch();     // main_window_search.cpp
  void SetUpPlacement();  // main_window_placement.cpp
  void SetUpGames();      // main_window_games.cpp
  void FillGameMenu();
  void OpenGame(const QString& folder);
  void ModConflictsClick();  // main_window_search.cpp
  void ShowModConflicts(const std::string& mod);
  void EndProgress();
  void AddModFrom(const std::string& source);
  bool HandleDrop(QEvent* event);

  // Layout.
  void FormResize();
  void FitListButtons();
  void LayoutPanel1();
  void P_MainResize();
  void SetLowMax(int maxHeight);
  void UpdateMinimumSize();
  // The frame the desktop draws: known once the window is on screen; until then the one
  // it drew last time.
  QMargins FrameMargins() const;
  bool FrameKnown() const;
  void SettleFrame(bool giveUp);
  void ShowLogClick();
  void VSplitDragStarted();
  void VSplitDragged(int deltaY);
  void VSplitMoved();

  // Runs a step that may meet a file error; returns the error's text, if any.
  static std::optional<std::string> Attempt(const std::function<void()>& step);
  // Attempt, as one operation on the mods folder: under its lock, on fresh state, after
  // finishing what an interrupted run left.
  std::optional<std::string> Operate(const std::function<void()>& step);
  static void ShowError(const std::optional<std::string>& error);
  void ShowConflicts(const std::vector<std::string>& conflicts);
  void PauseCommandKeys(bool pause);

  // Commands of the middle column and the labels.
  void BT1Click();
  void BT2Click();
  void bT3Click();
  void SB4Click();
  void Button1Click();
  void Label2DblClick();
  void Label1Click();
  void LB_AModsDblClick();
  void LB_DModsMouseMove(QPoint pos);

  // Groups bar.
  std::string GroupText() const;
  bool GroupExists() const;
  bool GroupNameRefused(const std::string& name);
  void RunGroupCommand(bool busy, bool rescan, const std::function<void(const std::string&)>& op);
  void SB_GrLoadClick();
  void SB_GrAddClick();
  void SB_GrDelClick();
  void SB_GrUpdClick();
  void SB_GrSaveClick();
  void SB_GrSelSaveClick();
  void SB_GrShowClick();

  // Mod menu and "Create new". The menu works on the current mod of the list it was
  // opened on; for an active mod only its update options and its folder are offered.
  void LB_DModsMouseUp(Qt::MouseButton button, QPoint pos, QPoint globalPos);
  void LB_AModsMouseUp(Qt::MouseButton button, QPoint pos, QPoint globalPos);
  void ModListMouseUp(ModListBox* list, Qt::MouseButton button, QPoint pos, QPoint globalPos);
  void OpenModMenu(ModListBox* list);
  void UpdateMenuFor(const ModListBox* list);
  std::string CurrentMenuMod() const;
  void Options1Click();
  void RenameMod1Click();
  void DeleteMod1Click();
  void ExploreMod1Click();
  void SB_NewModClick();

  // Log panel.
  void LWFileChange(const QString& text);
  void Bt_LPathClick();
  void SB_LPCloseClick();

  std::string gameFolder_;
  bool appStarted_ = false;
  bool batchRun_ = false;
  bool shown_ = false;
  int LastHintItem = 0;
  std::unique_ptr<TModsHandler> ModsHandler;
  ModListBox* menuList_ = nullptr;   // the list the mod menu was opened on
  std::optional<QPoint> menuKeyAt_;  // where the menu key opened it (none: the mouse did)
  bool operating_ = false;           // an operation runs: no other command starts
  bool workingAside_ = false;        // ...on a thread of its own
  bool closeAfterOperation_ = false;
  bool recoverWhenShown_ = false;  // an interrupted run's journal waits for the window
  QList<QPointer<QShortcut>> pausedKeys_;
  std::unique_ptr<Progress> progress_;
  Progress* previousProgress_ = nullptr;
  QElapsedTimer progressClock_;
  QProgressBar* ProgressBar = nullptr;
  QShortcut* cancelKey_ = nullptr;
  QToolButton* Bt_Cancel = nullptr;

  // Anchored children of the form, the side panels, the groups bar and the log panel.
  AnchorSet* formAnchors_ = nullptr;
  AnchorSet* leftAnchors_ = nullptr;
  AnchorSet* midAnchors_ = nullptr;
  AnchorSet* rightAnchors_ = nullptr;
  AnchorSet* barAnchors_ = nullptr;
  AnchorSet* lowAnchors_ = nullptr;

  int lowHeight_ = 131;  // asked for; kLowMinHeight: collapsed
  int lowMax_ = 200;
  int lowBeforeCollapse_ = 131;
  // Bounds asked for while the frame is not yet known, and whether they are the first
  // start's (which are centred again once the frame is known).
  std::optional<QRect> pendingOuter_;
  bool pendingFirstStart_ = false;
  int frameChecks_ = 0;
  QRect placedInner_;  // the geometry the bounds asked for were placed at
  QMargins frameEstimate_;
  QTimer* frameTimer_ = nullptr;
  int dragStartHeight_ = 0;

  QFrame* Panel1 = nullptr;
  QWidget* P_Main = nullptr;
  QWidget* P_Left = nullptr;
  QWidget* P_Mid = nullptr;
  QWidget* P_Right = nullptr;
  ClickLabel* Label2 = nullptr;
  ClickLabel* Label1 = nullptr;
  QToolButton* SB_NewMod = nullptr;
  QToolButton* SB_AddMod = nullptr;
  ModListBox* LB_DMods = nullptr;
  ModListBox* LB_AMods = nullptr;
  QToolButton* SB1 = nullptr;
  QToolButton* SB2 = nullptr;
  QToolButton* SB4 = nullptr;
  QToolButton* SB3 = nullptr;
  QToolButton* SB_Quit = nullptr;
  QFrame* Panel2 = nullptr;
  QToolButton* SB_GrShow = nullptr;
  QComboBox* CB_Groups = nullptr;
  QToolButton* SB_GrLoad = nullptr;
  QToolButton* SB_GrAdd = nullptr;
  QToolButton* SB_GrDel = nullptr;
  QToolButton* SB_GrUpd = nullptr;
  QToolButton* SB_GrSave = nullptr;
  QToolButton* SB_GrSelSave = nullptr;
  SplitterBar* VSplit = nullptr;
  QFrame* P_Low = nullptr;
  QCheckBox* Ck_FLog = nullptr;
  QLineEdit* LWFile = nullptr;
  QToolButton* Bt_LPath = nullptr;
  QToolButton* SB_LPClose = nullptr;
  QToolButton* SB_LPShow = nullptr;
  QPlainTextEdit* LWin = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QAction* Options1 = nullptr;
  QAction* RenameMod1 = nullptr;
  QAction* DeleteMod1 = nullptr;
  QAction* ExploreMod1 = nullptr;
  QAction* Conflicts1 = nullptr;
  QLineEdit* ED_Search = nullptr;
  QToolButton* SB_Game = nullptr;
  QMenu* GameMenu = nullptr;
  std::function<void(const QString&)> gameOpener_;
  TOptForm* OptFormOwned = nullptr;
};
