#include "app/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QShortcut>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdio>

#include "app/app_settings.h"
#include "app/display_widget.h"
#include "app/help_texts.h"
#include "app/help_window.h"
#include "app/measures_window.h"
#include "app/midi_menu.h"
#include "app/panel_builder.h"
#include "app/panel_scroll.h"
#include "app/panel_widgets.h"
#include "app/picture_film.h"
#include "app/qt_platform.h"
#include "app/version.h"
#include "ui/form_description.h"
#include "ui/gestures.h"
#include "ui/provenance.h"

namespace swarm {

namespace {

// The shift state of a mouse event as the gestures read it. Qt reports the
// second press of a double-click as an event of its own type.
MouseState StateOf(const QMouseEvent& e) {
  MouseState s;
  const Qt::KeyboardModifiers mods = e.modifiers();
  const Qt::MouseButtons held = e.buttons();
  s.Shift = mods.testFlag(Qt::ShiftModifier);
  s.Alt = mods.testFlag(Qt::AltModifier);
  s.Ctrl = mods.testFlag(Qt::ControlModifier);
  s.Left = held.testFlag(Qt::LeftButton);
  s.Right = held.testFlag(Qt::RightButton);
  s.Middle = held.testFlag(Qt::MiddleButton);
  s.DoubleClick = e.type() == QEvent::MouseButtonDblClick;
  return s;
}

Key KeyOf(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Left:
      return Key::Left;
    case Qt::Key_Right:
      return Key::Right;
    case Qt::Key_Up:
      return Key::Up;
    case Qt::Key_Down:
      return Key::Down;
    default:
      return Key::Other;
  }
}

}  // namespace

QRect HelpPlace(QSize wanted, const QRect& screen) {
  // The window manager's frame and title take some room above and around.
  constexpr int kMargin = 40, kFromTop = 60;
  const QSize size =
      wanted.boundedTo(QSize(screen.width() - 2 * kMargin, screen.height() - kFromTop - kMargin));
  const int left = std::max(screen.left(), screen.right() - size.width() - kFromTop);
  const int top = screen.top() + std::min(kFromTop, std::max(0, screen.height() - size.height() - kMargin));
  return {QPoint(left, top), size};
}

MainWindow::MainWindow(QtPlatform& platform, QSize screen, uint32_t seed, int32_t maxAgents)
    : QWidget(nullptr, Qt::FramelessWindowHint),
      world_(std::make_unique<World>(maxAgents)),
      bitmap_(std::make_unique<ImageCanvas>(screen.width(), screen.height())),
      platform_(&platform),
      seed_(seed) {
  setWindowTitle(kProgramTitleQt());
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::black);
  pal.setColor(QPalette::WindowText, Qt::white);
  setPalette(pal);
  move(0, 0);
  resize(screen);

  platform.Attach(this);
  form_ = std::make_unique<Controller>(*world_, *bitmap_, platform);

  display_ = new DisplayWidget(*world_, this);
  display_->setGeometry(0, 0, screen.width(), screen.height());
  display_->OnMousePress = [this](QMouseEvent* e) { DisplayMousePress(e); };
  display_->OnMouseMove = [this](QMouseEvent* e) { DisplayMouseMove(e); };
  display_->Source = [this]() -> const QImage& { return bitmap_->Image(); };
  widgets_ = BuildPanel(*form_, this);
  // "N" hides the obstacles, which the display paints above the bitmap.
  {
    Control& obstacles = form_->Ui().RadioGroupObstacles;
    auto mirror = std::move(obstacles.OnModelChanged);
    obstacles.OnModelChanged = [this, mirror = std::move(mirror)] {
      if (mirror) mirror();
      display_->update();
    };
  }
  pictures_ = std::make_unique<PictureAndFilm>(*world_, *bitmap_, this);
  pictures_->StepsMade = [this] { return form_->StepsMade(); };
  for (Control* c : form_->Controls()) {
    if (QWidget* w = WidgetFor(c->Name())) {
      w->setToolTip(ToolTipFor(*c));
      w->setProperty("purpose", w->toolTip());
    }
  }
  // Each rule's own item says what that rule does.
  if (QWidget* rules = WidgetFor("RadioGroupRules")) {
    const QList<QRadioButton*> items = rules->findChildren<QRadioButton*>();
    for (int i = 0; i < items.size(); ++i) items[i]->setToolTip(RuleToolTip(i));
  }
  FitPanelToScreen(screen);
  // A screen that changes size (a new resolution, a monitor unplugged) keeps the panel on it.
  if (QScreen* primary = QGuiApplication::primaryScreen())
    connect(primary, &QScreen::geometryChanged, this, [this](const QRect& g) { ScreenChanged(g.size()); });
  ShowSoundTrouble();
  // The red "X" asks first, as "Exit" does, before the run loop is told to end.
  if (auto* x = qobject_cast<ClickLabel*>(WidgetFor("Panel1"))) x->OnClick = [this] { Deliver("Panel1"); };
  BuildPopupMenu();
  AddShortcuts();
  AskToQuit = [this](const QString& question) { return AskSaveDiscardOrCancel(this, question); };
  platform.BindTimers(*form_);

  // The output chosen in an earlier run is opened from the start, if it is still there.
  form_->SetMidiDeviceAtStart(RememberedMidiOutputNow());
  form_->Start(screen.width(), screen.height(), seed);
  RestoreSettings();
  ShowFirstStartHint();
}

