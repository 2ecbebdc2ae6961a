// Whole records between a macro image and the program: each read fetches
// the stored record the legacy record names first (or initialises one) and
// lays the legacy fields over it, so what the legacy layout lacks keeps its
// stored value; each write converts into a zero-filled legacy record and
// stores it in one transfer.
//
// The point lists of modes read from a macro belong to the machine: they are
// handed out as fence handles and given back when the macro ends, whatever
// way it ends (evm_close).
#pragma once

#include <cstdint>

#include "macro/machine/legacy_records.h"

namespace krvn {

struct EntRecord;
struct AtrRecord;
struct SymRec;
struct ViewRecord;
struct PvertRecord;
struct ModeRecord;

// False when the image could not be read or the legacy kind has no layout
// (the header is converted all the same).
bool evm_rdent(EntRecord& e, int32_t address);
void evm_wrent(const EntRecord& e, int32_t address);
// As evm_rdent, the stored record taken as a polygon void of the active
// drawing.
bool evm_rdvoid(EntRecord& e, int32_t address);
bool evm_rdatr(AtrRecord& a, int32_t address);
void evm_wratr(const AtrRecord& a, int32_t address);
void evm_rdsym(SymRec& s, int32_t address);
void evm_wrsym(const SymRec& s, int32_t address);
// With fetch the stored view at the legacy record's own address is read
// first; otherwise the record is initialised.
void evm_rdview(ViewRecord& v, int32_t address, bool fetch);
void evm_wrview(const ViewRecord& v, int32_t address);
void evm_rdpvert(PvertRecord& v, int32_t address);
void evm_wrpvert(const PvertRecord& v, int32_t address);
// With the point-list flag set the 36 points after the mode are read into a
// list of the machine and the mode points at it; else its list is cleared.
void evm_rdmode(ModeRecord& m, int32_t address);
void evm_wrmode(const ModeRecord& m, int32_t address);
void evm_rdhatch(LegacyHatchParams& h, int32_t address);

// The point lists in a macro's hands.
int32_t EvmPointListsInUse();
// Gives every point list back (their points cleared); the fence handles stay
// valid and name empty lists.
void EvmReleasePointLists();

}  // namespace krvn
