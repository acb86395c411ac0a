// The real program: a second start in the same session hands over to the first and ends,
// and the switch U updates every active mod and ends by itself.
#include <QLocalSocket>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include "fixtures/scripted_prompts.h"
#include "support/start_values.h"
#include "tests/ui/support_ui.h"
#include "ui/single_instance.h"

namespace {

// The game folders opened lately go to a folder of this test run, not the user's.
QTemporaryDir& ConfigHome() {
  static QTemporaryDir folder;
  return folder;
}

// One desktop session of its own for this test run, so that no other program interferes.
QProcessEnvironment SessionEnvironment() {
  const QByteArray session =
      "korvane-test-" + QByteArray::number(QRandomGenerator::global()->generate());
  qputenv("XDG_SESSION_ID", session);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("XDG_CONFIG_HOME", ConfigHome().path());
  return env;
}

bool InstanceListening(const std::string& game) {
  QLocalSocket probe;
  probe.connectToServer(SingleInstance::ServerName(
      SingleInstance::GameKey(QString::fromLatin1(kWindowClassName), QString::fromStdString(game))));
  return probe.waitForConnected(200);
}

void StartKorvane(QProcess& process, const UiGame& g, const QProcessEnvironment& env,
                  const QStringList& args = {}, const std::string& workingFolder = "") {
  process.setProcessEnvironment(env);
  process.setWorkingDirectory(QString::fromStdString(workingFolder.empty() ? g.game : workingFolder));
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.start(QStringLiteral(KORVANE_GUI_PATH), args);
}

void Stop(QProcess& process) {
  if (process.state() == QProcess::NotRunning) return;
  process.terminate();
  if (!process.waitForFinished(5000)) {
    process.kill();
    process.waitForFinished(5000);
  }
}

}  // namespace

class SingleInstanceTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { StartSupport(); }
  void cleanupTestCase() { FinishSupport(); }

  void secondStartEndsAndTheFirstKeepsRunning() {
    UiGame g;
    g.AddMod("Alpha", {{"a.txt", "A"}});
    const QProcessEnvironment env = SessionEnvironment();
    QProcess first;
    StartKorvane(first, g, env);
    QVERIFY(first.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(InstanceListening(g.game), 15000);

    QProcess second;
    StartKorvane(second, g, env);
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);

    QTest::qWait(300);
    QCOMPARE(first.state(), QProcess::Running);
    // The second start wrote nothing, and the first writes only when it closes.
    QVERIFY(!g.ModsIniHas("ZEPH OPTIONS", "Win Top"));
    Stop(first);
  }

  // One window per game: a start for the same game, given as the argument from another
  // folder, hands over to the running window; a start for another game gets its own.
  void oneWindowPerGameFolder() {
    UiGame first;
    UiGame second;
    const QProcessEnvironment env = SessionEnvironment();
    QProcess running;
    StartKorvane(running, first, env);
    QVERIFY(running.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(InstanceListening(first.game), 15000);
    QVERIFY(!InstanceListening(second.game));

    QProcess same;
    StartKorvane(same, first, env, {QString::fromStdString(first.game)}, second.tmp.path());
    QVERIFY(same.waitForFinished(10000));
    QCOMPARE(same.exitCode(), 0);
    QCOMPARE(running.state(), QProcess::Running);

    QProcess other;
    StartKorvane(other, first, env, {QString::fromStdString(second.game)}, first.tmp.path());
    QTRY_VERIFY_WITH_TIMEOUT(InstanceListening(second.game), 15000);
    QCOMPARE(other.state(), QProcess::Running);
    QCOMPARE(running.state(), QProcess::Running);
    Stop(other);
    Stop(running);
  }

  void runningInstanceIsAskedToRaiseItsWindow() {
    SessionEnvironment();
    const QString key = QStringLiteral("raise-test");
    SingleInstance running(key);
    int raised = 0;
    QVERIFY(!running.RaiseRunning(200));  // nobody listens yet
    QVERIFY(running.Listen([&raised] { ++raised; }));
    SingleInstance later(key);
    QVERIFY(later.RaiseRunning());
    QTRY_COMPARE_WITH_TIMEOUT(raised, 1, 5000);
    // Another class name is another program.
    QVERIFY(!SingleInstance(QStringLiteral("other")).RaiseRunning(200));
  }

  void switchURunsUnattended() {
    UiGame g;
    g.AddMod("Alpha", {{"data/a.txt", "A"}});
    g.WriteModsIni("[ZEPH SETTINGS]\r\nAlpha=2\r\n\r\n");
    {
      ScriptedPrompts prompts;
      auto w = OpenWindow(g.game);
      Select(List(w.get(), "LB_DMods"), {"Alpha"});
      Click(w.get(), "SB1");
      w->SetLowHeight(77);
    }
    g.AddGameFile("data/a.txt", "changed in the game");

    QProcess batch;
    StartKorvane(batch, g, SessionEnvironment(), {"/U"});
    const bool ended = batch.waitForFinished(15000);
    if (!ended) Stop(batch);
    QVERIFY(ended);
    QCOMPARE(batch.exitCode(), 0);
    QCOMPARE(g.ModText("Alpha", "data/a.txt"), std::string("changed in the game"));
    QCOMPARE(g.ModsIniValue("ZEPH OPTIONS", "Win Split"), std::string("77"));
  }
};

KORVANE_UI_TEST_MAIN(SingleInstanceTest)
#include "test_single_instance.moc"
