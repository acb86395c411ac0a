// "Mod Update Options": loading flags with the rival pairs, the exclusions while clicking,
// the Ok and Cancel results, and the Qt prompts showing the dialog modally.
#include <QCheckBox>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "tests/ui/support_ui.h"
#include "ui/opt_form.h"
#include "ui/qt_prompts.h"

namespace {

// Box order matters, since CheckedBoxes lists names in this order and the expected lists follow
// it. From the rows below the bits are CB_Upd 0x01, CB_All 0x02, CB_New 0x04, CB_Del 0x08, CB_Dirs
// 0x10, CB_AddAll 0x20, CB_HLink 0x40 and CB_DelBak 0x80.
const char* const kBoxes[] = {"CB_Upd", "CB_All",  "CB_New",    "CB_AddAll",
                              "CB_Del", "CB_Dirs", "CB_DelBak", "CB_HLink"};

QStringList CheckedBoxes(TOptForm& form) {
  QStringList names;
  for (const char* name : kBoxes) {
    if (Find<QCheckBox>(&form, name)->isChecked()) names << name;
  }
  return names;
}

// SpeedButton1 is Ok; the result read afterwards holds 0x1000000 plus the flags.
int ClickOk(TOptForm& form) {
  QTest::mouseClick(Find<QToolButton>(&form, "SpeedButton1"), Qt::LeftButton);
  return form.result();
}

}  // namespace

class OptFormTest : public QObject {
  Q_OBJECT
 private slots:
  void loadingKeepsOneOfEachRivalPair_data() {
    QTest::addColumn<uint>("flags");
    QTest::addColumn<QStringList>("checked");
    QTest::newRow("none") << 0x00u << QStringList();
    // With both bits of a rival pair set, CB_All wins over CB_Upd; 0x24 likewise keeps CB_AddAll
    // over CB_New.
    QTest::newRow("both update bits") << 0x03u << QStringList({"CB_All"});
    QTest::newRow("both add bits") << 0x24u << QStringList({"CB_AddAll"});
    QTest::newRow("no rivals") << 0x05u << QStringList({"CB_Upd", "CB_New"});
    // 0xFF keeps one of each pair, leaving six boxes checked.
    QTest::newRow("every bit") << 0xFFu
                               << QStringList({"CB_All", "CB_AddAll", "CB_Del", "CB_Dirs",
                                               "CB_DelBak", "CB_HLink"});
    QTest::newRow("independent bits")
        << 0xD8u << QStringList({"CB_Del", "CB_Dirs", "CB_DelBak", "CB_HLink"});
  }
  void loadingKeepsOneOfEachRivalPair() {
    QFETCH(uint, flags);
    QFETCH(QStringList, checked);
    TOptForm form(nullptr);
    form.SetFlags(0x05);  // state left from an earlier use must not leak through
    form.Init(flags, 100, 100);
    QCOMPARE(CheckedBoxes(form), checked);
  }

  void clickingKeepsRivalsApart_data() {
    QTest::addColumn<uint>("flags");
    QTest::addColumn<QString>("box");
    QTest::addColumn<uint>("result");
    QTest::newRow("changed clears newer") << 0x01u << "CB_All" << 0x02u;
    QTest::newRow("newer clears changed") << 0x02u << "CB_Upd" << 0x01u;
    QTest::newRow("add all clears add newer") << 0x04u << "CB_AddAll" << 0x20u;
    QTest::newRow("add newer clears add all") << 0x20u << "CB_New" << 0x04u;
    // Clicking an already checked box only unchecks it: 0x02 with CB_All clicked gives 0.
    QTest::newRow("unchecking changes nothing else") << 0x02u << "CB_All" << 0x00u;
    // 0x21 plus CB_Dirs' 0x10 gives 0x31, with no rival touched.
    QTest::newRow("independent box") << 0x21u << "CB_Dirs" << 0x31u;
    QTest::newRow("hard links") << 0x00u << "CB_HLink" << 0x40u;
  }
  void clickingKeepsRivalsApart() {
    QFETCH(uint, flags);
    QFETCH(QString, box);
    QFETCH(uint, result);
    TOptForm form(nullptr);
    form.Init(flags, 100, 100);
    form.show();
    QTest::mouseClick(Find<QCheckBox>(&form, box.toLatin1().constData()), Qt::LeftButton);
    // The expected value is the marker plus the flags left after the click.
    QCOMPARE(ClickOk(form), static_cast<int>(0x1000000u + result));
  }

