// The commands of the middle column, the list refresh and the list labels. Every command
// clears the log panel, runs the engine for each selected mod in list order, and refills
// both lists from the engine, which drops every selection.
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QShortcut>
#include <QStringList>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <exception>

#include "engine/mods_handler.h"
#include "engine/operation_scope.h"
#include "support/errors.h"
#include "support/file_utils.h"
#include "support/progress.h"
#include "support/prompts.h"
#include "ui/controls.h"
#include "ui/main_window.h"
#include "ui/work_aside.h"

namespace {

QStringList ToQt(const TStringList& list) {
  QStringList out;
  out.reserve(static_cast<qsizetype>(list.size()));
  for (const std::string& s : list) out << QString::fromStdString(s);
  return out;
}

// Alphabetical without regard to case, as the lists and the group box show names.
void SortNames(QStringList& names) {
  std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    const int folded = QString::compare(a, b, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : QString::compare(a, b, Qt::CaseSensitive) < 0;
  });
}

// The names a command acts on, top to bottom, read before the work leaves this thread.
std::vector<std::string> ChosenNames(const ModListBox* list) {
  std::vector<std::string> names;
  for (int i = 0; i < list->count(); ++i) {
    if (list->Chosen(i)) names.push_back(list->item(i)->text().toStdString());
  }
  return names;
}

}  // namespace

std::optional<std::string> T_Zep::Attempt(const std::function<void()>& step) {
  try {
    step();
    return std::nullopt;
  } catch (const EFileError& e) {
    return std::string(e.what());
  } catch (const std::exception& e) {
    return std::string(e.what());
  }
}

std::optional<std::string> T_Zep::Operate(const std::function<void()>& step) {
  // The window repaints during long work; a key or a click meanwhile starts nothing.
  if (operating_) return std::nullopt;
  operating_ = true;
  QPointer<QWidget> focused = QApplication::focusWidget();
  P_Main->setEnabled(false);
  PauseCommandKeys(true);
  bool cancelled = false;
  const auto run = [&] {
    return Attempt([&] {
      // One operation at a time per mods folder, on fresh state, after recovery.
      OperationScope operation(*ModsHandler);
      if (!operation.held()) throw EFileError(operation.error());
      try {
        step();
      } catch (const ECancelled&) {
        cancelled = true;
      }
      operation.Finish();
    });
  };
  std::optional<std::string> error;
  if (isVisible()) {
    // Off the window's thread, so that the window paints and answers Cancel; the engine's
    // questions are asked on this thread meanwhile.
    workingAside_ = true;
    ThreadHopPrompts hop(this, CurrentPrompts());
    ScopedPrompts asked(hop);
    RunAside([&] { error = run(); });
    // The log lines and progress the work posted are shown before its end is.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    workingAside_ = false;
  } else {
    error = run();  // start-up: nothing is on screen yet
  }
  P_Main->setEnabled(true);
  PauseCommandKeys(false);
  if (focused) focused->setFocus();
  const bool cancelAsked = cancelRequested_;
  EndProgress();
  operating_ = false;
  if (cancelled) {
    Log("Cancelled: what was begun has been undone, or finished where it could not be.");
  } else if (cancelAsked && !error) {
    // A single mod's deactivation stops nowhere but at its end.
    Log("Not cancelled: the work could not stop midway, and it was finished.");
  }
  // The window was closed meanwhile: it goes now that the work has stopped.
  if (closeAfterOperation_) QTimer::singleShot(0, this, &QWidget::close);
  return error;
}

// While an operation runs, the keys that start commands rest; Escape stays for Cancel.
void T_Zep::PauseCommandKeys(bool pause) {
  if (pause) {
    for (QShortcut* key : findChildren<QShortcut*>()) {
      if (key == cancelKey_ || !key->isEnabled()) continue;
      key->setEnabled(false);
      pausedKeys_.push_back(key);
    }
    return;
  }
  for (const QPointer<QShortcut>& key : pausedKeys_) {
    if (key) key->setEnabled(true);
  }
  pausedKeys_.clear();
}

void T_Zep::closeEvent(QCloseEvent* event) {
  if (!operating_) {
    QWidget::closeEvent(event);
    return;
  }
  // Closing mid-operation would leave the work to a later run's recovery: stop it first.
  event->ignore();
  if (!closeAfterOperation_) Log("Closing as soon as the operation has stopped.");
  closeAfterOperation_ = true;
  cancelRequested_ = true;
}

// A file error ends the operation in progress; the user sees its message, and the
// command still refreshes the lists to show what did happen.
void T_Zep::ShowError(const std::optional<std::string>& error) {
  if (error) ErrorBox(*error);
}

