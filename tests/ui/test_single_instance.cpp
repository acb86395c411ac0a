// The real program: a second start in the same session hands over to the first and ends,
// and the switch U updates every active mod and ends by itself.
#include <QLocalSocket>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include "fixtures/scripted_prompts.h"
#include "support/start_values.h"
#include "tests/ui/support_ui.h"
#include "ui/single_instance.h"

namespace {

// One desktop session of its own for this test run, so that no other program interferes.
QProcessEnvironment SessionEnvironment() {
  const QByteArray session =
      "korvane-test-" + QByteArray::number(QRandomGenerator::global()->generate());
  qputenv("XDG_SESSION_ID", session);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  return env;
}

bool InstanceListening() {
  QLocalSocket probe;
  probe.connectToServer(SingleInstance::ServerName(QString::fromLatin1(kWindowClassName)));
  return probe.waitForConnected(200);
}

void StartKorvane(QProcess& process, const UiGame& g, const QProcessEnvironment& env,
                  const QStringList& args = {}) {
  process.setProcessEnvironment(env);
  process.setWorkingDirectory(QString::fromStdString(g.game));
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
    QTRY_VERIFY_WITH_TIMEOUT(InstanceListening(), 15000);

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
