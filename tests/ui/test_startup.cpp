// Start-up: the mods-folder prompt loop, the title, and the unattended run of the switch U.
#include <QtTest>

#include "engine/journal.h"
#include "engine/mods_handler.h"
#include "fixtures/scripted_prompts.h"
#include "support/file_utils.h"
#include "support/paths.h"
#include "support/start_values.h"
#include "tests/ui/support_ui.h"

namespace {
// The question names the game folder it means.
std::string Prompt(const std::string& game) {
  return "input: Create Mods Root Folder: Enter MODS Folder Name, to be made in the game folder " +
         game + ": ";
}
}  // namespace

class StartupTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { StartSupport(); }
  void cleanupTestCase() { FinishSupport(); }

  void modsFolderPromptLoop_data() {
    QTest::addColumn<QString>("gameIni");      // the game folder's JSGME.INI, "" for none
    QTest::addColumn<QStringList>("answers");  // entries; Cancel after the last
    QTest::addColumn<QString>("folder");       // the mods folder used, "" when abandoned
    QTest::addColumn<QString>("storedName");   // "Name" in the game's JSGME.INI, "-" for none
    QTest::addColumn<int>("prompts");

    QTest::newRow("cancel ends the start") << "" << QStringList() << ""
                                           << "-" << 1;
    QTest::newRow("default name in any case") << "" << QStringList({"mods"}) << "mods"
                                              << "-" << 1;
    QTest::newRow("other name is stored") << "" << QStringList({"  My Mods "}) << "My Mods"
                                          << "My Mods" << 1;
    QTest::newRow("invalid name asked again") << "" << QStringList({"a:b", "Fine"}) << "Fine"
                                              << "Fine" << 2;
    QTest::newRow("stored name missing, default entered") << "[MODS FOLDER]\r\nName=Gone\r\n"
                                                          << QStringList({"MODS"}) << "MODS"
                                                          << "MODS" << 1;
    QTest::newRow("stored name missing, other entered") << "[MODS FOLDER]\r\nName=Gone\r\n"
                                                        << QStringList({"Other"}) << "Other"
                                                        << "Other" << 1;
  }
  void modsFolderPromptLoop() {
    QFETCH(QString, gameIni);
    QFETCH(QStringList, answers);
    QFETCH(QString, folder);
    QFETCH(QString, storedName);
    QFETCH(int, prompts);
    TempFolder tmp;
    tmp.MakeDir("game");
    if (!gameIni.isEmpty()) tmp.Write("game/JSGME.INI", gameIni.toStdString());
    ScriptedPrompts scripted;
    for (const QString& a : answers) scripted.inputs.push_back(a.toStdString());

    auto w = OpenWindow(tmp / "game/");

    std::vector<std::string> inputPrompts;
    for (const std::string& q : scripted.asked) {
      if (q.rfind("input: ", 0) == 0) inputPrompts.push_back(q);
    }
    QCOMPARE(static_cast<int>(inputPrompts.size()), prompts);
    QCOMPARE(inputPrompts.front(), Prompt(tmp / "game/") + "MODS");
    if (prompts > 1) {
      QCOMPARE(scripted.asked[1].rfind("error: Non valid characters: ", 0), size_t{0});
      QCOMPARE(inputPrompts[1], Prompt(tmp / "game/") + "a:b");  // the refused text again
    }
    bool found = false;
    const std::string name = IniValue(tmp.Read("game/JSGME.INI"), "MODS FOLDER", "Name", &found);
    if (storedName == "-") {
      QVERIFY(!found);
    } else {
      QCOMPARE(name, storedName.toStdString());
    }
    if (folder.isEmpty()) {
      QVERIFY(!w->AppStarted());
      QCOMPARE(tmp.Tree("game"),
               std::vector<std::string>(tmp.Exists("game/JSGME.INI") ? 1 : 0, "JSGME.INI"));
      w.reset();
      return;
    }
    QVERIFY(w->AppStarted());
    QVERIFY(tmp.IsDir("game/" + folder.toStdString()));
    // Folder names match without regard to case: "mods" is found as the default "MODS".
    QCOMPARE(QString::fromStdString(w->Handler().SourceRoot).toLower(),
             QString::fromStdString(tmp / "game/" + folder.toStdString() + "/").toLower());
    w.reset();
    // A completed start writes the window settings at the end.
    QVERIFY(tmp.Read("game/" + folder.toStdString() + "/JSGME.INI").find("Win Split") !=
            std::string::npos);
  }

  void titleNamesTheGameFolder() {
    UiGame g;
    ScriptedPrompts prompts;
    auto w = OpenWindow(g.game);
    QCOMPARE(w->windowTitle(), QString::fromStdString(" Korvane [" + g.game + "]"));
    QVERIFY(prompts.asked.empty());
  }

  void switchUUpdatesEveryActiveModAndEnds() {
    UiGame g;
    g.AddMod("Alpha", {{"data/a.txt", "A"}});
    g.AddMod("beta", {{"data/b.txt", "B"}});
    g.WriteModsIni("[ZEPH SETTINGS]\r\nAlpha=2\r\nbeta=2\r\n\r\n");
    ScriptedPrompts prompts;
    {
      auto w = OpenWindow(g.game);
      Select(List(w.get(), "LB_DMods"), {"Alpha", "beta"});
      Click(w.get(), "SB1");
      w->SetLowHeight(90);
    }
    g.AddGameFile("data/a.txt", "new a");
    g.AddGameFile("data/b.txt", "new b");

    for (const char* arg : {"/update", "-u"}) {
      SetProgramArgs({"-x", arg});
      auto w = OpenWindow(g.game);
      QVERIFY(w->BatchRun());
      QCOMPARE(w->LowHeight(), 131);  // the stored 90 was not read
      QCOMPARE(g.ModText("Alpha", "data/a.txt"), std::string("new a"));
      QCOMPARE(g.ModText("beta", "data/b.txt"), std::string("new b"));
      w.reset();
      // Only the update's stamps changed; no window settings were written.
      QCOMPARE(g.ModsIniValue("ZEPH OPTIONS", "Win Split"), std::string("90"));
    }
    SetProgramArgs({});
  }

  // A run killed mid-activation left its journal and part of the mod's files. The window
  // opens without waiting for the undo; the undo follows at once, in view, with its log.
  void anInterruptedActivationIsUndoneOnceTheWindowShows() {
    UiGame g;
    constexpr int64_t kTime = 1700000000LL * 1000000000LL;
    Journal journal;
    journal.op = JournalOp::Activate;
    journal.mod = "Big";
    journal.pids = {0x7FFFFFF0};  // a process that is no more
    journal.folders = {"data"};
    for (int i = 0; i < 50; ++i) {
      const std::string rel = "data/f" + std::to_string(i) + ".txt";
      g.AddModFile("Big", rel, "mod", kTime);
      JournalFile file;
      file.rel = "data" + std::string(1, PathDelim) + "f" + std::to_string(i) + ".txt";
      file.size = 3;
      file.mtimeNs = kTime;
      journal.files.push_back(file);
      if (i < 20) g.AddGameFile(rel, "mod", kTime);  // placed before the kill
    }
    BeginJournal(g.mods, journal);

    ScriptedPrompts prompts;
    auto w = std::make_unique<T_Zep>(g.game);
    QVERIFY(g.GameHas("data/f0.txt"));  // not yet: nothing is on screen
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QTRY_VERIFY(!g.GameHas("data/f0.txt"));
    QTRY_VERIFY2(LogText(w.get()).contains("Recovering: undoing the activation of Big"),
                 qPrintable(LogText(w.get())));
    QVERIFY(!g.GameHas("data/f19.txt"));
    QVERIFY(!FileExists(JournalPath(g.mods)));
    QCOMPARE(Texts(List(w.get(), "LB_DMods")), QStringList({"Big"}));
  }
};

KORVANE_UI_TEST_MAIN(StartupTest)
#include "test_startup.moc"
