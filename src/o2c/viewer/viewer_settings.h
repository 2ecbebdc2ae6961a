// What the object viewer and the dialogs around it share: the viewer's own
// INI file and its settings object, path, colour, number and bit helpers,
// the yes/no question, the writable test, the file search, the folder and
// image-file dialogs with their filter builder, and the start view the
// viewer takes from the drawing's current view.
#pragma once

#include <QtCore/QStringList>

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "geometry/matrix.h"

class QWidget;

namespace krvn {

// ---- the viewer's INI file ----------------------------------------------------------------

inline constexpr const char* kViewerIniName = "o2c_vistamo!.ini";

// The program folder's "o2c_vistamo!.ini" when it is there and may be
// written, else the one in the user's settings folder (native path).
std::string ViewerIniFile();
std::string ViewerIniString(const std::string& section, const std::string& key, const std::string& def);
// The value as an absolute folder with a trailing backslash.
std::string ViewerIniPath(const std::string& section, const std::string& key, const std::string& def);

// The viewer's settings; the program makes one at start and frees it at the end.
class TGlobalIni {
 public:
  TGlobalIni();
  // Section Paths, "AlternateTexturePath": a folder with a trailing
  // backslash; the program folder when empty.
  const std::string& AlternateTexturePath() const { return alternateTexturePath_; }

 private:
  std::string alternateTexturePath_;
};
TGlobalIni& GlobalIni();

// ---- paths --------------------------------------------------------------------------------

// The program folder in program form with a trailing backslash.
std::string ProgramFolder();
std::string AbsolutePath(const std::string& path, bool trailingBackslash);
std::string RelativePath(const std::string& path, bool trailingBackslash);
// "/" to "\" and everything up to a ":\\" removed: a file URL as a path.
std::string StripScheme(const std::string& text);

// ---- colours, numbers, bits, texts --------------------------------------------------------

uint32_t ColorFromText(const std::string& text, int32_t defRed, int32_t defGreen, int32_t defBlue);
std::string TextFromColor(uint32_t rgb);
int32_t IntFromText(const std::string& text, int32_t def, int32_t minimum, int32_t maximum);
// Reals for the viewer's files: "%.15g" and a fixed number of places, with
// "." whatever locale the process runs under (printf would follow it).
std::string ViewerRealText(double v);
std::string ViewerFixedText(double v, int places);
float RealFromText(const std::string& text, float def, float minimum, float maximum);
// Percentage / 100; 100 gives 0 (opaque is sent as alpha 0).
float Fraction(int32_t percentage);
bool BitTest(uint32_t value, int32_t bit);
uint32_t BitSet(uint32_t value, int32_t bit);
uint32_t BitClear(uint32_t value, int32_t bit);
bool AllBitsSet(uint32_t value, uint32_t mask);
// head := text before the first separator, text := what follows; without
// a separator head is the whole text and the text becomes empty.
void SplitFirst(char separator, std::string& text, std::string& head);
// Drops the character from the end, appends the end character, trims blanks.
void TrimAndEnd(std::string& text, char c, char end);
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to);

// ---- questions, files, dialogs ------------------------------------------------------------

bool AskYesNo(const std::string& text, const std::string& caption);
// True when the file cannot be opened for writing; a file that did not
// exist is made for the test and removed again. With clearAttributes an
// existing file that cannot be opened is made writable and tried again.
bool FileNotWritable(const std::string& file, bool clearAttributes);
void EnableTree(bool enabled, QWidget* control);
// Adds the full path of every file of the folder whose extension (with its
// dot) is in the list, case-insensitively; sub-folders searched too with
// recurse. The list is not cleared.
void SearchFiles(const std::string& folder, const std::vector<std::string>& extensions,
                 std::vector<std::string>& found, bool recurse);
bool ViewerFolderDialog(const std::string& prompt, const std::string& caption, std::string& folder);
// The chosen image file, or the name unchanged on cancel.
std::string ImageFileDialog(const std::string& file);
// The viewer's picture filters (messages 247, 248) in the form of Qt's file dialogs.
QStringList ViewerImageFilters();
// "All|p1;p2|d1|p1|d2|p2": each entry number is a message holding
// "description|pattern"; entries without "|" are left out.
std::string BuildFilter(const std::vector<int32_t>& entries);

// ---- the start view -----------------------------------------------------------------------

#pragma pack(push, 1)
struct StartViewRecord {
  double centre[3];     // drawing units
  uint8_t unset[12];
  float eye[3];         // metres, minus the centre
  float target[3];
  float halfAngle;      // radians
  int16_t perspective;  // 0 perspective, -1 otherwise
  int32_t projection;   // the view's projection kind
  double matrix[16];
};
#pragma pack(pop)
static_assert(sizeof(StartViewRecord) == 198 && std::is_trivially_copyable_v<StartViewRecord>);
static_assert(offsetof(StartViewRecord, eye) == 36 && offsetof(StartViewRecord, target) == 48);
static_assert(offsetof(StartViewRecord, halfAngle) == 60 && offsetof(StartViewRecord, perspective) == 64);
static_assert(offsetof(StartViewRecord, projection) == 66 && offsetof(StartViewRecord, matrix) == 70);

void GetStartView(StartViewRecord& out);

}  // namespace krvn
