// The handlers' controls are bound when the form is built: a form description
// that lacks one, or has it as another kind, stops the construction with the
// control's name, before any handler can run.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/fake_platform.h"
#include "support/recording_canvas.h"
#include "ui/form.h"
#include "ui/form_description.h"

namespace swarm {
namespace {

struct Fault {
  const char* name;    // the control changed in the description
  bool remove;         // dropped from it; otherwise given kind
  ControlKind kind;
  const char* expect;  // what the message says besides the name
};

TEST(FormControls, ADescriptionWithoutAControlOfItsKindFailsAtConstruction) {
  const Fault faults[] = {
      {"TrackBarRadius", true, ControlKind::TrackBar, "no track bar named TrackBarRadius"},
      {"TimerSound", true, ControlKind::Timer, "no timer named TimerSound"},
      {"MemoProbe", true, ControlKind::Memo, "no memo named MemoProbe"},
      {"RadioGroupRules", false, ControlKind::TrackBar, "RadioGroupRules is a track bar where the handlers need a control of kind radio group"},
      {"EditPop", false, ControlKind::Label, "EditPop is a label where the handlers need a control of kind edit box"},
      // A panel is clickable like a button, but it is not the button the handlers expect.
      {"ButtonRun", false, ControlKind::Panel, "ButtonRun is a panel where the handlers need a control of kind button"},
  };
  for (const Fault& fault : faults) {
    std::vector<ControlRow> rows;
    for (ControlRow row : FormDescription()) {
      if (std::string(row.Name) == fault.name) {
        if (fault.remove) continue;
        row.Kind = fault.kind;
      }
      rows.push_back(row);
    }
    ASSERT_EQ(rows.size() + (fault.remove ? 1 : 0), FormDescription().size()) << fault.name;
    auto world = std::make_unique<World>();
    test::RecordingCanvas canvas;
    test::FakePlatform platform;
    try {
      Controller form(*world, canvas, platform, rows);
      ADD_FAILURE() << fault.name << ": the form was built";
    } catch (const std::logic_error& e) {
      EXPECT_NE(std::string(e.what()).find(fault.expect), std::string::npos) << e.what();
    }
  }
}

TEST(FormControls, TheFullDescriptionBindsEveryControl) {
  auto world = std::make_unique<World>();
  test::RecordingCanvas canvas;
  test::FakePlatform platform;
  Controller form(*world, canvas, platform);
  // The references are the controls the names find, so a script and a handler act on the same one.
  EXPECT_EQ(&form.Ui().TrackBarRadius, form.Find("TrackBarRadius"));
  EXPECT_EQ(&form.Ui().PanelNudgeLeft, form.Find("PanelNudgeLeft"));
  EXPECT_TRUE(form.Ui().EditPop.DigitsOnly);
}

}  // namespace
}  // namespace swarm
