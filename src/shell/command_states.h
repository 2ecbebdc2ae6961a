// Every command state and export of the program, bound at start-up: each
// subsystem binds its own through its one function, and this calls them
// all, which only the shell, standing above every subsystem, may. The
// program's start-up calls this once, after the global reset; so does the
// test fixture that drives commands.
#pragma once

namespace krvn {

void RegisterCommandStates();

}  // namespace krvn
