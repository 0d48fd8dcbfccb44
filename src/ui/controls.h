// The control model: track bars, radio groups, edit boxes, buttons, panels,
// labels, shapes and timers as plain objects. It is authoritative; the Qt
// widgets only mirror it. The widget-set conventions live here, once:
//  - setting a control by program runs its handler exactly as a user's change does;
//  - a track bar clamps a position into its range, a radio group an index into -1..items-1;
//  - setting a control to the value it already holds runs no handler.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace swarm {

enum class ControlKind { GroupBox, TrackBar, RadioGroup, Edit, Button, Panel, Label, Memo, Shape, Timer };

// The kind in words, for messages ("track bar", "radio group" ...).
const char* ControlKindName(ControlKind kind);

class Control {
 public:
  Control(std::string name, ControlKind kind) : name_(std::move(name)), kind_(kind) {}
  virtual ~Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const std::string& Name() const { return name_; }
  ControlKind Kind() const { return kind_; }

  // Geometry inside the parent, in pixels.
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;
  std::string Parent;   // name of the parent control; empty for the window
  std::string Caption;  // caption or initial text
  int32_t Colour = -1;  // background 0x00BBGGRR; -1 for the parent's
  bool Bold = false;

  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  void SetPosition(int32_t left, int32_t top);
  // Changes the caption and tells the view; Caption itself is for construction.
  void SetCaption(const std::string& caption);
  // Tells the view to show the model again (after values were put back without handlers).
  void Refresh() { NotifyView(); }


  // The view mirroring this control is told of every change made to the model.
  std::function<void()> OnModelChanged;

 protected:
  void NotifyView() {
    if (OnModelChanged) OnModelChanged();
  }

 private:
  std::string name_;
  ControlKind kind_;
  bool visible_ = true;
};

class TrackBar : public Control {
 public:
  explicit TrackBar(std::string name) : Control(std::move(name), ControlKind::TrackBar) {}
  int32_t Min = 0, Max = 10, Frequency = 1;
  int32_t Position() const { return position_; }
  // Clamps into Min..Max; runs OnChange only when the position actually changes.
  void SetPosition(int32_t p);
  // Changes the maximum, pulling the position in if it now lies beyond it.
  void SetMax(int32_t max);
  // Sets the initial position without running the handler (form construction).
  void InitPosition(int32_t p) { position_ = p; }
  std::function<void()> OnChange;

 private:
  int32_t position_ = 0;
};

class RadioGroup : public Control {
 public:
  explicit RadioGroup(std::string name) : Control(std::move(name), ControlKind::RadioGroup) {}
  std::vector<std::string> Items;
  int32_t Columns = 1;
  int32_t ItemIndex() const { return index_; }
  // Clamps into -1..items-1; runs OnClick only when the selection actually changes.
  void SetItemIndex(int32_t i);
  void InitItemIndex(int32_t i) { index_ = i; }
  std::function<void()> OnClick;

 private:
  int32_t index_ = -1;
};

class EditBox : public Control {
 public:
  explicit EditBox(std::string name) : Control(std::move(name), ControlKind::Edit) {}
  bool DigitsOnly = false;  // the three input boxes accept digits only
  bool Input = false;       // true for the three input boxes; the rest are read-outs
  const std::string& Text() const { return text_; }
  // Runs OnChange only when the text actually changes.
  void SetText(const std::string& t);
  void InitText(const std::string& t) { text_ = t; }
  std::function<void()> OnChange;
  std::function<void()> OnClick;

 private:
  std::string text_;
};

class Button : public Control {
 public:
  explicit Button(std::string name, ControlKind kind = ControlKind::Button) : Control(std::move(name), kind) {}
  void Click() {
    if (OnClick) OnClick();
  }
  std::function<void()> OnClick;
};

class Memo : public Control {
 public:
  // A long session keeps only the newest lines, so the memo never grows without bound.
  static constexpr size_t kMaxLines = 2000;
  explicit Memo(std::string name) : Control(std::move(name), ControlKind::Memo) {}
  const std::deque<std::string>& Lines() const { return lines_; }
  void AddLine(const std::string& line);
  void Clear();
  // Lines added since the memo was built (counting dropped ones), and how many times it was cleared:
  // a view appends only what is new.
  uint64_t Added() const { return added_; }
  uint64_t Clears() const { return clears_; }

 private:
  std::deque<std::string> lines_;
  uint64_t added_ = 0;
  uint64_t clears_ = 0;
};

class Timer : public Control {
 public:
  explicit Timer(std::string name) : Control(std::move(name), ControlKind::Timer) {}
  int32_t Interval() const { return interval_; }
  bool Enabled() const { return enabled_; }
  void SetInterval(int32_t ms);
  void SetEnabled(bool on);
  void InitInterval(int32_t ms) { interval_ = ms; }
  // What the platform calls at each tick.
  void Fire() {
    if (enabled_ && OnTimer) OnTimer();
  }
  std::function<void()> OnTimer;

 private:
  int32_t interval_ = 1000;
  bool enabled_ = false;
};

// Parses a whole decimal integer the way the widget set converts text; false
// for anything else (empty, signs only, letters, out of the 32-bit range).
bool ParseInteger(const std::string& text, int32_t& out);

// The widget set's conversion error for a non-numeric text.
std::string NotAnIntegerMessage(const std::string& text);

// A whole number with thousands separators, as the counters show it (1,234,567).
std::string WithThousands(int64_t v);

}  // namespace swarm