QWidget* MainWindow::PanelHolder() const {
  return panelScroll_ ? static_cast<QWidget*>(panelScroll_) : WidgetFor("GroupBoxControls");
}

void MainWindow::FitPanelToScreen(QSize screen) {
  screen_ = screen;
  auto* frame = static_cast<PanelFrame*>(WidgetFor("GroupBoxControls"));
  Control& model = form_->Ui().GroupBoxControls;
  // The drag itself follows the pointer freely; the window keeps a grip of the panel on the screen.
  auto drag = std::move(frame->OnDragMove);
  frame->OnDragMove = [this, drag = std::move(drag)](int32_t x, int32_t y) {
    if (drag) drag(x, y);
    KeepPanelOnScreen();
  };
  const QRect designed = frame->geometry();
  panelSize_ = designed.size();
  // The panel keeps its designed layout inside a box that ends at the screen's
  // right and bottom edges wherever the panel is put (dragged, or where an
  // earlier run left it), and scrolls when the panel reaches past them.
  panelScroll_ = new QScrollArea(this);
  panelScroll_->setObjectName("PanelScroll");
  panelScroll_->setFrameShape(QFrame::NoFrame);
  panelScroll_->setWidget(frame);
  new WheelScrollsPanel(frame, panelScroll_);
  const int bar = panelScroll_->verticalScrollBar()->sizeHint().width();
  frame->move(0, 0);
  display_->SetCover(panelScroll_);
  model.OnModelChanged = [this, &model, bar] {
    const QPoint place(model.Left, model.Top);
    panelScroll_->setGeometry(QRect(place, PanelBoxSize(panelSize_, place, screen_, bar, kPanelGrip)));
    panelScroll_->setVisible(model.Visible());
    ShowHints();
  };
  // A screen smaller than the designed place allows starts with the panel moved up and left.
  const int left = std::max(0, std::min(designed.left(), screen.width() - designed.width() - bar));
  const int top = std::max(0, std::min(designed.top(), screen.height() - designed.height()));
  model.SetPosition(left, top);
  if (model.OnModelChanged) model.OnModelChanged();
  panelScroll_->show();
}

int32_t MainWindow::RememberedMidiOutputNow() {
  QSettings settings;
  const std::string wanted = RememberedMidiOutputName(settings);
  if (wanted.empty()) return 0;
  const MidiOutputList outputs = platform_->MidiOutputs();
  const int32_t device = RememberedMidiOutput(settings, outputs);
  if (device == 0 && !outputs.Outputs.empty() && outputs.Outputs[0].Name != wanted) {
    std::fprintf(stderr, "swarmsim: MIDI output \"%s\" is not there now; using \"%s\"\n", wanted.c_str(),
                 outputs.Outputs[0].Name.c_str());
  }
  return device;
}

