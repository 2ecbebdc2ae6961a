// The drawing audit: repairs and scans of a damaged drawing while it is
// opened. The options come from the INI section "Audit" and the options
// form; the header reader asks the question (DrawingAuditQuestion), the
// fix-ups after opening run the repairs (RunDrawingAudit), and every finding
// goes into the drawing window's audit log. Nothing is deleted without the
// user's yes, and a damaged symbol file is moved to the recovery folder,
// never deleted.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "database/entity_record.h"
#include "database/symbol_table.h"

namespace krvn {

// Message numbers of the options form.
inline constexpr int32_t kMsgAuditCaption = 5903;
inline constexpr int32_t kMsgAuditStdTests = 5904;
inline constexpr int32_t kMsgAuditEntInvalid = 5905;
inline constexpr int32_t kMsgAuditSymEntInvalid = 5906;
inline constexpr int32_t kMsgAuditPlineDupeVert = 5907;
inline constexpr int32_t kMsgAuditExtraordinary = 5908;
inline constexpr int32_t kMsgAuditAddOptions = 5909;
inline constexpr int32_t kMsgAuditEnt2DFlat = 5910;
inline constexpr int32_t kMsgAuditSwothludOff = 5911;
inline constexpr int32_t kMsgAuditRegenOnLoad = 5912;
inline constexpr int32_t kMsgAuditDefaults = 5913;
inline constexpr int32_t kMsgAuditOK = 5914;
inline constexpr int32_t kMsgAuditCancel = 5915;
inline constexpr int32_t kMsgAuditPage1 = 6114;
inline constexpr int32_t kMsgAuditPage2 = 6115;
inline constexpr int32_t kMsgAuditLoadXrefs = 6256;
inline constexpr int32_t kMsgAuditXRefToZero = 6523;
inline constexpr int32_t kMsgAuditSymbol2DFlat = 6524;
inline constexpr int32_t kMsgAudit3DLine2Line = 6573;

// The options, each under its INI key of section "Audit" (the exponent under
// Debug/"Max Matrix Exponent").
struct AuditOptions {
  bool plineDupeVert = true;
  bool entInvalid = true;
  bool symEntInvalid = true;
  bool extraordinary = true;
  bool ent2DFlat = false;
  bool swothludOff = false;
  bool regenOnLoad = true;
  bool loadXrefs = true;
  bool xrefToZero = false;
  bool line3DTo2D = false;
  bool symbol2DFlat = false;
  bool symCount = true;
  bool lyrAudit = false;
  bool lyrTableFwd = false;
  bool lyrActiveMissing = false;
  bool lyrTableBkwd = false;
  bool entChainRepair = false;
  bool symChainRepair = false;
  bool ssRebuild = false;
  bool ssValid = true;
  bool plineVertexChain = false;
  bool xrefDupAttrib = false;
  bool matScan = true;
  int32_t matExponent = 40;
  bool validFloat = true;
};

// The INI keys in the form's order; reading and writing go through them.
struct AuditOptionKey {
  const char* key;
  bool AuditOptions::*field;
};
const AuditOptionKey* AuditOptionKeys(int& count);
AuditOptions ReadAuditOptions();
void WriteAuditOptions(const AuditOptions& o);
// The exponent as the form keeps it: outside 1 to 127 it is 40.
int32_t AuditExponent(int32_t typed);

// The flags one open carries between the header reader, the fix-ups and the
// reference load.
struct AuditFlags {
  bool request = false;      // the audit form of Open
  bool modifierKey = false;  // Ctrl and Alt held while opening
  bool confirmed = false;    // the options form ended with OK
  bool symbolsDropped = false;
  bool running = false;
  bool skipRegen = false;
};
AuditFlags& DrawingAuditFlags();

// The drawing window's property that holds its repair switch: the audit's
// "Polyline Invalid Vertex Chains" sets it, and while it is set a polyline
// vertex whose link leads nowhere ends its chain instead of failing to read.
inline constexpr const char* kDrawformRepairSwitch = "krvnRepairSwitch";
// The modifier-key flag counts only while Debug/"Allow Drawing Audit" is on.
bool AuditAskedFor();

// The options form: shows o, true with the edited options on OK. advanced
// shows the second page. Tests replace it; nullptr restores the form.
using AuditFormRunner = std::function<bool(AuditOptions& o, bool advanced)>;
void SetAuditFormRunner(AuditFormRunner runner);
bool RunAuditForm(AuditOptions& o, bool advanced);

// The Z-range window in its audit variant. Tests replace it.
using ZRangeRunner = std::function<void()>;
void SetZRangeRunner(ZRangeRunner runner);

// Asked by the header reader: the options form and the symbol question.
void DrawingAuditQuestion();

// The repairs and scans of an open (mask: bit n for selection set n; mode:
// "FULL", "CHECK", "" or "NONE" for the selection-set rebuild).
void RunDrawingAudit(uint16_t mask, const std::string& mode);
// Each asks before it deletes anything; false numbers mean "test the reals
// too" (INI "Aggressive Entity Check").
int32_t ScanDrawingEntities();
void ScanSymbolEntities();
void ScanEntityMatrices();
// The selection-set rebuild alone (step 18 of the run).
void RebuildSelectionSets(uint16_t mask, const std::string& mode);
// Removes the invalid entities of a symbol read from its file, logging them
// beside the file; a symbol left empty is deleted and its file moved to the
// recovery folder. True when anything was removed.
bool RepairSymbolDefinition(SymRec& sym, const std::string& symbolFile);
void SelSetCopy(int32_t from, int32_t to, bool move);
// One line and CR LF into the active drawing window's audit log, if any.
void AuditLog(const std::string& line);

}  // namespace krvn
