#include "music/rtmidi_out.h"

#include <algorithm>
#include <filesystem>

#ifdef SWARM_HAVE_RTMIDI
#include <RtMidi.h>
#endif

namespace swarm {

int ShortMessageLength(uint8_t status) {
  if (status < 0x80) return 0;  // a data byte
  switch (status & 0xF0) {
    case 0xC0:
    case 0xD0:
      return 2;
    case 0xF0:
      break;
    default:
      return 3;
  }
  switch (status) {
    case 0xF1:
    case 0xF3:
      return 2;
    case 0xF2:
      return 3;
    case 0xF0:  // system exclusive does not fit a short message
    case 0xF7:
      return 0;
    default:
      return 1;
  }
}

#ifdef SWARM_HAVE_RTMIDI

namespace {

// Errors reported after construction go here instead of to stderr.
void KeepRtMidiError(RtMidiError::Type /*type*/, const std::string& text, void* data) {
  *static_cast<std::string*>(data) = text;
}

// Asking RtMidi's ALSA back end for a client without a sequencer device makes both
// ALSA and RtMidi print to stderr and throw, so look for the device first.
std::string MissingSequencer() {
  std::vector<RtMidi::Api> apis;
  RtMidi::getCompiledApi(apis);
  if (std::find(apis.begin(), apis.end(), RtMidi::LINUX_ALSA) == apis.end()) return {};
  std::error_code error;
  if (std::filesystem::exists("/dev/snd/seq", error)) return {};
  return "no ALSA sequencer (/dev/snd/seq is missing)";
}

// Makes an RtMidi output client on ALSA (or the only system RtMidi has), or says why not.
std::unique_ptr<::RtMidiOut> MakeClient(std::string& problem, std::string& error_text) {
  problem = MissingSequencer();
  if (!problem.empty()) return nullptr;
  std::vector<RtMidi::Api> apis;
  RtMidi::getCompiledApi(apis);
  const RtMidi::Api api = std::find(apis.begin(), apis.end(), RtMidi::LINUX_ALSA) != apis.end()
                              ? RtMidi::LINUX_ALSA
                              : RtMidi::UNSPECIFIED;
  try {
    auto client = std::make_unique<::RtMidiOut>(api, "Swarm Simulator");
    client->setErrorCallback(KeepRtMidiError, &error_text);
    return client;
  } catch (const RtMidiError& e) {
    problem = e.getMessage();
  } catch (const std::exception& e) {
    problem = e.what();
  }
  return nullptr;
}

}  // namespace

struct RtMidiOut::Impl {
  std::unique_ptr<::RtMidiOut> Client;  // null when closed or never opened
  std::string ErrorText;                // last error RtMidi reported through the callback
  std::string Problem;
};

RtMidiOut::RtMidiOut(uint32_t port) : impl_(std::make_unique<Impl>()) {
  Impl& m = *impl_;
  std::string problem;
  m.Client = MakeClient(problem, m.ErrorText);
  if (m.Client == nullptr) {
    m.Problem = "No sound: MIDI port " + std::to_string(port) + " cannot be opened: " + problem + ".";
    return;
  }
  try {
    if (port >= m.Client->getPortCount()) {
      m.Problem = "No sound: there is no MIDI output port " + std::to_string(port) + ".";
    } else {
      m.Client->openPort(port, "Swarm Simulator out");
      if (!m.Client->isPortOpen()) {
        m.Problem =
            "No sound: MIDI port " + std::to_string(port) + " cannot be opened: " + m.ErrorText + ".";
      }
    }
  } catch (const std::exception& e) {
    m.Problem = "No sound: MIDI port " + std::to_string(port) + " cannot be opened: " + e.what() + ".";
  }
  if (!m.Problem.empty()) m.Client.reset();
}

RtMidiOut::~RtMidiOut() { Close(); }

void RtMidiOut::Send(uint32_t message) {
  if (impl_->Client == nullptr) return;
  const unsigned char bytes[3] = {StatusByte(message), Data1Byte(message), Data2Byte(message)};
  // A program change has one data byte; the third byte of the message is not sent.
  const int length = ShortMessageLength(bytes[0]);
  if (length == 0) return;
  try {
    impl_->Client->sendMessage(bytes, static_cast<size_t>(length));
  } catch (const std::exception&) {
    // A send that fails loses one note; the error callback normally takes it first.
  }
}

void RtMidiOut::Close() {
  if (!impl_ || impl_->Client == nullptr) return;
  SilenceAll();
  try {
    impl_->Client->closePort();
  } catch (const std::exception&) {
  }
  impl_->Client.reset();
}

bool RtMidiOut::Sounding() const { return impl_->Client != nullptr; }

const std::string& RtMidiOut::Problem() const { return impl_->Problem; }

MidiPortList RtMidiOut::ListPorts() {
  MidiPortList list;
  std::string error_text;
  std::unique_ptr<::RtMidiOut> client = MakeClient(list.Problem, error_text);
  if (client == nullptr) return list;
  try {
    const unsigned int count = client->getPortCount();
    for (unsigned int i = 0; i < count; ++i) list.Ports.push_back(client->getPortName(i));
  } catch (const std::exception& e) {
    list.Problem = e.what();
  }
  return list;
}

#else  // no RtMidi in this build: no system ports

struct RtMidiOut::Impl {
  std::string Problem;
};

RtMidiOut::RtMidiOut(uint32_t port) : impl_(std::make_unique<Impl>()) {
  impl_->Problem = "No sound: MIDI port " + std::to_string(port) +
                   " cannot be opened: this build has no system MIDI (RtMidi was not found).";
}
RtMidiOut::~RtMidiOut() = default;
void RtMidiOut::Send(uint32_t) {}
void RtMidiOut::Close() {}
bool RtMidiOut::Sounding() const { return false; }
const std::string& RtMidiOut::Problem() const { return impl_->Problem; }
MidiPortList RtMidiOut::ListPorts() { return {{}, "this build has no system MIDI (RtMidi was not found)"}; }

#endif

}  // namespace swarm
