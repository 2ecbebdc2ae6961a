// The least reader of binary .xls workbooks (BIFF8 records in a compound
// file) that the workbook conversion needs: the sheets with their text,
// number and formula-result cells, the cell formats' fonts and alignment,
// and the fonts. Everything read from the file is bounded: sector chains by
// the file's sector count, records by their stream, strings by their record.
#include <cmath>
#include <cstring>
#include <map>
#include <set>

#include "files/xls_convert.h"
#include "platform/paths.h"

namespace krvn {

namespace {

uint16_t U16(const std::string& b, size_t at) {
  if (at + 2 > b.size()) return 0;
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8));
}
uint32_t U32(const std::string& b, size_t at) {
  if (at + 4 > b.size()) return 0;
  return static_cast<uint32_t>(U16(b, at)) | (static_cast<uint32_t>(U16(b, at + 2)) << 16);
}
double F64(const std::string& b, size_t at) {
  double v = 0;
  if (at + 8 <= b.size()) std::memcpy(&v, b.data() + at, 8);
  return v;
}

constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kFreeSector = 0xFFFFFFFF;

// The compound file: its sectors, allocation tables and directory.
class Compound {
 public:
  explicit Compound(std::string bytes) : b_(std::move(bytes)) {}

  bool Open() {
    static const unsigned char kSig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    if (b_.size() < 512 || std::memcmp(b_.data(), kSig, 8) != 0) return false;
    const uint16_t shift = U16(b_, 30);
    const uint16_t miniShift = U16(b_, 32);
    if (shift < 7 || shift > 16 || miniShift > shift) return false;
    sector_ = size_t{1} << shift;
    mini_ = size_t{1} << miniShift;
    miniCutoff_ = U32(b_, 56);
    sectors_ = (b_.size() - 512 + sector_ - 1) / sector_;
    // The allocation table's sectors: 109 in the header, then a chain of
    // further lists.
    std::vector<uint32_t> fatSectors;
    for (size_t i = 0; i < 109; ++i) {
      const uint32_t s = U32(b_, 76 + i * 4);
      if (s < sectors_) fatSectors.push_back(s);
    }
    uint32_t dif = U32(b_, 68);
    std::set<uint32_t> seen;
    while (dif < sectors_ && seen.insert(dif).second) {
      const size_t at = Offset(dif);
      for (size_t i = 0; i + 1 < sector_ / 4; ++i) {
        const uint32_t s = U32(b_, at + i * 4);
        if (s < sectors_) fatSectors.push_back(s);
      }
      dif = U32(b_, at + sector_ - 4);
    }
    for (uint32_t s : fatSectors) {
      const size_t at = Offset(s);
      for (size_t i = 0; i < sector_ / 4; ++i) fat_.push_back(U32(b_, at + i * 4));
    }
    dir_ = Chain(U32(b_, 48), fat_, false, 0);
    if (dir_.size() < 128) return false;
    // The root entry holds the mini stream.
    const uint32_t rootStart = U32(dir_, 116);
    const uint64_t rootSize = U32(dir_, 120);
    miniStream_ = Chain(rootStart, fat_, false, rootSize);
    miniFat_.clear();
    const std::string mf = Chain(U32(b_, 60), fat_, false, 0);
    for (size_t i = 0; i + 4 <= mf.size(); i += 4) miniFat_.push_back(U32(mf, i));
    return true;
  }

  // The stream of that name in the directory; empty when there is none.
  bool Stream(const std::u16string& name, std::string& out) const {
    for (size_t at = 0; at + 128 <= dir_.size(); at += 128) {
      const uint16_t len = U16(dir_, at + 64);
      if (dir_[at + 66] != 2 || len < 2 || len > 64) continue;
      std::u16string n;
      for (size_t i = 0; i + 1 < len / 2u; ++i) n += static_cast<char16_t>(U16(dir_, at + i * 2));
      if (n != name) continue;
      const uint32_t start = U32(dir_, at + 116);
      const uint64_t size = U32(dir_, at + 120);
      out = size < miniCutoff_ ? Chain(start, miniFat_, true, size) : Chain(start, fat_, false, size);
      return !out.empty();
    }
    return false;
  }

 private:
  size_t Offset(uint32_t s) const { return 512 + static_cast<size_t>(s) * sector_; }

