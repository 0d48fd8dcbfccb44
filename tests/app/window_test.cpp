// The real window on the offscreen platform: gestures, keys, the panel drag,
// the population box, the pop-up menu and the red "X", driven through Qt's
// own event path.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

#include "app/main_window.h"
#include "app/qt_platform.h"

namespace swarm {

// Each slot runs against a fresh window, because QtTest calls init before and cleanup after every
// test function. The window, its stored settings and the platform's attachment therefore never
// carry over from one test to the next.
class WindowTest : public QObject {
  Q_OBJECT

 private:
  // Created once for the whole run; QSettings is pointed at it in initTestCase and it holds what
  // each window stores.
  QTemporaryDir config_;
  // Outlives every window: each window in init is built on it, and cleanup detaches it only after
  // the window is gone.
  QtPlatform platform_;
  std::unique_ptr<MainWindow> window_;

  MainWindow& win() { return *window_; }
  QWindow* native() { return window_->windowHandle(); }
  // What holds the panel on the window (the panel scrolls inside it).
  QWidget* panel() { return win().PanelHolder(); }
  // The model behind the panel, looked up by its control name. The drag test compares its Left and
  // Top with the widget's position, so the two must stay in step.
  Control& panelModel() { return *win().Form().Find("GroupBoxControls"); }
  // A point of a widget in window coordinates.
  QPoint InWindow(QWidget* w, QPoint at) { return w->mapTo(window_.get(), at); }

 private slots:
  // The window remembers between runs; tests keep that in a folder of their own.
  void initTestCase() {
    QVERIFY(config_.isValid());
    // Points user-scope native settings at the temporary folder before any window is built, so no
    // run reads or overwrites the settings stored outside the test.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config_.path());
  }

  void init() {
    // Erases what the previous test's window stored, since a new window starts from what it finds
    // there.
    QSettings().clear();
    // Set before the window is built so the layout, and with it the panel's start at (24, 32)
    // checked below, comes out the same in every test.
    QApplication::setFont(MainWindow::BaseFont());
    // 1200 by 1000 leaves the lower right area, used below at (1100, 960) and near (1020, 980), on
    // the display and clear of the panel.
    window_ = std::make_unique<MainWindow>(platform_, QSize(1200, 1000), 1);
    window_->show();
    // Events sent before the offscreen platform exposes the window may not reach it.
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  }

  void cleanup() {
    // The window goes before the platform is detached, the reverse of the order init sets them up.
    window_.reset();
    platform_.Attach(nullptr);
  }

  // The grab point (5, 5) lies on the panel's own margin, so the press starts a drag. A move of
  // (100, 40) takes the panel from (24, 32) to (124, 72): its position is the start plus the
  // mouse's travel since the press.
  void dragMovesPanelByTheMousesTravel() {
    const QPoint start = panel()->pos();
    QCOMPARE(start, QPoint(24, 32));
    const QPoint grab = InWindow(panel(), QPoint(5, 5));  // the margin above the first group box
    QTest::mousePress(native(), Qt::LeftButton, {}, grab);
    QVERIFY(win().Form().PanelDragging());
    QTest::mouseMove(native(), grab + QPoint(100, 40));
    QCOMPARE(panel()->pos(), start + QPoint(100, 40));
    // Beyond the panel's bounds it still follows.
    QTest::mouseMove(native(), grab + QPoint(1100, 900));
    QCOMPARE(panel()->pos(), start + QPoint(1100, 900));
    // Past the left edge it stops there: the top-left corner stays on the screen.
    QTest::mouseMove(native(), grab + QPoint(-30, 7));
    // x would be 24 - 30 = -6 and is held at 0, while y still follows, giving 32 + 7 = 39.
    QCOMPARE(panel()->pos(), QPoint(0, start.y() + 7));
    // The model's Left and Top follow the widget during the drag, not only at its end.
    QCOMPARE(QPoint(panelModel().Left, panelModel().Top), panel()->pos());
    QTest::mouseRelease(native(), Qt::LeftButton, {}, grab + QPoint(-30, 7));
    QVERIFY(!win().Form().PanelDragging());
    // After the release, moves no longer carry the panel along.
    QTest::mouseMove(native(), grab + QPoint(50, 50));
    QCOMPARE(panel()->pos(), QPoint(0, start.y() + 7));
  }

  // Each row names a control and a button; the press lands on that control, so it belongs to the
  // control and not to the panel's margin.
  void pressOnAChildControlDoesNotDrag_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("button");
    QTest::newRow("button") << "ButtonRun" << int(Qt::LeftButton);
    QTest::newRow("track bar") << "TrackBarSimSpeed" << int(Qt::LeftButton);
    QTest::newRow("label") << "Label9" << int(Qt::LeftButton);
    QTest::newRow("inner group box, wheel") << "GroupBox6" << int(Qt::MiddleButton);
    QTest::newRow("main group box, right") << "GroupBox11" << int(Qt::RightButton);
  }

