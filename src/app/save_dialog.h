// The save dialog of the window's own file choices (pictures, films, the
// Measures window's CSV and plot): it opens in the folder the same dialog
// chose from last time, remembered between runs by its title.
#pragma once

#include <QString>

class QWidget;

namespace swarm {

// The file chosen, or an empty string when cancelled. name is the file name
// offered; filters are Qt's ("PNG pictures (*.png);;..."); *chosenFilter gets
// the filter selected when asked for.
QString AskSaveFile(QWidget* parent, const QString& title, const QString& name, const QString& filters,
                    QString* chosenFilter = nullptr);

}  // namespace swarm
