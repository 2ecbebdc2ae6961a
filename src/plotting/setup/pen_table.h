// The pen table a drawing prints through: every colour 1..255 goes to a
// pen (0 the non-printing pen), each of the 15 pens has a thickness, a
// density and optionally a colour of its own. Pen tables live in
// pen-assignment files (INI text); an older line-based ".pen" file is
// converted the first time it is met.
//
// The live table is this model; the pen-table editor shows and edits it.
// The colour assignments in force are ColorPens (a per-drawing global).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "style_tables/colours/pen_widths.h"

namespace krvn {


// Message numbers.
inline constexpr int32_t kMsgPenFileExt = 4217;        // "KPF"
inline constexpr int32_t kMsgPenAssignmentBad = 2747;  // a colour's pen is not a number
inline constexpr int32_t kMsgPenTableCaption = 2631;
inline constexpr int32_t kMsgPenFileNeitherForm = 7680;  // followed by the file's name
inline constexpr int32_t kMsgPenFileCutShort = 7681;     // followed by the file's name
// Followed by the file's name, the second message and the damaged line's number.
inline constexpr int32_t kMsgPenFileDamaged = 14208;
inline constexpr int32_t kMsgPenFileDamagedLine = 14209;

// The default pen table's file name.
std::string DefaultPenTableName();
// Why the default pen table in the pen-table folder would be refused, as its
// refusal says it; empty when it reads or does not exist. Reads only.
std::string DefaultPenTableFault();

// ---- field access by pen number -------------------------------------------------------

void GetPenThickness(int32_t pen, std::string& text);
// Density fields are addressed by pen number + 15.
void GetPenDensity(int32_t field, std::string& text);
void GetPenColor(int32_t pen, bool& mapped, std::string& colourText);
void SetPenThickness(int32_t pen, const std::string& text);
void SetPenDensity(int32_t field, const std::string& text);
void SetPenColor(int32_t pen, bool mapped, const std::string& colourText);

std::string NormalizeThickness(const std::string& text);
std::string NormalizeDensity(const std::string& text);
std::string FormatAssignment(int32_t colour, const std::string& penText);
// The pen text between "[" and "]" of a list line, trimmed.
std::string AssignmentPenText(const std::string& line);
// The pen an editor or file gives: an integer (1 when none), clamped to 0..16.
int32_t ClampPenText(const std::string& text);
uint8_t DensityOffset(uint8_t component, int32_t density);

// Colour texts as the pen files store them: "clRed" and the other named
// colours, else "$00BBGGRR".
std::string ColorToString(uint32_t colour);
// False for a text that is neither.
bool StringToColor(const std::string& text, uint32_t& colour);

// ---- files --------------------------------------------------------------------------

bool IsOldPenFile(const std::string& fileName);
// Converts an older pen file; fileName becomes the new file's name (cut to
// maxLength). False when the old file cannot be read or the new one written,
// and (reported, the file left as it is) when the file is neither an older
// pen file nor a pen-assignment file, or converting it would replace it.
bool WritePenAssignmentFile(std::string& fileName, int32_t maxLength);
// Reads a file into the table; false (nothing changed, the fault reported)
// when a colour's pen is not a number or the file is cut short.
bool ReadPenAssignmentFile(const std::string& fileName);
// Writes the table; through a temporary file renamed over the target.
bool SavePenAssignmentFile(const std::string& fileName);

// Where the pen table of that name (empty: the drawing's) is found; empty
// when no candidate exists.
std::string LocatePenTable(const std::string& name);
bool LoadColorAssignments(const std::string& fileName);
void LoadPenTable(const std::string& fileName);
void RestorePenTable();
// The pen texts of the list lines into the colour assignments in force;
// false (nothing changed) when one is not a number.
bool AssignmentsFromLines();

// ---- printing ---------------------------------------------------------------------------

void SelectPlotPen(int32_t colour, int32_t lineWidth, const std::vector<int32_t>& dashes, int32_t patternLength);
uint32_t PlotFillColor(int32_t colour);
void ReleasePlotPen();
void ReleasePlotPenToNull();

// The plot's pen cache: the printer pen in use.
struct PlotPenCache {
  bool valid = false;
  uint32_t colour = 0;  // 0x00BBGGRR as pushed
  int32_t width = 0;
  std::vector<int32_t> dashes;
  int32_t patternLength = 0;
};
const PlotPenCache& PlotPen();
extern int32_t PlotLastDensity;

}  // namespace krvn
