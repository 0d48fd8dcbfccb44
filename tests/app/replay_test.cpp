// The real window, driven as a user would (clicks, typing, rule and space changes,
// Run and Stop, gestures and keys), then "Save Replay..." and "Save Session...":
// swarm-batch running the replay must save the same session, byte for byte.
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <deque>

#include "app/display_widget.h"
#include "app/main_window.h"
#include "app/qt_platform.h"

namespace swarm {

// The window's platform, but the file dialogs answer from a queue, errors are kept
// instead of shown in a box, and there is no sound.
class ScriptedPlatform : public QtPlatform {
 public:
  std::deque<std::string> answers;
  std::vector<std::string> errors;
  int dialogOpenMs = 0;  // how long a dialog runs the window's messages before it answers
  std::optional<std::string> AskSaveFileName(const FileDialogOptions&) override { return Next(); }
  std::optional<std::string> AskOpenFileName(const FileDialogOptions&) override { return Next(); }
  std::optional<Colour> AskColour(Colour) override { return colour; }
  std::optional<Colour> colour;
  void ShowError(const std::string& message) override { errors.push_back(message); }
  std::unique_ptr<MidiOut> OpenMidiOutput(int32_t, std::string&) override { return nullptr; }

 private:
  std::optional<std::string> Next() {
    if (dialogOpenMs > 0) QTest::qWait(dialogOpenMs);
    if (answers.empty()) return std::nullopt;
    std::string a = answers.front();
    answers.pop_front();
    return a;
  }
};

class ReplayTest : public QObject {
  Q_OBJECT

 private:
  static QByteArray Contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  template <class T>
  static T* Child(MainWindow& window, const char* name) {
    auto* w = qobject_cast<T*>(window.WidgetFor(name));
    if (!w) qFatal("no widget %s", name);
    return w;
  }
  static void Pick(MainWindow& window, const char* group, int item) {
    const auto buttons = window.WidgetFor(group)->findChildren<QRadioButton*>();
    QVERIFY(item < buttons.size());
    buttons[item]->click();
  }
  // The pop-up's item of that caption, in the pop-up or one of its submenus.
  static QAction* MenuItem(MainWindow& window, const QString& text) {
    QList<QMenu*> menus = window.PopupMenu()->findChildren<QMenu*>(Qt::FindChildrenRecursively);
    menus.prepend(window.PopupMenu());
    for (QMenu* menu : menus)
      for (QAction* a : menu->actions())
        if (a->text() == text) return a;
    return nullptr;
  }
  static void Trigger(MainWindow& window, const QString& text) {
    QAction* item = MenuItem(window, text);
    if (!item) qFatal("no menu item %s", qPrintable(text));
    item->trigger();
  }
  // A key pressed with no control holding the focus, as a shortcut reaches the window.
  static void Press(MainWindow& window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
    QTest::keyClick(window.windowHandle(), static_cast<Qt::Key>(key), modifiers);
  }
  // Runs a replay script with swarm-batch; its exit status and standard error.
  static std::pair<int, QByteArray> RunReplay(const QString& replay, const QStringList& more = {}) {
    QProcess batch;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("SWARM_BATCH", SWARM_BATCH_PATH);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    batch.setProcessEnvironment(env);
    batch.start("sh", QStringList{replay} + more);
    if (!batch.waitForFinished(600000)) qFatal("the replay did not finish");
    return {batch.exitStatus() == QProcess::NormalExit ? batch.exitCode() : -1, batch.readAllStandardError()};
  }
  // "Save Replay..." and "Save Session..." in the window, then swarm-batch running the
  // replay must save the same session; gives the replay's text.
  static QByteArray ReplaySavesTheSameSession(MainWindow& window, ScriptedPlatform& platform, const QTemporaryDir& dir) {
    const QString replay = dir.filePath("replay it's.sh");
    const QString windowSession = dir.filePath("window.json");
    const QString batchSession = dir.filePath("batch.json");
    platform.answers = {replay.toStdString(), windowSession.toStdString()};
    MenuItem(window, "Save Replay...")->trigger();
    MenuItem(window, "Save Session...")->trigger();
    if (!platform.errors.empty()) qFatal("%s", platform.errors.front().c_str());

    QProcess batch;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("SWARM_BATCH", SWARM_BATCH_PATH);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    batch.setProcessEnvironment(env);
    batch.start("sh", {replay, "--save-session", batchSession});
    const QByteArray script = Contents(replay);
    if (!batch.waitForFinished(600000) || batch.exitCode() != 0)
      qFatal("the replay failed: %s\n%s", batch.readAllStandardError().constData(), script.constData());
    const QByteArray expected = Contents(windowSession);
    if (expected.isEmpty() || Contents(batchSession) != expected)
      qFatal("the replay saved another session:\n%s", script.constData());
    return script;
  }

