// The log panel's copy to a log file, the file-name dialog, and the per-item hints of the
// available list.
#include <QCheckBox>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyle>
#include <QToolTip>
#include <QtTest>

#include "fixtures/scripted_prompts.h"
#include "support/log_book.h"
#include "support/start_values.h"
#include "tests/ui/support_ui.h"
#include "ui/file_dialog.h"

namespace {

void MoveMouse(QListWidget* list, QPoint pos) {
  QMouseEvent move(QEvent::MouseMove, pos, list->viewport()->mapToGlobal(pos), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(list->viewport(), &move);
}

}  // namespace

class LogPanelTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { StartSupport(); }
  void cleanupTestCase() { FinishSupport(); }

  void linesGoToTheFileOnlyWhileLoggingIsOn_data() {
    QTest::addColumn<bool>("logToFile");
    QTest::newRow("on") << true;
    QTest::newRow("off") << false;
  }
  // Data rows run this once with the log-to-file box on and once off; the activation must reach
  // the on-screen log either way, while the file gets lines only in the first case.
  void linesGoToTheFileOnlyWhileLoggingIsOn() {
    QFETCH(bool, logToFile);
    UiGame g;
    g.AddMod("Alpha", {{"data/a.txt", "A"}});
    ScriptedPrompts prompts;
    auto w = OpenWindow(g.game);
    const std::string logFile = g.tmp / "run.log";
    // The file name is set before the activation, so the lines it produces go to this file.
    Find<QLineEdit>(w.get(), "LWFile")->setText(QString::fromStdString(logFile));
    Find<QCheckBox>(w.get(), "Ck_FLog")->setChecked(logToFile);
    Select(List(w.get(), "LB_DMods"), {"Alpha"});
    Click(w.get(), "SB1");

    QVERIFY(LogText(w.get()).contains("Activating: Alpha"));
    const std::string written = g.tmp.Read("run.log");
    if (logToFile) {
      // Each line carries the local date and time before the text.
      QVERIFY2(written.find(", Activating: Alpha\r\n") != std::string::npos, written.c_str());
      QVERIFY(written.find(", File Copy: ") != std::string::npos);
    } else {
      // With logging off the file is not even created, let alone written.
      QVERIFY(!g.tmp.Exists("run.log"));
    }
  }

  // The name already in the edit is what the dialog offers, and the scripted answer then replaces
  // it, kept exactly as given, including the extension's case.
  void dialogChoosesTheLogFile() {
    UiGame g;
    ScriptedPrompts prompts;
    auto w = OpenWindow(g.game);
    auto* name = Find<QLineEdit>(w.get(), "LWFile");
    name->setText("first.log");
    const QString chosen = QString::fromStdString(g.tmp / "chosen.Log");
    SaveDialog::SetNextFileName(chosen);
    Click(w.get(), "Bt_LPath");
    QCOMPARE(SaveDialog::LastOfferedName(), QString("first.log"));
    QCOMPARE(name->text(), chosen);
    // The log book switches at once, although logging to file is off.
    QCOMPARE(QString::fromStdString(LogBook->LoggFile), chosen);

    SaveDialog::SetNextFileName(QString());  // Cancel
    Click(w.get(), "Bt_LPath");
    // An empty answer counts as a cancel and leaves the earlier choice in place.
    QCOMPARE(name->text(), chosen);
  }

  void hintIsTheDescriptionOfTheModUnderTheMouse() {
    UiGame g;
    // The description ends with a CRLF pair and holds angle brackets, so both the line-ending
    // handling and the escaping of the hint are checked.
    g.AddMod("Alpha", {{"a.txt", "A"}}, "First line\r\nSecond <line>\r\n");
    g.AddMod("Bare", {{"b.txt", "B"}});
    ScriptedPrompts prompts;
    auto w = OpenWindow(g.game);
    QListWidget* list = List(w.get(), "LB_DMods");

    MoveMouse(list, ItemCenter(list, "Alpha"));
    // The list's tooltip becomes the description with CRLF turned into LF and the final line break
    // dropped.
    QCOMPARE(list->toolTip(), QString("First line\nSecond <line>"));
    QHelpEvent help(QEvent::ToolTip, ItemCenter(list, "Alpha"),
                    list->viewport()->mapToGlobal(ItemCenter(list, "Alpha")));
    QApplication::sendEvent(list->viewport(), &help);
    QVERIFY(QToolTip::isVisible());
    // The shown hint escapes the brackets, so they appear as text rather than being read as
    // markup.
    QVERIFY(QToolTip::text().contains("Second &lt;line&gt;"));

    MoveMouse(list, ItemCenter(list, "Bare"));
    // A mod without a description leaves the list with no tooltip at all.
    QCOMPARE(list->toolTip(), QString());
    QTRY_VERIFY_WITH_TIMEOUT(!QToolTip::isVisible(), 2000);  // another item: the hint goes

    MoveMouse(list, ItemCenter(list, "Alpha"));
    // Hovering Alpha first makes sure the empty tooltip below comes from leaving the items, not
    // from a state that never changed.
    MoveMouse(list, QPoint(20, list->viewport()->height() - 3));  // below the last item
    QCOMPARE(list->toolTip(), QString());
  }

  void hintsShowAfterAShortPause() {
    UiGame g;
    ScriptedPrompts prompts;
    auto w = OpenWindow(g.game);
    // 200 ms is the style's delay before a hint appears.
    QCOMPARE(w->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 200);

    // A button's hint is shown by the application's own handler (Qt's would hide it
    // after about ten seconds).
    QWidget* button = Find<QWidget>(w.get(), "SB1");
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), button->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(button, &help);
    // The event must be accepted by the handler, and the hint text read straight after sending is
    // the button's own.
    QVERIFY(help.isAccepted());
    QCOMPARE(QToolTip::text(), QString("Activate selected mods"));
  }

  // Tab goes on from the log to the next control: no keyboard trap.
  void tabLeavesTheLog() {
    UiGame g;
    ScriptedPrompts prompts;
    auto w = OpenWindow(g.game);
    // Keyboard focus only moves in a window that is shown, exposed and active, hence the wait
    // before focus is set.
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->activateWindow();
    auto* log = Find<QWidget>(w.get(), "LWin");
    log->setFocus();
    QTest::keyClick(log, Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != log);
  }
};

KORVANE_UI_TEST_MAIN(LogPanelTest)
#include "test_log_panel.moc"