  void pressOnAChildControlDoesNotDrag() {
    QFETCH(QString, control);
    QFETCH(int, button);
    QWidget* child = win().WidgetFor(control.toStdString());
    QVERIFY(child);
    // The point lies 3 pixels in from the control's lower-left corner, inside the control.
    const QPoint at = InWindow(child, QPoint(3, child->height() - 3));
    const auto b = static_cast<Qt::MouseButton>(button);
    QTest::mousePress(native(), b, {}, at);
    QVERIFY(!win().Form().PanelDragging());
    QTest::mouseMove(native(), at + QPoint(60, 60));
    QTest::mouseRelease(native(), b, {}, at + QPoint(60, 60));
    // A right press can open the pop-up menu; it is closed so it does not stay open over the
    // window.
    if (QMenu* menu = win().PopupMenu(); menu->isVisible()) menu->close();
    // Despite the 60-pixel move while the button was down, the panel is still where init put it.
    QCOMPARE(panel()->pos(), QPoint(24, 32));
  }

  void displayGesturesGoThroughTheirCodes() {
    World& w = win().GetWorld();
    const QPoint at(1100, 960);  // on the display, clear of the panel
    // A Ctrl+left click shows an obstacle whose top-left corner is 15 pixels up and left of the
    // click: here (1085, 945).
    QTest::mouseClick(native(), Qt::LeftButton, Qt::ControlModifier, at);
    QVERIFY(w.Obstacles[0].Visible);
    QCOMPARE(QPoint(w.Obstacles[0].Left, w.Obstacles[0].Top), at - QPoint(15, 15));
    // Ctrl+Shift is no gesture.
    QTest::mouseClick(native(), Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier, at + QPoint(5, 5));
    QVERIFY(!w.Obstacles[1].Visible);
    // Two more Ctrl+clicks fill the next two slots, 1 and 2, in order.
    QTest::mouseClick(native(), Qt::LeftButton, Qt::ControlModifier, at + QPoint(10, 0));
    QTest::mouseClick(native(), Qt::LeftButton, Qt::ControlModifier, at + QPoint(20, 0));
    QVERIFY(w.Obstacles[1].Visible && w.Obstacles[2].Visible);
    // A Ctrl+click back on the first spot leaves all three hidden, not only the first.
    QTest::mouseClick(native(), Qt::LeftButton, Qt::ControlModifier, at);
    QVERIFY(!w.Obstacles[0].Visible && !w.Obstacles[1].Visible && !w.Obstacles[2].Visible);

    // A plain middle click hides the panel, a second one shows it again; with Alt held the click
    // leaves the panel as it is.
    QTest::mouseClick(native(), Qt::MiddleButton, {}, at);
    QVERIFY(!panel()->isVisible());
    QTest::mouseClick(native(), Qt::MiddleButton, Qt::AltModifier, at);
    QVERIFY(!panel()->isVisible());
    QTest::mouseClick(native(), Qt::MiddleButton, {}, at);
    QVERIFY(panel()->isVisible());

    // Moves drive the free cursor; the second press of a double-click is no gesture.
    QTest::mouseMove(native(), QPoint(1010, 970));
    QCOMPARE(QPoint(w.CursorX, w.CursorY), QPoint(1010, 970));
    // The double-click fixes the cursor at its point, and later moves no longer change it.
    QTest::mouseDClick(native(), Qt::LeftButton, {}, QPoint(1020, 980));
    QVERIFY(w.CursorFixed);
    QCOMPARE(QPoint(w.CursorX, w.CursorY), QPoint(1020, 980));
    QTest::mouseMove(native(), QPoint(1030, 990));
    QCOMPARE(w.CursorX, 1020);
  }

