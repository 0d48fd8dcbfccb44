// " Agents ": saving the population to a text file and reading it back.
#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

#include "io/population_file.h"
#include "ui/form.h"

namespace swarm {

namespace {

FileDialogOptions SaveDialogOptions() { return {"Save Agent Data", "txt", "Text|*.txt", true, "", true}; }
// The open dialog does not insist on an existing file: a missing one is reported after the attempt.
FileDialogOptions OpenDialogOptions() { return {"Open", "txt", "Text|*.txt", false, "*.txt", false}; }

// The reason the last failed file call gave, or a plain one when it gave none.
std::string SystemReason() {
  return errno != 0 ? std::string(std::strerror(errno)) : std::string("the file could not be opened");
}

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

// A reason without its closing full stop, so more can follow in the same sentence.
std::string WithoutStop(std::string text) {
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

}  // namespace

void TForm1::ConnectPopulationHandlers() {
  On("ButtonSavePopulation", &TForm1::ButtonSavePopulationClick);
  On("ButtonOpenPopulation", &TForm1::ButtonOpenPopulationClick);
}

void TForm1::ButtonSavePopulationClick() {
  const auto path = platform_.AskSaveFileName(SaveDialogOptions());
  if (!path) return;
  const std::string failed = "The agents could not be saved to " + Quoted(*path) + ": ";
  errno = 0;
  // Binary, so the CR LF line ends go out as written on every platform.
  std::ofstream out(*path, std::ios::binary | std::ios::trunc);
  if (!out.is_open()) {
    platform_.ShowError(failed + SystemReason() + ".");
    return;
  }
  errno = 0;
  const WriteResult result = WritePopulationFile(out, w_);
  if (!result.Ok) {
    // The system's reason (a full disk, say) is kept before closing can change it.
    const std::string why = errno != 0 ? " (" + std::string(std::strerror(errno)) + ")" : "";
    platform_.ShowError(failed + WithoutStop(result.Error) + why + ".");
    return;
  }
  errno = 0;
  out.close();
  if (out.fail()) platform_.ShowError(failed + "closing the file failed (" + SystemReason() + ").");
}

void TForm1::ButtonOpenPopulationClick() {
  std::string problem;  // shown once the world has been stepped and redrawn
  if (const auto path = platform_.AskOpenFileName(OpenDialogOptions())) {
    errno = 0;
    std::ifstream in(*path, std::ios::binary);
    if (!in.is_open()) {
      problem = "The agents could not be read from " + Quoted(*path) + ": " + SystemReason() + ".";
    } else {
      RedrawAllNow();
      const PopulationFile file = ReadPopulationFile(in);
      ApplyPopulationFile(w_, file, [this](int32_t population) {
        TrackBar& bar = Bar("TrackBarPopulation");
        // The bar clamps, and resets the agents only when its position changes; the
        // population follows the bar even when it held that position already.
        bar.SetPosition(population);
        w_.Population = bar.Position();
      });
      if (!file.Ok()) {
        problem = "The population file " + Quoted(*path) +
                  " was read only in part; what was read is loaded. " + DescribeStop(file);
      }
    }
  }
  DoStep();
  RedrawAllNow();
  if (!problem.empty()) platform_.ShowError(problem);
}

}  // namespace swarm
