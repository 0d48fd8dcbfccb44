#include "app/main_window.h"

#include <QCloseEvent>
#include <QEvent>
#include <QMouseEvent>

#include "app/display_widget.h"
#include "app/midi_menu.h"
#include "app/panel_builder.h"
#include "app/qt_platform.h"
#include "ui/form_description.h"

namespace swarm {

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
  widgets_ = BuildPanel(*form_, this);
  BuildPopupMenu();
  platform.BindTimers(*form_);

  form_->Start(screen.width(), screen.height(), seed);
}

MainWindow::~MainWindow() = default;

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
}

void MainWindow::DisplayMousePress(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    // Non-modal, so a run goes on while the menu is open.
    popup_->popup(event->globalPosition().toPoint());
    return;
  }
  if (event->button() == Qt::MiddleButton && event->modifiers() == Qt::NoModifier) {
    Control* panel = form_->Find("GroupBoxControls");
    panel->SetVisible(!panel->Visible());
  }
  BlitBitmap();
}

void MainWindow::BlankDisplayNow() { display_->Blank(); }

void MainWindow::BlitBitmap() { display_->Copy(bitmap_->Image()); }

void MainWindow::DrawMeasureLine(int32_t y, int32_t width) { display_->DrawLine(y, width); }

void MainWindow::FocusControl(const std::string& control) {
  if (QWidget* w = WidgetFor(control)) w->setFocus();
}

void MainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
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
