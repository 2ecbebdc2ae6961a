// "New Compression": the written PDF file loaded again by qpdf, each page's
// content streams joined and compressed anew, and the result put in the
// file's place once complete. Builds without qpdf compress nothing.
#pragma once

#include <string>

namespace krvn {

// True when the file (native path) was recompressed and replaced.
bool RecompressPdf(const std::string& nativePath);

}  // namespace krvn
