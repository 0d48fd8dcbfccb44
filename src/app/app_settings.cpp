#include "app/app_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <algorithm>

#include "ui/controls.h"

namespace swarm {

QPoint KeptOnScreen(const QRect& panel, const QSize& screen) {
  auto kept = [](int at, int size, int room) {
    const int grip = std::min(kPanelGrip, size);
    return std::clamp(at, grip - size, std::max(grip - size, room - grip));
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

}  // namespace swarm