void MainWindow::ShowSoundTrouble() {
  // The note sits in the free room of " Agent Settings " right of the obstacles'
  // hint, just above the music box: inside the music box it would cover a control.
  QWidget* settingsBox = WidgetFor("GroupBox8");
  QWidget* hint = WidgetFor("Label12");
  QWidget* music = WidgetFor("GroupBox2");
  QWidget* colours = WidgetFor("GroupBox10");
  if (!settingsBox || !hint || !music || !colours) return;
  auto* note = new QLabel(settingsBox);
  note->setObjectName("LabelNoSound");
  const int left = hint->geometry().right() + 8;
  const int top = hint->geometry().top() - 10;
  note->setGeometry(left, top, colours->geometry().left() - 4 - left, music->geometry().top() - 2 - top);
  note->setWordWrap(true);
  note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  note->setStyleSheet("QLabel { color: #ffd040; background: transparent; font-weight: bold; }");
  note->hide();
  // The output is opened and tried by the music handlers; the note follows what they found.
  auto* poll = new QTimer(this);
  connect(poll, &QTimer::timeout, note, [this, note] {
    const std::string& problem = form_->MidiProblem();
    const bool silent = form_->world().MusicOn && !problem.empty();
    if (silent) {
      note->setText("Music is on but makes no sound (point here for why)");
      note->setToolTip(QString::fromStdString(problem));
    }
    note->setVisible(silent);
  });
  poll->start(500);
}

void MainWindow::KeepPanelOnScreen() {
  Control& model = form_->Ui().GroupBoxControls;
  const QRect at(QPoint(model.Left, model.Top), panelSize_);
  const QPoint kept = KeptOnScreen(at, screen_);
  if (kept != at.topLeft()) model.SetPosition(kept.x(), kept.y());
}

QLabel* MainWindow::MakeHint(const char* name, const QString& text) {
  auto* hint = new QLabel(text, this);
  hint->setObjectName(name);
  hint->setAutoFillBackground(true);
  hint->setStyleSheet("QLabel { color: #e8e8e8; background: #202020; padding: 4px 8px; }");
  hint->adjustSize();
  hint->hide();
  return hint;
}

void MainWindow::ShowHints() {
  const bool hidden = !form_->Ui().GroupBoxControls.Visible();
  if (!hidden) {
    if (panelHint_ && panelHint_->isVisible()) {
      QSettings().setValue("hints/panelShownAgain", true);
      panelHint_->hide();
    }
    return;
  }
  if (!QSettings().value("hints/panelShownAgain").toBool()) {
    if (!panelHint_)
      panelHint_ = MakeHint("PanelHiddenHint",
                            "The controls are hidden: wheel-click the display, or right-click it and choose "
                            "Controls > Visible, to show them.");
    panelHint_->move(8, screen_.height() - panelHint_->height() - 8);
    panelHint_->show();
    panelHint_->raise();
  } else if (panelHint_) {
    panelHint_->hide();
  }
}

void MainWindow::ShowFirstStartHint() {
  QSettings settings;
  if (settings.value("hints/firstStartSeen").toBool()) return;
  firstHint_ = MakeHint("FirstStartHint", "F1 for help, Space to run, right-click the display for the menu.");
  firstHint_->move((screen_.width() - firstHint_->width()) / 2, screen_.height() - firstHint_->height() - 40);
  firstHint_->show();
  firstHint_->raise();
}

void MainWindow::FirstInputSeen() {
  if (!firstHint_ || !firstHint_->isVisible()) return;
  firstHint_->hide();
  QSettings settings;
  settings.setValue("hints/firstStartSeen", true);
}

void MainWindow::ScreenChanged(QSize screen) {
  if (screen.isEmpty()) return;
  screen_ = screen;
  KeepPanelOnScreen();
  Control& model = form_->Ui().GroupBoxControls;
  if (model.OnModelChanged) model.OnModelChanged();
}