  void arrowKeysSteerAgentZeroAndGoNoFurther() {
    auto* edit = qobject_cast<QLineEdit*>(win().WidgetFor("EditPop"));
    QVERIFY(edit);
    // The key events below reach the focus widget, so the window is made active first.
    // QTRY_COMPARE keeps polling because focus may arrive only after further events are processed.
    QApplication::setActiveWindow(window_.get());
    edit->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), edit);
    // Position 3 is the end of the box's starting text, which the Backspace below turns into 30.
    edit->setCursorPosition(3);
    const Agent before = win().GetWorld().AgentTable[0];
    // Up lowers agent 0's DY by 1 and Left lowers its DX by 1, and the agent turns blue.
    QTest::keyClick(native(), Qt::Key_Up);
    QTest::keyClick(native(), Qt::Key_Left);
    const Agent& a = win().GetWorld().AgentTable[0];
    QCOMPARE(double(a.DY), double(before.DY - 1));
    QCOMPARE(double(a.DX), double(before.DX - 1));
    QCOMPARE(a.Color, Colour(0x0000FF));
    // The box never saw the arrows (its text cursor stayed put), and still gets the other keys.
    QCOMPARE(edit->cursorPosition(), 3);
    QTest::keyClick(native(), Qt::Key_Backspace);
    QCOMPARE(edit->text(), QString("30"));
    QCOMPARE(win().GetWorld().Population, 30);
    // Typing at the end appends: 30 becomes 305, which takes effect at once.
    QTest::keyClick(native(), Qt::Key_5);
    QCOMPARE(win().GetWorld().Population, 305);
  }

  void editPopResetsKeystrokeByKeystroke() {
    auto* edit = qobject_cast<QLineEdit*>(win().WidgetFor("EditPop"));
    auto* bar = qobject_cast<QSlider*>(win().WidgetFor("TrackBarPopulation"));
    World& w = win().GetWorld();
    edit->setFocus();
    // End, then Backspace, turns 300 into 30. The population and the bar follow at once, and the
    // iteration count goes back to 0.
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(w.Population, 30);
    QCOMPARE(bar->value(), 30);
    QCOMPARE(w.IterationCount, 0);
    QTest::keyClicks(edit, "0");
    QCOMPARE(w.Population, 300);
    // The keystroke that would make the text 3001 is refused: both the text and the population
    // stay at 300.
    QTest::keyClicks(edit, "1");  // 3001
    QCOMPARE(edit->text(), QString("300"));
    QCOMPARE(w.Population, 300);

    // Over the selected text: 7, 70, 700 each take effect at once.
    const int expected[] = {7, 70, 700};
    // With everything selected the 7 replaces the text; the zeros after it append to 70 and then
    // 700.
    edit->selectAll();
    for (int i = 0; i < 3; ++i) {
      QTest::keyClicks(edit, i == 0 ? "7" : "0");
      QCOMPARE(w.Population, expected[i]);
      QCOMPARE(edit->text(), QString::number(expected[i]));
    }
    edit->selectAll();
    // Typing 2 over the whole selection is refused, and text, population and bar all keep 700.
    QTest::keyClicks(edit, "2");
    QCOMPARE(edit->text(), QString("700"));
    QCOMPARE(w.Population, 700);
    QCOMPARE(bar->value(), 700);
  }

  void popupMenuHasItsItemsInOrder() {
    QMenu* menu = win().PopupMenu();
    const QStringList expected = {"Swarm Simulator", "Run",          "Step", "Stop",
                                  "Reset",           "Clear Screen", "Exit", "Controls"};
    const QList<QAction*> actions = menu->actions();
    // Only the first eight actions are checked, and in this order; any actions after them are not
    // checked.
    QVERIFY(actions.size() >= expected.size());
    for (int i = 0; i < expected.size(); ++i) QCOMPARE(actions[i]->text(), expected[i]);
    // The first row is a title, not a blank item that can be clicked.
    QVERIFY(!actions[0]->isEnabled());
    // The eighth action, Controls, carries a submenu with exactly two entries.
    QMenu* controls = actions[7]->menu();
    QVERIFY(controls);
    QCOMPARE(controls->actions().size(), 2);
    QAction* hidden = controls->actions()[0];
    QAction* visible = controls->actions()[1];
    QCOMPARE(hidden->text(), QString("Hidden"));
    QCOMPARE(visible->text(), QString("Visible"));
    QVERIFY(visible->font().bold());
    // The two are shown as plain items: neither is checkable or checked.
    QVERIFY(!hidden->isChecked() && !visible->isChecked());

    const QPoint moved(80, 90);
    // The model is moved while the panel is visible. Visible then shows the panel at the model's
    // (80, 90), not at the widget's last spot.
    panelModel().SetPosition(moved.x(), moved.y());
    hidden->trigger();
    QVERIFY(!panel()->isVisible());
    visible->trigger();
    QVERIFY(panel()->isVisible());
    QCOMPARE(panel()->pos(), moved);

    // A right-click on the display opens it without blocking.
    QTest::mouseClick(native(), Qt::RightButton, {}, QPoint(1100, 960));
    // The menu opens without blocking, so the test waits until it is visible and then closes it
    // itself.
    QTRY_VERIFY(menu->isVisible());
    menu->close();
  }

  void redXClosesTheWindow() {
    // Panel1 is a label reading X. A click on it hides the window and marks the form as closing.
    QWidget* x = win().WidgetFor("Panel1");
    QVERIFY(x);
    QCOMPARE(qobject_cast<QLabel*>(x)->text(), QString("X"));
    QTest::mouseClick(native(), Qt::LeftButton, {}, InWindow(x, QPoint(10, 10)));
    QVERIFY(!win().isVisible());
    QVERIFY(win().Form().Closing());
  }
};

}  // namespace swarm

// QTEST_MAIN creates the application object and runs every private slot. The moc include supplies
// the Q_OBJECT code for a class declared in this .cpp file.
QTEST_MAIN(swarm::WindowTest)
#include "window_test.moc"
