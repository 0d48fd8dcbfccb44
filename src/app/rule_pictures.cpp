#include "app/rule_pictures.h"

#include <memory>

#include "qtcanvas/image_canvas.h"
#include "sim/world.h"
#include "ui/form.h"
#include "ui/headless_platform.h"

namespace swarm {

namespace {

// Large enough for the rules whose points are fixed in pixels (11, 13).
constexpr int kWorldWidth = 1680, kWorldHeight = 1050;
constexpr uint32_t kSeed = 1;

struct Setup {
  const char* Button;  // pressed after the rule is chosen, or nullptr
  const char* Words;   // what the caption says about it
  int Steps;
};

Setup SetupOf(int rule) {
  switch (rule) {
    case 7:
    case 10:
      return {"ButtonFollowNext", ", everyone seeking the next agent (Next)", 600};
    case 20:
    case 21:
      return {"ButtonLaunchAsteroidsFromRadius", ", asteroids launched below the sun", 1500};
    case 22:
      return {"ButtonLaunchAsteroidsFromTop", ", launched from the top", 1500};
    default:
      return {nullptr, "", rule >= 16 ? 1500 : 400};
  }
}

}  // namespace

QImage RulePicture(int rule, int width) {
  auto world = std::make_unique<World>();
  ImageCanvas canvas(kWorldWidth, kWorldHeight);
  HeadlessPlatform platform;
  TForm1 form(*world, canvas, platform);
  form.Start(kWorldWidth, kWorldHeight, kSeed);
  // Chosen as on the panel, so the rule's handler sets what it sets there.
  form.Radio("RadioGroupRules").SetItemIndex(rule);
  const Setup setup = SetupOf(rule);
  if (setup.Button) form.Btn(setup.Button).Click();
  for (int i = 0; i < setup.Steps; ++i) form.DoStep();
  return canvas.Image().scaledToWidth(width, Qt::SmoothTransformation);
}

QString RulePictureCaption(int rule, bool drawnAtBuild) {
  const Setup setup = SetupOf(rule);
  return QStringLiteral(
             "Drawn by this program %7: %1 agents from seed %2 in a %3 x %4 "
             "world with the panel's other settings at their defaults%5, after %6 steps.")
      .arg(300)
      .arg(kSeed)
      .arg(kWorldWidth)
      .arg(kWorldHeight)
      .arg(QString::fromUtf8(setup.Words))
      .arg(setup.Steps)
      .arg(drawnAtBuild ? QStringLiteral("when this web edition was built")
                        : QStringLiteral("when the page was first shown"));
}

}  // namespace swarm
