// swarmsim: the interactive swarm simulation.
#include <QApplication>
#include <QCommandLineParser>
#include <QFont>
#include <QScreen>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "app/main_window.h"
#include "app/qt_platform.h"
#include "app/version.h"
#include "io/number_text.h"

namespace {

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
      "Swarm Simulator: up to 700 agents moving under one of 23 rules in six kinds of space.\n"
      "Right-click the display for the pop-up menu (sessions, replays, the seed).");
  const QCommandLineOption helpOption = parser.addHelpOption();
  const QCommandLineOption versionOption = parser.addVersionOption();
  const QCommandLineOption seedOption("seed", "Seed the generator with N (0..4294967295) instead of the clock.", "N");
  const QCommandLineOption sessionOption("session", "Start from a session file saved by \"Save Session...\".",
                                         "FILE");
  parser.addOption(seedOption);
  parser.addOption(sessionOption);
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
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
    std::printf("swarmsim %s\n", swarm::kProgramVersion);
    return 0;
  }
  if (!parser.positionalArguments().isEmpty()) {
    std::fprintf(stderr, "swarmsim: %s: unexpected argument (see --help)\n",
                 qPrintable(parser.positionalArguments().first()));
    return 2;
  }
  uint32_t seed = static_cast<uint32_t>(std::time(nullptr));
  if (parser.isSet(seedOption)) {
    const std::string text = parser.value(seedOption).toStdString();
    int64_t v = 0;
    if (!swarm::ParseIntIn(text, 0, UINT32_MAX, &v)) {
      std::fprintf(stderr, "swarmsim: --seed %s: needs a whole number in %s\n", text.c_str(),
                   swarm::RangeText(0, UINT32_MAX).c_str());
      return 2;
    }
    seed = static_cast<uint32_t>(v);
  }
  if (!HasDisplay()) {
    std::fprintf(stderr,
                 "swarmsim: no graphical display found (DISPLAY is not set); run it in a desktop session, "
                 "or under a virtual one: xvfb-run -s '-screen 0 1920x1080x24' build/swarmsim\n");
    return 1;
  }
  QApplication app(argc, argv);
  // Settings live in ~/.config/swarmsim/swarmsim.conf.
  QApplication::setOrganizationName("swarmsim");
  QApplication::setApplicationName("swarmsim");
  QApplication::setApplicationVersion(SWARM_VERSION);
  QApplication::setApplicationDisplayName("Swarm Simulator");
  QApplication::setFont(swarm::MainWindow::BaseFont());

  const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
  swarm::QtPlatform platform;
  swarm::MainWindow window(platform, screen, seed);
  if (parser.isSet(sessionOption)) {
    const std::string path = parser.value(sessionOption).toStdString();
    if (const std::string why = window.Form().OpenSession(path); !why.empty()) {
      std::fprintf(stderr, "swarmsim: --session %s: %s\n", path.c_str(), why.c_str());
      platform.Attach(nullptr);
      return 2;
    }
  }
  window.show();
  window.activateWindow();
  const int status = app.exec();
  platform.Attach(nullptr);
  return status;
}
