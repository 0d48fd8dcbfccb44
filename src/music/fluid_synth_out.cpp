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
  std::mutex mutex;        // FluidSynth may log from its audio thread
  std::string last_error;  // last error logged
};

}  // namespace

struct FluidSynthOut::Impl {
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  fluid_audio_driver_t* driver = nullptr;
  bool offline = false;
  bool sounding = false;
  std::string problem;
  FluidLogSink log;  // errors logged while opening

  void Release() {
    if (driver != nullptr) delete_fluid_audio_driver(driver);  // joins the audio thread
    if (synth != nullptr) delete_fluid_synth(synth);
    if (settings != nullptr) delete_fluid_settings(settings);
    driver = nullptr;
    synth = nullptr;
    settings = nullptr;
    sounding = false;
  }
};

namespace {

constexpr int kLogLevels[] = {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG};

// FluidSynth writes its diagnostics to stderr by default; the library must not print,
// so its errors are caught while opening and dropped afterwards.
void CaptureFluidLog(int level, const char* message, void* data) {
  if (level > FLUID_ERR || message == nullptr || data == nullptr) return;
  auto* sink = static_cast<FluidLogSink*>(data);
  std::lock_guard<std::mutex> lock(sink->mutex);
  sink->last_error = message;
}

void RouteFluidLog(FluidLogSink* sink) {
  for (int level : kLogLevels) {
    fluid_set_log_function(level, sink != nullptr ? CaptureFluidLog : nullptr, sink);
  }
}

std::string TakeLastError(FluidLogSink& sink) {
  std::lock_guard<std::mutex> lock(sink.mutex);
  std::string error = std::move(sink.last_error);
  sink.last_error.clear();
  return error.empty() ? std::string("unknown error") : error;
}

void CollectOption(void* data, const char* /*name*/, const char* option) {
  static_cast<std::vector<std::string>*>(data)->emplace_back(option);
}

}  // namespace

FluidSynthOut::FluidSynthOut(const FluidSynthOptions& options) : impl_(std::make_unique<Impl>()) {
  Impl& m = *impl_;
  m.offline = options.offline;
  RouteFluidLog(&m.log);
  m.settings = new_fluid_settings();
  if (m.settings == nullptr) {
    m.problem = "No sound: the built-in synthesizer could not be set up.";
    RouteFluidLog(nullptr);
    return;
  }
  fluid_settings_setnum(m.settings, "synth.sample-rate", options.sample_rate);
  // Load a preset's samples only when a program selects it: the GM soundfont is large
  // and the musicians use at most two or three of its instruments.
  fluid_settings_setint(m.settings, "synth.dynamic-sample-loading", 1);
  m.synth = new_fluid_synth(m.settings);
  const std::string soundfont = options.soundfont.empty() ? FindSoundfont() : options.soundfont;
  if (m.synth == nullptr) {
    m.problem = "No sound: the built-in synthesizer could not be started (" + TakeLastError(m.log) + ").";
  } else if (soundfont.empty()) {
    m.problem =
        "No sound: the built-in synthesizer found no General MIDI soundfont (looked in "
        "/usr/share/sounds/sf2, sf3 and /usr/share/soundfonts; install fluid-soundfont-gm).";
  } else if (fluid_synth_sfload(m.synth, soundfont.c_str(), 1) == FLUID_FAILED) {
    m.problem =
        "No sound: the built-in synthesizer could not load " + soundfont + " (" + TakeLastError(m.log) + ").";
  } else if (m.offline) {
    m.sounding = true;
  } else {
    // Try sound servers first, then the sound card directly; JACK is left out because
    // opening it may start a server, and SDL needs the application to initialise it.
    std::vector<std::string> available;
    fluid_settings_foreach_option(m.settings, "audio.driver", &available, CollectOption);
    std::string tried;
    for (const char* name : {"pipewire", "pulseaudio", "alsa"}) {
      if (std::find(available.begin(), available.end(), name) == available.end()) continue;
      std::error_code error;
      if (std::string(name) == "alsa" && !std::filesystem::exists("/dev/snd", error)) {
        tried += std::string(tried.empty() ? "" : "; ") + "alsa: no sound card";
        continue;
      }
      fluid_settings_setstr(m.settings, "audio.driver", name);
      m.driver = new_fluid_audio_driver(m.settings, m.synth);
      if (m.driver != nullptr) break;
      tried += std::string(tried.empty() ? "" : "; ") + name + ": " + TakeLastError(m.log);
    }
    if (m.driver != nullptr) {
      m.sounding = true;
    } else {
      m.problem = "No sound: the built-in synthesizer found no audio output (" +
                  (tried.empty() ? std::string("no audio driver") : tried) + ").";
    }
  }
  // Nothing will be heard: give back the soundfont's memory now.
  if (!m.sounding) m.Release();
  RouteFluidLog(nullptr);
}

FluidSynthOut::~FluidSynthOut() { Close(); }

void FluidSynthOut::Send(uint32_t message) {
  fluid_synth_t* synth = impl_->synth;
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
  if (impl_->synth == nullptr) return;
  fluid_synth_all_notes_off(impl_->synth, -1);
  fluid_synth_all_sounds_off(impl_->synth, -1);
}

void FluidSynthOut::Close() {
  if (!impl_) return;
  SilenceAll();
  impl_->Release();
}

bool FluidSynthOut::Sounding() const { return impl_->sounding; }

const std::string& FluidSynthOut::Problem() const { return impl_->problem; }

std::vector<float> FluidSynthOut::Render(int32_t frames) {
  std::vector<float> samples;
  if (!impl_->offline || impl_->synth == nullptr || frames <= 0) return samples;
  samples.resize(static_cast<size_t>(frames) * 2);
  fluid_synth_write_float(impl_->synth, frames, samples.data(), 0, 2, samples.data(), 1, 2);
  return samples;
}

#else  // no FluidSynth in this build: the built-in synthesizer stays silent

bool HaveFluidSynth() { return false; }

struct FluidSynthOut::Impl {
  std::string problem = "No sound: this build has no built-in synthesizer (FluidSynth was not found).";
};

FluidSynthOut::FluidSynthOut(const FluidSynthOptions&) : impl_(std::make_unique<Impl>()) {}
FluidSynthOut::~FluidSynthOut() = default;
void FluidSynthOut::Send(uint32_t) {}
void FluidSynthOut::SilenceAll() {}
void FluidSynthOut::Close() {}
bool FluidSynthOut::Sounding() const { return false; }
const std::string& FluidSynthOut::Problem() const { return impl_->problem; }
std::vector<float> FluidSynthOut::Render(int32_t) { return {}; }

#endif

}  // namespace swarm
