// The built-in General MIDI synthesizer (FluidSynth with a GM soundfont), device 0.
// It plays on its own audio thread, so sending a note never waits for the sound card;
// the offline mode has no audio thread and renders into a buffer on demand.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "music/midi_out.h"

namespace swarm {

struct FluidSynthOptions {
  bool Offline = false;       // no audio driver: samples come only from Render
  double SampleRate = 44100;  // frames per second of the offline render
  std::string Soundfont;      // soundfont file; empty: the first of SoundfontCandidates that exists
};

class FluidSynthOut : public MidiOut {
 public:
  explicit FluidSynthOut(const FluidSynthOptions& options = {});
  ~FluidSynthOut() override;
  FluidSynthOut(const FluidSynthOut&) = delete;
  FluidSynthOut& operator=(const FluidSynthOut&) = delete;

  void Send(uint32_t message) override;
  void SilenceAll() override;
  void Close() override;

  // True when a synthesizer with a soundfont is running (and, unless offline, an audio
  // output plays it).
  bool Sounding() const;

  // Why there is no sound, in one line; empty when Sounding.
  const std::string& Problem() const;

  // Offline only: renders the next frames as interleaved stereo (left, right, ...).
  // Empty when not offline or when the synthesizer could not be made.
  std::vector<float> Render(int32_t frames);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Soundfont files tried in order when none is given.
std::vector<std::string> SoundfontCandidates();

// The first candidate that exists, or empty.
std::string FindSoundfont();

// True when the program was built with FluidSynth.
bool HaveFluidSynth();

}  // namespace swarm
