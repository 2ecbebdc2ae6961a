#include "processing3d/processing3d_states.h"

#include "processing3d/boolean/boolean_command.h"
#include "processing3d/polycut/cut_command.h"
#include "processing3d/ruled/ruled_command.h"
#include "processing3d/section/section_command.h"
#include "processing3d/site/tin_command.h"

namespace krvn {

void RegisterProcessing3dCommands() {
  RegisterPolyCutStates();
  RegisterSectionStates();
  RegisterSiteStates();
  RegisterRuledStates();
  RegisterBooleanStates();
}

}  // namespace krvn
