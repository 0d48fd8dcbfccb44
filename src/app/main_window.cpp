#include "app/main_window.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>
#include <algorithm>

#include "app/display_widget.h"
#include "app/measures_window.h"
#include "app/midi_menu.h"
#include "app/panel_builder.h"
#include "app/qt_platform.h"
#include "ui/form_description.h"
#include "ui/gestures.h"

namespace swarm {

namespace {

// The shift state of a mouse event as the gestures read it. Qt reports the
// second press of a double-click as an event of its own type.
MouseState StateOf(const QMouseEvent& e) {
  MouseState s;
  const Qt::KeyboardModifiers mods = e.modifiers();
  const Qt::MouseButtons held = e.buttons();
  s.shift = mods.testFlag(Qt::ShiftModifier);
  s.alt = mods.testFlag(Qt::AltModifier);
  s.ctrl = mods.testFlag(Qt::ControlModifier);
  s.left = held.testFlag(Qt::LeftButton);
  s.right = held.testFlag(Qt::RightButton);
  s.middle = held.testFlag(Qt::MiddleButton);
  s.double_click = e.type() == QEvent::MouseButtonDblClick;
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

MainWindow::MainWindow(QtPlatform& platform, QSize screen, uint32_t seed)
    : QWidget(nullptr, Qt::FramelessWindowHint),
      world_(std::make_unique<World>()),
      bitmap_(std::make_unique<ImageCanvas>(screen.width(), screen.height())) {
  setWindowTitle(kProgramTitleQt());
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::black);
  pal.setColor(QPalette::WindowText, Qt::white);
  setPalette(pal);
  move(0, 0);
  resize(screen);

  platform.Attach(this);
  form_ = std::make_unique<TForm1>(*world_, *bitmap_, platform);

  display_ = new DisplayWidget(*world_, this);
  display_->setGeometry(0, 0, screen.width(), screen.height());
  display_->OnMousePress = [this](QMouseEvent* e) { DisplayMousePress(e); };
  display_->OnMouseMove = [this](QMouseEvent* e) { DisplayMouseMove(e); };
  display_->Source = [this]() -> const QImage& { return bitmap_->Image(); };
  widgets_ = BuildPanel(*form_, this);
  display_->SetCover(WidgetFor("GroupBoxControls"));
  // "N" hides the obstacles, which the display paints above the bitmap.
  if (Control* obstacles = form_->Find("RadioGroupObstacles")) {
    auto mirror = std::move(obstacles->OnModelChanged);
    obstacles->OnModelChanged = [this, mirror = std::move(mirror)] {
      if (mirror) mirror();
      display_->update();
    };
  }
  BuildPopupMenu();
  platform.BindTimers(*form_);

  form_->Start(screen.width(), screen.height(), seed);
}

MainWindow::~MainWindow() = default;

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
  popup_->addAction("");  // the menu's first item is an empty one
  popup_->addAction("Run", [this] { form_->Exit1Click(); });
  popup_->addAction("Step", [this] { form_->Run1Click(); });
  popup_->addAction("Stop", [this] { form_->Step1Click(); });
  popup_->addAction("Reset", [this] { form_->Reset1Click(); });
  popup_->addAction("Clear Screen", [this] { form_->ClearScreen1Click(); });
  popup_->addAction("Exit", [this] { form_->Exit2Click(); });
  QMenu* controls = popup_->addMenu("Controls");
  controls->addAction("Hidden", [this] { form_->Hidden1Click(); });
  QAction* visible = controls->addAction("Visible", [this] { form_->Visible1Click(); });
  QFont bold = visible->font();
  bold.setBold(true);
  visible->setFont(bold);
  AddMidiOutputMenu(popup_, *form_);
  popup_->addAction("Measures", [this] { ShowMeasures(); });
}

MeasuresWindow* MainWindow::ShowMeasures() {
  if (!measures_) {
    measures_ = new MeasuresWindow(*world_, this);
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
  form_->PaintBox1MouseDown(MouseStateCode(StateOf(*event)), at.x(), at.y());
}

void MainWindow::DisplayMouseMove(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  form_->PaintBox1MouseMove(at.x(), at.y());
}

void MainWindow::contextMenuEvent(QContextMenuEvent* event) {
  // Non-modal, so a run goes on while the menu is open.
  popup_->popup(event->globalPos());
  event->accept();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // Every key press of the window passes here once, before the focused control
  // gets it; the arrows steer agent 0 and the control still receives the key.
  if (watched == keysFrom_ && event->type() == QEvent::KeyPress) {
    const Key key = KeyOf(static_cast<QKeyEvent*>(event)->key());
    if (key != Key::Other) form_->FormKeyDown(key);
  }
  return QWidget::eventFilter(watched, event);
}

void MainWindow::BlankDisplayNow() { display_->Blank(); }

void MainWindow::BlitBitmap() { display_->Copy(bitmap_->Image()); }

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
  form_->FormShow();
}

void MainWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) form_->FormActivate();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // Ends any run loop before the window and its bitmap go away.
  form_->FormClose();
  event->accept();
}

}  // namespace swarm
