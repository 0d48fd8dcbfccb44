#include "ui/headless_driver.h"

#include <sstream>

#include "io/atomic_file.h"
#include "io/population_file.h"
#include "ui/form.h"
#include "ui/script_control.h"
#include "ui/settings_registry.h"

namespace swarm {

// What the form draws into: the attached bitmap, or nothing at all. The steps do not
// come through here while nothing is attached (StepWay::Paint is off then); the
// handlers' few drawings do, and are dropped.
class HeadlessDriver::Surface : public Canvas {
 public:
  Canvas* target = nullptr;

  void SetPenColor(Colour c) override {
    if (target) target->SetPenColor(c);
  }
  void SetPenWidth(int32_t width) override {
    if (target) target->SetPenWidth(width);
  }
  void SetBrush(Colour c, bool solid) override {
    if (target) target->SetBrush(c, solid);
  }
  void Polygon(const IntPoint* points, int count) override {
    if (target) target->Polygon(points, count);
  }
  void Line(IntPoint a, IntPoint b) override {
    if (target) target->Line(a, b);
  }
  void Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override {
    if (target) target->Ellipse(x1, y1, x2, y2);
  }
  void FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override {
    if (target) target->FillRect(x1, y1, x2, y2);
  }
  // Without a picture there is none for a session to keep or to put back.
  bool ReadPixels(int32_t* width, int32_t* height, std::vector<uint32_t>* pixels) override {
    return target && target->ReadPixels(width, height, pixels);
  }
  bool WritePixels(int32_t width, int32_t height, const std::vector<uint32_t>& pixels) override {
    return target && target->WritePixels(width, height, pixels);
  }
};

HeadlessDriver::HeadlessDriver(const DriverOptions& options, Canvas* bitmap,
                               std::unique_ptr<HeadlessPlatform> platform)
    : width_(options.Width),
      height_(options.Height),
      world_(std::make_unique<World>(options.MaxAgents)),
      surface_(std::make_unique<Surface>()),
      bitmap_(bitmap),
      platform_(platform ? std::move(platform) : std::make_unique<HeadlessPlatform>()) {
  world_->BruteForceScan = options.Reference;
  surface_->target = bitmap_;
  form_ = std::make_unique<Controller>(*world_, *surface_, *platform_);
  form_->Way.Paint = bitmap_ != nullptr;
  // Nothing here could ever stop a run loop: a handler that starts one (Run, auto-run)
  // only clears the stop request, and the front-end makes the passes.
  form_->RunPassesReplayed = true;
  form_->Start(width_, height_, options.Seed);
}

HeadlessDriver::~HeadlessDriver() = default;

std::string HeadlessDriver::Deliver(const std::string& option, const std::string& value) {
  if (!IsCommandOption(option)) return option + ": not a command";
  // Without a window a button whose whole effect is a window, a file or a dialog would
  // do nothing; it is refused, naming what does the job here.
  if (option == "--control" && value.find('=') == std::string::npos)
    if (std::string why = ButtonRefusal(value); !why.empty()) return why;
  return DeliverReplayOption(*form_, option, value);
}

std::string HeadlessDriver::Control(const std::string& name, const std::optional<std::string>& value) {
  if (!value)
    if (std::string why = ButtonRefusal(name); !why.empty()) return why;
  return OperateControl(*form_, name, value);
}

bool HeadlessDriver::Do(const std::string& command, const CommandInput& in) {
  if (!form_->HasCommand(command)) return false;
  form_->Do(command, in);
  return true;
}

std::string HeadlessDriver::Set(const std::string& name, const std::string& value) {
  return form_->SetParameter(name, value);
}

World& HeadlessDriver::world() {
  form_->SettleDrawing();
  return *world_;
}

void HeadlessDriver::Step(int64_t n) {
  for (int64_t k = 0; k < n; ++k) form_->Do("ButtonStep");
}

void HeadlessDriver::RunPasses(int64_t n, bool start) {
  if (start) world_->StopRequested = false;
  for (int64_t k = 0; k < n; ++k) form_->RunPass();
}

std::string HeadlessDriver::ClickWithFile(const std::string& button, const std::string& path) {
  return platform_->ClickWithFile(form_->Btn(button), path);
}

std::string HeadlessDriver::SessionText() { return form_->SessionText(); }
std::string HeadlessDriver::SessionSha256() { return form_->SessionSha256(); }
void HeadlessDriver::AppendSessionStateImage(std::string* image) { form_->AppendSessionStateImage(image); }
std::string HeadlessDriver::OpenSessionText(const std::string& text) { return form_->OpenSessionText(text); }
std::string HeadlessDriver::SaveSession(const std::string& path) { return form_->SaveSession(path); }
std::string HeadlessDriver::OpenSession(const std::string& path) { return form_->OpenSession(path); }

std::string HeadlessDriver::PopulationText(std::string* text) const {
  std::ostringstream out(std::ios::binary);
  const WriteResult result = WritePopulationFile(out, *world_);
  if (!result.Ok) return result.Error;
  *text = out.str();
  return {};
}

std::string HeadlessDriver::Dump(bool withDepth) const {
  return withDepth ? DumpTextWithDepth(*world_) : DumpText(*world_);
}

void HeadlessDriver::DrawInto(Canvas& bitmap) {
  // Drawing records in the world what it drew (outlines, colours), which the next
  // steps read: the world keeps what it held, as if nothing had been drawn.
  const World before = world();
  Canvas* const was = surface_->target;
  surface_->target = &bitmap;
  form_->RedrawAllNow();
  surface_->target = was;
  *world_ = before;
}

void HeadlessDriver::AttachBitmap(Canvas& bitmap) {
  DrawInto(bitmap);
  bitmap_ = &bitmap;
  surface_->target = bitmap_;
  form_->Way.Paint = true;
}

void HeadlessDriver::DetachBitmap() {
  bitmap_ = nullptr;
  surface_->target = nullptr;
  form_->Way.Paint = false;
}

uint32_t HeadlessDriver::Seed() const { return form_->Seed(); }

}  // namespace swarm
