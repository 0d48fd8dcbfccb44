// swarmsim: the interactive swarm simulation.
#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "app/display_widget.h"
#include "app/main_window.h"
#include "app/qt_platform.h"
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
  uint32_t seed = static_cast<uint32_t>(std::time(nullptr));
  bool fps = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--seed") == 0) {
      int64_t v = 0;
      if (i + 1 >= argc || !swarm::ParseIntIn(argv[i + 1], 0, UINT32_MAX, &v)) {
        std::fprintf(stderr, "swarmsim: --seed %s: needs a whole number in %s\n", i + 1 < argc ? argv[i + 1] : "",
                     swarm::RangeText(0, UINT32_MAX).c_str());
        return 2;
      }
      seed = static_cast<uint32_t>(v);
      ++i;
    } else if (std::strcmp(argv[i], "--fps") == 0) {
      fps = true;
    } else if (std::strcmp(argv[i], "--help") == 0) {
      std::printf(
          "usage: swarmsim [--seed N] [--fps]\n"
          "  --fps   print the frames the display presents per second to standard error, once a second\n");
      return 0;
    }
  }
  if (!HasDisplay()) {
    std::fprintf(stderr,
                 "swarmsim: no graphical display found (DISPLAY is not set); run it in a desktop session, "
                 "or under a virtual one: xvfb-run -s '-screen 0 1920x1080x24' build/swarmsim\n");
    return 1;
  }
  QApplication app(argc, argv);
  QApplication::setApplicationDisplayName("Swarm Simulator");
  QApplication::setFont(swarm::MainWindow::BaseFont());

  const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
  swarm::QtPlatform platform;
  swarm::MainWindow window(platform, screen, seed);
  window.show();
  window.activateWindow();
  // The frame rate, measured over each second of wall time.
  // With it, the steps and the share of one core the program used: a rate
  // below the screen's with the core not full means other programs had it.
  QTimer fpsTimer;
  QElapsedTimer fpsClock;
  int64_t fpsFrames = 0;
  int32_t fpsSteps = 0;
  std::clock_t fpsCpu = std::clock();
  if (fps) {
    QObject::connect(&fpsTimer, &QTimer::timeout, [&] {
      const int64_t frames = window.Display()->FramesPresented();
      const int32_t steps = window.GetWorld().IterationCount;
      const std::clock_t cpu = std::clock();
      const double seconds = static_cast<double>(fpsClock.restart()) / 1000.0;
      if (seconds > 0)
        std::fprintf(stderr, "swarmsim: %.1f frames/s  %.1f steps/s  %.0f%% of a core\n",
                     static_cast<double>(frames - fpsFrames) / seconds,
                     static_cast<double>(static_cast<uint32_t>(steps - fpsSteps)) / seconds,
                     100.0 * static_cast<double>(cpu - fpsCpu) / CLOCKS_PER_SEC / seconds);
      fpsFrames = frames;
      fpsSteps = steps;
      fpsCpu = cpu;
    });
    fpsClock.start();
    fpsTimer.start(1000);
  }
  const int status = app.exec();
  platform.Attach(nullptr);
  return status;
}