  std::string Chain(uint32_t start, const std::vector<uint32_t>& table, bool mini, uint64_t size) const {
    std::string out;
    const size_t unit = mini ? mini_ : sector_;
    const std::string& from = mini ? miniStream_ : b_;
    const size_t base = mini ? 0 : 512;
    std::set<uint32_t> seen;
    for (uint32_t s = start; s != kEndOfChain && s != kFreeSector && s < table.size();) {
      if (!seen.insert(s).second) break;  // a loop is damage
      const size_t at = base + static_cast<size_t>(s) * unit;
      if (at >= from.size()) break;
      out.append(from, at, std::min(unit, from.size() - at));
      if (size && out.size() >= size) break;
      s = table[s];
    }
    if (size && out.size() > size) out.resize(static_cast<size_t>(size));
    return out;
  }

  std::string b_;
  size_t sector_ = 512, mini_ = 64, sectors_ = 0;
  uint32_t miniCutoff_ = 4096;
  std::vector<uint32_t> fat_, miniFat_;
  std::string dir_, miniStream_;
};

// One BIFF record with its CONTINUE records joined (the string table).
struct Record {
  uint16_t id = 0;
  std::string data;
  std::vector<size_t> breaks;  // where each CONTINUE began within data
};

std::vector<Record> Records(const std::string& s) {
  std::vector<Record> out;
  size_t at = 0;
  while (at + 4 <= s.size()) {
    const uint16_t id = U16(s, at);
    const size_t len = U16(s, at + 2);
    if (at + 4 + len > s.size()) break;
    std::string data = s.substr(at + 4, len);
    if (id == 0x003C && !out.empty()) {
      out.back().breaks.push_back(out.back().data.size());
      out.back().data += data;
    } else {
      out.push_back({id, std::move(data), {}});
    }
    at += 4 + len;
  }
  return out;
}

// A unicode string of BIFF8 (count, flags, characters); a string split by a
// CONTINUE record starts again with a flags byte there.
std::string ReadString(const Record& r, size_t& at, bool shortCount) {
  const std::string& d = r.data;
  size_t count = shortCount ? static_cast<uint8_t>(at < d.size() ? d[at] : 0) : U16(d, at);
  at += shortCount ? 1 : 2;
  if (at >= d.size()) return {};
  uint8_t flags = static_cast<uint8_t>(d[at++]);
  size_t runs = 0, ext = 0;
  if (flags & 0x08) {
    runs = U16(d, at);
    at += 2;
  }
  if (flags & 0x04) {
    ext = U32(d, at);
    at += 4;
  }
  std::string out;
  count = std::min<size_t>(count, 32767);
  while (count > 0 && at < d.size()) {
    for (size_t br : r.breaks)
      if (br == at && !out.empty()) flags = static_cast<uint8_t>(d[at++]);
    const bool wide = flags & 0x01;
    const uint16_t ch = wide ? U16(d, at) : static_cast<uint8_t>(d[at]);
    at += wide ? 2 : 1;
    out += ch < 0x100 ? static_cast<char>(ch) : '?';
    --count;
  }
  at += runs * 4 + ext;
  return out;
}

std::string Number(double v) {
  if (std::isfinite(v) && std::fabs(v) < 1e15 && v == std::floor(v)) return std::to_string(static_cast<int64_t>(v));
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return buf;
}

double Rk(uint32_t rk) {
  double v = 0;
  if (rk & 2) {
    v = static_cast<double>(static_cast<int32_t>(rk) >> 2);
  } else {
    const uint64_t bits = static_cast<uint64_t>(rk & 0xFFFFFFFC) << 32;
    std::memcpy(&v, &bits, 8);
  }
  return (rk & 1) ? v / 100 : v;
}

}  // namespace

