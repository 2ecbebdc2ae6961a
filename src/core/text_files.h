// Record and text files behind a small file-control record that compiled
// macros allocate themselves, so its layout is part of the macro interface.
//
// Text files hold words and lines (CR LF line ends, Ctrl-Z as end mark);
// record files hold raw little-endian values addressed by record number.
// Every operation reports through the record's status, and once the status
// is not 0 every further read or write does nothing and returns it again,
// until the file is closed: a caller may run a whole sequence of reads and
// test the status once at the end.
//
// Names are program-form paths. System error codes are the Windows codes of
// the path layer (2 file not found, 3 path not found, 5 access denied, ...).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace krvn {

// Status values besides 0 (ok) and the system error codes.
inline constexpr int16_t kFileEnd = -1;           // end of file, or a failed read or write
inline constexpr int16_t kFileTwoPushBacks = -2;  // a second character pushed back
inline constexpr int16_t kFileNoInteger = -3;     // a text word that is no integer
inline constexpr int16_t kFileNoReal = -4;        // a text word that is no real
inline constexpr int16_t kFileTextWrite = -5;     // a text file opened for writing

inline constexpr int kFileBufSize = 128;

#pragma pack(push, 1)
struct TFileCtlRec {
  // Not the system's descriptor: a slot of this unit's table of open files
  // (1 and up), so a garbage or stale value can never reach a descriptor the
  // file API did not open. -1 when no file is open.
  int16_t handle = -1;
  int16_t status = 0;
  uint8_t pushChar = 0;
  uint8_t unused1 = 0;
  uint8_t pushed = 0;
  uint8_t textMode = 0;   // 1 text file, 0 record file
  int16_t recLen = 1;     // bytes per record for f_seek
  uint8_t buf[kFileBufSize] = {};
  int16_t bufPos = 1;     // 1-based position of the next buffered character
  int16_t bufLeft = 0;    // buffered characters not read yet
  int16_t mode = 0;       // 0 read, 1 write, 2 read and write
};
#pragma pack(pop)

static_assert(sizeof(TFileCtlRec) == 144);
static_assert(offsetof(TFileCtlRec, handle) == 0);
static_assert(offsetof(TFileCtlRec, status) == 2);
static_assert(offsetof(TFileCtlRec, pushChar) == 4);
static_assert(offsetof(TFileCtlRec, unused1) == 5);
static_assert(offsetof(TFileCtlRec, pushed) == 6);
static_assert(offsetof(TFileCtlRec, textMode) == 7);
static_assert(offsetof(TFileCtlRec, recLen) == 8);
static_assert(offsetof(TFileCtlRec, buf) == 10);
static_assert(offsetof(TFileCtlRec, bufPos) == 138);
static_assert(offsetof(TFileCtlRec, bufLeft) == 140);
static_assert(offsetof(TFileCtlRec, mode) == 142);

// Opening and closing. Results are the status after the call.
// Creates the file or empties an existing one (the name is used as given);
// text files are opened for writing (mode 1), record files for reading and
// writing (mode 2).
int32_t f_create(TFileCtlRec& f, const std::string& name, int32_t textFlag);
// Opens an existing file; the file name is cleaned, upper-cased and old
// support-file names (KRVN.LIN ...) are mapped to their KRVNWIN forms.
int32_t f_open(TFileCtlRec& f, const std::string& name, int32_t textFlag, int32_t mode);
// The opening step behind f_open, with the legacy mapping chosen by the
// caller. A text file can only be read (mode 0); any other mode gives -5.
int32_t f_openfile(TFileCtlRec& f, const std::string& name, int32_t textFlag, int32_t mode,
                   bool mapLegacyNames);
int32_t f_close(TFileCtlRec& f);

// Reads. Text files read blank-separated words (integers, reals, booleans)
// and lines; record files read the raw little-endian bytes.
int32_t f_rdint(TFileCtlRec& f, int32_t& value);
int32_t f_rdreal(TFileCtlRec& f, double& value);
int32_t f_rdbool(TFileCtlRec& f, bool& value);
int32_t f_rdchar(TFileCtlRec& f, char& c);
int32_t f_rdbyte(TFileCtlRec& f, uint8_t& b);
int32_t f_rdln(TFileCtlRec& f);
// Text: the characters up to the line end (left for f_rdln), at most max kept.
// Record: a field of width + 1 bytes (length byte, width characters).
int32_t f_rdstrn(TFileCtlRec& f, std::string& s, int max, int width);
int32_t f_rdstrln(TFileCtlRec& f, std::string& s, int max, int width);
int32_t f_rdint16(TFileCtlRec& f, int16_t& value);
int32_t f_rdsingle(TFileCtlRec& f, float& value);

// Writes.
int32_t f_wrint(TFileCtlRec& f, int32_t value);
int32_t f_wrreal(TFileCtlRec& f, double value);
int32_t f_wrbool(TFileCtlRec& f, bool value);
int32_t f_wrchar(TFileCtlRec& f, char c);
int32_t f_wrln(TFileCtlRec& f);
// Text: the string's characters (character 30 as CR LF). Record: the length
// byte and width characters, zero-padded.
int32_t f_wrstrn(TFileCtlRec& f, std::string_view s, int width);
int32_t f_wrstrln(TFileCtlRec& f, std::string_view s, int width);
int32_t f_wrint16(TFileCtlRec& f, int16_t value);
int32_t f_wrsingle(TFileCtlRec& f, float value);

// Positioning.
int32_t f_seek(TFileCtlRec& f, int32_t recordNumber);
int32_t f_setrec(TFileCtlRec& f, int32_t length);
// True at the end of the file or whenever the status is not 0; consumes nothing.
bool f_eof(TFileCtlRec& f);

// File-system operations; 0 or the system error code.
int32_t f_delete(const std::string& name);
// Refuses to replace an existing other file (183, as the system's move does).
int32_t f_rename(const std::string& oldName, const std::string& newName);
bool f_exists(const std::string& name);
int64_t f_size(const std::string& name);  // 0 when not found
int32_t f_copy(const std::string& source, const std::string& target);

// Directory listing. The request is a byte block: byte 0 the started flag,
// bytes 1 and 2 the attributes (high byte first), the pattern and a zero.
// The pattern's last name may hold "*" and "?" and matches without regard to
// case. Each f_dirnext gives the next name (without folder) and its
// attribute bits: 0x10 folder; files 0x20, plus 0x01 when read-only.
// One listing runs at a time.
inline constexpr int32_t kAttrReadOnly = 0x01;
inline constexpr int32_t kAttrDirectory = 0x10;
inline constexpr int32_t kAttrArchive = 0x20;
void f_dirinit(const std::string& pattern, int32_t attributes, std::string& request);
bool f_dirnext(std::string& name, int32_t& attributes, std::string& request);

// When the file may be written (asking before replacing an existing one),
// creates it for writing, replacing it, and gives an inheritable native file
// descriptor that the caller closes (::close). handle is -1 on false.
bool f_createwrite(const std::string& name, int& handle);

}  // namespace krvn
