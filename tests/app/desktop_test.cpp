// The window as an installed desktop program: what it remembers between runs,
// the panel kept reachable on any screen, the arrow keys kept from the panel,
// the shortcuts and the question before quitting.
#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSettings>
#include <QSlider>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>
#include <QtTest>

#include "app/app_settings.h"
#include "app/help_texts.h"
#include "app/help_window.h"
#include "app/main_window.h"
#include "app/measures_window.h"
#include "app/qt_platform.h"
#include "app/rule_pictures.h"
#include "fake_midi_platform.h"
#include "measure/measures.h"
#include "private_settings.h"

Q_DECLARE_METATYPE(swarm::MidiOutputList)

namespace swarm {

class DesktopTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir config_;
  FakeMidiPlatform platform_;
  std::unique_ptr<MainWindow> window_;

  MainWindow& win() { return *window_; }
  QWindow* native() { return window_->windowHandle(); }
  Control& panelModel() { return *win().Form().Find("GroupBoxControls"); }

  void Open(QSize screen) {
    window_ = std::make_unique<MainWindow>(platform_, screen, 1);
    // Closing with changes asks; tests that do not look at the question discard them.
    window_->AskToQuit = [](const QString&) { return QuitAnswer::Discard; };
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
  // The "MIDI Output" submenu as it is when it opens.
  QMenu* MidiMenu() {
    auto* menu = win().PopupMenu()->findChild<QMenu*>("MidiOutputMenu");
    if (menu) emit menu->aboutToShow();
    return menu;
  }
  QAction* MenuAction(QMenu* menu, const QString& startingWith) {
    for (QAction* a : menu->actions())
      if (a->text().startsWith(startingWith)) return a;
    return nullptr;
  }
  // Closes the file dialog a shortcut opens, noting its title: watches the event
  // loop the dialog runs until it shows.
  // Answers the next file dialog with file, or cancels it when file is empty.
  void AnswerNextDialog(QString* title, const QString& file) {
    auto* watch = new QTimer(window_.get());
    QObject::connect(watch, &QTimer::timeout, [watch, title, file] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog && dialog->isVisible()) {
          *title = dialog->windowTitle();
          if (file.isEmpty()) {
            dialog->reject();
          } else {
            dialog->selectFile(file);
            static_cast<QDialog*>(dialog)->accept();  // QFileDialog's own, which takes the file
          }
          watch->deleteLater();
          return;
        }
      }
    });
    watch->start(10);
  }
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
    UsePrivateSettings(config_.path());
  }

  void init() {
    QSettings().clear();
    platform_.outputs = FakeMidiPlatform().outputs;
    platform_.openProblem.clear();
    platform_.opened.clear();
  }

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

  // The first start says which keys to begin with until the first key; a hidden panel says how to bring it
  // back until it has been brought back once; neither comes again at the next start.
  void hintsGoOnceLearnt() {
    Open(QSize(1920, 1080));
    auto* first = window_->findChild<QLabel*>("FirstStartHint");
    QVERIFY(first && first->isVisible());
    QVERIFY(first->text().contains("F1") && first->text().contains("Space"));
    QTest::keyClick(native(), Qt::Key_Shift);
    QVERIFY(!first->isVisible());
    win().Form().Hidden1Click();
    auto* panel = window_->findChild<QLabel*>("PanelHiddenHint");
    QVERIFY(panel && panel->isVisible());
    QVERIFY(QRect(QPoint(0, 0), win().size()).contains(panel->geometry()));
    win().Form().Visible1Click();
    QVERIFY(!panel->isVisible());
    win().Form().Hidden1Click();
    QVERIFY(!panel->isVisible());
    CloseAndForget();
    Open(QSize(1920, 1080));
    QVERIFY(!window_->findChild<QLabel*>("FirstStartHint"));
  }

  // Help opens whole on a small screen, Close button included, as a dialog of the window (kept above it by a
  // window manager), and the window has the keyboard again once it closes.
  void helpFitsTheScreenAndGivesTheFocusBack() {
    const QSize screen(1280, 720);
    Open(screen);
    QWidget* help = win().ShowHelp();
    QVERIFY(QTest::qWaitForWindowExposed(help));
    QCOMPARE(help->windowType(), Qt::Dialog);
    const QRect room(QPoint(0, 0), screen);
    QVERIFY2(room.contains(help->geometry()), qPrintable(QString("help at %1,%2 %3x%4")
                                                             .arg(help->x())
                                                             .arg(help->y())
                                                             .arg(help->width())
                                                             .arg(help->height())));
    auto* close = help->findChild<QPushButton*>("CloseButton");
    QVERIFY(close);
    QVERIFY(room.contains(QRect(close->mapTo(help, QPoint(0, 0)) + help->pos(), close->size())));
    QApplication::setActiveWindow(help);
    close->click();
    QTRY_VERIFY(!help->isVisible());
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(window_.get()));
    // The place is worked out for any screen: never past its edges.
    for (const QSize s : {QSize(1920, 1080), QSize(1366, 768), QSize(800, 600)})
      QVERIFY(QRect(QPoint(0, 0), s).contains(HelpPlace(QSize(900, 680), QRect(QPoint(0, 0), s))));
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

  void midiOutputIsRememberedByName_data() {
    const MidiOutputInfo builtIn{kBuiltInSynthName, true, {}};
    const MidiOutputInfo through{"Midi Through:Midi Through Port-0 14:0", true, {}};
    const MidiOutputInfo synth{"FLUID Synth (4521):Synth input port (4521:0) 128:0", true, {}};
    // The same synthesizer started later than another one: a new client number.
    const MidiOutputInfo synthLater{"FLUID Synth (4521):Synth input port (4521:0) 129:0", true, {}};
    const MidiOutputInfo keyboard{"USB Keys:USB Keys MIDI 1 20:0", true, {}};
    QTest::addColumn<MidiOutputList>("nextRun");
    QTest::addColumn<int>("expected");
    QTest::newRow("same ports") << MidiOutputList{{builtIn, through, synth}, {}} << 2;
    QTest::newRow("renumbered") << MidiOutputList{{builtIn, keyboard, synth, through}, {}} << 2;
    QTest::newRow("new client number") << MidiOutputList{{builtIn, through, keyboard, synthLater}, {}} << 3;
    QTest::newRow("gone") << MidiOutputList{{builtIn, through}, {}} << 0;
    QTest::newRow("no system ports") << MidiOutputList{{builtIn}, "cannot open the sequencer"} << 0;
  }

  void midiOutputIsRememberedByName() {
    QFETCH(MidiOutputList, nextRun);
    QFETCH(int, expected);
    platform_.outputs = {{{kBuiltInSynthName, true, {}},
                          {"Midi Through:Midi Through Port-0 14:0", true, {}},
                          {"FLUID Synth (4521):Synth input port (4521:0) 128:0", true, {}}},
                         {}};
    Open(QSize(1920, 1080));
    QCOMPARE(platform_.opened, std::vector<int32_t>{0});
    QAction* synth = MenuAction(MidiMenu(), "FLUID Synth");
    QVERIFY(synth);
    synth->trigger();
    QCOMPARE(platform_.opened.back(), 2);
    CloseAndForget();

    platform_.outputs = nextRun;
    platform_.opened.clear();
    Open(QSize(1920, 1080));
    // Only the output to be used is opened, once.
    QCOMPARE(platform_.opened, std::vector<int32_t>{expected});
    QCOMPARE(win().Form().MidiDevice(), expected);
    QVERIFY(MidiMenu()->actions().at(expected)->isChecked());
    // A device that is missing this time is still the one wanted next time.
    QSettings settings;
    QVERIFY(QString::fromStdString(RememberedMidiOutputName(settings)).startsWith("FLUID Synth"));
  }

  void midiReasonIsReadableInFull_data() {
    const std::string reason =
        "No sound: the built-in synthesizer found no audio output (pulseaudio: Failed to create PulseAudio "
        "connection, because pa_simple_new() failed with error: Connection refused; alsa: no sound card).";
    QTest::addColumn<MidiOutputList>("outputs");
    QTest::addColumn<QString>("openProblem");
    QTest::addColumn<QString>("reason");
    QTest::newRow("output in use is silent")
        << MidiOutputList{{{kBuiltInSynthName, true, {}}}, {}} << QString::fromStdString(reason)
        << QString::fromStdString(reason);
    QTest::newRow("output cannot open")
        << MidiOutputList{{{kBuiltInSynthName, false,
                            "no General MIDI soundfont is installed (fluid-soundfont-gm)"}},
                          {}}
        << QString("No sound") << QString("no General MIDI soundfont is installed (fluid-soundfont-gm)");
    QTest::newRow("ports cannot be listed")
        << MidiOutputList{{{kBuiltInSynthName, true, {}}},
                          "ALSA sequencer: cannot open /dev/snd/seq (no such file)"}
        << QString() << QString("ALSA sequencer: cannot open /dev/snd/seq (no such file)");
  }

  void midiReasonIsReadableInFull() {
    QFETCH(MidiOutputList, outputs);
    QFETCH(QString, openProblem);
    QFETCH(QString, reason);
    platform_.outputs = outputs;
    platform_.openProblem = openProblem.toStdString();
    Open(QSize(1920, 1080));
    QMenu* menu = MidiMenu();
    // Every item is short enough for a menu; the whole reason is one entry away.
    for (QAction* a : menu->actions()) QVERIFY2(a->text().size() < 60, qPrintable(a->text()));
    QAction* why = MenuAction(menu, "    Why no");
    QVERIFY(why);
    QVERIFY(why->isEnabled());
    why->trigger();
    auto* box = window_->findChild<QMessageBox*>("MidiReason");
    QVERIFY(box);
    QVERIFY(box->isVisible());
    QVERIFY2(box->text().contains(reason), qPrintable(box->text()));
    box->close();
  }

  void silentMusicIsNotedWithItsWholeReason() {
    const QString reason = "No sound: the built-in synthesizer found no audio output (alsa: no sound card).";
    platform_.openProblem = reason.toStdString();
    Open(QSize(1920, 1080));
    auto* note = window_->findChild<QLabel*>("LabelNoSound");
    QVERIFY(note);
    QVERIFY(!note->isVisible());
    win().Form().Radio("RadioGroupSound").SetItemIndex(1);
    QTRY_VERIFY(note->isVisible());
    QCOMPARE(note->toolTip(), reason);
    win().Form().Radio("RadioGroupSound").SetItemIndex(0);
    QTRY_VERIFY(!note->isVisible());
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
    QVERIFY(std::min(onScreen.width(), onScreen.height()) >= kPanelGrip);
    // The top row (Run, Step, Stop) is never above or left of the screen.
    QVERIFY2(holder->x() >= 0 && holder->y() >= 0,
             qPrintable(QString("at %1,%2").arg(holder->x()).arg(holder->y())));
    QCOMPARE(QPoint(panelModel().Left, panelModel().Top), holder->pos());
  }

  // A place saved above the screen, and a screen that shrinks under the panel, both leave its top row in
  // reach.
  void panelTopRowStaysOnScreen() {
    QSettings().setValue("panel/position", QPoint(24, -200));
    Open(QSize(1920, 1080));
    QCOMPARE(win().PanelHolder()->pos(), QPoint(24, 0));
    panelModel().SetPosition(1500, 900);
    win().ScreenChanged(QSize(1280, 720));
    QCOMPARE(win().PanelHolder()->pos(), QPoint(1280 - kPanelGrip, 720 - kPanelGrip));
    QVERIFY(win().PanelHolder()->isVisible());
  }

  // The wheel over a slider scrolls the panel; the slider takes the wheel only
  // once it has the keyboard focus.
  void wheelScrollsThePanelNotTheSliderUnderIt() {
    Open(QSize(1366, 768));
    auto* scroll = qobject_cast<QScrollArea*>(win().PanelHolder());
    QVERIFY(scroll);
    auto* slider = qobject_cast<QSlider*>(win().WidgetFor("TrackBarRadius"));
    QVERIFY(slider);
    const int radius = slider->value();
    QScrollBar* bar = scroll->verticalScrollBar();
    QCOMPARE(bar->value(), 0);
    auto turn = [&] {
      const QPointF at(slider->width() / 2.0, slider->height() / 2.0);
      QWheelEvent wheel(at, slider->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                        Qt::NoScrollPhase, false);
      QApplication::sendEvent(slider, &wheel);
    };
    turn();
    QCOMPARE(slider->value(), radius);
    QCOMPARE(win().GetWorld().SightRadius, radius);
    QVERIFY(bar->value() > 0);
    const int scrolled = bar->value();
    slider->setFocus();
    QTRY_VERIFY(slider->hasFocus());
    turn();
    QVERIFY(slider->value() != radius);
    QCOMPARE(win().GetWorld().SightRadius, slider->value());
    QCOMPARE(bar->value(), scrolled);
  }

  void smallScreenScrollsThePanelToEveryControl_data() {
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QPoint>("place");  // where the panel is put after start-up; (-1, -1) for nowhere
    QTest::newRow("1366 x 768") << QSize(1366, 768) << QPoint(-1, -1);
    QTest::newRow("1280 x 720") << QSize(1280, 720) << QPoint(-1, -1);
    // Where a large screen had it: the box must not reach below this one.
    QTest::newRow("1366 x 768, designed place") << QSize(1366, 768) << QPoint(24, 32);
    QTest::newRow("1280 x 720, dragged right and down") << QSize(1280, 720) << QPoint(700, 400);
    // A large screen with the panel dragged partly past its right and bottom edges.
    QTest::newRow("1920 x 1080, dragged right and down") << QSize(1920, 1080) << QPoint(1400, 600);
    QTest::newRow("1920 x 1080, dragged down") << QSize(1920, 1080) << QPoint(24, 500);
  }

  void smallScreenScrollsThePanelToEveryControl() {
    QFETCH(QSize, screen);
    QFETCH(QPoint, place);
    Open(screen);
    if (place.x() >= 0) panelModel().SetPosition(place.x(), place.y());
    auto* scroll = qobject_cast<QScrollArea*>(win().PanelHolder());
    QVERIFY(scroll);
    const QRect onScreen(QPoint(0, 0), screen);
    QVERIFY(onScreen.contains(scroll->geometry()));
    // The lowest and rightmost controls of the panel come into view, on the screen.
    for (const char* name : {"ButtonSaveImage", "ButtonOpenPopulation", "RadioGroupSound", "EditWealth"}) {
      QWidget* w = win().WidgetFor(name);
      QVERIFY(w);
      scroll->ensureWidgetVisible(w);
      const QRect inView(w->mapTo(scroll->viewport(), QPoint(0, 0)), w->size());
      QVERIFY2(scroll->viewport()->rect().contains(inView), name);
      QVERIFY2(onScreen.contains(QRect(w->mapTo(window_.get(), QPoint(0, 0)), w->size())), name);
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

  void f1ShowsTheHelpWithEveryTopicAndRule() {
    Open(QSize(1920, 1080));
    QVERIFY(!window_->findChild<HelpWindow*>());
    QTest::keyClick(native(), Qt::Key_F1);
    auto* help = window_->findChild<HelpWindow*>();
    QVERIFY(help);
    QVERIFY(help->isVisible());
    QCOMPARE(help->CurrentPage(), QString("start"));
    QStringList titles;
    for (int i = 0; i < help->Contents()->count(); ++i) titles << help->Contents()->item(i)->text();
    for (const char* topic : {"Getting started", "The spaces", "The colour schemes", "Gestures and keys",
                              "Measures", "Pictures", "Films", "Sessions and replays", "Command-line tools"})
      QVERIFY2(titles.contains(topic), topic);
    for (int rule = 0; rule < 23; ++rule) QVERIFY(help->ShowPage(QString("rule-%1").arg(rule)));
    QVERIFY(help->ShowPage("keys"));
    const QString keys = help->Page()->toPlainText();
    QVERIFY(keys.contains("never move a panel control"));
    // The arrows colour agent 0 by direction, and three ctrl-clicks place obstacles before the fourth clears
    // them.
    for (const char* fact :
         {"Left red", "Up cyan", "Down magenta", "Right green", "the 4th removes them all"})
      QVERIFY2(keys.contains(fact), fact);
    // A link on a page opens the page it names.
    QVERIFY(help->ShowPage("rules"));
    emit help->Page()->anchorClicked(QUrl("page:rule-12"));
    QCOMPARE(help->CurrentPage(), QString("rule-12"));
  }

  // Each rule's page shows the program's own picture of that rule's flock: drawn,
  // not blank, and different from rule to rule.
  void rulePagesShowTheirRulesPicture() {
    Open(QSize(1920, 1080));
    auto* help = qobject_cast<HelpWindow*>(win().ShowHelp());
    QVERIFY(help);
    std::vector<QImage> seen;
    for (int rule : {2, 10, 18}) {
      QVERIFY(help->ShowPage(QString("rule-%1").arg(rule)));
      QVERIFY(help->Page()->toHtml().contains(RulePictureName(rule)));
      const QImage picture = help->Page()
                                 ->document()
                                 ->resource(QTextDocument::ImageResource, QUrl(RulePictureName(rule)))
                                 .value<QImage>();
      QVERIFY(!picture.isNull());
      QCOMPARE(picture.width(), 560);
      int lit = 0;
      for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) lit += qGray(picture.pixel(x, y)) > 40;
      QVERIFY2(lit > 200, qPrintable(QString("rule %1: %2 lit pixels").arg(rule).arg(lit)));
      for (const QImage& other : seen) QVERIFY(other != picture);
      seen.push_back(picture);
    }
  }

  // Every rule's picture is its own, and what the flocking rules' pages promise is there to be seen, by the
  // measures of the picture's own run: a flock lined up, clumps closer than an even spread, colours only
  // where they show.
  void rulePicturesShowWhatTheirPagesPromise() {
    std::vector<QImage> pictures;
    std::vector<Measures> measured(23);
    for (int rule = 0; rule < 23; ++rule) {
      pictures.push_back(RulePicture(rule, 280, &measured[static_cast<size_t>(rule)]));
      const Measures& m = measured[static_cast<size_t>(rule)];
      qInfo("rule %d: polarization %.3f, local alignment %.3f, nearest %.2f, groups %d, largest %.2f", rule,
            m.Polarization, m.LocalAlignment, m.NearestMean, m.Groups, m.LargestGroupShare);
      for (int other = 0; other < rule; ++other)
        QVERIFY2(pictures[static_cast<size_t>(other)] != pictures.back(),
                 qPrintable(QString("rules %1 and %2 have the same picture").arg(other).arg(rule)));
      QVERIFY(RulePictureCaption(rule).contains("after"));
    }
    // "A flock: neighbours line up and move together."
    QVERIFY2(measured[2].Polarization > 0.9, qPrintable(QString::number(measured[2].Polarization)));
    QVERIFY(measured[2].LocalAlignment > 0.95);
    // "Soon only a few headings are left" under rule 1: far more order than rule 0's straight, random paths.
    QVERIFY(measured[1].LocalAlignment > measured[0].LocalAlignment + 0.3);
    // "Tight clumps and pairs" (8) against "spread out evenly" (9).
    QVERIFY(measured[8].NearestMean * 3 < measured[9].NearestMean);
    // The caption names the colour scheme chosen for the rule.
    QVERIFY(RulePictureCaption(5).contains("0 Assigned by User"));
  }

  void helpAndMeasuresCloseWithEscOrClose_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("byEsc");
    QTest::newRow("help, Esc") << "help" << true;
    QTest::newRow("help, Close") << "help" << false;
    QTest::newRow("measures, Esc") << "measures" << true;
    QTest::newRow("measures, Close") << "measures" << false;
  }

  void helpAndMeasuresCloseWithEscOrClose() {
    QFETCH(QString, window);
    QFETCH(bool, byEsc);
    Open(QSize(1920, 1080));
    QWidget* shown = window == "help" ? win().ShowHelp() : static_cast<QWidget*>(win().ShowMeasures());
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    // Shown windows take the keyboard themselves, with or without a window manager.
    QVERIFY(QTest::qWaitForWindowActive(shown));
    if (byEsc) {
      QTest::keyClick(shown->windowHandle(), Qt::Key_Escape);
    } else {
      auto* close = shown->findChild<QPushButton*>("CloseButton");
      QVERIFY(close);
      close->click();
    }
    QVERIFY(!shown->isVisible());
    // The main window stays, and shows the window again when asked.
    QVERIFY(win().isVisible());
    QCOMPARE(window == "help" ? win().ShowHelp() : static_cast<QWidget*>(win().ShowMeasures()), shown);
    QVERIFY(shown->isVisible());
  }

  void everyControlSaysWhatItDoes() {
    Open(QSize(1920, 1080));
    int seen = 0;
    for (Control* c : win().Form().Controls()) {
      QWidget* w = win().WidgetFor(c->Name());
      // Labels are the captions of the controls beside them.
      if (!w || c->Kind() == ControlKind::Label) continue;
      ++seen;
      const QString tip = w->toolTip().trimmed();
      QVERIFY2(!tip.isEmpty(), c->Name().c_str());
      // A tooltip made of the control's own name ("Shows the dir x", "follow three") tells nothing.
      QString words =
          QString::fromStdString(c->Name()).remove(QRegularExpression("^(Button|Edit|TrackBar|RadioGroup)"));
      QVERIFY2(!tip.startsWith("Shows the") && tip.compare(words, Qt::CaseInsensitive) != 0,
               c->Name().c_str());
      QVERIFY2(tip.split(' ').size() >= 3, c->Name().c_str());
    }
    QVERIFY(seen > 50);
    // Each rule's item says what that rule does, in words of its own.
    QSet<QString> ruleTips;
    for (QRadioButton* item : win().WidgetFor("RadioGroupRules")->findChildren<QRadioButton*>())
      ruleTips.insert(item->toolTip());
    QCOMPARE(ruleTips.size(), 23);
    QVERIFY(win().WidgetFor("EditFocus")->toolTip().contains("focus"));
    // Symbol-only and keyed controls name their key.
    QVERIFY(win().WidgetFor("Panel1")->toolTip().contains("Ctrl+Q"));
    QVERIFY(win().WidgetFor("ButtonRun")->toolTip().contains("Space"));
    QVERIFY(win().WidgetFor("ButtonSaveImage")->toolTip().contains("Ctrl+E"));
  }

  // The pop-up menu shows the keys that do what its items do.
  void popupMenuShowsTheKeys() {
    Open(QSize(1920, 1080));
    QMap<QString, QString> keys;
    for (QAction* a : win().PopupMenu()->actions()) keys[a->text()] = a->shortcut().toString();
    const QMap<QString, QString> expected = {{"Run", "Space"},
                                             {"Stop", "Space"},
                                             {"Step", "S"},
                                             {"Save Agents...", "Ctrl+S"},
                                             {"Save Picture...", "Ctrl+E"},
                                             {"Help", "F1"},
                                             {"Exit", "Ctrl+Q"}};
    for (auto it = expected.begin(); it != expected.end(); ++it) QCOMPARE(keys.value(it.key()), it.value());
    // The keys still act through the window's shortcuts, with the menu closed.
    const int32_t before = win().GetWorld().IterationCount;
    QTest::keyClick(native(), Qt::Key_S);
    QCOMPARE(win().GetWorld().IterationCount, before + 1);
  }

  // Each kind of change since the session was last saved or opened, and none.
  void quitAsksWhenTheSessionChanged_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("asked");
    QTest::newRow("fresh world") << "none" << false;
    QTest::newRow("a step") << "step" << true;
    QTest::newRow("a rule, no step") << "rule" << true;
    QTest::newRow("an obstacle, no step") << "obstacle" << true;
    QTest::newRow("a slider, no step") << "slider" << true;
    QTest::newRow("stepped, then saved") << "step save" << false;
    QTest::newRow("saved, then a rule") << "save rule" << true;
    QTest::newRow("opened") << "open" << false;
    QTest::newRow("opened, then a step") << "open step" << true;
  }

  void quitAsksWhenTheSessionChanged() {
    QFETCH(QString, change);
    QFETCH(bool, asked);
    Open(QSize(1920, 1080));
    QTemporaryDir dir;
    const std::string session = dir.filePath("s.json").toStdString();
    Controller& form = win().Form();
    for (const QString& what : change.split(' ')) {
      if (what == "step") form.ButtonStepClick();
      if (what == "rule") form.Radio("RadioGroupRules").SetItemIndex(9);
      if (what == "obstacle") form.PaintBox1MouseDown(12, 900, 700);
      if (what == "slider") form.Bar("TrackBarVariance").SetPosition(40);
      if (what == "save") QCOMPARE(form.SaveSession(session), std::string());
      if (what == "open") {
        // A session saved by another window of the same size and seed, after steps of its own.
        form.ButtonStepClick();
        QCOMPARE(form.SaveSession(session), std::string());
        form.ButtonStepClick();
        QCOMPARE(form.OpenSession(session), std::string());
      }
    }
    bool wasAsked = false;
    win().AskToQuit = [&](const QString&) {
      wasAsked = true;
      return QuitAnswer::Cancel;
    };
    QTest::keyClick(native(), Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(wasAsked, asked);
    QCOMPARE(win().Form().Closing(), !asked);
  }

  // A session saved from the quit question while a run went on, opened at the next start, quits without
  // asking.
  void sessionSavedDuringARunQuitsAtOnceWhenOpened() {
    QTemporaryDir dir;
    const QString session = dir.filePath("running.json");
    Open(QSize(1920, 1080));
    win().Form().ButtonStepClick();
    win().GetWorld().StopRequested = false;  // as while the run loop goes on
    QCOMPARE(win().Form().SaveSession(session.toStdString()), std::string());
    win().GetWorld().StopRequested = true;  // the quit ends the run
    CloseAndForget();

    window_ = std::make_unique<MainWindow>(platform_, QSize(1920, 1080), 1);
    QCOMPARE(win().Form().OpenSession(session.toStdString()), std::string());
    win().show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    win().GetWorld().StopRequested = true;
    bool asked = false;
    win().AskToQuit = [&](const QString&) {
      asked = true;
      return QuitAnswer::Cancel;
    };
    QTest::keyClick(native(), Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(!asked);
    QVERIFY(win().Form().Closing());
  }

  void quitFollowsTheAnswer_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("fileChosen");
    QTest::addColumn<bool>("closed");
    QTest::newRow("save session") << int(QuitAnswer::Save) << true << true;
    QTest::newRow("save session, dialog cancelled") << int(QuitAnswer::Save) << false << false;
    QTest::newRow("discard") << int(QuitAnswer::Discard) << false << true;
    QTest::newRow("cancel") << int(QuitAnswer::Cancel) << false << false;
  }

  void quitFollowsTheAnswer() {
    QFETCH(int, answer);
    QFETCH(bool, fileChosen);
    QFETCH(bool, closed);
    QTemporaryDir dir;
    const QString session = dir.filePath("quit.json");
    // Ctrl+Q, the red X and the window manager's close all ask the same way.
    for (int way = 0; way < 3; ++way) {
      Open(QSize(1920, 1080));
      win().Form().ButtonStepClick();
      int asked = 0;
      win().AskToQuit = [&](const QString&) {
        ++asked;
        return static_cast<QuitAnswer>(answer);
      };
      QFile::remove(session);
      QString seen;
      if (answer == int(QuitAnswer::Save)) AnswerNextDialog(&seen, fileChosen ? session : QString());
      if (way == 0) {
        QTest::keyClick(native(), Qt::Key_Q, Qt::ControlModifier);
      } else if (way == 1) {
        QWidget* x = win().WidgetFor("Panel1");
        QTest::mouseClick(native(), Qt::LeftButton, {}, x->mapTo(window_.get(), QPoint(5, 5)));
      } else {
        win().close();
      }
      QCOMPARE(asked, 1);
      QCOMPARE(!win().isVisible(), closed);
      QCOMPARE(win().Form().Closing(), closed);
      if (answer == int(QuitAnswer::Save)) {
        QCOMPARE(seen, QString("Save Session"));
        QCOMPARE(QFile::exists(session), fileChosen);
      }
      window_.reset();
      platform_.Attach(nullptr);
    }
  }

  // The question itself offers the three ways out, Esc being Cancel.
  void quitQuestionOffersSaveDiscardCancel() {
    Open(QSize(1920, 1080));
    QStringList texts;
    QTimer::singleShot(0, [&texts] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      for (QAbstractButton* b : box->buttons()) texts << b->text().remove('&');
      QTest::keyClick(box, Qt::Key_Escape);
    });
    QCOMPARE(AskSaveDiscardOrCancel(window_.get(), "changed"), QuitAnswer::Cancel);
    texts.sort();
    QCOMPARE(texts, (QStringList{"Cancel", "Discard", "Save Session..."}));
  }
};

}  // namespace swarm

QTEST_MAIN(swarm::DesktopTest)
#include "desktop_test.moc"
