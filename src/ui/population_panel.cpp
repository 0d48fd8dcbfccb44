// " Agents ": saving the population to a text file and reading it back.
#include <sstream>
#include <string>

#include "io/atomic_file.h"
#include "io/population_file.h"
#include "sim/limits.h"
#include "ui/form.h"

namespace swarm {

namespace {

FileDialogOptions SaveDialogOptions() { return {"Save Agent Data", "txt", "Text|*.txt", true, "", true}; }
// The open dialog does not insist on an existing file: a missing one is reported after the attempt.
FileDialogOptions OpenDialogOptions() { return {"Open", "txt", "Text|*.txt", false, "*.txt", false}; }


std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

// A reason without its closing full stop, so more can follow in the same sentence.
std::string WithoutStop(std::string text) {
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

}  // namespace

void Controller::ConnectPopulationHandlers() {
  On(ui_.ButtonSavePopulation, &Controller::ButtonSavePopulationClick);
  On(ui_.ButtonOpenPopulation, &Controller::ButtonOpenPopulationClick);
}

void Controller::ButtonSavePopulationClick() {
  const auto path = ask_.AskSaveFileName(SaveDialogOptions());
  if (!path) return;
  const std::string failed = "The agents could not be saved to " + Quoted(*path) + ": ";
  // The whole file is made in memory and then replaces the old one in one piece.
  std::ostringstream out(std::ios::binary);
  const WriteResult result = WritePopulationFile(out, w_);
  if (!result.Ok) {
    ask_.ShowError(failed + WithoutStop(result.Error) + ".");
    return;
  }
  const std::string why = WriteFileAtomically(*path, out.str());
  if (!why.empty()) {
    ask_.ShowError(failed + why + ".");
    return;
  }
}

void Controller::ButtonOpenPopulationClick() {
  std::string problem;  // shown once the world has been stepped and redrawn
  std::string note;     // a load that did not take the file's population as written
  bool opened = false;
  const auto path = ask_.AskOpenFileName(OpenDialogOptions());
  if (path) {
    std::string text;

    const std::string why = ReadWholeFile(*path, MaxPopulationFileBytes(w_.Capacity()), &text);
    if (!why.empty()) {
      problem = "The agents could not be read from " + Quoted(*path) + ": " + why + ".";
    } else {
      RedrawAllNow();
      std::istringstream in(std::move(text), std::ios::binary);
      const PopulationFile file = ReadPopulationFile(in, w_.Capacity());
      opened = true;
      ApplyPopulationFile(w_, file, [this](int32_t population) {
        TrackBar& bar = ui_.TrackBarPopulation;
        // The bar clamps, and resets the agents only when its position changes; the
        // population follows the bar even when it held that position already.
        bar.SetPosition(population);
        w_.Population = bar.Position();
      });
      if (!file.Ok()) {
        problem = "The population file " + Quoted(*path) +
                  " was read only in part; what was read is loaded. " + DescribeStop(file);
      } else if (const std::string count = CountNote(file); !count.empty()) {
        note = "The population file " + Quoted(*path) + " is loaded, but " + count + ".";
      }
    }
  }
  // Written with its file; one that showed a problem as read in part, which goes on as the window does.
  Answered({.Path = path, .Partial = !problem.empty()});
  DoStep();
  RedrawAllNow();
  if (!problem.empty()) ask_.ShowError(problem);
  if (!note.empty()) ask_.ShowMessage(note);
}

}  // namespace swarm
