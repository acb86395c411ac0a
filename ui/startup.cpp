// Start-up and shut-down of the main window: finding the mods folder (asking for its name
// when it is missing), connecting the engine's log to the window, the unattended update
// run of the switch U, and writing the window settings at the end.
#include <QTimer>

#include "engine/journal.h"
#include "engine/log_ops.h"
#include "engine/mods_handler.h"
#include "engine/settings_names.h"
#include "support/errors.h"
#include "support/file_utils.h"
#include "support/paths.h"
#include "support/progress.h"
#include "support/prompts.h"
#include "ui/hint_timing.h"
#include "ui/main_window.h"
#include "ui/opt_form.h"

void T_Zep::FormCreate() {
  appStarted_ = false;
  ModsHandler = std::make_unique<TModsHandler>();
  if (!FindModsFolder()) return;  // abandoned: nothing set up, nothing saved

  SetHintTiming();
  OptFormOwned = new TOptForm(this);
  OptForm = OptFormOwned;
  LogProc = [this](const std::string& line) { Log(line); };
  setWindowTitle(QString::fromStdString(" Korvane [" + gameFolder_ + "]"));
  // What an interrupted run left is finished or undone before anything else. That can be
  // long work: it waits until the window is on screen to show its bar and its log lines.
  // Until then no command can start, and every command recovers first anyway.
  if (FileExists(JournalPath(ModsHandler->SourceRoot))) {
    recoverWhenShown_ = true;
  } else {
    ShowError(Operate([] {}));
  }
  RefreshLists(false, false);
  appStarted_ = true;
}

// Binds the engine to the game folder, asking for the mods folder's name until it exists
// or the user gives up (false).
bool T_Zep::FindModsFolder() {
  const auto init = [this](const std::string& modsName) {
    int32_t result = -1;
    const auto error = Attempt([&] { result = ModsHandler->Init(gameFolder_, modsName); });
    if (error) {
      ShowError(error);
      return -2;  // a file error, not a missing folder: asking again would not help
    }
    return static_cast<int>(result);
  };

  int result = init("");
  while (result == -1) {
    std::string name;
    // The question names the game folder: it may be one the user has just picked.
    GetValidName("Create Mods Root Folder",
                 "Enter MODS Folder Name, to be made in the game folder " + gameFolder_,
                 Settings::DefaultModsFolder, name);
    if (name.empty()) return false;
    std::string why;
    const auto error =
        Attempt([&] { result = CreateModsFolder(*ModsHandler, gameFolder_, name, why); });
    if (error) {
      ShowError(error);
      return false;
    }
    // The folder could not be made or bound: the reason, then the question again.
    if (result == -1 && !why.empty()) ErrorBox(why);
  }
  return result >= 0;
}

void T_Zep::FormShow() {
  if (!appStarted_) return;
  if (recoverWhenShown_ && !HasSwitch('U')) {
    // After this event, once the window is mapped and can paint.
    QTimer::singleShot(0, this, [this] {
      recoverWhenShown_ = false;
      ShowError(Operate([] {}));
      RefreshLists(false, false);
    });
  }
  if (HasSwitch('U')) {
    batchRun_ = true;
    SetBusy(true);
    const auto error = Operate([this] { ModsHandler->ModUpdateAll(); });
    SetBusy(false);
    ShowError(error);
    // The program ends as soon as the window has been shown (BatchRun); the window
    // settings are neither read nor written.
    return;
  }
  Settings(false);
}

void T_Zep::FormDestroy() {
  if (appStarted_ && !batchRun_) Settings(true);
  if (OptForm == OptFormOwned) OptForm = nullptr;
  delete OptFormOwned;
  OptFormOwned = nullptr;
  // The engine's lines must not reach a window that is going away.
  LogProc = nullptr;
  SetProgress(previousProgress_);
  ModsHandler.reset();
}
