#include "app/midi_menu.h"

#include <QAction>
#include <QActionGroup>
#include <QFontMetrics>

#include "music/midi_outputs.h"
#include "ui/form.h"

namespace swarm {

namespace {

constexpr int kMaxItemWidth = 560;  // pixels; a longer reason is cut here and shown whole as a tooltip

// One line of the submenu: the output's name, and why it gives no sound when it does not.
QString ItemText(const QMenu* menu, const std::string& name, const std::string& problem) {
  QString text = QString::fromStdString(name);
  if (!problem.empty()) text += QString::fromUtf8(" \u2014 ") + QString::fromStdString(problem);
  return menu->fontMetrics().elidedText(text, Qt::ElideRight, kMaxItemWidth);
}

// Fills the submenu afresh: ports come and go while the program runs.
void FillMidiMenu(QMenu* menu, TForm1& form) {
  for (QActionGroup* old : menu->findChildren<QActionGroup*>(Qt::FindDirectChildrenOnly)) delete old;
  menu->clear();
  const MidiOutputList list = ListMidiOutputs();
  const int32_t current = form.world().MidiDevice;
  auto* group = new QActionGroup(menu);
  group->setExclusive(true);
  for (size_t i = 0; i < list.Outputs.size(); ++i) {
    const MidiOutputInfo& info = list.Outputs[i];
    const auto device = static_cast<int32_t>(i);
    // The output in use tells its own trouble (an audio device is only tried on opening).
    std::string problem = info.Problem;
    if (device == current && problem.empty()) problem = form.MidiProblem();
    QAction* action = menu->addAction(ItemText(menu, info.Name, problem));
    action->setCheckable(true);
    action->setChecked(device == current);
    action->setEnabled(info.Available);
    if (!problem.empty()) action->setToolTip(QString::fromStdString(problem));
    group->addAction(action);
    QObject::connect(action, &QAction::triggered, [&form, device] { form.SelectMidiOutput(device); });
  }
  if (!list.PortsProblem.empty()) {
    const std::string text = "System MIDI ports: " + list.PortsProblem;
    QAction* note = menu->addAction(ItemText(menu, text, {}));
    note->setToolTip(QString::fromStdString(text));
    note->setEnabled(false);
  } else if (list.Outputs.size() <= 1) {
    menu->addAction("No system MIDI ports")->setEnabled(false);
  }
}

}  // namespace

void AddMidiOutputMenu(QMenu* popup, TForm1& form) {
  QMenu* menu = popup->addMenu("MIDI Output");
  menu->setToolTipsVisible(true);
  FillMidiMenu(menu, form);
  QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, &form] { FillMidiMenu(menu, form); });
}

}  // namespace swarm
