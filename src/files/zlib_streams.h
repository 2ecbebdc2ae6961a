// zlib streams (RFC 1950, level 3) between open files, for compressed
// drawing files and archives. Both directions bound what they move: a
// stream that ends early, runs on past the expected size or is damaged is a
// failure, never an over-read or an unbounded write.
#pragma once

#include <cstdint>

namespace krvn {

class AtomicFileWriter;

inline constexpr int kDrawingCompressionLevel = 3;

// Truncated: the file ended before the stream did.
enum class ZStatus { Ok, ReadError, WriteError, StreamError, Truncated };

// Deflates exactly n bytes of sourceFd (from its current position) into one
// zlib stream appended to out.
ZStatus DeflateInto(int sourceFd, int64_t n, AtomicFileWriter& out);
// Inflates one zlib stream that starts at pos in sourceFd; it must give
// exactly size bytes and end there. pos ends just after the stream. With out
// null the bytes are only checked.
ZStatus InflateFrom(int sourceFd, int64_t& pos, int64_t size, AtomicFileWriter* out);

}  // namespace krvn
