/*
 * Shows Qt's own, non-native save dialog, starting in the folder LastFolder gives for this title
 * and offering name; only an accepted choice records the chosen file's folder under the title and
 * reports the selected filter.
 */
#include "app/save_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QSettings>

#include "app/app_settings.h"

namespace swarm {

QString AskSaveFile(QWidget* parent, const QString& title, const QString& name, const QString& filters,
                    QString* chosenFilter) {
  QFileDialog dialog(parent, title);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setNameFilter(filters);
  QSettings settings;
  if (const QString folder = LastFolder(settings, title); !folder.isEmpty()) dialog.setDirectory(folder);
  dialog.selectFile(name);
  // A cancel, or an accept with no file, returns empty before anything is remembered.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  const QString file = dialog.selectedFiles().first();
  RememberFolder(settings, title, file);
  if (chosenFilter) *chosenFilter = dialog.selectedNameFilter();
  return file;
}

}  // namespace swarm
