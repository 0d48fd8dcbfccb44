// A platform with no window: messages, repaints, pauses and dialogs do nothing,
// errors go nowhere. The headless runner and the benchmarks start from it.
#pragma once

#include "ui/platform.h"

namespace swarm {

class HeadlessPlatform : public Platform {
 public:
  void ProcessMessages() override {}
  void RepaintWindow() override {}
  void BlankDisplay() override {}
  void BlitDisplay() override {}
  void DrawMeasureLine(int32_t, int32_t) override {}
  void Sleep(int32_t) override {}
  void SetFocus(const std::string&) override {}
  std::optional<std::string> AskSaveFileName(const FileDialogOptions&) override { return std::nullopt; }
  std::optional<std::string> AskOpenFileName(const FileDialogOptions&) override { return std::nullopt; }
  std::optional<Colour> AskColour(Colour) override { return std::nullopt; }
  std::string SaveBitmap(const std::string&) override { return {}; }
  void ShowError(const std::string&) override {}
  void ShowMessage(const std::string&) override {}
  void CloseWindow() override {}
};

}  // namespace swarm