 private slots:
  void replayOfAWindowSessionSavesTheSameSession() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ScriptedPlatform platform;
    // A fixed 1920 x 1080 display, whatever the test machine's screen.
    MainWindow window(platform, QSize(1920, 1080), 7);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The seed is shown in the pop-up menu.
    window.PopupMenu()->popup(QPoint(10, 10));
    QAction* seed = MenuItem(window, "Seed 7");
    window.PopupMenu()->hide();

    QVERIFY(seed);
    QVERIFY(!seed->isEnabled());

    auto click = [&](const char* name) { Child<QPushButton>(window, name)->click(); };
    click("ButtonStep");
    click("ButtonStep");
    // Typing 700 reaches the handler as 7, 70 and 700: three resets.
    QLineEdit* pop = Child<QLineEdit>(window, "EditPop");
    pop->selectAll();
    QTest::keyClicks(pop, "700");
    QCOMPARE(window.GetWorld().Population, 700);
    Pick(window, "RadioGroupRules", 8);
    Pick(window, "RadioGroupSpace", 0);
    click("ButtonStep");
    QWidget* display = window.Display();
    QTest::mouseClick(display, Qt::LeftButton, Qt::ControlModifier, QPoint(700, 600));  // an obstacle
    Pick(window, "RadioGroupObstacles", 1);
    QTest::keyClick(window.windowHandle(), Qt::Key_Up);  // agent 0 steered
    {
      // The pointer moving over the display with no button held: the cursor rules follow it.
      QMouseEvent move(QEvent::MouseMove, QPointF(333, 222), display->mapToGlobal(QPointF(333, 222)), Qt::NoButton,
                       Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(display, &move);
    }

    Pick(window, "RadioGroupTrail", 1);
    // Run, with a Stop and a rule change arriving while it runs.
    QTimer::singleShot(0, &window, [&] {
      Pick(window, "RadioGroupRules", 2);
      QTimer::singleShot(20, &window, [&] { click("ButtonStop"); });
    });
    click("ButtonRun");
    QVERIFY(window.GetWorld().StopRequested);
    QTest::mouseClick(display, Qt::MiddleButton, Qt::ShiftModifier, QPoint(960, 540));  // probe
    click("ButtonStep");

    const QByteArray script = ReplaySavesTheSameSession(window, platform, dir);
    // Each kind of change reached the journal.
    for (const char* part : {"--seed 7 --world 1920x1080", "'EditPop=7'", "'EditPop=70'", "'EditPop=700'",
                             "'--gesture' 'ctrl-left@700,600'", "'--key' 'Up'", "'--cursor' '333,222'", "'--run'",
                             "'--control' 'ButtonStop'", "'RadioGroupRules=2'", "'--gesture' 'shift-middle@960,540'"}) {
      QVERIFY2(script.contains(part), qPrintable(QString(part) + " missing from\n" + QString::fromUtf8(script)));
    }
    const QString batchSession = dir.filePath("batch.json");
    const QByteArray expected = Contents(batchSession);

    // Opened again in the window, the session is where the window stood.
    platform.answers = {batchSession.toStdString()};
    MenuItem(window, "Open Session...")->trigger();
    QVERIFY(platform.errors.empty());
    const QString again = dir.filePath("again.json");
    platform.answers = {again.toStdString()};
    MenuItem(window, "Save Session...")->trigger();
    QCOMPARE(Contents(again), expected);
  }

