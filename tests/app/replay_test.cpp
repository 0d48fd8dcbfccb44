// The real window, driven as a user would (clicks, typing, rule and space changes,
// Run and Stop, gestures and keys), then "Save Replay..." and "Save Session...":
// swarm-batch running the replay must save the same session, byte for byte.
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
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
  std::optional<std::string> AskSaveFileName(const FileDialogOptions&) override { return Next(); }
  std::optional<std::string> AskOpenFileName(const FileDialogOptions&) override { return Next(); }
  void ShowError(const std::string& message) override { errors.push_back(message); }
  std::unique_ptr<MidiOut> OpenMidiOutput(int32_t, std::string&) override { return nullptr; }

 private:
  std::optional<std::string> Next() {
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
  static QAction* MenuItem(MainWindow& window, const QString& text) {
    for (QAction* a : window.PopupMenu()->actions())
      if (a->text() == text) return a;
    return nullptr;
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

    const QString replay = dir.filePath("replay it's.sh");
    const QString windowSession = dir.filePath("window.json");
    const QString batchSession = dir.filePath("batch.json");
    platform.answers = {replay.toStdString(), windowSession.toStdString()};
    MenuItem(window, "Save Replay...")->trigger();
    MenuItem(window, "Save Session...")->trigger();
    QVERIFY2(platform.errors.empty(), platform.errors.empty() ? "" : platform.errors.front().c_str());

    QProcess batch;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("SWARM_BATCH", SWARM_BATCH_PATH);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    batch.setProcessEnvironment(env);
    batch.start("sh", {replay, "--save-session", batchSession});
    QVERIFY(batch.waitForFinished(600000));
    QVERIFY2(batch.exitCode() == 0, batch.readAllStandardError().constData());

    // Each kind of change reached the journal.
    const QByteArray script = Contents(replay);
    for (const char* part : {"--seed 7 --world 1920x1080", "'EditPop=7'", "'EditPop=70'", "'EditPop=700'",
                             "'--gesture' 'ctrl-left@700,600'", "'--key' 'Up'", "'--cursor' '333,222'", "'--run'",
                             "'--control' 'ButtonStop'", "'RadioGroupRules=2'", "'--gesture' 'shift-middle@960,540'"}) {
      QVERIFY2(script.contains(part), qPrintable(QString(part) + " missing from\n" + QString::fromUtf8(script)));
    }
    const QByteArray expected = Contents(windowSession);

    QVERIFY(!expected.isEmpty());
    QVERIFY2(Contents(batchSession) == expected, qPrintable("replay:\n" + QString::fromUtf8(Contents(replay))));

    // Opened again in the window, the session is where the window stood.
    platform.answers = {batchSession.toStdString()};
    MenuItem(window, "Open Session...")->trigger();
    QVERIFY(platform.errors.empty());
    const QString again = dir.filePath("again.json");
    platform.answers = {again.toStdString()};
    MenuItem(window, "Save Session...")->trigger();
    QCOMPARE(Contents(again), expected);
  }
};

}  // namespace swarm

QTEST_MAIN(swarm::ReplayTest)
#include "replay_test.moc"
