/*
 * Tests the MIDI output side: how short messages are packed and how long each status byte's
 * message is, how the recording output behaves on close, the built-in FluidSynth output rendered
 * offline and measured by RMS loudness, and how device numbers and port listing behave when there
 * is no sequencer. The synthesizer tests share one instance created per suite, and they skip when
 * FluidSynth or a GM soundfont is absent. Every reported problem must be a single non-empty line.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "music/fluid_synth_out.h"
#include "music/midi_outputs.h"
#include "support/recording_midi_out.h"
#include "music/rtmidi_out.h"

namespace swarm {
namespace {

// Root mean square of the buffer, summed in double. An empty buffer gives 0 instead of dividing by
// zero.
double Rms(const std::vector<float>& samples) {
  double sum = 0;
  for (float s : samples) sum += static_cast<double>(s) * s;
  return samples.empty() ? 0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

// Below -120 dBFS: the reverb's guard against denormals leaves about 1e-8.
constexpr double kSilence = 1e-6;

// True only for non-empty text without a newline, the form every problem string is required to
// take.
bool OneLine(const std::string& text) { return !text.empty() && text.find('\n') == std::string::npos; }

TEST(ShortMessages, PackingAndLength) {
  // The status goes in the low byte, then data1, then data2. For example, 0x006479C0 is program
  // change 0xC0 on channel 0, program 0x79 (121), with 0x64 in the third byte. 0x00645090 is
  // note-on 0x90, key 0x50 (80), velocity 0x64 (100).
  EXPECT_EQ(ProgramChangeMessage(121), 0x006479C0u);
  EXPECT_EQ(NoteOnMessage(80), 0x00645090u);
  struct Case {
    uint8_t status;
    int length;
  };
  // Note and controller messages are 3 bytes and program change and channel pressure are 2. SysEx
  // start gives 0, song position 3, song select 2 and clock 1. 0x40 is below 0x80, so it is a data
  // byte, not a status, and gives 0.
  const Case cases[] = {{0x90, 3}, {0x80, 3}, {0xB3, 3}, {0xC0, 2}, {0xDF, 2}, {0xE0, 3},
                        {0xF0, 0}, {0xF2, 3}, {0xF3, 2}, {0xF8, 1}, {0x40, 0}};
  for (const Case& c : cases) EXPECT_EQ(ShortMessageLength(c.status), c.length) << int{c.status};
}

TEST(RecordingMidiOut, CloseSilencesEveryChannelThenIgnoresSends) {
  RecordingMidiOut out;
  out.Send(NoteOnMessage(60));
  out.Close();
  out.Send(NoteOnMessage(61));
  out.Close();
  // 33 is the one note sent before closing plus two controller messages for each of the 16
  // channels. Controllers 120 and 123 are all-sound-off and all-notes-off. The send after closing
  // and the second Close add nothing.
  ASSERT_EQ(out.messages.size(), 33u);
  for (uint32_t channel = 0; channel < 16; ++channel) {
    EXPECT_EQ(out.messages[1 + 2 * channel], ShortMessage(0xB0 | channel, 120, 0));
    EXPECT_EQ(out.messages[2 + 2 * channel], ShortMessage(0xB0 | channel, 123, 0));
  }
}

// The built-in synthesizer with the GM soundfont, rendering offline; loaded once.
class BuiltInSynthTest : public ::testing::Test {
 protected:
  static constexpr int32_t kRate = 44100;

  // Built once for the whole suite and left null when FluidSynth or a soundfont is missing. A null
  // synthesizer makes SetUp skip every fixture test.
  static void SetUpTestSuite() {
    if (!HaveFluidSynth() || FindSoundfont().empty()) return;
    synth_ = new FluidSynthOut(FluidSynthOptions{.Offline = true, .SampleRate = kRate, .Soundfont = {}});
  }
  static void TearDownTestSuite() {
    delete synth_;
    synth_ = nullptr;
  }
  void SetUp() override {
    if (synth_ == nullptr) GTEST_SKIP() << "no FluidSynth or no GM soundfont here";
    ASSERT_TRUE(synth_->Sounding()) << synth_->Problem();
    // Each test starts from a quiet synthesizer with nothing left in the effects.
    synth_->SilenceAll();
    synth_->Render(kRate * 3);
  }

  static FluidSynthOut* synth_;
};

FluidSynthOut* BuiltInSynthTest::synth_ = nullptr;

TEST_F(BuiltInSynthTest, ProgramChangeAndNoteOnSound) {
  EXPECT_TRUE(synth_->Problem().empty());
  // Each program must be audible (RMS above 1e-3) within half a second of note 61. The measured
  // level is kept as a test property.
  for (int32_t program : {10, 9, 4, 121}) {
    synth_->Send(ProgramChangeMessage(program));
    synth_->Send(NoteOnMessage(61));
    const double rms = Rms(synth_->Render(kRate / 2));
    RecordProperty("rms_program_" + std::to_string(program), std::to_string(rms));
    EXPECT_GT(rms, 1e-3) << "program " << program;
    synth_->SilenceAll();
    // Silencing and draining three seconds between programs keeps one program's tail from raising
    // the next measurement.
    synth_->Render(kRate * 3);
  }
}

TEST_F(BuiltInSynthTest, SilenceWithoutANoteAndAfterSilenceAll) {
  synth_->Send(ProgramChangeMessage(10));  // a program change alone makes no sound
  const double rms_without_note = Rms(synth_->Render(kRate / 2));
  RecordProperty("rms_program_change_only", std::to_string(rms_without_note));
  EXPECT_LT(rms_without_note, kSilence);

  synth_->Send(NoteOnMessage(55));
  EXPECT_GT(Rms(synth_->Render(kRate / 10)), 1e-3);
  synth_->SilenceAll();
  synth_->Render(kRate * 3);  // the reverb tail dies away
  EXPECT_LT(Rms(synth_->Render(kRate / 2)), kSilence);
}

// With an unreadable soundfont path, the output must stay silent and give a one-line problem
// naming that path. It must render silence for 4410 samples (0.1 s at 44100) and, once closed,
// render nothing.
TEST(BuiltInSynth, MissingSoundfontLeavesItSilentAndSaysWhy) {
  if (!HaveFluidSynth()) GTEST_SKIP() << "no FluidSynth in this build";
  FluidSynthOut synth(
      FluidSynthOptions{.Offline = true, .SampleRate = 44100, .Soundfont = "/nonexistent.sf2"});
  EXPECT_FALSE(synth.Sounding());
  EXPECT_TRUE(OneLine(synth.Problem())) << synth.Problem();
  EXPECT_NE(synth.Problem().find("/nonexistent.sf2"), std::string::npos);
  synth.Send(ProgramChangeMessage(10));
  synth.Send(NoteOnMessage(60));
  EXPECT_LT(Rms(synth.Render(4410)), kSilence);
  synth.Close();
  synth.Send(NoteOnMessage(60));  // harmless after closing
  EXPECT_TRUE(synth.Render(10).empty());
}

TEST(BuiltInSynth, OpeningDeviceZeroEitherSoundsOrSaysWhy) {
  // Device 0 must open as a FluidSynthOut whether or not it can sound. The problem string is empty
  // when it sounds and a single line when it does not.
  OpenedMidiOut opened = OpenMidiOutput(0);
  ASSERT_NE(opened.Out, nullptr);
  auto* synth = dynamic_cast<FluidSynthOut*>(opened.Out.get());
  ASSERT_NE(synth, nullptr);
  if (synth->Sounding()) {
    EXPECT_TRUE(opened.Problem.empty());
  } else {
    EXPECT_TRUE(OneLine(opened.Problem));
  }
  opened.Out->Send(ProgramChangeMessage(10));
  opened.Out->Close();
  opened.Out->Send(NoteOnMessage(60));
}

TEST(SystemMidiPorts, NoSequencerListsNoPortsWithoutAFault) {
  std::error_code error;
  // Runs only where no ALSA sequencer device exists, so RtMidi finds no ports and reports why in
  // one line.
  if (std::filesystem::exists("/dev/snd/seq", error)) GTEST_SKIP() << "this machine has an ALSA sequencer";
  const MidiPortList ports = RtMidiOut::ListPorts();
  EXPECT_TRUE(ports.Ports.empty());
  EXPECT_TRUE(OneLine(ports.Problem));

  const MidiOutputList outputs = ListMidiOutputs();
  // Without system ports the list holds just the built-in synthesizer. It is available exactly
  // when FluidSynth and a soundfont are both present, and it carries the port-listing problem
  // unchanged.
  ASSERT_EQ(outputs.Outputs.size(), 1u);
  EXPECT_EQ(outputs.Outputs[0].Name, "Built-in synthesizer");
  EXPECT_EQ(outputs.Outputs[0].Available, HaveFluidSynth() && !FindSoundfont().empty());
  EXPECT_EQ(outputs.PortsProblem, ports.Problem);

  // Even with no ports, device 1 yields a non-null output that reports a problem and still accepts
  // sends and close.
  OpenedMidiOut opened = OpenMidiOutput(1);
  ASSERT_NE(opened.Out, nullptr);
  EXPECT_TRUE(OneLine(opened.Problem));
  opened.Out->Send(NoteOnMessage(60));
  opened.Out->Close();
}

TEST(MidiOutputs, UnknownDeviceIsSilentAndSaysWhy) {
  // A negative device number likewise gives a usable non-null output with a one-line problem.
  OpenedMidiOut opened = OpenMidiOutput(-1);
  ASSERT_NE(opened.Out, nullptr);
  EXPECT_TRUE(OneLine(opened.Problem));
  opened.Out->Send(NoteOnMessage(60));
  opened.Out->Close();
}

}  // namespace
}  // namespace swarm
