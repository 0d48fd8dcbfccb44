// swarmsim: the interactive swarm simulation.
#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFont>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "app/display_widget.h"
#include "app/main_window.h"
#include "app/qt_platform.h"
#include "app/rate_report.h"
#include "app/version.h"
#include "io/number_text.h"
#include "sim/slots.h"

namespace {

// Tells whether a graphical session can be reached. A QT_QPA_PLATFORM value that does not begin
// with "xcb" or "wayland" counts as enough by itself. The checks compare only prefixes, so
// "wayland-egl" still needs a server. An empty or unset value falls through to the DISPLAY /
// WAYLAND_DISPLAY test, where an empty variable counts as unset.
bool HasDisplay() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform && *platform && std::strncmp(platform, "xcb", 3) != 0 &&
      std::strncmp(platform, "wayland", 7) != 0)
    return true;  // offscreen, vnc and the like need no display server
  const char* x = std::getenv("DISPLAY");
  const char* wl = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wl && *wl);
}

}  // namespace

int main(int argc, char** argv) {
  // The options are read before any application object exists: --help and --version
  // work without a display.
  QCoreApplication::setApplicationName("swarmsim");
  QCoreApplication::setApplicationVersion(swarm::kProgramVersion);
  QCommandLineParser parser;
  parser.setApplicationDescription(
      "Swarm Simulator: up to 700 agents (--max-agents: up to 1,000,000) moving under one of 23 rules in six kinds of space.\n"
      "Right-click the display for the pop-up menu (sessions, replays, the seed).\n"
      "The model (rules, scheduling, measures) is written down in docs/model.md.");
  // The returned options are kept so that isSet can test for them after parsing.
  const QCommandLineOption helpOption = parser.addHelpOption();
  const QCommandLineOption versionOption = parser.addVersionOption();
  const QCommandLineOption seedOption("seed",
                                      "Seed the generator with N (0..4294967295) instead of the clock.", "N");
  const QCommandLineOption sessionOption("session", "Start from a session file saved by \"Save Session...\".",
                                         "FILE");
  parser.addOption(seedOption);
  const QCommandLineOption maxAgentsOption(
      "max-agents",
      "The most agents the world takes, 3..1000000 (default 700): the population bar reaches N.", "N");
  parser.addOption(maxAgentsOption);
  const QCommandLineOption fpsOption(
      "fps",
      "Print once a second to standard error the frames the display presents, the steps the world makes and "
      "the iterations counted (a run counts two a step) per second.");
  parser.addOption(sessionOption);
  parser.addOption(fpsOption);
  // QCoreApplication::arguments() needs an application object, which does not exist yet, so the
  // list is built from argv, decoded in the local 8-bit encoding.
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  // An unknown option or an option missing its value ends with status 2, the same status used
  // below for bad values and stray arguments.
  if (!parser.parse(arguments)) {
    std::fprintf(stderr, "swarmsim: %s (see --help)\n", qPrintable(parser.errorText()));
    return 2;
  }
  if (parser.isSet(helpOption)) {
    // Without an application object the parser cannot know the program's name.
    std::printf("%s", qPrintable(parser.helpText().replace("<executable_name>", "swarmsim")));

    return 0;
  }
  if (parser.isSet(versionOption)) {
    std::printf("swarmsim %s (commit %s)\n", swarm::kProgramVersion, swarm::kProgramCommit);
    return 0;
  }
  if (!parser.positionalArguments().isEmpty()) {
    std::fprintf(stderr, "swarmsim: %s: unexpected argument (see --help)\n",
                 qPrintable(parser.positionalArguments().first()));
    return 2;
  }
  // Without --seed the clock's seconds, cut to 32 bits, seed the run, so two starts within one
  // second share a seed.
  uint32_t seed = static_cast<uint32_t>(std::time(nullptr));
  const bool fps = parser.isSet(fpsOption);
  if (parser.isSet(seedOption)) {
    const std::string text = parser.value(seedOption).toStdString();
    int64_t v = 0;
    // The value is read into an int64_t so that the whole 0..UINT32_MAX range fits. On failure the
    // message quotes the text as typed along with the allowed range.
    if (!swarm::ParseIntIn(text, 0, UINT32_MAX, &v)) {
      std::fprintf(stderr, "swarmsim: --seed %s: needs a whole number in %s\n", text.c_str(),
                   swarm::RangeText(0, UINT32_MAX).c_str());
      return 2;
    }
    seed = static_cast<uint32_t>(v);
  }
  int32_t maxAgents = swarm::kDefaultCapacity;
  if (parser.isSet(maxAgentsOption)) {
    const std::string text = parser.value(maxAgentsOption).toStdString();
    int64_t v = 0;
    // The bounds come from the capacity constants, so "2" or "1000001" is refused here before any
    // world is built.
    if (!swarm::ParseIntIn(text, swarm::kMinCapacity, swarm::kMaxCapacity, &v)) {
      std::fprintf(stderr, "swarmsim: --max-agents %s: needs a whole number in %s\n", text.c_str(),
                   swarm::RangeText(swarm::kMinCapacity, swarm::kMaxCapacity).c_str());
      return 2;
    }
    maxAgents = static_cast<int32_t>(v);
  }
  // The display is checked only after every option has been validated, so a bad option is reported
  // with status 2 even without a display. A missing display gives status 1.
  if (!HasDisplay()) {
    std::fprintf(stderr,
                 "swarmsim: no graphical display found (DISPLAY is not set); run it in a desktop session, "
                 "or under a virtual one: xvfb-run -s '-screen 0 1920x1080x24' build/swarmsim\n");
    return 1;
  }
  // The QApplication is constructed only after the display check, because it cannot start its
  // windowing platform without one.
  QApplication app(argc, argv);
  // Settings live in ~/.config/swarmsim/swarmsim.conf.
  QApplication::setOrganizationName("swarmsim");
  QApplication::setApplicationName("swarmsim");
  QApplication::setApplicationVersion(SWARM_VERSION);
  QApplication::setApplicationDisplayName("Swarm Simulator");
  QApplication::setFont(swarm::MainWindow::BaseFont());

  // The primary screen's full size sets both the window and the off-screen bitmap it paints into.
  const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
  swarm::QtPlatform platform;
  swarm::MainWindow window(platform, screen, seed, maxAgents);
  if (parser.isSet(sessionOption)) {
    const std::string path = parser.value(sessionOption).toStdString();
    // OpenSession returns an empty string on success and otherwise the reason, which is printed
    // and also shown in a box.
    if (const std::string why = window.Form().OpenSession(path); !why.empty()) {
      const std::string message = "--session " + path + ": " + why;
      std::fprintf(stderr, "swarmsim: %s\n", message.c_str());
      // Started from a menu there is no terminal to read: the reason is shown as well.
      QMessageBox::critical(nullptr, QApplication::applicationDisplayName(),
                            QStringLiteral("The program cannot start with that session.\n\n%1")
                                .arg(QString::fromStdString(message)));
      platform.Attach(nullptr);
      return 2;
    }
  }
  window.show();
  window.activateWindow();
  // The frame rate, measured over each second of wall time.
  // With it, the steps and the share of one core the program used: a rate
  // below the screen's with the core not full means other programs had it.
  QTimer fpsTimer;
  QElapsedTimer fpsClock;
  // std::clock counts the process's processor time, so this gives CPU seconds, not wall time.
  auto cpuNow = [] { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; };
  // A first sample is taken before the timer starts, so the first printed line covers the first
  // second.
  swarm::RateSample fpsLast = swarm::TakeRateSample(window, cpuNow());
  if (fps) {
    QObject::connect(&fpsTimer, &QTimer::timeout, [&] {
      const swarm::RateSample now = swarm::TakeRateSample(window, cpuNow());
      // restart() returns the milliseconds actually elapsed and starts the count again, so the
      // rates use the true interval, for example 1.02 s, rather than the nominal 1000 ms.
      const double seconds = static_cast<double>(fpsClock.restart()) / 1000.0;
      if (const QString line = swarm::RateLine(fpsLast, now, seconds); !line.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(line));
      // The newest sample becomes the baseline, so each line covers exactly one interval.
      fpsLast = now;
    });
    fpsClock.start();
    fpsTimer.start(1000);
  }
  const int status = app.exec();
  platform.Attach(nullptr);
  return status;
}