bool ReadXlsWorkbook(const std::string& path, XlsWorkbook& out, int32_t& message) {
  out = XlsWorkbook{};
  message = kMsgXlsUnreadable;
  // Workbooks beyond 256 MB are not tables anyone places in a drawing.
  std::string bytes;
  if (platform::ReadWholeFile(path, bytes, int64_t{256} << 20) != 0) return false;
  if (bytes.size() >= 2 && bytes[0] == 'P' && bytes[1] == 'K') {
    message = kMsgXlsxRefused;
    return false;
  }
  Compound cf(std::move(bytes));
  std::string book;
  if (!cf.Open() || (!cf.Stream(u"Workbook", book) && !cf.Stream(u"Book", book))) return false;
  const std::vector<Record> recs = Records(book);
  std::vector<std::string> strings;
  std::vector<std::pair<uint32_t, std::string>> sheetStarts;
  std::vector<int32_t> xfAlign;
  for (const Record& r : recs) {
    if (r.id == 0x0809 && out.version == 0) out.version = U16(r.data, 0);
    if (r.id == 0x0031) {  // FONT
      XlsFont font;
      font.size = U16(r.data, 0) / 20.0;
      font.italic = U16(r.data, 2) & 0x02;
      font.bold = U16(r.data, 6) >= 700;
      font.underline = r.data.size() > 10 && r.data[10] != 0;
      size_t at = 14;
      font.name = ReadString(r, at, true);
      out.fonts.push_back(font);
      // Font 4 is never stored: its place is kept so numbers stay right.
      if (out.fonts.size() == 4) out.fonts.push_back(out.fonts.front());
    } else if (r.id == 0x00E0) {  // XF
      out.formatFonts.push_back(U16(r.data, 0) + 1);
      xfAlign.push_back(r.data.size() > 6 ? (static_cast<uint8_t>(r.data[6]) & 0x07) : 0);
    } else if (r.id == 0x0085) {  // BOUNDSHEET
      size_t at = 6;
      if (r.data.size() > 5 && r.data[5] == 0) sheetStarts.emplace_back(U32(r.data, 0), ReadString(r, at, true));
    } else if (r.id == 0x00FC) {  // SST
      size_t at = 8;
      const uint32_t n = std::min<uint32_t>(U32(r.data, 4), 1u << 20);
      for (uint32_t i = 0; i < n && at < r.data.size(); ++i) strings.push_back(ReadString(r, at, false));
    }
  }
  // Sheets: their records follow their BOF at the stream offset named.
  for (const auto& [offset, name] : sheetStarts) {
    XlsSheet sheet;
    sheet.name = name;
    std::map<int32_t, std::map<int32_t, XlsCell>> cells;
    const std::vector<Record> srecs = Records(offset < book.size() ? book.substr(offset) : std::string());
    auto put = [&](uint16_t row, uint16_t col, uint16_t xf, std::string text) {
      XlsCell c;
      c.column = col;
      c.text = std::move(text);
      c.format = xf;
      // Right 3, centre 2 in the file; the layout's 1 and 2.
      const int32_t a = xf < xfAlign.size() ? xfAlign[xf] : 0;
      c.align = a == 3 ? 1 : a == 2 ? 2 : 0;
      cells[row][col] = std::move(c);
    };
    for (size_t k = 1; k < srecs.size() && srecs[k].id != 0x000A; ++k) {
      const Record& r = srecs[k];
      const uint16_t row = U16(r.data, 0), col = U16(r.data, 2), xf = U16(r.data, 4);
      if (r.id == 0x00FD) {  // LABELSST
        const uint32_t i = U32(r.data, 6);
        if (i < strings.size()) put(row, col, xf, strings[i]);
      } else if (r.id == 0x0204) {  // LABEL
        size_t at = 6;
        put(row, col, xf, ReadString(r, at, false));
      } else if (r.id == 0x0203) {  // NUMBER
        put(row, col, xf, Number(F64(r.data, 6)));
      } else if (r.id == 0x027E) {  // RK
        put(row, col, xf, Number(Rk(U32(r.data, 6))));
      } else if (r.id == 0x00BD) {  // MULRK
        const size_t n = r.data.size() >= 6 ? (r.data.size() - 6) / 6 : 0;
        for (size_t i = 0; i < n; ++i)
          put(row, static_cast<uint16_t>(col + i), U16(r.data, 4 + i * 6), Number(Rk(U32(r.data, 6 + i * 6))));
      } else if (r.id == 0x0006 && r.data.size() >= 14 && U16(r.data, 12) != 0xFFFF) {  // FORMULA, numeric result
        put(row, col, xf, Number(F64(r.data, 6)));
      }
    }
    int32_t lastRow = -1;
    for (const auto& [row, byCol] : cells) {
      lastRow = row;
      for (const auto& [col, c] : byCol) sheet.columns = std::max(sheet.columns, col + 1);
    }
    sheet.rows.resize(static_cast<size_t>(lastRow + 1));
    for (auto& [row, byCol] : cells)
      for (auto& [col, c] : byCol) sheet.rows[static_cast<size_t>(row)].cells.push_back(std::move(c));
    out.sheets.push_back(std::move(sheet));
  }
  if (out.fonts.empty()) out.fonts.push_back(XlsFont{"Arial", 10});
  message = 0;
  return out.version != 0;
}

}  // namespace krvn
