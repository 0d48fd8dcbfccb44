// Placeholder handlers until this family is built.
#include "ui/form.h"
#include "ui/form_description.h"

namespace swarm {

void TForm1::ConnectPopulationHandlers() {}
void TForm1::ButtonSavePopulationClick() {}
void TForm1::ButtonOpenPopulationClick() {}

}  // namespace swarm
