#include "app/midi_menu.h"

#include <QAction>
#include <QActionGroup>
#include <QFontMetrics>
#include <QMessageBox>

#include "music/midi_outputs.h"
#include "ui/form.h"

namespace swarm {

namespace {

constexpr int kMaxNameWidth = 480;  // pixels; a longer port name is cut here and shown whole as a tooltip

QString NameText(const QMenu* menu, const std::string& name) {
  return menu->fontMetrics().elidedText(QString::fromStdString(name), Qt::ElideRight, kMaxNameWidth);
}

// The whole reason, in a box of its own: a menu item cannot hold a line that long.
// Not modal, so a run goes on behind it.
void ShowReason(QMenu* menu, const QString& what, const std::string& reason) {
  // Menus are windows of their own; the box belongs to the window they pop up over.
  QWidget* window = menu;
  while (qobject_cast<QMenu*>(window)) window = window->parentWidget();
  auto* box = new QMessageBox(QMessageBox::Information, "MIDI Output",
                              what + "\n\n" + QString::fromStdString(reason), QMessageBox::Ok, window);
  box->setObjectName("MidiReason");
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setTextInteractionFlags(Qt::TextSelectableByMouse);
  box->show();
}

void AddReasonEntry(QMenu* menu, const QString& entry, const QString& what, const std::string& reason) {
  QAction* why = menu->addAction(entry);
  why->setToolTip(QString::fromStdString(reason));
  QObject::connect(why, &QAction::triggered, menu, [menu, what, reason] { ShowReason(menu, what, reason); });
}

// Fills the submenu afresh: ports come and go while the program runs.
void FillMidiMenu(QMenu* menu, Controller& form, const MidiOutputList& list,
                  const std::function<void(const std::string&)>& chosen) {
  for (QActionGroup* old : menu->findChildren<QActionGroup*>(Qt::FindDirectChildrenOnly)) delete old;
  menu->clear();
  const int32_t current = form.MidiDevice();
  auto* group = new QActionGroup(menu);
  group->setExclusive(true);
  for (size_t i = 0; i < list.Outputs.size(); ++i) {
    const MidiOutputInfo& info = list.Outputs[i];
    const auto device = static_cast<int32_t>(i);
    // The output in use tells its own trouble (an audio device is only tried on opening).
    std::string problem = info.Problem;
    if (device == current && problem.empty()) problem = form.MidiProblem();
    const QString name = NameText(menu, info.Name);
    QAction* action = menu->addAction(problem.empty() ? name : name + " (no sound)");
    action->setCheckable(true);
    action->setChecked(device == current);
    action->setEnabled(info.Available);
    action->setToolTip(problem.empty() ? QString::fromStdString(info.Name) : QString::fromStdString(problem));
    group->addAction(action);
    QObject::connect(action, &QAction::triggered, [&form, chosen, device, name = info.Name] {
      form.Do("MidiOutput", {.Code = device});
      if (chosen) chosen(name);
    });
    if (!problem.empty()) {
      AddReasonEntry(menu, "    Why no sound?...", QString::fromStdString(info.Name) + ":", problem);
    }
  }
  if (!list.PortsProblem.empty()) {
    menu->addAction("No system MIDI ports")->setEnabled(false);
    AddReasonEntry(menu, "    Why no system MIDI ports?...", "System MIDI ports:", list.PortsProblem);
  } else if (list.Outputs.size() <= 1) {
    menu->addAction("No system MIDI ports")->setEnabled(false);
  }
}

}  // namespace

void AddMidiOutputMenu(QMenu* popup, Controller& form, std::function<MidiOutputList()> list,
                       std::function<void(const std::string& name)> chosen) {
  QMenu* menu = popup->addMenu("MIDI Output");
  menu->setObjectName("MidiOutputMenu");
  menu->setToolTipsVisible(true);
  auto fill = [menu, &form, list = std::move(list), chosen = std::move(chosen)] {
    FillMidiMenu(menu, form, list(), chosen);
  };
  fill();
  QObject::connect(menu, &QMenu::aboutToShow, menu, fill);
}

}  // namespace swarm
