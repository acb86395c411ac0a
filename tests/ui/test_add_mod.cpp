// Adding a mod from the window: the "Add mod" menu with its folder dialog, a name that is
// taken offered again, and a folder dropped on the available list.
#include <QMenu>
#include <QMimeData>
#include <QUrl>
#include <QtTest>

#include "fixtures/scripted_prompts.h"
#include "support/start_values.h"
#include "tests/ui/support_ui.h"
#include "ui/file_dialog.h"

// Each slot builds its own UiGame and window, so nothing carries over between tests; StartSupport
// and FinishSupport bracket the whole class.
class AddModTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { StartSupport(); }
  void cleanupTestCase() { FinishSupport(); }

  // Sky already exists, so adding download/Sky must ask for another name. The scripted input
  // answers "Sky 2", and each mod keeps its own copy of data/sky.dds.
  void aFolderBecomesAModAndATakenNameIsAskedAgain() {
    UiGame g;
    g.AddGameFile("data/game.dds", "game");
    g.AddMod("Sky", {{"data/sky.dds", "old"}});
    g.tmp.Write("download/Sky/data/sky.dds", "new sky");
    ScriptedPrompts prompts;
    auto w = OpenWindow(g.game);
    prompts.inputs = {"Sky 2"};
    // Set before the action is triggered, because the folder dialog is opened from inside it.
    OpenDialog::SetNextPath(QString::fromStdString(g.tmp / "download/Sky"));
    Find<QAction>(w.get(), "AddFromFolder")->trigger();
    QCOMPARE(Texts(List(w.get(), "LB_DMods")), QStringList({"Sky", "Sky 2"}));
    QCOMPARE(g.ModText("Sky 2", "data/sky.dds"), std::string("new sky"));
    QCOMPARE(g.ModText("Sky", "data/sky.dds"), std::string("old"));
    QVERIFY(LogText(w.get()).contains("Added mod \"Sky 2\"."));
  }

  void aDroppedFolderIsAdded() {
    UiGame g;
    g.AddGameFile("data/game.dds", "game");
    g.tmp.Write("download/Trees/data/tree.dds", "tree");
    ScriptedPrompts prompts;
    auto w = OpenWindow(g.game);
    QListWidget* list = List(w.get(), "LB_DMods");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(g.tmp / "download/Trees"))});
    // The drag-enter has to be accepted before the drop is sent. Both events go straight to the
    // viewport, where item views handle drags.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &drop);
    QVERIFY2(drop.isAccepted(), qPrintable(LogText(w.get())));
    QCOMPARE(Texts(list), QStringList({"Trees"}));
    QCOMPARE(g.ModText("Trees", "data/tree.dds"), std::string("tree"));
  }
};

KORVANE_UI_TEST_MAIN(AddModTest)
#include "test_add_mod.moc"