void T_Zep::RefreshLists(bool rescan, bool resort) {
  if (operating_) return;  // F5 while the engine is busy elsewhere
  const auto error = Attempt([&] {
    if (rescan) ModsHandler->ScanSource();
    if (resort) ModsHandler->Sort();
  });
  TStringList avail;
  TStringList active;
  ModsHandler->FillLists(avail, active);
  QStringList availNames = ToQt(avail);
  SortNames(availNames);
  LB_DMods->SetTexts(availNames);
  LB_AMods->SetTexts(ToQt(active));
  LB_DMods->update();
  LB_AMods->update();

  TStringList groups;
  const auto groupError = Attempt([&] { ModsHandler->GroupList(groups); });
  QStringList groupNames = ToQt(groups);
  SortNames(groupNames);
  const QString typed = CB_Groups->currentText();
  CB_Groups->clear();
  CB_Groups->addItems(groupNames);
  CB_Groups->setEditText(typed);
  CB_Groups->update();
  ShowError(error ? error : groupError);
}

void T_Zep::ShowConflicts(const TStringList& conflicts) {
  QStringList lines{QStringLiteral("Conflicts:")};
  lines << ToQt(conflicts);
  OnWindowThread([this, text = lines.join(QLatin1Char('\n'))] { LWin->setPlainText(text); });
}

// ">": the selected available mods, top to bottom.
void T_Zep::BT1Click() {
  LogC("");
  const std::vector<std::string> chosen = ChosenNames(LB_DMods);
  if (chosen.empty()) Log("No available mod is selected: nothing to activate.");
  SetBusy(true);
  const auto error = Operate([&] {
    for (const std::string& fn : chosen) {
      // A negative result is a conflict warning the user declined: show what conflicts.
      if (ModsHandler->ModInstall(fn) < 0) {
        ShowConflicts(ModsHandler->Conflicts);
        Log(fn + " was not activated.");
      }
    }
  });
  SetBusy(false);
  ShowError(error);
  RefreshLists(false, true);
}

// "<": the selected activated mods from the bottom up, so the latest goes first.
void T_Zep::BT2Click() {
  LogC("");
  std::vector<std::string> chosen = ChosenNames(LB_AMods);
  if (chosen.empty()) Log("No activated mod is selected: nothing to deactivate.");
  std::reverse(chosen.begin(), chosen.end());
  SetBusy(true);
  const auto error = Operate([&] {
    for (const std::string& fn : chosen) {
      CheckCancel();  // between two mods everything is whole
      if (ModsHandler->ModRemove(fn) < 0) {
        Log(fn + " was not deactivated: the mods activated over its files go first.");
      }
    }
  });
  SetBusy(false);
  ShowError(error);
  RefreshLists(false, false);
}

// "><": the selected activated mods, top to bottom.
void T_Zep::SB4Click() {
  LogC("");
  const std::vector<std::string> chosen = ChosenNames(LB_AMods);
  if (chosen.empty()) Log("No activated mod is selected: nothing to update.");
  SetBusy(true);
  const auto error = Operate([&] {
    for (const std::string& fn : chosen) {
      CheckCancel();
      const int32_t index = ModsHandler->FindMod(fn);
      if (index >= 0 && (ModsHandler->AllMods[index].Flags & ModFlag::AnyUpdate) == 0) {
        Log(fn + " has no update options set: nothing was carried back into it.");
      }
      ModsHandler->ModUpdate(fn);
    }
  });
  SetBusy(false);
  ShowError(error);
  RefreshLists(false, true);
}

// "<<": every active mod, after the user agrees.
void T_Zep::bT3Click() {
  if (!ConfirmWarning("Deactivate ALL Mods?", "Warning")) return;
  LogC("");
  SetBusy(true);
  const auto error = Operate([this] { ModsHandler->ModRemoveAll(); });
  SetBusy(false);
  ShowError(error);
  RefreshLists(false, false);
}

void T_Zep::Button1Click() { QCoreApplication::quit(); }

void T_Zep::Label2DblClick() { ExploreFolder("\"" + ModsHandler->SourceRoot + "\""); }

void T_Zep::Label1Click() { RefreshLists(true, false); }

void T_Zep::LB_AModsDblClick() { LB_AMods->selectAll(); }

// The available list's hint is the description of the mod under the mouse.
void T_Zep::LB_DModsMouseMove(QPoint pos) {
  if (operating_) return;  // the engine is busy on another thread
  const int index = LB_DMods->ItemIndexAt(pos);
  if (index != LastHintItem) QToolTip::hideText();
  LastHintItem = index;
  if (index < 0) {
    LB_DMods->setToolTip(QString());
    return;
  }
  QString hint =
      QString::fromStdString(ModsHandler->ModHint(LB_DMods->item(index)->text().toStdString()));
  hint.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  LB_DMods->setToolTip(hint);
}
