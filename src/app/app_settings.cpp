#include "app/app_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QRegularExpression>
#include <algorithm>

#include "music/midi_outputs.h"
#include "ui/controls.h"

namespace swarm {

QPoint KeptOnScreen(const QRect& panel, const QSize& screen) {
  // The top-left corner never leaves the screen, so the panel's top row (Run,
  // Step, Stop) and its left edge stay in reach, and the rest scrolls into view;
  // right and down it may go until only a grip is left to drag it back by.
  auto kept = [](int at, int size, int room) {
    const int grip = std::min(kPanelGrip, size);
    return std::clamp(at, 0, std::max(0, room - grip));
  };
  return {kept(panel.left(), panel.width(), screen.width()), kept(panel.top(), panel.height(), screen.height())};
}

void SavePanelPlace(QSettings& settings, const Control& panel) {
  settings.setValue("panel/position", QPoint(panel.Left, panel.Top));
  settings.setValue("panel/visible", panel.Visible());
}

void RestorePanelPlace(QSettings& settings, Control& panel, const QSize& panelSize, const QSize& screen) {
  const QVariant at = settings.value("panel/position");
  if (at.canConvert<QPoint>() && at.isValid()) {
    const QPoint p = KeptOnScreen(QRect(at.toPoint(), panelSize), screen);
    panel.SetPosition(p.x(), p.y());
  }
  const QVariant visible = settings.value("panel/visible");
  if (visible.isValid()) panel.SetVisible(visible.toBool());
}

namespace {
QString FolderKey(const QString& dialog) {
  // Titles hold spaces and dots; keys keep to letters.
  QString key;
  for (QChar c : dialog)
    if (c.isLetterOrNumber()) key += c;
  return "folders/" + key;
}
}  // namespace

QString LastFolder(QSettings& settings, const QString& dialog) {
  const QString folder = settings.value(FolderKey(dialog)).toString();
  return !folder.isEmpty() && QDir(folder).exists() ? folder : QString();
}

void RememberFolder(QSettings& settings, const QString& dialog, const QString& chosenFile) {
  settings.setValue(FolderKey(dialog), QFileInfo(chosenFile).absolutePath());
}

void RememberMidiOutput(QSettings& settings, const std::string& name) {
  settings.setValue("midi/output", QString::fromStdString(name));
}

std::string RememberedMidiOutputName(QSettings& settings) {
  return settings.value("midi/output").toString().toStdString();
}

namespace {
// A system port's name ends in the sequencer's client and port numbers ("... 128:0"),
// which a software synthesizer gets afresh each time it starts.
QString WithoutPortNumbers(const QString& name) {
  const QRegularExpression numbers(QStringLiteral("\\s+\\d+:\\d+$"));
  return QString(name).remove(numbers);
}
}  // namespace

int32_t RememberedMidiOutput(QSettings& settings, const MidiOutputList& outputs) {
  const QString wanted = QString::fromStdString(RememberedMidiOutputName(settings));
  if (wanted.isEmpty()) return 0;
  const auto find = [&](auto&& same) -> int32_t {
    for (size_t i = 0; i < outputs.Outputs.size(); ++i) {
      const MidiOutputInfo& info = outputs.Outputs[i];
      if (info.Available && same(QString::fromStdString(info.Name))) return static_cast<int32_t>(i);
    }
    return -1;
  };
  int32_t device = find([&](const QString& name) { return name == wanted; });
  if (device < 0) {
    const QString key = WithoutPortNumbers(wanted);
    device = find([&](const QString& name) { return WithoutPortNumbers(name) == key; });
  }
  return std::max(device, 0);
}

}  // namespace swarm
