#include "app/rule_pictures.h"

#include <QStringList>
#include <memory>

#include "measure/measures.h"
#include "qtcanvas/image_canvas.h"
#include "sim/world.h"
#include "ui/form.h"
#include "ui/headless_platform.h"

namespace swarm {

namespace {

// Large enough for the rules whose points are fixed in pixels (11, 13).
constexpr int kWorldWidth = 1680, kWorldHeight = 1050;
constexpr uint32_t kSeed = 1;
constexpr int kUnchanged = -1;

// What each rule's picture is set up to show: the thing its page says to look for.
struct Setup {
  int Colour = kUnchanged;  // colour scheme, or the rule's own
  int Radius = kUnchanged;  // Sight Radius
  int Variation = kUnchanged;
  bool Trails = false;
  const char* Button = nullptr;  // pressed after the rule is chosen
  const char* Words = "";        // what the caption says about the set-up beyond the settings
  int Steps = 400;
};

// Colour schemes the captions name.
constexpr int kOwnColours = 0, kSpeedColours = 1, kDirectionColours = 7, kTagColours = 12;

Setup SetupOf(int rule) {
  Setup s;
  if (rule >= 16) s.Steps = 1500;
  switch (rule) {
    case 0:  // straight paths
      s.Colour = kDirectionColours;
      s.Trails = true;
      s.Steps = 120;
      break;
    case 1:  // a few headings left
      s.Colour = kDirectionColours;
      s.Steps = 600;
      break;
    case 2:  // a flock: one stream with a large sight radius
      s.Colour = kDirectionColours;
      s.Radius = 200;
      s.Variation = 0;
      s.Steps = 1500;
      break;
    case 3:
    case 4:
    case 15:  // the cursor stays in the middle of the world
      s.Colour = kSpeedColours;
      s.Words = ", the cursor in the middle";
      break;
    case 5:  // colours spreading
      s.Colour = kOwnColours;
      s.Button = "ButtonSetAllToCMYG";
      s.Words = ", every agent first given cyan, magenta, yellow or grey (CMYG to all)";
      s.Steps = 300;
      break;
    case 6:  // a swarm after agent 0
      s.Colour = kDirectionColours;
      s.Steps = 600;
      break;
    case 7:
    case 10:
      s.Colour = kTagColours;
      s.Button = "ButtonFollowNext";
      s.Words = ", everyone seeking the next agent (Next)";
      s.Steps = 600;
      break;
    case 8:  // clumps and pairs
      s.Colour = kTagColours;
      break;
    case 9:  // spread out evenly
      s.Colour = kTagColours;
      s.Steps = 800;
      break;
    case 12:  // a lattice at the sight radius
      s.Radius = 60;
      s.Steps = 800;
      break;
    case 20:
    case 21:
      s.Button = "ButtonLaunchAsteroidsFromRadius";
      s.Words = ", asteroids launched below the sun";
      break;
    case 22:
      s.Button = "ButtonLaunchAsteroidsFromTop";
      s.Words = ", launched from the top";
      break;
    default:
      break;
  }
  return s;
}

// "colour scheme 7, sight radius 200, ..." for the settings the set-up changes.
QString SettingsWords(const Setup& s, const Controller& form) {
  QStringList words;
  if (s.Colour != kUnchanged) {
    const auto& items = form.Ui().RadioGroupColor.Items;
    words << QStringLiteral("colour scheme %1")
                 .arg(s.Colour >= 0 && s.Colour < static_cast<int>(items.size())
                          ? QString::fromStdString(items[static_cast<size_t>(s.Colour)])
                          : QString::number(s.Colour));
  }
  if (s.Radius != kUnchanged) words << QStringLiteral("Sight Radius %1").arg(s.Radius);
  if (s.Variation != kUnchanged) words << QStringLiteral("Variation %1").arg(s.Variation);
  if (s.Trails) words << QStringLiteral("trails on");
  return words.isEmpty() ? QString() : ", " + words.join(", ");
}

struct PictureRun {
  std::unique_ptr<World> world = std::make_unique<World>();
  ImageCanvas canvas{kWorldWidth, kWorldHeight};
  HeadlessPlatform platform;
  Controller form{*world, canvas, platform};
};

// Chosen as on the panel, so the rule's handler sets what it sets there; the set-up follows.
void SetUp(PictureRun& run, int rule, const Setup& setup) {
  Controller& form = run.form;
  form.Start(kWorldWidth, kWorldHeight, kSeed);
  form.Radio("RadioGroupRules").SetItemIndex(rule);
  if (setup.Colour != kUnchanged) form.Radio("RadioGroupColor").SetItemIndex(setup.Colour);
  if (setup.Radius != kUnchanged) form.Bar("TrackBarRadius").SetPosition(setup.Radius);
  if (setup.Variation != kUnchanged) form.Bar("TrackBarVariance").SetPosition(setup.Variation);
  if (setup.Trails) form.Radio("RadioGroupTrail").SetItemIndex(1);
  form.Do("Cursor", {.X = kWorldWidth / 2, .Y = kWorldHeight / 2});
  if (setup.Button) form.Btn(setup.Button).Click();
}

}  // namespace

QImage RulePicture(int rule, int width, Measures* measured) {
  PictureRun run;
  const Setup setup = SetupOf(rule);
  SetUp(run, rule, setup);
  for (int i = 0; i < setup.Steps; ++i) run.form.DoStep();
  if (measured) *measured = Measurer().Measure(*run.world);
  return run.canvas.Image().scaledToWidth(width, Qt::SmoothTransformation);
}

QString RulePictureCaption(int rule, bool drawnAtBuild) {
  const Setup setup = SetupOf(rule);
  PictureRun run;  // for the colour schemes' names as the panel shows them
  return QStringLiteral(
             "Drawn by this program %7: %1 agents from seed %2 in a %3 x %4 "
             "world with the panel's other settings at their defaults%8%5, after %6 steps.")
      .arg(300)
      .arg(kSeed)
      .arg(kWorldWidth)
      .arg(kWorldHeight)
      .arg(QString::fromUtf8(setup.Words))
      .arg(setup.Steps)
      .arg(drawnAtBuild ? QStringLiteral("when this web edition was built")
                        : QStringLiteral("when the page was first shown"))
      .arg(SettingsWords(setup, run.form));
}

}  // namespace swarm
