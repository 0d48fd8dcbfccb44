// The window as an installed desktop program: what it remembers between runs,
// the panel kept reachable on any screen, the arrow keys kept from the panel,
// the shortcuts and the question before quitting.
#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QRadioButton>
#include <QScrollArea>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include "app/app_settings.h"
#include "app/main_window.h"
#include "app/qt_platform.h"

namespace swarm {

class DesktopTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir config_;
  QtPlatform platform_;
  std::unique_ptr<MainWindow> window_;

  MainWindow& win() { return *window_; }
  QWindow* native() { return window_->windowHandle(); }
  Control& panelModel() { return *win().Form().Find("GroupBoxControls"); }

  void Open(QSize screen) {
    window_ = std::make_unique<MainWindow>(platform_, screen, 1);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    QApplication::setActiveWindow(window_.get());
  }
  // Closes the window as the user would, which writes the settings.
  void CloseAndForget() {
    window_->close();
    window_.reset();
    platform_.Attach(nullptr);
  }
  // Closes the file dialog a shortcut opens, noting its title: watches the event
  // loop the dialog runs until it shows.
  void CloseNextDialog(QString* title) {
    auto* watch = new QTimer(window_.get());
    QObject::connect(watch, &QTimer::timeout, [watch, title] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog && dialog->isVisible()) {
          *title = dialog->windowTitle();
          dialog->reject();
          watch->deleteLater();
          return;
        }
      }
    });
    watch->start(10);
  }

 private slots:
  void initTestCase() {
    QVERIFY(config_.isValid());
    QCoreApplication::setOrganizationName("swarmsim-test");
    QCoreApplication::setApplicationName("swarmsim-test");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config_.path());
    QApplication::setFont(MainWindow::BaseFont());
  }

  void init() { QSettings().clear(); }

  void cleanup() {
    window_.reset();
    platform_.Attach(nullptr);
  }

  void panelPlaceAndVisibilityAreRemembered_data() {
    QTest::addColumn<QSize>("nextScreen");
    QTest::addColumn<QPoint>("expected");
    QTest::newRow("same screen") << QSize(1920, 1080) << QPoint(700, 400);
    // Left at (700, 400) on a large screen, the panel comes back with a grip on a smaller one.
    QTest::newRow("smaller screen") << QSize(720, 440) << QPoint(720 - kPanelGrip, 440 - kPanelGrip);
  }

  void panelPlaceAndVisibilityAreRemembered() {
    QFETCH(QSize, nextScreen);
    QFETCH(QPoint, expected);
    Open(QSize(1920, 1080));
    panelModel().SetPosition(700, 400);
    win().Form().Hidden1Click();
    CloseAndForget();

    Open(nextScreen);
    QCOMPARE(QPoint(panelModel().Left, panelModel().Top), expected);
    QCOMPARE(win().PanelHolder()->pos(), expected);
    QVERIFY(!panelModel().Visible());
    QVERIFY(!win().PanelHolder()->isVisible());
  }

  void firstStartKeepsTheDesignedPlace() {
    Open(QSize(1920, 1080));
    QCOMPARE(win().PanelHolder()->pos(), QPoint(24, 32));
    QVERIFY(win().PanelHolder()->isVisible());
  }

  void lastFolderIsKeptPerDialog() {
    QTemporaryDir a, b;
    QSettings s;
    QCOMPARE(LastFolder(s, "Save Agent Data"), QString());
    RememberFolder(s, "Save Agent Data", a.filePath("agents.txt"));
    RememberFolder(s, "Save Picture As", b.filePath("p.bmp"));
    QCOMPARE(LastFolder(s, "Save Agent Data"), a.path());
    QCOMPARE(LastFolder(s, "Save Picture As"), b.path());
    // A folder that has gone since is not offered.
    const QString gone = b.path();
    b.remove();
    QCOMPARE(LastFolder(s, "Save Picture As"), QString());
    QVERIFY(!gone.isEmpty());
  }

  void dragNeverTakesThePanelOffScreen_data() {
    QTest::addColumn<QPoint>("travel");
    QTest::newRow("far right and down") << QPoint(5000, 4000);
    QTest::newRow("far left and up") << QPoint(-5000, -4000);
    QTest::newRow("left only") << QPoint(-3000, 0);
    QTest::newRow("down only") << QPoint(0, 3000);
  }

  void dragNeverTakesThePanelOffScreen() {
    QFETCH(QPoint, travel);
    const QSize screen(1920, 1080);
    Open(screen);
    QWidget* holder = win().PanelHolder();
    const QPoint grab = holder->mapTo(window_.get(), QPoint(5, 5));
    QTest::mousePress(native(), Qt::LeftButton, {}, grab);
    QTest::mouseMove(native(), grab + travel);
    QTest::mouseRelease(native(), Qt::LeftButton, {}, grab + travel);
    const QRect onScreen = holder->geometry().intersected(QRect(QPoint(0, 0), screen));
    QCOMPARE(std::min(onScreen.width(), onScreen.height()), kPanelGrip);
    QCOMPARE(QPoint(panelModel().Left, panelModel().Top), holder->pos());
  }

  void smallScreenScrollsThePanelToEveryControl_data() {
    QTest::addColumn<QSize>("screen");
    QTest::newRow("1366 x 768") << QSize(1366, 768);
    QTest::newRow("1280 x 720") << QSize(1280, 720);
  }

  void smallScreenScrollsThePanelToEveryControl() {
    QFETCH(QSize, screen);
    Open(screen);
    auto* scroll = qobject_cast<QScrollArea*>(win().PanelHolder());
    QVERIFY(scroll);
    QVERIFY(QRect(QPoint(0, 0), screen).contains(scroll->geometry()));
    // The lowest controls of the panel come into view.
    for (const char* name : {"ButtonSaveImage", "ButtonOpenPopulation", "RadioGroupSound"}) {
      QWidget* w = win().WidgetFor(name);
      QVERIFY(w);
      scroll->ensureWidgetVisible(w);
      const QRect inView(w->mapTo(scroll->viewport(), QPoint(0, 0)), w->size());
      QVERIFY2(scroll->viewport()->rect().contains(inView), name);
    }
  }

  void arrowKeysTurnAgentZeroNotTheFocusedRadioGroup() {
    Open(QSize(1920, 1080));
    RadioGroup& rules = win().Form().Radio("RadioGroupRules");
    const int32_t rule = rules.ItemIndex();
    auto* item = win().WidgetFor("RadioGroupRules")->findChildren<QRadioButton*>().at(rule);
    item->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), item);
    const Agent before = win().GetWorld().AgentTable[0];
    for (int i = 0; i < 3; ++i) QTest::keyClick(native(), Qt::Key_Up);
    QTest::keyClick(native(), Qt::Key_Right);
    QCOMPARE(rules.ItemIndex(), rule);
    QVERIFY(item->isChecked());
    QCOMPARE(QApplication::focusWidget(), item);
    const Agent& a = win().GetWorld().AgentTable[0];
    QCOMPARE(double(a.DY), double(before.DY - 3));
    QCOMPARE(double(a.DX), double(before.DX + 1));
    // Tab still moves on through the panel.
    QTest::keyClick(native(), Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != item);
  }

  void keysStepAndRunAndStop() {
    Open(QSize(1920, 1080));
    World& w = win().GetWorld();
    const int32_t start = w.IterationCount;
    QTest::keyClick(native(), Qt::Key_S);
    QCOMPARE(w.IterationCount, start + 1);
    // Space runs; the second Space, taken while the run pumps events, stops it.
    QTimer::singleShot(0, [this] { QTest::keyClick(native(), Qt::Key_Space); });
    QTest::keyClick(native(), Qt::Key_Space);
    QVERIFY(!win().Form().Running());
    QVERIFY(w.IterationCount > start + 1);
  }

  void shortcutsOpenTheirDialogs_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("title");
    QTest::newRow("Ctrl+S") << int(Qt::Key_S) << "Save Agent Data";
    QTest::newRow("Ctrl+E") << int(Qt::Key_E) << "Save Picture As";
  }

  void shortcutsOpenTheirDialogs() {
    QFETCH(int, key);
    QFETCH(QString, title);
    Open(QSize(1920, 1080));
    QString seen;
    CloseNextDialog(&seen);
    QTest::keyClick(native(), static_cast<Qt::Key>(key), Qt::ControlModifier);
    QCOMPARE(seen, title);
  }

  void f1ShowsTheHelpWithTheArrowKeys() {
    Open(QSize(1920, 1080));
    QVERIFY(!window_->findChild<QTextBrowser*>());
    QTest::keyClick(native(), Qt::Key_F1);
    auto* help = window_->findChild<QTextBrowser*>();
    QVERIFY(help);
    QVERIFY(help->isVisible());
    QVERIFY(help->toPlainText().contains("Arrow keys"));
    QVERIFY(help->toPlainText().contains("never move a panel control"));
  }

  void everyControlSaysWhatItDoes() {
    Open(QSize(1920, 1080));
    int seen = 0;
    for (Control* c : win().Form().Controls()) {
      QWidget* w = win().WidgetFor(c->Name());
      // Labels are the captions of the controls beside them.
      if (!w || c->Kind() == ControlKind::Label) continue;
      ++seen;
      QVERIFY2(!w->toolTip().trimmed().isEmpty(), c->Name().c_str());
    }
    QVERIFY(seen > 50);
    // Symbol-only and keyed controls name their key.
    QVERIFY(win().WidgetFor("Panel1")->toolTip().contains("Ctrl+Q"));
    QVERIFY(win().WidgetFor("ButtonRun")->toolTip().contains("Space"));
    QVERIFY(win().WidgetFor("ButtonSaveImage")->toolTip().contains("Ctrl+E"));
  }

  void quitAsksOnlyWhenSomethingWouldBeLost_data() {
    QTest::addColumn<bool>("stepFirst");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("closed");
    QTest::newRow("fresh world") << false << false << false << true;
    QTest::newRow("stepped, stay") << true << false << true << false;
    QTest::newRow("stepped, quit") << true << true << true << true;
  }

  void quitAsksOnlyWhenSomethingWouldBeLost() {
    QFETCH(bool, stepFirst);
    QFETCH(bool, answer);
    QFETCH(bool, asked);
    QFETCH(bool, closed);
    // Ctrl+Q, the red X and the window manager's close all ask the same way.
    for (int way = 0; way < 3; ++way) {
      Open(QSize(1920, 1080));
      if (stepFirst) win().Form().ButtonStepClick();
      bool wasAsked = false;
      win().AskToQuit = [&](const QString&) {
        wasAsked = true;
        return answer;
      };
      if (way == 0) {
        QTest::keyClick(native(), Qt::Key_Q, Qt::ControlModifier);
      } else if (way == 1) {
        QWidget* x = win().WidgetFor("Panel1");
        QTest::mouseClick(native(), Qt::LeftButton, {}, x->mapTo(window_.get(), QPoint(5, 5)));
      } else {
        win().close();
      }
      QCOMPARE(wasAsked, asked);
      QCOMPARE(!win().isVisible(), closed);
      QCOMPARE(win().Form().Closing(), closed);
      window_.reset();
      platform_.Attach(nullptr);
    }
  }
};

}  // namespace swarm

QTEST_MAIN(swarm::DesktopTest)
#include "desktop_test.moc"
