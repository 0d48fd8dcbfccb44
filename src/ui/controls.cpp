/*
 * Implements the setters of the control model and a few text helpers. Each setter compares the new
 * value with the held one and returns early when they match. Otherwise it stores the value and
 * calls NotifyView so a mirroring view can redraw. The track bar, radio group and edit box then
 * run their own handler, always after the view has been told.
 */
#include "ui/controls.h"

#include <algorithm>

#include "io/number_text.h"

namespace swarm {

const char* ControlKindName(ControlKind kind) {
  switch (kind) {
    case ControlKind::GroupBox:
      return "group box";
    case ControlKind::TrackBar:
      return "track bar";
    case ControlKind::RadioGroup:
      return "radio group";
    case ControlKind::Edit:
      return "edit box";
    case ControlKind::Button:
      return "button";
    case ControlKind::Panel:
      return "panel";
    case ControlKind::Label:
      return "label";
    case ControlKind::Memo:
      return "memo";
    case ControlKind::Shape:
      return "shape";
    case ControlKind::Timer:
      return "timer";
  }
  return "control";
}

void Control::SetVisible(bool v) {
  if (visible_ == v) return;
  visible_ = v;
  NotifyView();
}

void Control::SetPosition(int32_t left, int32_t top) {
  if (Left == left && Top == top) return;
  Left = left;
  Top = top;
  NotifyView();
}

void Control::SetCaption(const std::string& caption) {
  if (Caption == caption) return;
  Caption = caption;
  NotifyView();
}

void TrackBar::SetPosition(int32_t p) {
  // The upper bound is max(Min, Max) because std::clamp needs lo <= hi; with Min 5 and Max 2 every
  // position becomes 5.
  p = std::clamp(p, Min, std::max(Min, Max));
  if (p == position_) return;
  position_ = p;
  NotifyView();
  if (OnChange) OnChange();
}

// Notifies even when Max is unchanged; a position now beyond Max goes through SetPosition, so
// OnChange runs (position 8, SetMax(5) gives 5 and one OnChange).
void TrackBar::SetMax(int32_t max) {
  Max = max;
  NotifyView();
  if (position_ > Max) SetPosition(Max);
}

void RadioGroup::SetItemIndex(int32_t i) {
  // With no items the range is -1..-1, so the index can only ever be -1.
  i = std::clamp(i, -1, static_cast<int32_t>(Items.size()) - 1);
  if (i == index_) return;
  index_ = i;
  NotifyView();
  if (OnClick) OnClick();
}

void EditBox::SetText(const std::string& t) {
  if (t == text_) return;
  text_ = t;
  NotifyView();
  if (OnChange) OnChange();
}

void Memo::AddLine(const std::string& line) {
  lines_.push_back(line);
  // The 2001st line drops the oldest. added_ still counts it, so a view that compares Added() can
  // tell how many lines are new even after drops.
  if (lines_.size() > kMaxLines) lines_.pop_front();
  ++added_;
  NotifyView();
}

void Memo::Clear() {
  lines_.clear();
  ++clears_;
  NotifyView();
}

void Timer::SetInterval(int32_t ms) {
  if (ms == interval_) return;
  interval_ = ms;
  NotifyView();
}

void Timer::SetEnabled(bool on) {
  if (on == enabled_) return;
  enabled_ = on;
  NotifyView();
}

bool ParseInteger(const std::string& text, int32_t& out) {
  // Leading and trailing blanks are tolerated, as the widget set does.
  size_t b = text.find_first_not_of(' ');
  size_t e = text.find_last_not_of(' ');
  // find_last_not_of fails only when find_first_not_of does, so this one check covers both. Only
  // spaces are trimmed, not tabs.
  if (b == std::string::npos) return false;
  return ParseInt(std::string_view(text.data() + b, e - b + 1), &out);
}

std::string NotAnIntegerMessage(const std::string& text) { return "'" + text + "' is not a valid integer value"; }

std::string WithThousands(int64_t v) {
  const bool negative = v < 0;
  // Negating in unsigned arithmetic keeps INT64_MIN representable: its magnitude, 2^63, fits in
  // uint64_t.
  uint64_t u = negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  std::string digits = std::to_string(u);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before a digit when the digits left are a multiple of three: "1234567" gets one
    // before index 1 (6 left) and one before index 4 (3 left), giving 1,234,567.
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return negative ? "-" + out : out;
}

}  // namespace swarm
