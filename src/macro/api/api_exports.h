// The exported API as a whole: every subsystem's registration, and the
// entries that this folder gives the export form.
#pragma once

namespace krvn {

// Registers every export of the program once; later calls do nothing.
// Start-up and the test fixtures call it.
void RegisterProgramExports();

// The entries of short-string editing, nil addresses, number parsing,
// geometry, environment values, folders, clock, colours and version.
void RegisterTextGeometryExports();
// The export forms of landed work of the lower subsystems (drawing store,
// message lines, labels).
void RegisterLandedExports();
// The routines of those subsystems that already have the export form.
void RegisterLandedRoutineExports();
// Layers, symbols, attributes, entities, selection-set names, modes, voids.
void RegisterLayerEntityExports();
// The drawing window, views, scales, paper sizes, session values, keys.
void RegisterViewSessionExports();
// The zero-terminated-string and explicit-result variants.
void RegisterCStringExports();

}  // namespace krvn
