// The platform of every front-end without a window (swarm-batch, the Python module,
// the benchmarks): messages, repaints and pauses do nothing; a file dialog answers with
// the file a front-end gave for it; errors and messages are kept for the front-end to
// report in its own way.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ui/controls.h"
#include "ui/platform.h"

namespace swarm {

class HeadlessPlatform : public Platform {
 public:
  // The next file dialog's answer; a cancel when none.
  std::optional<std::string> FileAnswer;

  void ProcessMessages() override {}
  void RepaintWindow() override {}
  void BlankDisplay() override {}
  void BlitDisplay() override {}
  void DrawMeasureLine(int32_t, int32_t) override {}
  void Sleep(int32_t) override {}
  void SetFocus(const std::string&) override {}
  std::optional<std::string> AskSaveFileName(const FileDialogOptions&) override { return TakeAnswer(); }
  std::optional<std::string> AskOpenFileName(const FileDialogOptions&) override { return TakeAnswer(); }
  std::optional<Colour> AskColour(Colour) override { return std::nullopt; }
  std::string SaveBitmap(const std::string&) override { return {}; }
  void ShowError(const std::string& message) override { Show(message); }
  void ShowMessage(const std::string& message) override { Show(message); }
  void CloseWindow() override {}

  // What was shown since the last call, joined by spaces, and forgotten.
  std::string TakeShown() {
    std::string joined;
    for (const std::string& m : shown_) joined += (joined.empty() ? "" : " ") + m;
    shown_.clear();
    return joined;
  }

  // Clicks a file button with path as its dialog's answer; what the click showed, joined
  // (empty when nothing). What was shown before it is kept apart.
  std::string ClickWithFile(Button& button, const std::string& path) {
    std::vector<std::string> before = std::move(shown_);
    shown_.clear();
    FileAnswer = path;
    ++clicking_;
    button.Click();
    --clicking_;
    FileAnswer.reset();
    std::string joined = TakeShown();
    shown_ = std::move(before);
    return joined;
  }

 protected:
  // An error or a message shown: kept.
  virtual void Show(const std::string& message) { shown_.push_back(message); }
  // True while a file button is clicked with an answer.
  bool Clicking() const { return clicking_ > 0; }

 private:
  std::optional<std::string> TakeAnswer() {
    std::optional<std::string> answer = std::move(FileAnswer);
    FileAnswer.reset();
    return answer;
  }

  std::vector<std::string> shown_;
  int32_t clicking_ = 0;
};

}  // namespace swarm