  void okReturnsTheFlags_data() {
    QTest::addColumn<uint>("flags");
    QTest::addColumn<bool>("hardLinks");
    QTest::addColumn<uint>("result");
    QTest::newRow("all clear is still Ok") << 0x00u << true << 0x1000000u;
    // 0x03 is resolved to 0x02 while loading, and that is what Ok returns.
    QTest::newRow("rivals resolved") << 0x03u << true << 0x1000002u;
    // With the box hidden its bit 0x40 still comes back.
    QTest::newRow("hidden hard-link box is read back") << 0x41u << false << 0x1000041u;
    QTest::newRow("every bit") << 0xDAu << true << 0x10000DAu;
  }
  void okReturnsTheFlags() {
    QFETCH(uint, flags);
    QFETCH(bool, hardLinks);
    QFETCH(uint, result);
    TOptForm form(nullptr);
    form.SetHardLinksVisible(hardLinks);
    form.Init(flags, 100, 100);
    form.show();
    QCOMPARE(Find<QCheckBox>(&form, "CB_HLink")->isVisible(), hardLinks);
    QCOMPARE(ClickOk(form), static_cast<int>(result));
    QVERIFY(!form.isVisible());
  }

  void cancelAndEscapeReturnTwo() {
    TOptForm form(nullptr);
    form.Init(0x1F, 100, 100);
    form.show();
    QTest::mouseClick(Find<QToolButton>(&form, "SpeedButton2"), Qt::LeftButton);
    // Cancel (SpeedButton2) gives 2; the form is shown again so Escape can be tried on the same
    // object.
    QCOMPARE(form.result(), 2);
    form.show();
    QTest::keyClick(&form, Qt::Key_Escape);
    QCOMPARE(form.result(), 2);
  }

  void initPlacesTheDialogAboveThePoint() {
    TOptForm form(nullptr);
    form.Init(0, 300, 200);
    // The dialog's top-left lands at the given x and ten pixels above the given y: (300, 200)
    // gives (300, 190).
    QCOMPARE(form.pos(), QPoint(300, 190));
    QCOMPARE(form.windowTitle(), QString("Mod Update Options"));
  }

  void qtPromptsShowTheDialogModally() {
    QtPrompts prompts;
    bool hardLinkBoxShown = true;
    // A zero-time timer fires once the modal loop inside UpdateOptions is running, so the lambda
    // finds the form as the active modal widget and answers it.
    QTimer::singleShot(0, [&] {
      auto* form = qobject_cast<TOptForm*>(QApplication::activeModalWidget());
      QVERIFY(form != nullptr);
      hardLinkBoxShown = Find<QCheckBox>(form, "CB_HLink")->isVisible();
      QTest::mouseClick(Find<QCheckBox>(form, "CB_Del"), Qt::LeftButton);
      QTest::mouseClick(Find<QToolButton>(form, "SpeedButton1"), Qt::LeftButton);
    });
    // 0x41 plus CB_Del's 0x08 gives 0x49 under the Ok marker; the false argument hides the
    // hard-link box, yet its bit is kept.
    QCOMPARE(prompts.UpdateOptions(0x41, false, 50, 60), 0x1000049u);
    QVERIFY(!hardLinkBoxShown);
  }
};

KORVANE_UI_TEST_MAIN(OptFormTest)
#include "test_opt_form.moc"