void MainWindow::AddShortcuts() {
  for (const CommandRow& row : CommandTable()) {
    if (!*row.Shortcut) continue;
    auto* shortcut = new QShortcut(QKeySequence(QString::fromLatin1(row.Shortcut)), this);
    connect(shortcut, &QShortcut::activated, this, [this, name = row.Name] { Deliver(name); });
  }
  // Help changes nothing in the world: it is the window's own.
  auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
  connect(help, &QShortcut::activated, this, [this] { ShowHelp(); });
}

void MainWindow::Deliver(const char* command, const CommandInput& in) {
  // Exit asks first, wherever it comes from (the red "X", the pop-up, Ctrl+Q).
  if (std::string_view(command) == "Panel1" && !MayQuit()) return;
  form_->Do(command, in);
}

// The menu shows the key of the window's shortcut that does the same; the key
// acts through that shortcut, the item's own only while the menu has the focus.
static void ShowKey(QAction* action, const QKeySequence& key) {
  action->setShortcut(key);
  action->setShortcutContext(Qt::WidgetShortcut);
}

QAction* MainWindow::AddCommand(QMenu* menu, const char* command, const char* menuText) {
  const CommandRow* row = FindCommand(command);
  QAction* action =
      menu->addAction(QString::fromUtf8(*menuText ? menuText : row->Menu), [this, command] { Deliver(command); });
  // Run and Stop are both what Space does, as the moment asks.
  const std::string_view name = command;
  const char* key = name == "ButtonRun" || name == "ButtonStop" ? "Space" : row->Shortcut;
  if (*key) ShowKey(action, QKeySequence(QString::fromLatin1(key)));
  return action;
}

bool MainWindow::MayQuit() {
  if (quitConfirmed_) return true;
  QString question;
  if (form_->Running()) {
    question = "A run is going on; what it has done since the last save would be lost.";
  } else if (form_->ChangedSinceSave()) {
    question = "The world has changed since the session was last saved or opened.";
  } else {
    return true;
  }
  const QuitAnswer answer = AskToQuit ? AskToQuit(question) : QuitAnswer::Cancel;
  if (answer == QuitAnswer::Save) {
    Deliver("SaveSession1");
    // A cancelled or failed save leaves the window open.
    quitConfirmed_ = !form_->ChangedSinceSave();
  } else {
    quitConfirmed_ = answer == QuitAnswer::Discard;
  }
  return quitConfirmed_;
}

QuitAnswer AskSaveDiscardOrCancel(QWidget* parent, const QString& question) {
  QMessageBox box(QMessageBox::Question, QApplication::applicationDisplayName(), question,
                  QMessageBox::NoButton, parent);
  box.setInformativeText("Save the session before quitting?");
  box.setObjectName("QuitQuestion");
  QPushButton* save = box.addButton("&Save Session...", QMessageBox::AcceptRole);
  QPushButton* discard = box.addButton("&Discard", QMessageBox::DestructiveRole);
  QPushButton* cancel = box.addButton(QMessageBox::Cancel);
  box.setDefaultButton(save);
  box.setEscapeButton(cancel);
  box.exec();
  if (box.clickedButton() == save) return QuitAnswer::Save;
  if (box.clickedButton() == discard) return QuitAnswer::Discard;
  return QuitAnswer::Cancel;
}

// Exit goes through its command, which asks first.
void MainWindow::QuitAfterAsking() { Deliver("Panel1"); }

void MainWindow::RestoreSettings() {
  QSettings settings;
  Control& panel = form_->Ui().GroupBoxControls;
  RestorePanelPlace(settings, panel, panelSize_, screen_);
}

void MainWindow::SaveSettings() {
  QSettings settings;
  SavePanelPlace(settings, form_->Ui().GroupBoxControls);
  settings.sync();
}

QWidget* MainWindow::ShowHelp() {
  if (!help_) {
    help_ = new HelpWindow(this);
    // Whole on the screen, Close button included, on any screen down to 1280 x 720.
    const QRect room = HelpPlace(help_->size(), QRect(QPoint(0, 0), screen_));
    help_->resize(room.size());
    help_->move(room.topLeft());
  }
  help_->show();
  help_->raise();
  help_->activateWindow();
  return help_;
}

