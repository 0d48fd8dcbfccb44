// What the program remembers between runs: the panel's place and visibility,
// the last folder of each file dialog and the MIDI output.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>
#include <string>

class QSettings;

namespace swarm {

class Control;
struct MidiOutputList;

// Pixels of the panel that stay on the screen each way, so it can always be grabbed again.
constexpr int kPanelGrip = 48;

// The panel's top-left corner, moved only as far as needed to keep it on the
// screen and kPanelGrip pixels of the panel on it across and down.
QPoint KeptOnScreen(const QRect& panel, const QSize& screen);

void SavePanelPlace(QSettings& settings, const Control& panel);
// Puts the panel where it was last left, kept on this screen (it may be smaller
// than the last one); nothing changes when no place was saved.
void RestorePanelPlace(QSettings& settings, Control& panel, const QSize& panelSize, const QSize& screen);

// The folder a file dialog last chose from, empty the first time.
QString LastFolder(QSettings& settings, const QString& dialog);
void RememberFolder(QSettings& settings, const QString& dialog, const QString& chosenFile);

// The MIDI output chosen from the menu, kept by its name: system ports are numbered
// afresh on every run.
void RememberMidiOutput(QSettings& settings, const std::string& name);
// The device number of the remembered output among this run's outputs when it is
// still there and can be opened; otherwise 0, the built-in synthesizer.
int32_t RememberedMidiOutput(QSettings& settings, const MidiOutputList& outputs);
// The name of the remembered output, empty when none was chosen.
std::string RememberedMidiOutputName(QSettings& settings);

}  // namespace swarm
