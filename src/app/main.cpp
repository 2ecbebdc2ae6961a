// krvnwin: the program's entry. The start-up sequence and the message loop
// are the shell's; this file only sets the session up.
#include "core/global_state.h"
#include "shell/startup.h"

int main(int argc, char** argv) {
  // The session starts from the state every reset leaves, as a test case does.
  krvn::ResetGlobalState();
  krvn::InstallProgramServices();
  return krvn::RunProgram(argc, argv);
}
