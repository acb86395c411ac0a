// The command column: activation, deactivation, update and deactivate-all on a real game
// folder, the conflict display, the busy state and file errors, and the list labels.
#include <QCheckBox>
#include <QCursor>
#include <QPlainTextEdit>
#include <QTimer>
#include <QtTest>
#include <cerrno>
#include <cstring>

#include "engine/mods_handler.h"
#include "fixtures/faulty_os.h"
#include "fixtures/scripted_prompts.h"
#include "support/start_values.h"
#include "tests/ui/support_ui.h"

namespace {

// Records what the window looked like while a question was open mid-command.
class BusyProbe : public ScriptedPrompts {
 public:
  // Set after the window opens; ConfirmWarning reads the log panel through it.
  QWidget* window = nullptr;
  bool hadWaitCursor = false;
  bool logRepainting = true;
  // Runs while a command is still in progress. It records the cursor and whether the log panel
  // repaints at that moment, then answers from the scripted confirms as usual.
  bool ConfirmWarning(const std::string& text, const std::string& caption) override {
    const QCursor* cursor = QApplication::overrideCursor();
    hadWaitCursor = cursor != nullptr && cursor->shape() == Qt::WaitCursor;
    logRepainting = Find<QPlainTextEdit>(window, "LWin")->updatesEnabled();
    return ScriptedPrompts::ConfirmWarning(text, caption);
  }
};

// Records paths instead of opening a file browser; every other call stays with FaultyOs.
class ExploreRecorder : public FaultyOs {
 public:
  std::vector<std::string> opened;
  void OpenInFileBrowser(const std::string& path) override { opened.push_back(path); }
};

// Clash shares data/a.txt with Alpha, so activating both raises a conflict. The lower-case beta
// checks case-blind sorting.
void AddFourMods(UiGame& g) {
  g.AddMod("Alpha", {{"data/a.txt", "A"}});
  g.AddMod("beta", {{"data/b.txt", "B"}});
  g.AddMod("Gamma", {{"data/c.txt", "C"}});
  g.AddMod("Clash", {{"data/a.txt", "X"}});
}

// Index of a whole line in the log, or -1 when absent; comparing two indexes checks the order in
// which the command wrote them.
int LineIndex(const QString& log, const QString& line) {
  return static_cast<int>(log.split(QLatin1Char('\n')).indexOf(line));
}

}  // namespace

class CommandsTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { StartSupport(); }
  void cleanupTestCase() { FinishSupport(); }

  void availableListIsSortedWithoutRegardToCase() {
    UiGame g;
    AddFourMods(g);
    ScriptedPrompts prompts;
    auto w = OpenWindow(g.game);
    // beta falls between Alpha and Clash only when case is ignored; byte order would put it last.
    QCOMPARE(Texts(List(w.get(), "LB_DMods")), QStringList({"Alpha", "beta", "Clash", "Gamma"}));
    QVERIFY(Texts(List(w.get(), "LB_AMods")).isEmpty());
  }

  // The selection order Gamma, Alpha, beta is not the run order: mods run in list order. No
  // question is asked because none of the three shares a file.
  void activateRunsTopToBottomAndClearsSelection() {
    UiGame g;
    AddFourMods(g);
    ScriptedPrompts prompts;
    auto w = OpenWindow(g.game);
    Select(List(w.get(), "LB_DMods"), {"Gamma", "Alpha", "beta"});
    Click(w.get(), "SB1");

    QCOMPARE(Texts(List(w.get(), "LB_AMods")), QStringList({"Alpha", "beta", "Gamma"}));
    QCOMPARE(Texts(List(w.get(), "LB_DMods")), QStringList({"Clash"}));
    QVERIFY(SelectedTexts(List(w.get(), "LB_DMods")).isEmpty());
    QVERIFY(SelectedTexts(List(w.get(), "LB_AMods")).isEmpty());
    QCOMPARE(g.GameText("data/a.txt"), std::string("A"));
    QCOMPARE(g.GameText("data/c.txt"), std::string("C"));
    const QString log = LogText(w.get());
    QVERIFY(LineIndex(log, "Activating: Alpha") >= 0);
    QVERIFY(LineIndex(log, "Activating: Alpha") < LineIndex(log, "Activating: beta"));
    QVERIFY(LineIndex(log, "Activating: beta") < LineIndex(log, "Activating: Gamma"));
    QVERIFY(prompts.asked.empty());
  }

  // Deactivation goes in reverse list order, Gamma before Alpha, and the file of beta, which stays
  // active, remains in the game.
  void deactivateRunsBottomToTop() {
    UiGame g;
    AddFourMods(g);
    ScriptedPrompts prompts;
    auto w = OpenWindow(g.game);
    Select(List(w.get(), "LB_DMods"), {"Alpha", "beta", "Gamma"});
    Click(w.get(), "SB1");
    Select(List(w.get(), "LB_AMods"), {"Alpha", "Gamma"});
    Click(w.get(), "SB2");

    QCOMPARE(Texts(List(w.get(), "LB_AMods")), QStringList({"beta"}));
    QVERIFY(!g.GameHas("data/a.txt"));
    QVERIFY(!g.GameHas("data/c.txt"));
    QCOMPARE(g.GameText("data/b.txt"), std::string("B"));
    const QString log = LogText(w.get());
    QVERIFY(!log.contains("Activating:"));  // the panel was cleared first
    QVERIFY(LineIndex(log, "Deactivating: Gamma") >= 0);
    QVERIFY(LineIndex(log, "Deactivating: Gamma") < LineIndex(log, "Deactivating: Alpha"));
  }

  void updateCopiesGameChangesBackIntoTheMod() {
    UiGame g;
    AddFourMods(g);
    // beta gets no such entry, and it is also left unselected for the update.
    g.WriteModsIni("[ZEPH SETTINGS]\r\nAlpha=2\r\n\r\n");  // "Update Changed Files"
    ScriptedPrompts prompts;
    auto w = OpenWindow(g.game);
    Select(List(w.get(), "LB_DMods"), {"Alpha", "beta"});
    Click(w.get(), "SB1");
    g.AddGameFile("data/a.txt", "edited in the game");
    g.AddGameFile("data/b.txt", "edited too");

    Select(List(w.get(), "LB_AMods"), {"Alpha"});
    Click(w.get(), "SB4");

    QCOMPARE(g.ModText("Alpha", "data/a.txt"), std::string("edited in the game"));
    QCOMPARE(g.ModText("beta", "data/b.txt"), std::string("B"));  // not selected
    QVERIFY(LogText(w.get()).contains("Updating mod: Alpha"));
    QVERIFY(SelectedTexts(List(w.get(), "LB_AMods")).isEmpty());
  }

  void deactivateAll_data() {
    QTest::addColumn<bool>("agree");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
  }
  // Runs once per data row. OK expects everything deactivated; Cancel expects the activated list,
  // the game files and the log unchanged.
  void deactivateAll() {
    QFETCH(bool, agree);
    UiGame g;
    AddFourMods(g);
    ScriptedPrompts prompts;
    auto w = OpenWindow(g.game);
    Select(List(w.get(), "LB_DMods"), {"Alpha", "Gamma"});
    Click(w.get(), "SB1");
    prompts.confirms = {agree};
    Click(w.get(), "SB3");

    // Each asked entry is recorded as the kind of prompt, a colon, then its text.
    QCOMPARE(prompts.asked.back(), std::string("warning: Warning: Deactivate ALL Mods?"));
    if (agree) {
      QVERIFY(Texts(List(w.get(), "LB_AMods")).isEmpty());
      QVERIFY(!g.GameHas("data/a.txt"));
      QVERIFY(LogText(w.get()).contains("Deactivating: Alpha"));
    } else {
      QCOMPARE(Texts(List(w.get(), "LB_AMods")), QStringList({"Alpha", "Gamma"}));
      QVERIFY(g.GameHas("data/a.txt"));
      // Nothing happened, so the last command's lines are still there.
      QVERIFY(LogText(w.get()).contains("Activating: Gamma"));
    }
  }

  // Clash would overwrite Alpha's data/a.txt. Declining keeps the game file as "A", yet Gamma,
  // which conflicts with nothing, is still activated.
  void declinedConflictShowsTheConflicts() {
    UiGame g;
    AddFourMods(g);
    ScriptedPrompts prompts;
    auto w = OpenWindow(g.game);
    Select(List(w.get(), "LB_DMods"), {"Alpha"});
    Click(w.get(), "SB1");
    prompts.confirms = {false};
    Select(List(w.get(), "LB_DMods"), {"Clash", "Gamma"});
    Click(w.get(), "SB1");

    const QStringList lines = LogText(w.get()).split('\n');
    // The conflict list heads the panel, and each path is joined with backslashes under the name
    // of the active mod that owns it.
    QCOMPARE(lines.value(0), QString("Conflicts:"));
    QCOMPARE(lines.value(1), QString("Conflict: Alpha\\data\\a.txt"));
    // The next selected mod's lines follow the conflicts.
    QVERIFY(lines.indexOf("Activating: Gamma") > 1);
    QCOMPARE(Texts(List(w.get(), "LB_AMods")), QStringList({"Alpha", "Gamma"}));
    QCOMPARE(g.GameText("data/a.txt"), std::string("A"));
  }

  void commandIsBusyWhileItRuns_data() {
    QTest::addColumn<bool>("logToFile");
    QTest::newRow("log panel only") << false;
    QTest::newRow("log to file") << true;
  }
  // The panel stops repainting during a command only when logging goes to the panel alone; with
  // file logging on it keeps repainting. Either way the wait cursor is shown during the question
  // and removed afterwards, and repainting is back on.
  void commandIsBusyWhileItRuns() {
    QFETCH(bool, logToFile);
    UiGame g;
    AddFourMods(g);
    BusyProbe prompts;
    auto w = OpenWindow(g.game);
    prompts.window = w.get();
    Find<QCheckBox>(w.get(), "Ck_FLog")->setChecked(logToFile);
    Select(List(w.get(), "LB_DMods"), {"Alpha"});
    Click(w.get(), "SB1");
    // The second activation conflicts with Alpha, and that conflict is what makes BusyProbe run
    // mid-command.
    prompts.confirms = {true};
    Select(List(w.get(), "LB_DMods"), {"Clash"});
    Click(w.get(), "SB1");

    QVERIFY(prompts.hadWaitCursor);
    QCOMPARE(prompts.logRepainting, logToFile);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QVERIFY(Find<QPlainTextEdit>(w.get(), "LWin")->updatesEnabled());
  }

  void fileErrorIsShownAndTheListsStillRefresh() {
    UiGame g;
    AddFourMods(g);
    ScriptedPrompts prompts;
    auto w = OpenWindow(g.game);
    FaultyOs os;
    // Swapped in after the window opened, so only the command's copying fails, with EACCES.
    ScopedOs scope(os);
    os.FailMethod("CopyContents", EACCES);
    Select(List(w.get(), "LB_DMods"), {"Alpha", "beta"});
    Click(w.get(), "SB1");

    QVERIFY(!prompts.asked.empty());
    QVERIFY2(prompts.asked.front().rfind("error: ", 0) == 0, prompts.asked.front().c_str());
    // The message names the system's reason.
    QVERIFY2(prompts.asked.front().find(std::strerror(EACCES)) != std::string::npos,
             prompts.asked.front().c_str());
    // Even after the error, the cursor is restored, repainting is back on and the selection is
    // cleared.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QVERIFY(Find<QPlainTextEdit>(w.get(), "LWin")->updatesEnabled());
    QVERIFY(SelectedTexts(List(w.get(), "LB_DMods")).isEmpty());
    // The lists show what the engine holds after the error.
    TStringList avail, active;
    // The count comes from the engine rather than a fixed number, because how many mods got
    // activated before the failure is up to the engine.
    w->Handler().FillLists(avail, active);
    QCOMPARE(Texts(List(w.get(), "LB_AMods")).size(), static_cast<qsizetype>(active.size()));
  }

  void doubleClickSelectsAllActivated() {
    UiGame g;
    AddFourMods(g);
    ScriptedPrompts prompts;
    auto w = OpenWindow(g.game);
    Select(List(w.get(), "LB_DMods"), {"Alpha", "beta", "Gamma"});
    Click(w.get(), "SB1");
    QListWidget* active = List(w.get(), "LB_AMods");
    // A double-click on any one activated item selects the whole list.
    QTest::mouseDClick(active->viewport(), Qt::LeftButton, {}, ItemCenter(active, "beta"));
    QCOMPARE(SelectedTexts(active), QStringList({"Alpha", "beta", "Gamma"}));
  }

  void activatedCaptionRescans() {
    UiGame g;
    AddFourMods(g);
    ScriptedPrompts prompts;
    auto w = OpenWindow(g.game);
    g.AddMod("Delta", {{"d.txt", "D"}});
    QVERIFY(!Texts(List(w.get(), "LB_DMods")).contains("Delta"));
    // Clicking Label1 rescans the mods folder, which picks up Delta, added after the window
    // opened.
    QTest::mouseClick(Find<QWidget>(w.get(), "Label1"), Qt::LeftButton);
    QVERIFY(Texts(List(w.get(), "LB_DMods")).contains("Delta"));
  }

  void closeEndsTheEventLoop() {
    UiGame g;
    ScriptedPrompts prompts;
    auto w = OpenWindow(g.game);
    // The safety timer quits the loop after 5 s if the quit button fails to. It is still active
    // afterwards only if SB_Quit ended the loop first.
    QTimer safety;
    safety.setSingleShot(true);
    connect(&safety, &QTimer::timeout, qApp, &QCoreApplication::quit);
    safety.start(5000);
    // Clicked from a zero timer so that exec() is already running when the quit button acts.
    QTimer::singleShot(0, this, [&] { Click(w.get(), "SB_Quit"); });
    QApplication::exec();
    QVERIFY(safety.isActive());
    safety.stop();
    // The INI is read only after the window is destroyed, by which time the Win Split option must
    // have been saved.
    w.reset();
    QVERIFY(g.ModsIniHas("ZEPH OPTIONS", "Win Split"));
  }

  void availableCaptionOpensTheModsFolder() {
    UiGame g;
    AddFourMods(g);
    ScriptedPrompts prompts;
    auto w = OpenWindow(g.game);
    ExploreRecorder os;
    ScopedOs scope(os);
    // A double-click on Label2 must ask the OS layer exactly once to open the engine's SourceRoot.
    QTest::mouseDClick(Find<QWidget>(w.get(), "Label2"), Qt::LeftButton);
    QCOMPARE(os.opened.size(), size_t{1});
    QCOMPARE(os.opened.front(), w->Handler().SourceRoot);
  }
};

KORVANE_UI_TEST_MAIN(CommandsTest)
#include "test_commands.moc"