  // Every way into the form, one after another in one window session: the shortcuts
  // (S, Space to run and to stop, Ctrl+S, Ctrl+E, Ctrl+Q answered No), every pop-up
  // item, every display gesture, the panel drag, arrow keys, cursor moves, a timer's
  // ticks, dialogs' answers and a session opened mid-way. The replay checks by itself
  // that it reaches the window's session; a replay that does not is refused with status 3.
  void everyEntryPointReplaysAndChecksItself() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ScriptedPlatform platform;
    MainWindow window(platform, QSize(1920, 1080), 23);
    int questions = 0;
    window.AskToQuit = [&](const QString&) {
      ++questions;
      return QuitAnswer::Cancel;
    };
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    Controller& form = window.Form();
    World& w = window.GetWorld();
    QWidget* display = window.Display();
    auto click = [&](const char* name) { Child<QPushButton>(window, name)->click(); };
    auto press = [&](Qt::MouseButton button, Qt::KeyboardModifiers mods, QPoint at) {
      QTest::mouseClick(display, button, mods, at);
    };
    auto moveTo = [&](QPoint at) {
      QMouseEvent move(QEvent::MouseMove, QPointF(at), display->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                       Qt::NoModifier);
      QApplication::sendEvent(display, &move);
    };

    // The S key steps, as the panel's Step and the pop-up's do.
    for (int k = 0; k < 3; ++k) Press(window, Qt::Key_S);
    QCOMPARE(w.IterationCount, 3);
    Trigger(window, "Step");
    click("ButtonStep");
    QCOMPARE(w.IterationCount, 5);

    // Space starts a run and stops it.
    QTimer::singleShot(30, &window, [&] { Press(window, Qt::Key_Space); });
    Press(window, Qt::Key_Space);
    QVERIFY(w.StopRequested);
    QVERIFY(w.IterationCount > 5);
    // The pop-up's Run, stopped by its Stop.
    QTimer::singleShot(30, &window, [&] { Trigger(window, "Stop"); });
    Trigger(window, "Run");
    QVERIFY(w.StopRequested);

    // Every gesture of the display, the cursor free to follow the pointer between.
    press(Qt::LeftButton, Qt::NoModifier, QPoint(500, 400));  // the cursor fixed here
    moveTo(QPoint(510, 410));                                // not seen: the cursor is fixed
    press(Qt::LeftButton, Qt::NoModifier, QPoint(520, 420));  // and free again
    moveTo(QPoint(333, 222));
    press(Qt::LeftButton, Qt::ControlModifier, QPoint(700, 600));
    press(Qt::LeftButton, Qt::ShiftModifier, QPoint(900, 500));
    platform.colour = 0x3366CC;
    click("ButtonSelectColor");
    press(Qt::LeftButton, Qt::AltModifier, QPoint(950, 520));
    press(Qt::MiddleButton, Qt::ShiftModifier, QPoint(960, 540));
    press(Qt::MiddleButton, Qt::ControlModifier, QPoint(800, 300));
    press(Qt::MiddleButton, Qt::NoModifier, QPoint(10, 10));  // the panel hidden
    press(Qt::MiddleButton, Qt::NoModifier, QPoint(10, 10));  // and shown
    Trigger(window, "Hidden");
    Trigger(window, "Visible");
    // The panel dragged by its background.
    QWidget* frame = window.WidgetFor("GroupBoxControls");
    QTest::mousePress(frame, Qt::LeftButton, Qt::NoModifier, QPoint(4, 300));
    QTest::mouseMove(frame, QPoint(24, 310));
    QTest::mouseRelease(frame, Qt::LeftButton, Qt::NoModifier, QPoint(24, 310));
    QVERIFY(!window.Form().PanelDragging());
    QTest::keyClick(window.windowHandle(), Qt::Key_Up);
    QTest::keyClick(window.windowHandle(), Qt::Key_Left);
    Press(window, Qt::Key_S);

