// The one window: a borderless black window the size of the monitor, the
// display filling it and the control panel floating over it.
#pragma once

#include <QFont>
#include <QMenu>
#include <QWidget>
#include <functional>

class QLabel;
class QScrollArea;
#include <map>
#include <memory>
#include <string>

#include "qtcanvas/image_canvas.h"
#include "sim/world.h"
#include "ui/form.h"

namespace swarm {

class DisplayWidget;
class HelpWindow;

enum class QuitAnswer { Save, Discard, Cancel };
// The question before quitting with unsaved changes: Save Session..., Discard or Cancel.
QuitAnswer AskSaveDiscardOrCancel(QWidget* parent, const QString& question);

// Where Help opens on a screen: its wanted size, made smaller where the screen is, near the top right.
QRect HelpPlace(QSize wanted, const QRect& screen);

class MeasuresWindow;
class PictureAndFilm;
class QtPlatform;

class MainWindow : public QWidget {
  Q_OBJECT
 public:
  // maxAgents: the world's capacity (the population bar's top).
  MainWindow(QtPlatform& platform, QSize screen, uint32_t seed, int32_t maxAgents = kDefaultCapacity);
  ~MainWindow() override;

  Controller& Form() { return *form_; }
  World& GetWorld() { return *world_; }
  ImageCanvas& Bitmap() { return *bitmap_; }
  QWidget* WidgetFor(const std::string& control) const;
  QMenu* PopupMenu() const { return popup_; }
  // The "Measures" window, made the first time it is asked for.
  MeasuresWindow* ShowMeasures();
  // The base font of the window: a sans-serif 11 pixels high.
  static QFont BaseFont();
  DisplayWidget* Display() const { return display_; }
  PictureAndFilm& Pictures() { return *pictures_; }
  // "Seed N": the seed the run started from (or the opened session's), for menus and boxes.
  QString SeedText() const;
  uint32_t Seed() const { return form_->Seed(); }
  // "Rule 2 Average agents in sight, 300 agents, seed 7": what a saved plot is of.
  QString RunDescription() const;
  // What holds the panel on the window: a box cut at the screen's edges that scrolls when the panel reaches
  // past them.
  QWidget* PanelHolder() const;
  // The help page, made the first time it is asked for.
  QWidget* ShowHelp();
  void ShowAbout();
  // True when the program may end now: nothing runs and the session is as last
  // saved or opened, or the user saved it or said to discard it when asked.
  bool MayQuit();
  // Asks what to do with unsaved changes before quitting; replaceable so that tests answer it.
  std::function<QuitAnswer(const QString& question)> AskToQuit;
  // The screen is now of that size: the panel is kept where it can be reached.
  void ScreenChanged(QSize screen);
  // Writes what is remembered between runs.
  void SaveSettings();

  void BlankDisplayNow();
  void BlitBitmap();
  void DrawMeasureLine(int32_t y, int32_t width);
  void FocusControl(const std::string& control);

 protected:
  void showEvent(QShowEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  static QString kProgramTitleQt();
  void BuildPopupMenu();
  void AddSessionMenuItems();

  void DisplayMousePress(QMouseEvent* event);
  void DisplayMouseMove(QMouseEvent* event);
  void FitPanelToScreen(QSize screen);
  void KeepPanelOnScreen();
  // A note in the music box while music is on and the output makes no sound.
  void ShowSoundTrouble();
  // Every shortcut of the command table.
  void AddShortcuts();
  // Gives the form a command, as every menu item, shortcut and the red "X" do.
  void Deliver(const char* command, const CommandInput& in = {});
  // A menu item for the command, with its caption from the table.
  // The command's pop-up item (its own caption unless menuText), showing its key.
  QAction* AddCommand(QMenu* menu, const char* command, const char* menuText = "");
  void RestoreSettings();
  // A line of help over the display's corner.
  QLabel* MakeHint(const char* name, const QString& text);
  // While the panel is hidden and has never been brought back, how to bring it back.
  void ShowHints();
  // On the first start, the keys to begin with, until the first key or click.
  void ShowFirstStartHint();
  void FirstInputSeen();
  // The device number of the MIDI output chosen in an earlier run, or 0.
  int32_t RememberedMidiOutputNow();
  void QuitAfterAsking();

  std::unique_ptr<World> world_;
  std::unique_ptr<ImageCanvas> bitmap_;
  std::unique_ptr<Controller> form_;
  DisplayWidget* display_ = nullptr;
  QMenu* popup_ = nullptr;
  MeasuresWindow* measures_ = nullptr;
  std::unique_ptr<PictureAndFilm> pictures_;  // "Save Picture..." and "Record"
  std::map<std::string, QWidget*> widgets_;
  QWindow* keysFrom_ = nullptr;         // the native window whose key presses steer agent 0
  QScrollArea* panelScroll_ = nullptr;  // the box the panel scrolls in
  QSize panelSize_;                     // the panel's designed size
  HelpWindow* help_ = nullptr;
  QLabel* panelHint_ = nullptr;  // "the controls are hidden: ..."
  QLabel* firstHint_ = nullptr;  // "F1 for help, Space to run ..."
  QtPlatform* platform_ = nullptr;
  QSize screen_;
  uint32_t seed_ = 0;
  bool quitConfirmed_ = false;
  bool sessionNoted_ = false;  // the first showing's session is taken as the saved one
  bool watchingKeys_ = false;  // the application-wide key watch is installed
};

}  // namespace swarm
