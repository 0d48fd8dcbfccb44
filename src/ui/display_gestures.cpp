// Placeholder handlers until this family is built.
#include "ui/form.h"
#include "ui/form_description.h"

namespace swarm {

void TForm1::PaintBox1MouseDown(int32_t, int32_t, int32_t) {}
void TForm1::PaintBox1MouseMove(int32_t, int32_t) {}
void TForm1::FormKeyDown(Key) {}
void TForm1::GroupBoxControlsMouseDown(int32_t, int32_t) {}
void TForm1::GroupBoxControlsMouseMove(int32_t, int32_t) {}
void TForm1::GroupBoxControlsMouseUp() {}

}  // namespace swarm
