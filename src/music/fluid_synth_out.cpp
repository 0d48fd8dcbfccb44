#include "music/fluid_synth_out.h"

#include <algorithm>
#include <filesystem>
#include <mutex>

#ifdef SWARM_HAVE_FLUIDSYNTH
#include <fluidsynth.h>
#endif

namespace swarm {

std::vector<std::string> SoundfontCandidates() {
  std::vector<std::string> paths;
#ifdef SWARM_HAVE_FLUIDSYNTH
  // The soundfont the FluidSynth build itself names comes first.
  if (fluid_settings_t* settings = new_fluid_settings()) {
    char* path = nullptr;
    if (fluid_settings_dupstr(settings, "synth.default-soundfont", &path) == FLUID_OK && path != nullptr) {
      if (*path != '\0') paths.emplace_back(path);
      fluid_free(path);
    }
    delete_fluid_settings(settings);
  }
#endif
  for (const char* path : {"/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2",
                           "/usr/share/sounds/sf3/default-GM.sf3", "/usr/share/soundfonts/default.sf2",
                           "/usr/share/soundfonts/FluidR3_GM.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2",
                           "/usr/share/sounds/sf3/MuseScore_General.sf3"}) {
    paths.emplace_back(path);
  }
  return paths;
}

std::string FindSoundfont() {
  for (const std::string& path : SoundfontCandidates()) {
    std::error_code error;
    // Follows the alternatives symlinks, so a dangling default is skipped.
    if (std::filesystem::is_regular_file(path, error)) return path;
  }
  return {};
}

#ifdef SWARM_HAVE_FLUIDSYNTH

bool HaveFluidSynth() { return true; }

namespace {

// Where FluidSynth's errors go while an output is being opened.
struct FluidLogSink {
  std::mutex Mutex;       // FluidSynth may log from its audio thread
  std::string LastError;  // last error logged
};

}  // namespace

struct FluidSynthOut::Impl {
  fluid_settings_t* Settings = nullptr;
  fluid_synth_t* Synth = nullptr;
  fluid_audio_driver_t* Driver = nullptr;
  bool Offline = false;
  bool Sounding = false;
  std::string Problem;
  FluidLogSink Log;  // errors logged while opening

