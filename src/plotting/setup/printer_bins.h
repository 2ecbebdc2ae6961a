// The bins (input slots) of the current printer. The batch plot run and
// macro plotting name a bin; the one found becomes the paper source of the
// printer's next job. A print queue feeds its job from the slot of that
// name; a job written to a file has no paper source, so a bin chosen for it
// is kept but changes nothing on the page.
#pragma once

#include <string>
#include <vector>

namespace krvn {

// The current printer's bin names in the driver's order; empty without a
// printer or when it has no bins.
std::vector<std::string> PrinterBinNames();
// Makes the current printer's bin of that name (compared without regard to
// case) its paper source. False, nothing changed, for an empty name or a
// name the printer does not have.
bool SelectPrinterBin(const std::string& name);

}  // namespace krvn
