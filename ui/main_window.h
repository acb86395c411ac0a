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
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "support/progress.h"
#include "support/start_values.h"

class QCheckBox;
class QProgressBar;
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

  void RefreshLists(bool rescan, bool resort);
  void SetBusy(bool busy);
  void Log(const std::string& s);
  void LogC(const std::string& s);
  void Settings(bool save);

  // The log panel's height and its limits.
  int LowHeight() const { return lowHeight_; }
  int LowMaxHeight() const { return lowMax_; }
  void SetLowHeight(int height);

  // Long work: the bar over the log-file field, with Cancel.
  void ShowProgress(const std::string& what, int64_t done, int64_t total);
  bool cancelRequested_ = false;

  // Outer window bounds (frame included), as stored in the settings.
  QRect OuterBounds() const;

  static constexpr int kMinOuterWidth = 640;
  static constexpr int kMinOuterHeight = 420;
  static constexpr int kLowMinHeight = 2;
  static constexpr int kLowSnapHeight = 65;
  static constexpr int kMainMinHeight = 300;

 protected:
  void showEvent(QShowEvent* event) override;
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
  void SetUpKeyboard();  // main_window_keys.cpp
  void SetUpAddMod();    // main_window_add.cpp
  void SetUpProgress();  // main_window_progress.cpp
  void EndProgress();
  void AddModFrom(const std::string& source);
  bool HandleDrop(QEvent* event);

  // Layout.
  void FormResize();
  void LayoutPanel1();
  void P_MainResize();
  void SetLowMax(int maxHeight);
  void SetOuterWidth(int width);
  void SetOuterHeight(int height);
  void UpdateMinimumSize();
  void VSplitDragStarted();
  void VSplitDragged(int deltaY);
  void VSplitMoved();

  // Runs a step that may meet a file error; returns the error's text, if any.
  static std::optional<std::string> Attempt(const std::function<void()>& step);
  // Attempt, as one operation on the mods folder: under its lock, on fresh state, after
  // finishing what an interrupted run left.
  std::optional<std::string> Operate(const std::function<void()>& step);
  static void ShowError(const std::optional<std::string>& error);
  void ShowConflicts();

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
  std::string GroupKey() const;
  bool GroupExists() const;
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
  ModListBox* menuList_ = nullptr;  // the list the mod menu was opened on
  bool operating_ = false;          // an operation runs: no other command starts
  std::unique_ptr<Progress> progress_;
  Progress* previousProgress_ = nullptr;
  QElapsedTimer progressClock_;
  QProgressBar* ProgressBar = nullptr;
  QToolButton* Bt_Cancel = nullptr;

  // Anchored children of the form, the side panels, the groups bar and the log panel.
  AnchorSet* formAnchors_ = nullptr;
  AnchorSet* leftAnchors_ = nullptr;
  AnchorSet* midAnchors_ = nullptr;
  AnchorSet* rightAnchors_ = nullptr;
  AnchorSet* barAnchors_ = nullptr;
  AnchorSet* lowAnchors_ = nullptr;

  int lowHeight_ = 131;
  int lowMax_ = 200;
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
  QPlainTextEdit* LWin = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QAction* Options1 = nullptr;
  QAction* RenameMod1 = nullptr;
  QAction* DeleteMod1 = nullptr;
  QAction* ExploreMod1 = nullptr;
  TOptForm* OptFormOwned = nullptr;
};
