// The system's printers as the print setup and the print job see them: a
// list of printers in the system's order with a default, and one current
// printer with its device mode (orientation, paper, copies, bin) that a job
// prints with. Papers are named by the Windows paper codes that drawings and
// plot settings files store (code 256 is a paper of the user's own size);
// sizes are in tenths of a millimetre, page extents in the printer's dots.
//
// The printers are the CUPS queues (Qt's print support, and libcups for
// what Qt does not tell: the queue's state, its location and its input
// slots) followed by file printers registered through this layer. A file
// printer has the papers, resolution, custom limits and bins it was
// registered with and writes each job as a PDF file into its folder; tests
// use them, and so does anyone who wants a printer without a queue.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QPrinter;

namespace krvn::platform {

// Which fields of a device mode a caller set (DEVMODE's dmFields bits).
enum DeviceModeField : uint32_t {
  kDmOrientation = 0x1,
  kDmPaperSize = 0x2,
  kDmPaperLength = 0x4,
  kDmPaperWidth = 0x8,
  kDmCopies = 0x100,
  kDmDefaultSource = 0x200,
};

inline constexpr int16_t kPaperUser = 256;  // a paper of the user's own size

struct DeviceMode {
  int16_t orientation = 1;  // 1 portrait, 2 landscape
  int16_t paperSize = 9;    // paper code (9 = A4)
  int16_t paperLength = 0;  // tenths of a millimetre, with kPaperUser
  int16_t paperWidth = 0;
  int16_t copies = 1;
  std::string bin;          // input slot name; empty for the queue's default
  uint32_t fields = 0;
};

struct PrinterPaper {
  int16_t code = 0;
  std::string name;
  int32_t width = 0;   // tenths of a millimetre, portrait
  int32_t length = 0;
};

// A printer that writes PDF files. Custom extents are tenths of a
// millimetre (width, length); both 0 when it takes no custom paper.
struct FilePrinterSpec {
  std::string name;
  std::string folder;                 // where each job's PDF goes
  std::vector<PrinterPaper> papers;   // in the driver's order
  int32_t resolution = 600;
  int32_t minWidth = 0, minLength = 0, maxWidth = 0, maxLength = 0;
  std::vector<std::string> bins;
  bool hasDeviceMode = true;          // false: a driver that cannot be opened
  std::string location;
};

// ---- The list --------------------------------------------------------------------------

// The installed printers' names in the system's order (the queues, then the
// file printers). Read afresh by Refresh, else cached.
const std::vector<std::string>& PrinterList();
// Reads the list again (after printers came or went).
void RefreshPrinterList();
// The position of the system's default printer, -1 without printers.
int32_t DefaultPrinterIndex();

// Registers a file printer (replacing one of the same name) and refreshes
// the list; Unregister removes it, ClearFilePrinters all of them.
void RegisterFilePrinter(const FilePrinterSpec& spec);
void UnregisterFilePrinter(const std::string& name);
void ClearFilePrinters();

// ---- The current printer ---------------------------------------------------------------

// -1 when none is selected.
int32_t CurrentPrinterIndex();
// Selects the printer at index with its driver's default device mode; false
// (nothing changed) for an index outside the list.
bool SelectPrinter(int32_t index);
// Selects the current printer again with its driver's default device mode.
void ResetDeviceMode();
// Whether the current printer has a device mode (its driver could be read).
bool HasDeviceMode();
// The current printer's device mode; changes take effect on the next job.
DeviceMode& CurrentDeviceMode();
// The current printer's name, its location (empty when unknown).
std::string CurrentPrinterName();
std::string CurrentPrinterLocation();
// Whether the printer of that name can be opened now: it is listed, its
// driver can be read and (for a queue) the queue is not stopped.
bool OpenPrinter(const std::string& name);

// Capabilities of the current printer, empty without a device mode.
std::vector<PrinterPaper> PrinterPapers();
std::vector<std::string> PrinterBins();
// Custom paper limits as (length << 16) | width in tenths of a millimetre;
// false when the printer takes no paper of the user's size.
bool CustomPaperLimits(int32_t& smallest, int32_t& largest);
// Horizontal dots per inch.
int32_t PrinterResolution();
// The printable and the physical page in dots for the current device mode
// (orientation applied): width, height, and the printable area's offset.
void PrintablePage(int32_t& width, int32_t& height);
void PhysicalPage(int32_t& width, int32_t& height, int32_t& offsetX, int32_t& offsetY);

// ---- Jobs ------------------------------------------------------------------------------

// A printer for one job on the current printer with its device mode: a
// queue's job goes to the queue unless outputFile is given, in which case
// the job's PDF is written to that file; a file printer's job is written
// to outputFile or else to "<folder>/<title>.pdf". Null without a
// current printer or device mode.
std::unique_ptr<QPrinter> MakePrintJob(const std::string& title, const std::string& outputFile);
// Where a file printer's job of that title goes; empty for a queue.
std::string FilePrinterOutput(const std::string& title);

}  // namespace krvn::platform
