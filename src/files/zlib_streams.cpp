#include "files/zlib_streams.h"

#include <zlib.h>

#include <algorithm>
#include <vector>

#include "files/atomic_file.h"
#include "platform/file_io.h"

namespace krvn {

namespace {
constexpr size_t kChunk = 256 * 1024;
}

ZStatus DeflateInto(int sourceFd, int64_t n, AtomicFileWriter& out) {
  z_stream zs{};
  if (deflateInit(&zs, kDrawingCompressionLevel) != Z_OK) return ZStatus::StreamError;
  std::vector<unsigned char> in(kChunk), buf(kChunk);
  int64_t left = n;
  ZStatus status = ZStatus::Ok;
  int flush = Z_NO_FLUSH;
  while (status == ZStatus::Ok) {
    if (zs.avail_in == 0 && flush == Z_NO_FLUSH) {
      const size_t want = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(kChunk)));
      size_t got = 0;
      while (got < want) {
        const ssize_t k = platform::ReadSome(sourceFd, in.data() + got, want - got);
        if (k <= 0) break;
        got += static_cast<size_t>(k);
      }
      if (got != want) {
        status = ZStatus::ReadError;
        break;
      }
      zs.next_in = in.data();
      zs.avail_in = static_cast<uInt>(got);
      left -= static_cast<int64_t>(got);
      if (left == 0) flush = Z_FINISH;
    }
    zs.next_out = buf.data();
    zs.avail_out = static_cast<uInt>(buf.size());
    const int rc = deflate(&zs, flush);
    if (rc == Z_STREAM_ERROR) {
      status = ZStatus::StreamError;
      break;
    }
    const size_t have = buf.size() - zs.avail_out;
    if (have && out.Write(buf.data(), static_cast<int64_t>(have)) != 0) status = ZStatus::WriteError;
    if (rc == Z_STREAM_END) break;
  }
  deflateEnd(&zs);
  return status;
}

ZStatus InflateFrom(int sourceFd, int64_t& pos, int64_t size, AtomicFileWriter* out) {
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return ZStatus::StreamError;
  std::vector<unsigned char> in(kChunk), buf(kChunk);
  int64_t produced = 0;
  ZStatus status = ZStatus::StreamError;
  for (;;) {
    if (zs.avail_in == 0) {
      const platform::IoResult r = platform::ReadFullAt(sourceFd, in.data(), in.size(), pos);
      if (r.error != 0) {
        status = ZStatus::ReadError;
        break;
      }
      if (r.bytes == 0) {  // the file ends before the stream
        status = ZStatus::Truncated;
        break;
      }
      zs.next_in = in.data();
      zs.avail_in = static_cast<uInt>(r.bytes);
    }
    zs.next_out = buf.data();
    zs.avail_out = static_cast<uInt>(buf.size());
    const uInt before = zs.avail_in;
    const int rc = inflate(&zs, Z_NO_FLUSH);
    pos += before - zs.avail_in;
    if (rc != Z_OK && rc != Z_STREAM_END) break;  // damaged (also Z_BUF_ERROR: no progress)
    const size_t have = buf.size() - zs.avail_out;
    if (static_cast<int64_t>(have) > size - produced) break;  // runs on past the size
    if (have && out && out->Write(buf.data(), static_cast<int64_t>(have)) != 0) {
      status = ZStatus::WriteError;
      break;
    }
    produced += static_cast<int64_t>(have);
    if (rc == Z_STREAM_END) {
      if (produced == size) status = ZStatus::Ok;
      break;
    }
  }
  inflateEnd(&zs);
  return status;
}

}  // namespace krvn