    // A session saved here, and opened again after more has happened.
    const QString midway = dir.filePath("midway.json");
    platform.answers = {midway.toStdString()};
    Trigger(window, "Save Session...");
    Pick(window, "RadioGroupRules", 3);
    Press(window, Qt::Key_S);
    Trigger(window, "Reset");
    Trigger(window, "Clear Screen");
    platform.answers = {midway.toStdString()};
    Trigger(window, "Open Session...");
    QVERIFY(platform.errors.empty());

    // The musicians' timer ticks.
    Pick(window, "RadioGroupSound", 1);
    QTest::qWait(450);
    Pick(window, "RadioGroupSound", 0);
    // Ctrl+S saves the population, the panel's Open reads it back; Ctrl+E saves the picture.
    const QString agents = dir.filePath("agents.txt");
    platform.answers = {agents.toStdString()};
    Press(window, Qt::Key_S, Qt::ControlModifier);
    QVERIFY(QFile::exists(agents));
    platform.answers = {agents.toStdString()};
    click("ButtonOpenPopulation");
    const QString picture = dir.filePath("picture.bmp");
    platform.answers = {picture.toStdString()};
    Press(window, Qt::Key_E, Qt::ControlModifier);
    QVERIFY(QFile::exists(picture));
    // Quitting asked for, with the world changed since the file was read, and refused,
    // by the shortcut and by the pop-up.
    Press(window, Qt::Key_S);
    Press(window, Qt::Key_Q, Qt::ControlModifier);
    Trigger(window, "Exit");
    QCOMPARE(questions, 2);
    QVERIFY(!form.Closing());
    QVERIFY(platform.errors.empty());

    const QByteArray script = ReplaySavesTheSameSession(window, platform, dir);
    for (const char* part : {"'--gesture' 'left@500,400'", "'--gesture' 'shift-left@900,500'",
                             "'--gesture' 'alt-left@950,520'", "'--gesture' 'ctrl-middle@800,300'",
                             "'--gesture' 'middle@10,10'", "'--gesture' 'panel-down@4,300'",
                             "'--gesture' 'panel-up'", "'--menu' 'Reset1'", "'--load-session'", "'--load'",
                             "'--set' 'SelectedColor=", "'--key' 'Left'", "'--control' 'TimerSound'",
                             "'--expect-session-sha256'"}) {
      QVERIFY2(script.contains(part), qPrintable(QString(part) + " missing from\n" + QString::fromUtf8(script)));
    }
    QVERIFY2(!script.contains("'--cursor' '510,410'"), script.constData());

    // The same script with another digest is refused, saying why.
    const QRegularExpression digest("'--expect-session-sha256' '([0-9a-f]{64})'");
    const QRegularExpressionMatch found = digest.match(QString::fromUtf8(script));
    QVERIFY(found.hasMatch());
    QString other = found.captured(1);
    other[0] = other[0] == QChar('0') ? QChar('1') : QChar('0');
    const QString tampered = dir.filePath("tampered.sh");
    {
      QFile f(tampered);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(QString::fromUtf8(script).replace(found.captured(1), other).toUtf8());
    }
    const auto [status, error] = RunReplay(tampered);
    QCOMPARE(status, 3);
    QVERIFY2(error.contains("this replay does not reproduce the window's run"), error.constData());
  }

  // Handlers that let messages run are handed input in the middle of their work: the
  // shape change once between erasing and drawing, a sweep at every slice of its pauses,
  // a file dialog while it is open. What arrives there (clicks, gestures, keys, a timer's
  // ticks, Run and Stop, a shape change that pumps in turn) replays at the same point;
  // so does a population file read only in part.
  void inputDuringAHandlersPumpsReplays() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ScriptedPlatform platform;
    MainWindow window(platform, QSize(1920, 1080), 11);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    Controller& form = window.Form();
    QWidget* display = window.Display();
    auto click = [&](const char* name) { Child<QPushButton>(window, name)->click(); };
    click("ButtonStep");

