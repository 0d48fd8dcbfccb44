// swarmsim: the interactive swarm simulation.
#include <QApplication>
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
    } else if (std::strcmp(argv[i], "--help") == 0) {
      std::printf("usage: swarmsim [--seed N] [--version]\n");
      return 0;
    } else if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("swarmsim %s\n", SWARM_VERSION);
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
  // Settings live in ~/.config/swarmsim/swarmsim.conf.
  QApplication::setOrganizationName("swarmsim");
  QApplication::setApplicationName("swarmsim");
  QApplication::setApplicationVersion(SWARM_VERSION);
  QApplication::setApplicationDisplayName("Swarm Simulator");
  QApplication::setFont(swarm::MainWindow::BaseFont());

  const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
  swarm::QtPlatform platform;
  swarm::MainWindow window(platform, screen, seed);
  window.show();
  window.activateWindow();
  const int status = app.exec();
  platform.Attach(nullptr);
  return status;
}