  void Release() {
    if (Driver != nullptr) delete_fluid_audio_driver(Driver);  // joins the audio thread
    if (Synth != nullptr) delete_fluid_synth(Synth);
    if (Settings != nullptr) delete_fluid_settings(Settings);
    Driver = nullptr;
    Synth = nullptr;
    Settings = nullptr;
    Sounding = false;
  }
};

namespace {

constexpr int kLogLevels[] = {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG};

// FluidSynth writes its diagnostics to stderr by default; the library must not print,
// so its errors are caught while opening and dropped afterwards.
void CaptureFluidLog(int level, const char* message, void* data) {
  if (level > FLUID_ERR || message == nullptr || data == nullptr) return;
  auto* sink = static_cast<FluidLogSink*>(data);
  std::lock_guard<std::mutex> lock(sink->Mutex);
  sink->LastError = message;
}

void RouteFluidLog(FluidLogSink* sink) {
  for (int level : kLogLevels) {
    fluid_set_log_function(level, sink != nullptr ? CaptureFluidLog : nullptr, sink);
  }
}

std::string TakeLastError(FluidLogSink& sink) {
  std::lock_guard<std::mutex> lock(sink.Mutex);
  std::string error = std::move(sink.LastError);
  sink.LastError.clear();
  return error.empty() ? std::string("unknown error") : error;
}

void CollectOption(void* data, const char* /*name*/, const char* option) {
  static_cast<std::vector<std::string>*>(data)->emplace_back(option);
}

}  // namespace

FluidSynthOut::FluidSynthOut(const FluidSynthOptions& options) : impl_(std::make_unique<Impl>()) {
  Impl& m = *impl_;
  m.Offline = options.Offline;
  RouteFluidLog(&m.Log);
  m.Settings = new_fluid_settings();
  if (m.Settings == nullptr) {
    m.Problem = "No sound: the built-in synthesizer could not be set up.";
    RouteFluidLog(nullptr);
    return;
  }
  fluid_settings_setnum(m.Settings, "synth.sample-rate", options.SampleRate);
  // Load a preset's samples only when a program selects it: the GM soundfont is large
  // and the musicians use at most two or three of its instruments.
  fluid_settings_setint(m.Settings, "synth.dynamic-sample-loading", 1);
  m.Synth = new_fluid_synth(m.Settings);
  const std::string soundfont = options.Soundfont.empty() ? FindSoundfont() : options.Soundfont;
  if (m.Synth == nullptr) {
    m.Problem = "No sound: the built-in synthesizer could not be started (" + TakeLastError(m.Log) + ").";
  } else if (soundfont.empty()) {
    m.Problem =
        "No sound: the built-in synthesizer found no General MIDI soundfont (looked in "
        "/usr/share/sounds/sf2, sf3 and /usr/share/soundfonts; install fluid-soundfont-gm).";
  } else if (fluid_synth_sfload(m.Synth, soundfont.c_str(), 1) == FLUID_FAILED) {
    m.Problem =
        "No sound: the built-in synthesizer could not load " + soundfont + " (" + TakeLastError(m.Log) + ").";
  } else if (m.Offline) {
    m.Sounding = true;
  } else {
    // Try sound servers first, then the sound card directly; JACK is left out because
    // opening it may start a server, and SDL needs the application to initialise it.
    std::vector<std::string> available;
    fluid_settings_foreach_option(m.Settings, "audio.Driver", &available, CollectOption);
    std::string tried;
    for (const char* name : {"pipewire", "pulseaudio", "alsa"}) {
      if (std::find(available.begin(), available.end(), name) == available.end()) continue;
      std::error_code error;
      if (std::string(name) == "alsa" && !std::filesystem::exists("/dev/snd", error)) {
        tried += std::string(tried.empty() ? "" : "; ") + "alsa: no sound card";
        continue;
      }
      fluid_settings_setstr(m.Settings, "audio.Driver", name);
      m.Driver = new_fluid_audio_driver(m.Settings, m.Synth);
      if (m.Driver != nullptr) break;
      tried += std::string(tried.empty() ? "" : "; ") + name + ": " + TakeLastError(m.Log);
    }
    if (m.Driver != nullptr) {
      m.Sounding = true;
    } else {
      m.Problem = "No sound: the built-in synthesizer found no audio output (" +
                  (tried.empty() ? std::string("no audio driver") : tried) + ").";
    }
  }
  // Nothing will be heard: give back the soundfont's memory now.
  if (!m.Sounding) m.Release();
  RouteFluidLog(nullptr);
}

FluidSynthOut::~FluidSynthOut() { Close(); }

void FluidSynthOut::Send(uint32_t message) {
  fluid_synth_t* synth = impl_->Synth;
  if (synth == nullptr) return;
  const int status = StatusByte(message);
  if (status < 0x80) return;  // not a status byte
  const int channel = status & 0x0F;
  const int data1 = Data1Byte(message);
  const int data2 = Data2Byte(message);
  // The synthesizer's API is thread-safe, so these calls may race its audio thread.
  switch (status & 0xF0) {
    case 0x80:
      fluid_synth_noteoff(synth, channel, data1);
      break;
    case 0x90:
      if (data2 == 0) {
        fluid_synth_noteoff(synth, channel, data1);
      } else {
        fluid_synth_noteon(synth, channel, data1, data2);
      }
      break;
    case 0xA0:
      fluid_synth_key_pressure(synth, channel, data1, data2);
      break;
    case 0xB0:
      fluid_synth_cc(synth, channel, data1, data2);
      break;
    case 0xC0:
      fluid_synth_program_change(synth, channel, data1);
      break;
    case 0xD0:
      fluid_synth_channel_pressure(synth, channel, data1);
      break;
    case 0xE0:
      fluid_synth_pitch_bend(synth, channel, (data1 & 0x7F) | ((data2 & 0x7F) << 7));
      break;
    default:
      break;  // system messages mean nothing to the synthesizer
  }
}

void FluidSynthOut::SilenceAll() {
  if (impl_->Synth == nullptr) return;
  fluid_synth_all_notes_off(impl_->Synth, -1);
  fluid_synth_all_sounds_off(impl_->Synth, -1);
}

void FluidSynthOut::Close() {
  if (!impl_) return;
  SilenceAll();
  impl_->Release();
}

bool FluidSynthOut::Sounding() const { return impl_->Sounding; }

const std::string& FluidSynthOut::Problem() const { return impl_->Problem; }

std::vector<float> FluidSynthOut::Render(int32_t frames) {
  std::vector<float> samples;
  if (!impl_->Offline || impl_->Synth == nullptr || frames <= 0) return samples;
  samples.resize(static_cast<size_t>(frames) * 2);
  fluid_synth_write_float(impl_->Synth, frames, samples.data(), 0, 2, samples.data(), 1, 2);
  return samples;
}

#else  // no FluidSynth in this build: the built-in synthesizer stays silent

bool HaveFluidSynth() { return false; }

struct FluidSynthOut::Impl {
  std::string Problem = "No sound: this build has no built-in synthesizer (FluidSynth was not found).";
};

FluidSynthOut::FluidSynthOut(const FluidSynthOptions&) : impl_(std::make_unique<Impl>()) {}
FluidSynthOut::~FluidSynthOut() = default;
void FluidSynthOut::Send(uint32_t) {}
void FluidSynthOut::SilenceAll() {}
void FluidSynthOut::Close() {}
bool FluidSynthOut::Sounding() const { return false; }
const std::string& FluidSynthOut::Problem() const { return impl_->Problem; }
std::vector<float> FluidSynthOut::Render(int32_t) { return {}; }

#endif

}  // namespace swarm
