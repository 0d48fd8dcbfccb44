// Sessions: the world, the panel and the picture saved whole and put back
// whole, so a run continues exactly where it stood.
#include <set>
#include <sstream>

#include "io/atomic_file.h"
#include "io/session_file.h"
#include "io/sha256.h"
#include "ui/form.h"

#include "model/parameters.h"

namespace swarm {

namespace {

// Maps a control kind to the word the session's control list uses for it; any other kind gives
// null, and such controls are neither saved nor expected when a session is restored.
const char* KindName(ControlKind kind) {
  switch (kind) {
    case ControlKind::TrackBar:
      return "bar";
    case ControlKind::RadioGroup:
      return "radio";
    case ControlKind::Edit:
      return "edit";
    case ControlKind::Timer:
      return "timer";
    default:
      return nullptr;
  }
}

// Formats a size for the error messages, e.g. 640 and 480 give "640x480".
std::string SizeText(int32_t w, int32_t h) { return std::to_string(w) + "x" + std::to_string(h); }

}  // namespace

// Copies the seed, the world and every saved control after settling the drawing. The picture is
// taken only when withPicture is set and the canvas yields its pixels; otherwise width and height
// are 0 with no pixels, which RestoreSession reads as a session without a picture.
Session Controller::CaptureSession(bool withPicture) {
  SettleDrawing();
  Session s;
  s.Seed = seed_;
  *s.State = w_;
  s.Controls = SessionControls();
  if (!withPicture || !canvas_.ReadPixels(&s.BitmapWidth, &s.BitmapHeight, &s.Pixels)) {
    s.BitmapWidth = s.BitmapHeight = 0;
    s.Pixels.clear();
  }
  return s;
}

// Walks order_, so entries come in panel order, filtered by KindName exactly as RestoreSession
// counts them. A bar keeps its position and maximum, a radio group its item index, an edit box its
// text, and a timer its interval and whether it runs.
std::vector<SessionControl> Controller::SessionControls() const {
  std::vector<SessionControl> controls;
  for (Control* c : order_) {
    const char* kind = KindName(c->Kind());
    if (!kind) continue;
    SessionControl sc;
    sc.Name = c->Name();
    sc.Kind = kind;
    if (auto* bar = dynamic_cast<TrackBar*>(c)) {
      sc.Value = bar->Position();
      sc.Max = bar->Max;
    } else if (auto* radio = dynamic_cast<RadioGroup*>(c)) {
      sc.Value = radio->ItemIndex();
    } else if (auto* edit = dynamic_cast<EditBox*>(c)) {
      sc.Text = edit->Text();
    } else if (auto* timer = dynamic_cast<Timer*>(c)) {
      sc.Value = timer->Interval();
      sc.Enabled = timer->Enabled();
    }
    controls.push_back(std::move(sc));
  }
  return controls;
}

namespace {

// The value a parameter's control shows in the session must be the world's: a panel
// that disagrees could not set that value again.
std::string PanelDisagreement(const Session& s) {
  for (const SessionControl& sc : s.Controls) {
    const Parameter* p = ParameterOfControl(sc.Name);
    if (!p || sc.Name != p->Control) continue;
    const std::optional<int64_t> shown = FieldValueFor(*p, static_cast<int32_t>(sc.Value), static_cast<int32_t>(sc.Max));
    // Values the control cannot map to a field are not compared, nor are parameters linked from a
    // bar's maximum. Only the first disagreement is reported.
    if (!shown || p->Link == ControlLink::FromMax) continue;
    const std::string held = ParameterText(*s.State, *p);
    if (held != std::to_string(*shown))
      return "controls: " + sc.Name + " shows " + std::to_string(sc.Value) + ", but the world's " + p->Field +
             " is " + held;
  }
  return {};
}

}  // namespace

// Works in two phases: every check runs first and returns its reason, and only then is anything
// written, so a refused session changes neither the world nor the panel.
std::string Controller::RestoreSession(const Session& s) {
  // An error leaves the world as it was, with the drawing it is owed.
  SettleDrawing();
  // Everything is checked against this form and picture before anything changes.
  const World& sw = *s.State;
  // Both dimensions must match exactly; an 800x600 session is refused by a 1024x768 form.
  if (sw.WorldWidth != w_.WorldWidth || sw.WorldHeight != w_.WorldHeight)
    return "the session's world is " + SizeText(sw.WorldWidth, sw.WorldHeight) + ", this one is " +
           SizeText(w_.WorldWidth, w_.WorldHeight);
  // Every control of the panel exactly once; ranges and items are the form's, never the file's.
  std::set<std::string> seen;
  // The number of controls a complete session must list, counted with the same KindName filter
  // that SessionControls uses.
  size_t expected = 0;
  for (Control* c : order_) expected += KindName(c->Kind()) != nullptr;
  for (size_t k = 0; k < s.Controls.size(); ++k) {
    const SessionControl& sc = s.Controls[k];
    const std::string at = "controls[" + std::to_string(k) + "]";
    Control* c = Find(sc.Name);
    const char* kind = c ? KindName(c->Kind()) : nullptr;
    // The entry's name must belong to a control here, and its recorded kind must be that control's
    // kind.
    if (!kind || sc.Kind != kind) return at + ": the panel has no " + sc.Kind + " named " + sc.Name;
    // Duplicates are refused here. Because every entry must also name a panel control, a count
    // that differs from expected can only mean a control is missing.
    if (!seen.insert(sc.Name).second) return at + ": " + sc.Name + " is listed twice";
    if (auto* bar = dynamic_cast<TrackBar*>(c)) {
      if (sc.Max != bar->Max)
        return at + ".max: " + std::to_string(sc.Max) + " is not " + sc.Name + "'s maximum " + std::to_string(bar->Max);
      // A bar's maximum must equal the form's, and its position must lie in Min..Max.
      if (sc.Value < bar->Min || sc.Value > bar->Max)
        return at + ".value: " + sc.Name + " position " + std::to_string(sc.Value) + " outside " +
               std::to_string(bar->Min) + ".." + std::to_string(bar->Max);
    } else if (auto* radio = dynamic_cast<RadioGroup*>(c)) {
      // -1 stands for no item chosen; a group of 3 items accepts -1 through 2.
      if (sc.Value < -1 || sc.Value >= static_cast<int64_t>(radio->Items.size()))
        return at + ".value: " + sc.Name + " has no item " + std::to_string(sc.Value);
    } else if (dynamic_cast<Timer*>(c) && sc.Value < 0) {
      return at + ".value: " + sc.Name + " interval below 0";
    }
  }
  if (s.Controls.size() != expected) {
    for (Control* c : order_)
      if (KindName(c->Kind()) && !seen.count(c->Name())) return "controls: " + c->Name() + " is missing";
    return "controls: the session holds " + std::to_string(s.Controls.size()) + ", the panel " +
           std::to_string(expected);
  }
  if (std::string why = PanelDisagreement(s); !why.empty()) return why;
  int32_t cw = 0, ch = 0;
  std::vector<uint32_t> unused;
  // A session saved without the picture leaves the display's as it is.
  const bool keepsPicture = canvas_.ReadPixels(&cw, &ch, &unused) && (s.BitmapWidth != 0 || s.BitmapHeight != 0);
  if (keepsPicture && (s.BitmapWidth != cw || s.BitmapHeight != ch))
    return "bitmap: " + SizeText(s.BitmapWidth, s.BitmapHeight) + " is not the display's " + SizeText(cw, ch);

  // No check remains past this point. The world and seed are put back before the controls, and the
  // picture, counters and display follow.
  ApplySessionWorld(sw, w_);
  seed_ = s.Seed;
  // Positions are put back as they were, without running handlers: the world already holds their effects.
  for (const SessionControl& sc : s.Controls) {
    Control* c = Find(sc.Name);
    if (auto* bar = dynamic_cast<TrackBar*>(c)) {
      bar->InitPosition(sc.Value);
    } else if (auto* radio = dynamic_cast<RadioGroup*>(c)) {
      radio->InitItemIndex(sc.Value);
    } else if (auto* edit = dynamic_cast<EditBox*>(c)) {
      edit->InitText(sc.Text);
    } else if (auto* timer = dynamic_cast<Timer*>(c)) {
      timer->SetInterval(sc.Value);
      timer->SetEnabled(sc.Enabled);
    }
    // Each control is refreshed after its value is set, since the Init setters run no handler.
    c->Refresh();
  }
  if (keepsPicture) canvas_.WritePixels(s.BitmapWidth, s.BitmapHeight, s.Pixels);
  ShowCounters(w_.IterationCount, w_.EvolvedCount);
  BlitDisplay();
  return {};
}

namespace {

// FNV-1a: the question before quitting needs only to tell two sessions apart.
uint64_t Fnv1a(const std::string& text) {
  uint64_t h = 1469598103934665603ull;
  // FNV-1a over 64 bits: each byte is XORed into the hash, which is then multiplied by the FNV
  // prime.
  for (const unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  return h;
}

// Takes the session by reference because it clears StopRequested in it. SaveSession formats its
// file before calling this, so the written file keeps the flag while the hash ignores it.
uint64_t QuitHash(Session& s) {
  // Whether a run was going on is not part of the world a user keeps: a session
  // saved during a run and opened again is the same world.
  if (s.State) s.State->StopRequested = false;
  return Fnv1a(FormatSession(s));
}

}  // namespace

// SaveSession stores this same hash in savedHash_, so the current session can be compared with the
// last saved one.
uint64_t Controller::SessionHash() {
  Session s = CaptureSession();
  return QuitHash(s);
}

std::string Controller::SaveSession(const std::string& path) {
  Session s = CaptureSession();
  std::string why = WriteFileAtomically(path, FormatSession(s));
  // The hash is recorded only after a successful write, so a failed save leaves the previously
  // saved hash in place.
  if (why.empty()) savedHash_ = QuitHash(s);
  return why;
}

std::string Controller::SessionText() { return FormatSession(CaptureSession()); }

std::string Controller::SessionSha256() { return Sha256Hex(SessionText()); }

// Appends the seed, the world and the control states, without any picture, after settling the
// drawing.
void Controller::AppendSessionStateImage(std::string* image) {
  SettleDrawing();
  AppendSessionStateBytes(seed_, w_, SessionControls(), image);
}

std::string Controller::OpenSession(const std::string& path) {
  std::string text;
  // The read is capped at the size a session of this world's slot count may take.
  if (std::string why = ReadWholeFile(path, MaxSessionBytes(w_.SlotCount()), &text); !why.empty()) return why;
  return OpenSessionText(text);
}

std::string Controller::OpenSessionText(const std::string& text) {
  // The same cap is applied here, because text can also arrive directly without passing through
  // OpenSession.
  if (static_cast<int64_t>(text.size()) > MaxSessionBytes(w_.SlotCount()))
    return "is larger than " + std::to_string(MaxSessionBytes(w_.SlotCount())) + " bytes";
  Session s;
  // The parse is told this world's width and height.
  if (std::string why = ParseSession(text, &s, w_.WorldWidth, w_.WorldHeight); !why.empty()) return why;
  // The agent capacity must match, which is why the message names the --max-agents option.
  if (s.State->Capacity() != w_.Capacity())
    return "the session's world takes " + std::to_string(s.State->Capacity()) + " agents, this one " +
           std::to_string(w_.Capacity()) + " (--max-agents)";
  if (std::string why = RestoreSession(s); !why.empty()) return why;
  // The session counts as saved only once the restore has succeeded.
  NoteSessionSaved();
  return {};
}

void Controller::SaveSession1Click() {
  FileDialogOptions options;
  options.Title = "Save Session";
  options.DefaultExtension = "json";
  options.Filter = "Sessions|*.json";
  options.ConfirmOverwrite = true;
  const auto path = ask_.AskSaveFileName(options);
  // A cancelled dialog does nothing; a failed save is reported with its path and reason.
  if (!path) return;
  if (const std::string why = SaveSession(*path); !why.empty())
    ask_.ShowError("The session could not be saved to \"" + *path + "\": " + why + ".");
}

void Controller::OpenSession1Click() {
  FileDialogOptions options;
  options.Title = "Open Session";
  options.DefaultExtension = "json";
  options.Filter = "Sessions|*.json";

  const auto path = ask_.AskOpenFileName(options);
  if (!path) return;
  if (const std::string why = OpenSession(*path); !why.empty()) {
    ask_.ShowError("The session could not be opened from \"" + *path + "\": " + why + ".");
    return;
  }
  // Answered with the path only after a successful open; a failure is reported and returns before
  // it.
  Answered({.Path = path});
}

}  // namespace swarm
