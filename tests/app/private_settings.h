// Window tests keep their settings in a folder of their own, so a panel position or
// MIDI output a user stored never changes what they see, and they see the window's font.
#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QSettings>
#include <QString>

#include "app/main_window.h"

namespace swarm {

inline void UsePrivateSettings(const QString& folder) {
  QCoreApplication::setOrganizationName("swarmsim-test");
  QCoreApplication::setApplicationName("swarmsim-test");
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
  QApplication::setFont(MainWindow::BaseFont());
}

}  // namespace swarm
