// HeadlessDriver: the program without a window, as swarm-batch, the Python module and
// the web worker run it. It owns the world, the form (Controller) with its command table and
// journal, the headless platform and the choice of canvas, and starts up exactly as the
// window does. Front-ends only translate their input into its calls.
//
// The picture: a driver made without a bitmap paints nothing. What drawing records in
// the world (outlines, draw scales, colours, hidden flags) is made when something reads
// it (a command, a session, a redraw), exactly as painting every step would have left it,
// so a session or a later picture is the same whether or not anything was painted. A
// bitmap attached later is drawn afresh from the world as it stands ("Render now"), and
// from then on every step paints into it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "render/canvas.h"
#include "sim/world.h"
#include "ui/commands.h"
#include "ui/headless_platform.h"

namespace swarm {

class Controller;

struct DriverOptions {
  uint32_t Seed = 0;
  int32_t Width = 900, Height = 900;  // the world's size, the screen's at start-up; 1..kMaxWorldSide
  bool Reference = false;             // the reference paths: every pair scanned (same results, slower)
  int32_t MaxAgents = kDefaultCapacity;  // the world's capacity, kMinCapacity..kMaxCapacity
};

class HeadlessDriver {
 public:
  // Starts up as the window does. bitmap: the canvas the picture is painted into from the
  // start, or null for none yet (see AttachBitmap); it must outlive the driver or be
  // detached first. platform: the front-end's own headless platform (pumps, messages,
  // sound), or null for the plain one.
  explicit HeadlessDriver(const DriverOptions& options, Canvas* bitmap = nullptr,
                          std::unique_ptr<HeadlessPlatform> platform = nullptr);
  ~HeadlessDriver();
  HeadlessDriver(const HeadlessDriver&) = delete;
  HeadlessDriver& operator=(const HeadlessDriver&) = delete;

  // --- what a person does: always through the command table, so the journal records it ---
  // A replay option that names a command (--control, --gesture, --cursor, --key, --menu)
  // with its value. Empty on success, else why not; a refused value changes nothing.
  std::string Deliver(const std::string& option, const std::string& value);
  // A control by name, as --control NAME[=VALUE]: its new state as text, none for a button.
  std::string Control(const std::string& name, const std::optional<std::string>& value);
  // A command of the table (commands.h) by name with its input; false for an unknown name.
  bool Do(const std::string& command, const CommandInput& in = {});
  // A setting or counter by name, as --set NAME=VALUE. Empty on success, else why not.
  std::string Set(const std::string& name, const std::string& value);

  // n Step clicks, as --steps N.
  void Step(int64_t n);
  // n passes of the window's run loop, as --run N (start: a run starts here, which clears
  // the stop request) or --pass N (more passes of the run under way). A handler that starts
  // a run (Run, auto-run) only clears the stop request here: its passes are these.
  void RunPasses(int64_t n, bool start);
  // A file button clicked with path as its dialog's answer (the panel's Save/Open population,
  // Save image): what the click showed, empty when nothing.
  std::string ClickWithFile(const std::string& button, const std::string& path);

  // --- files as text, with no file system ---
  // The session file Save Session writes now, byte for byte.
  std::string SessionText();
  // The SHA-256 of SessionText(), as a replay's --expect-session-sha256 checks it.
  std::string SessionSha256();
  // Every field of the session but the picture as an exact byte image, the same from every
  // processor and whether or not anything is painted: for telling states apart step by step.
  // Appended to *image.
  void AppendSessionStateImage(std::string* image);
  // Continues from a session file's text (no step runs); empty on success, else the error,
  // and then nothing has changed.
  std::string OpenSessionText(const std::string& text);
  // The same to and from files (written beside and renamed; read whole, at most the limit).
  std::string SaveSession(const std::string& path);
  std::string OpenSession(const std::string& path);
  // The population file the panel's Save writes now, into *text; empty, else why it cannot.
  std::string PopulationText(std::string* text) const;
  // The text of --dump (index X Y Z DX DY), or of --dump3d with depth.
  std::string Dump(bool withDepth = false) const;

  // --- the picture ---
  // The canvas being painted; null while the driver draws nothing.
  Canvas* Bitmap() const { return bitmap_; }
  // Starts painting into bitmap: the world is drawn afresh into it as "Render now" draws,
  // leaving every value in the world as it was, and every later step paints it too.
  void AttachBitmap(Canvas& bitmap);
  // Stops painting; the driver goes on drawing nothing.
  void DetachBitmap();
  // Draws the world afresh into bitmap, which stays the caller's, as AttachBitmap's first
  // drawing; the world keeps every value (a session saved by a world without a picture).
  void DrawInto(Canvas& bitmap);

  // --- reading ---
  // The world for reading agents, settings and counters. What drawing records in it
  // (outlines, draw scales, colours, hidden flags) may lag here while nothing is painted.
  const World& world() const { return *world_; }
  // The world whole, drawing's records made, for changing it or reading those.
  World& world();
  Controller& form() { return *form_; }
  HeadlessPlatform& platform() { return *platform_; }
  uint32_t Seed() const;
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  // What the handlers showed (message boxes) since the last call, joined; and forgotten.
  std::string TakeShown() { return platform_->TakeShown(); }

 private:
  class Surface;  // the canvas the form holds: the attached bitmap, or nothing

  int32_t width_, height_;
  std::unique_ptr<World> world_;
  std::unique_ptr<Surface> surface_;
  Canvas* bitmap_ = nullptr;
  std::unique_ptr<HeadlessPlatform> platform_;
  std::unique_ptr<Controller> form_;
};

}  // namespace swarm