void MainWindow::ShowAbout() { QMessageBox::about(this, "About Swarm Simulator", AboutText(form_->Seed())); }

MainWindow::~MainWindow() {
  if (watchingKeys_) qApp->removeEventFilter(this);
}

QFont MainWindow::BaseFont() {
  // Tahoma where it is installed; else the narrowest sans-serif at hand, so that
  // captions laid out for Tahoma still fit their controls.
  QFont font;
  font.setFamilies({"Tahoma", "DejaVu Sans Condensed", "Liberation Sans", "DejaVu Sans"});
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(11);
  return font;
}

QString MainWindow::kProgramTitleQt() { return QString::fromUtf8(kProgramTitle); }

QWidget* MainWindow::WidgetFor(const std::string& control) const {
  auto it = widgets_.find(control);
  return it == widgets_.end() ? nullptr : it->second;
}


void MainWindow::BuildPopupMenu() {
  popup_ = new QMenu(this);
  // The menu's first row names the program; it does nothing, so it is shown as a title.
  QAction* title = popup_->addAction(kProgramTitleQt());
  title->setObjectName("MenuTitle");
  title->setEnabled(false);
  for (const char* command : {"ButtonRun", "ButtonStep", "ButtonStop", "Reset1", "ButtonClear", "Panel1"})
    AddCommand(popup_, command);
  QMenu* controls = popup_->addMenu("Controls");
  AddCommand(controls, "Hidden1");
  QAction* visible = AddCommand(controls, "Visible1");
  QFont bold = visible->font();
  bold.setBold(true);
  visible->setFont(bold);
  AddMidiOutputMenu(
      popup_, *form_, [this] { return platform_->MidiOutputs(); },
      [](const std::string& name) {
        QSettings settings;
        RememberMidiOutput(settings, name);
      });
  popup_->addAction("Measures", [this] { ShowMeasures(); });
  AddCommand(popup_, "ButtonSavePopulation", "Save Agents...");
  pictures_->AddMenuEntries(popup_);
  for (QAction* a : popup_->actions())
    if (a->text() == "Save Picture...") ShowKey(a, QKeySequence(Qt::CTRL | Qt::Key_E));
  AddSessionMenuItems();
  ShowKey(popup_->addAction("Help", [this] { ShowHelp(); }), QKeySequence(Qt::Key_F1));
  popup_->addAction("About", [this] { ShowAbout(); });
}

void MainWindow::AddSessionMenuItems() {
  popup_->addSeparator();
  for (const char* command : {"SaveSession1", "OpenSession1", "SaveReplay1"}) AddCommand(popup_, command);
  // The seed, shown where a user looks for it; an opened session brings its own.
  QAction* seed = popup_->addAction(SeedText());
  seed->setEnabled(false);
  connect(popup_, &QMenu::aboutToShow, seed, [this, seed] { seed->setText(SeedText()); });
}

QString MainWindow::RunDescription() const {
  const RadioGroup& rules = form_->Ui().RadioGroupRules;
  const int32_t rule = world_->RuleIndex;
  const QString name = rule >= 0 && rule < static_cast<int32_t>(rules.Items.size())
                           ? QString::fromStdString(rules.Items[static_cast<size_t>(rule)])
                           : QString::number(rule);
  return QStringLiteral("Rule %1, %2 agents, seed %3").arg(name).arg(world_->Population).arg(form_->Seed());
}

QString MainWindow::SeedText() const { return QStringLiteral("Seed %1").arg(form_->Seed()); }