    // Delivered by the shape handler's own pump.
    QTimer::singleShot(0, &window, [&] {
      Pick(window, "RadioGroupRules", 5);
      click("ButtonStep");
      QTest::mouseClick(display, Qt::LeftButton, Qt::ControlModifier, QPoint(400, 300));
    });
    Pick(window, "RadioGroupAgentViz", 1);
    QCOMPARE(form.world().ShapeMode, 1);
    QCOMPARE(form.world().RuleIndex, 5);

    // A zero timer fires once per pump of the velocity sweep (20 pumps to each pause).
    int pumps = 0;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
      switch (++pumps) {
        case 3:
          click("ButtonStep");
          break;
        case 5:
          // The musicians' timer ticks five times a second from here; each tick plays the flock.
          Pick(window, "RadioGroupSound", 1);
          break;
        case 12:
          // A shape change inside the sweep, with a key arriving at its own pump.
          QTimer::singleShot(0, &window, [&] { QTest::keyClick(window.windowHandle(), Qt::Key_Left); });
          Pick(window, "RadioGroupAgentViz", 2);
          break;
        case 20:
          // A run started inside the sweep's pause, stopped two of its pumps later.
          QTimer::singleShot(0, &window, [&] { QTimer::singleShot(0, &window, [&] { click("ButtonStop"); }); });
          click("ButtonRun");
          break;
        case 30:
          Pick(window, "RadioGroupSound", 0);
          Pick(window, "RadioGroupSpace", 0);
          ticker.stop();
          break;
      }
    });
    ticker.start();
    QTest::mouseClick(Child<QLineEdit>(window, "EditSetVelocity"), Qt::LeftButton);
    ticker.stop();
    QVERIFY(pumps >= 30);
    QCOMPARE(form.world().ShapeMode, 2);

    // The shape changed during a run, and the run stopped at the shape handler's pump.
    QTimer::singleShot(0, &window, [&] {
      QTimer::singleShot(0, &window, [&] { click("ButtonStop"); });
      Pick(window, "RadioGroupAgentViz", 0);
    });
    click("ButtonRun");
    QCOMPARE(form.world().ShapeMode, 0);

    // A population file cut short: the window keeps what it read and says so. The
    // musicians' timer ticks while the file dialogs are open, on a flock turned just before:
    // its notes are new.
    Pick(window, "RadioGroupSound", 1);
    Child<QSlider>(window, "TrackBarSetDirection")->setValue(-20000);
    platform.dialogOpenMs = 250;
    const QString population = dir.filePath("agents.txt");
    platform.answers = {population.toStdString()};
    click("ButtonSavePopulation");
    QVERIFY(QFile::resize(population, 300));
    platform.answers = {population.toStdString()};
    click("ButtonOpenPopulation");
    platform.dialogOpenMs = 0;
    Pick(window, "RadioGroupSound", 0);
    QCOMPARE(platform.errors.size(), size_t{1});
    QVERIFY(QString::fromStdString(platform.errors.front()).contains("read only in part"));
    platform.errors.clear();
    click("ButtonStep");

    const QByteArray script = ReplaySavesTheSameSession(window, platform, dir);
    for (const char* part : {"'--control' 'RadioGroupAgentViz=1' \\\n  '--pump' '1' '--control' 'RadioGroupRules=5'",
                             "'--control' 'EditSetVelocity'", "'--control' 'TimerSound'",
                             "'--key' 'Left'", "'--load-partial'",
                             "'--pump' '20' '--run'", "'--pump' '1' '--control' 'ButtonStop'"}) {
      QVERIFY2(script.contains(part), qPrintable(QString(part) + " missing from\n" + QString::fromUtf8(script)));
    }
    // The key came at the shape handler's pump, inside the sweep's pump.
    QVERIFY2(QString::fromUtf8(script).contains(QRegularExpression("'--pump' '[0-9]+' '--pump' '1' '--key' 'Left'")), script.constData());
  }
};

}  // namespace swarm

QTEST_MAIN(swarm::ReplayTest)
#include "replay_test.moc"
