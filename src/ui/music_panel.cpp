// Placeholder handlers until this family is built.
#include "ui/form.h"
#include "ui/form_description.h"
#include "music/midi_out.h"

namespace swarm {

std::span<const ControlSpec> MusicControls() { return {}; }
void TForm1::ConnectMusicHandlers() {}
void TForm1::RadioGroupSoundClick() {}
void TForm1::RadioGroupVoicesClick() {}
void TForm1::RadioGroupKeyboardClick() {}
void TForm1::RadioGroupInstrument1Click() {}
void TForm1::RadioGroupInstrument2Click() {}
void TForm1::RadioGroupBeatsPerSecondClick() {}
void TForm1::TimerSoundTimer() {}
void TForm1::TimerBeatsPerSecondTimer() {}
void TForm1::SelectMidiOutput(int32_t) {}

}  // namespace swarm