MeasuresWindow* MainWindow::ShowMeasures() {
  if (!measures_) {
    measures_ = new MeasuresWindow(*world_, this);
    measures_->ProvenanceText = [this](int64_t lastStep) {
      RunOrigin origin = JournalOrigin(
          *form_, std::string("swarmsim ") + kProgramVersion + " (commit " + kProgramCommit + ")");
      origin.Steps = std::to_string(lastStep) + " at export";
      return CommentLines(ProvenanceFields(origin, *form_, *world_));
    };
    measures_->StepsMade = [this] { return form_->StepsMade(); };
    measures_->RunDescription = [this] { return RunDescription(); };
    measures_->move(std::max(0, width() - measures_->width() - 40), 40);
  }
  measures_->show();
  measures_->raise();
  measures_->activateWindow();
  return measures_;
}

void MainWindow::DisplayMousePress(QMouseEvent* event) {
  // The right button's pop-up comes through the context-menu event; the press
  // itself only selects a gesture by its exact code and ends with a blit.
  const QPoint at = event->position().toPoint();
  form_->Do("Gesture", {.Code = MouseStateCode(StateOf(*event)), .X = at.x(), .Y = at.y()});
}

void MainWindow::DisplayMouseMove(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  form_->Do("Cursor", {.X = at.x(), .Y = at.y()});
}

void MainWindow::contextMenuEvent(QContextMenuEvent* event) {
  // Non-modal, so a run goes on while the menu is open.
  popup_->popup(event->globalPos());
  event->accept();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // Without a window manager nothing gives the keyboard back when a dialog or
  // Help closes: the window takes it again, unless another of its windows did.
  // The first start's hint goes with the first key or click the user gives.
  if (firstHint_ && (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress))
    FirstInputSeen();
  if (event->type() == QEvent::Hide) {
    auto* gone = qobject_cast<QWidget*>(watched);
    if (gone && gone != this && gone->isWindow() && gone->windowType() != Qt::Popup &&
        gone->windowType() != Qt::ToolTip && isVisible()) {
      QTimer::singleShot(0, this, [this] {
        if (isVisible() && !QApplication::activeModalWidget() && !QApplication::activeWindow())
          activateWindow();
      });
    }
  }
  // Every key press of the window passes here once, before the focused control
  // gets it; the arrows steer agent 0 and go no further, so no panel control
  // moves with them. Tab and the other keys reach the control as usual.
  // The application-wide watch also stops the arrows that reach a control of
  // this window by another path (a line edit takes them as shortcut overrides).
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
    const Key key = KeyOf(static_cast<QKeyEvent*>(event)->key());
    if (key != Key::Other) {
      if (watched == keysFrom_ && event->type() == QEvent::KeyPress) {
        form_->Do("Key", {.Key = key});
        return true;
      }
      auto* widget = qobject_cast<QWidget*>(watched);
      if (widget && widget->window() == this) {
        if (event->type() == QEvent::ShortcutOverride) event->ignore();
        return event->type() == QEvent::KeyPress;
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

void MainWindow::BlankDisplayNow() { display_->Blank(); }

void MainWindow::BlitBitmap() {
  display_->Copy(bitmap_->Image());
  if (pictures_) pictures_->FrameShown();
}

void MainWindow::DrawMeasureLine(int32_t y, int32_t width) { display_->DrawLine(y, width); }

void MainWindow::FocusControl(const std::string& control) {
  if (QWidget* w = WidgetFor(control)) w->setFocus();
}

void MainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (QWindow* native = windowHandle(); native && native != keysFrom_) {
    if (keysFrom_) keysFrom_->removeEventFilter(this);
    keysFrom_ = native;
    keysFrom_->installEventFilter(this);
  }
  if (!watchingKeys_) {
    qApp->installEventFilter(this);
    watchingKeys_ = true;
  }
  form_->FormShow();
  // What the window shows first, or the session it was started with, is what quitting compares against.
  if (!sessionNoted_) {
    sessionNoted_ = true;
    form_->NoteSessionSaved();
  }
}

void MainWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) form_->FormActivate();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // The window manager's close asks like "Exit" does; then any run loop ends
  // before the window and its bitmap go away.
  if (!MayQuit()) {
    event->ignore();
    return;
  }
  SaveSettings();
  form_->FormClose();
  if (pictures_) pictures_->StopRecording();
  event->accept();
}

}  // namespace swarm
