#include "plotting/pdf/emf_to_pdf.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/message_lines.h"
#include "core/settings.h"
#include "platform/dialogs.h"
#include "platform/emf_bitmap.h"
#include "platform/emf_records.h"
#include "platform/paths.h"
#include "plotting/pdf/pdf_recompress.h"
#include "plotting/preview/layer_objects.h"

namespace krvn {

using platform::EmfOp;
using platform::EmfPt;

namespace {

constexpr char kMarkerSignature[] = "KRVNLAYER";

// The converter's own object table: what each object index was created
// as, in place of a device context that would hold them.
struct PdfConversion {
  TPDFfile& file;
  std::vector<EmfOp> objects;

  double X(int32_t x) const { return x * file.Scale() + file.XOffset(); }
  double Y(int32_t y) const { return (static_cast<double>(file.FlipHeight()) - y) * file.Scale() + file.YOffset(); }
};

// The object an index names: a stock object for an index with the high bit
// set, else the table's entry (null when there is none).
const EmfOp* EmfHandleOf(const PdfConversion& c, uint32_t index, EmfOp& stock) {
  if (index & 0x80000000u) {
    stock = EmfOp{};
    switch (index) {
      case platform::kStockNullPen: stock.type = platform::kEmfCreatePen; stock.style = platform::kPsNull; break;
      case platform::kStockBlackPen: stock.type = platform::kEmfCreatePen; break;
      case platform::kStockWhitePen: stock.type = platform::kEmfCreatePen; stock.colour = 0xFFFFFF; break;
      case platform::kStockNullBrush: stock.type = platform::kEmfCreateBrushIndirect; stock.style = platform::kBsNull; break;
      case platform::kStockBlackBrush: stock.type = platform::kEmfCreateBrushIndirect; break;
      case platform::kStockWhiteBrush:
        stock.type = platform::kEmfCreateBrushIndirect;
        stock.colour = 0xFFFFFF;
        break;
      default: return nullptr;  // fonts, palettes and the grey brushes play no part
    }
    return &stock;
  }
  return index < c.objects.size() && c.objects[index].type != 0 ? &c.objects[index] : nullptr;
}

void SelectGdiObject(PdfConversion& c, const EmfOp& o) {
  TPDFfile& f = c.file;
  if (o.type == platform::kEmfCreatePen) {
    if ((o.style & 0xF) == platform::kPsNull) f.SetColor(-1, 0, false);
    else f.SetPen("", o.colour & 0xFFFFFF, o.width);
  } else if (o.type == platform::kEmfExtCreatePen) {
    if ((o.style & 0xF) == platform::kPsNull) {
      f.SetColor(-1, 0, false);
      return;
    }
    // Dash lengths in points, rounded with the rounding error carried on
    // so that a long pattern keeps its length.
    std::string dash;
    double carry = 0;
    for (uint32_t e : o.dashes) {
      const double sum = carry + e * f.Scale();
      const double rounded = std::nearbyint(sum);
      dash += " " + std::to_string(static_cast<int64_t>(rounded));
      carry = sum - rounded;
    }
    if (!dash.empty()) dash.erase(0, 1);
    f.SetPen(dash, o.colour & 0xFFFFFF, o.width);
  } else if (o.type == platform::kEmfCreateBrushIndirect) {
    const int64_t colour = o.style == platform::kBsNull      ? -1
                           : o.style == platform::kBsHatched ? 0xFFFFFF  // the background behind the hatch
                                                             : (o.colour & 0xFFFFFF);
    f.SetColor(colour, 1, false);
  }
}

// Polygons and polylines: paths of moves and lines; a polygon set closed
// and painted as pen and brush say, a polyline set stroked.
void PolySet(PdfConversion& c, const EmfOp& op, bool polygons) {
  TPDFfile& f = c.file;
  std::vector<uint32_t> counts = op.counts;
  if (counts.empty()) counts.push_back(static_cast<uint32_t>(op.points.size()));
  if (f.PathState() == kPathClip) {
    // Part of a clipping path: the outline alone.
    size_t at = 0;
    for (uint32_t n : counts) {
      for (uint32_t i = 0; i < n; ++i) {
        const EmfPt p = op.points[at + i];
        if (i == 0) f.MoveTo(c.X(p.x), c.Y(p.y));
        else f.LineTo(c.X(p.x), c.Y(p.y));
      }
      at += n;
    }
    return;
  }
  f.StrokePending(false);
  f.SaveState(true);
  f.EndPathNoPaint();
  size_t at = 0;
  for (uint32_t n : counts) {
    for (uint32_t i = 0; i < n; ++i) {
      const EmfPt p = op.points[at + i];
      if (i == 0) {
        f.MoveTo(c.X(p.x), c.Y(p.y));
      } else {
        f.PointOp(c.X(p.x), c.Y(p.y), "l");
        f.SetLastPoint(c.X(p.x), c.Y(p.y));
      }
      f.ForcePathState(kPathPolygon);
    }
    if (polygons && n > 0) f.WriteLine("h");
    at += n;
  }
  if (f.PathState() == kPathPolygon) {
    if (polygons) {
      f.PaintPolygon();
    } else {
      f.WriteLine(f.StrokeColour() == -1 ? "n" : "S");
      f.ForcePathState(kPathNone);
    }
  }
  f.RestoreState();
}

void ConvertBitmap(PdfConversion& c, const EmfOp& op) {
  TPDFfile& f = c.file;
  const std::string_view data(op.data);
  const std::string_view info = data.substr(0, op.bmiSize), bits = data.substr(op.bmiSize);
  platform::DibLayout d;
  if (!platform::ReadDibLayout(info, bits, d)) return;  // compressed, 16-bit or damaged: left out
  if (op.dest[2] == 0 || op.dest[3] == 0) return;
  const bool indexed = d.bitsPerPixel <= 8;
  f.AddProcSet(indexed ? "ImageI" : "ImageC");
  f.CloseContentStream(true, false);
  PdfStreamDesc desc;
  desc.kind = 1;
  desc.width = d.width;
  desc.height = d.height;
  desc.components = indexed ? 1 : 3;
  desc.bits = static_cast<uint8_t>(indexed ? d.bitsPerPixel : 8);
  if (indexed) {
    desc.palette = f.NextObjectNumber();
    f.BeginObject();
    f.WriteLine("[ /Indexed /DeviceRGB " + std::to_string(d.colours - 1) + " " +
                TPDFfile::ObjRef(desc.palette + 1) + " ]");
    f.WriteLine("endobj");
    PdfStreamDesc pal;
    pal.kind = 2;
    f.BeginStreamObject(pal, false);
    std::string rgb;
    for (uint32_t i = 0; i < d.colours; ++i) {
      const size_t e = d.tableAt + 4 * i;
      rgb += info[e + 2];
      rgb += info[e + 1];
      rgb += info[e];
    }
    f.WriteRaw(rgb);
    f.EndStreamData();
  }
  f.BeginStreamObject(desc, false);
  // Rows bottom first, whichever way the bitmap stores them: the placement
  // below puts the first row at the bottom.
  const size_t used = indexed ? (static_cast<size_t>(d.bitsPerPixel) * d.width + 7) / 8 : 3 * size_t(d.width);
  std::string row;
  row.reserve(used);
  for (int32_t r = 0; r < d.height; ++r) {
    const int32_t stored = d.topDown ? d.height - 1 - r : r;
    const std::string_view line = bits.substr(static_cast<size_t>(stored) * d.rowBytes, d.rowBytes);
    if (indexed) {
      row.assign(line.substr(0, used));
    } else {
      row.clear();
      const size_t step = static_cast<size_t>(d.bitsPerPixel / 8);
      for (int32_t x = 0; x < d.width; ++x) {
        row += line[x * step + 2];
        row += line[x * step + 1];
        row += line[x * step];
      }
    }
    f.WriteRaw(row);
  }
  f.CloseContentStream(false, false);
  PdfStreamDesc cont;
  f.BeginStreamObject(cont, true);
  const double e = c.X(op.dest[0]), fy = c.Y(op.dest[1]);
  const double a = c.X(op.dest[0] + op.dest[2]) - e, dd = c.Y(op.dest[1] + op.dest[3]) - fy;
  f.SaveState(false);
  f.WriteRaw(PdfNum(a) + " 0 0 " + PdfNum(dd) + " ");
  f.WriteRaw(PdfNum(e) + " " + PdfNum(fy) + " ");
  f.WriteLine(" cm");
  f.WriteLine("/im" + std::to_string(f.ImageCount()) + " Do");
  f.RestoreState();
}

void EmfToPdfProc(PdfConversion& c, const EmfOp& op) {
  TPDFfile& f = c.file;
  switch (op.type) {
    case platform::kEmfMoveToEx: f.MoveTo(c.X(op.points[0].x), c.Y(op.points[0].y)); break;
    case platform::kEmfLineTo: f.LineTo(c.X(op.points[0].x), c.Y(op.points[0].y)); break;
    case platform::kEmfPolyline:
    case platform::kEmfPolyline16: {
      for (size_t i = 0; i < op.points.size(); ++i) {
        const EmfPt p = op.points[i];
        if (i == 0) f.MoveTo(c.X(p.x), c.Y(p.y));
        else f.LineTo(c.X(p.x), c.Y(p.y));
      }
      break;
    }
    case platform::kEmfPolygon:
    case platform::kEmfPolygon16:
    case platform::kEmfPolyPolygon:
    case platform::kEmfPolyPolygon16: PolySet(c, op, true); break;
    case platform::kEmfPolyPolyline:
    case platform::kEmfPolyPolyline16: PolySet(c, op, false); break;
    case platform::kEmfCreatePen:
    case platform::kEmfExtCreatePen:
    case platform::kEmfCreateBrushIndirect:
      if (op.index < 0x10000) {
        if (op.index >= c.objects.size()) c.objects.resize(op.index + 1);
        c.objects[op.index] = op;
        c.objects[op.index].points.clear();
      }
      break;
    case platform::kEmfDeleteObject:
      if (op.index < c.objects.size()) c.objects[op.index] = EmfOp{};
      break;
    case platform::kEmfSelectObject: {
      EmfOp stock;
      if (const EmfOp* o = EmfHandleOf(c, op.index, stock)) SelectGdiObject(c, *o);
      break;
    }
    case platform::kEmfBeginPath: f.BeginClipPath(); break;
    case platform::kEmfEndPath: f.EndClipPath(); break;
    case platform::kEmfGdiComment: {
      const uint8_t mode = f.Layers().mode;
      if (mode == kLayeringNone || op.data.size() < 18 || op.data.compare(0, 9, kMarkerSignature) != 0) break;
      const uint8_t kind = static_cast<uint8_t>(op.data[9]);
      if (!((kind == 1 && (mode & kLayeringLayers)) || (kind == 2 && (mode & kLayeringViews)))) break;
      lgl_addr a{};
      std::memcpy(&a.page, op.data.data() + 10, 4);
      std::memcpy(&a.offset, op.data.data() + 14, 4);
      f.Layers().MarkUsed(a);
      f.BeginLayerSection(a);
      break;
    }
    case platform::kEmfExtSelectClipRgn:
      if (op.regionBytes == 0) f.RestoreState();
      break;
    case platform::kEmfStretchDiBits: ConvertBitmap(c, op); break;
    default: break;
  }
}

}  // namespace

std::string LayerMarker(uint8_t kind, lgl_addr addr) {
  std::string m(kMarkerSignature, 9);
  m.push_back(static_cast<char>(kind));
  char b[8];
  std::memcpy(b, &addr.page, 4);
  std::memcpy(b + 4, &addr.offset, 4);
  m.append(b, 8);
  return m;
}

void WritePageImages(TPDFfile& file) {
  const auto& pages = file.Pages();
  for (size_t i = 0; i < pages.size(); ++i) {
    PdfStreamDesc d;
    file.BeginStreamObject(d, false);
    PdfConversion c{file, {}};
    platform::EmfHeader h;
    // A damaged record ends its page's conversion; what came before stays.
    platform::WalkEmf(pages[i], h, [&](const EmfOp& op) {
      EmfToPdfProc(c, op);
      return true;
    });
    if (i + 1 == pages.size()) file.EndLayerSection();
    file.CloseContentStream(false, false);
  }
}

void SavePreviewAsPdf(const std::string& fileName, const std::vector<std::string>& pages, int32_t refUnits,
                      TLayerObjectsList& layers, int32_t flipHeight, double refInches, double yOffset,
                      double xOffset, double pageHeight, double pageWidth) {
  if (fileName.empty()) return;
  const std::string target = platform::ToNativePath(fileName);
  const std::string temp = target + ".part";
  std::FILE* out = std::fopen(temp.c_str(), "wb");
  if (!out) throw PdfWriteError(std::strerror(errno));
  try {
    PdfPageSetup s{flipHeight, refUnits, refInches, yOffset, xOffset, pageHeight, pageWidth};
    TPDFfile pdf(out, layers, pages, s);
    pdf.Finish();
    if (std::fflush(out) != 0) throw PdfWriteError(std::strerror(errno));
  } catch (...) {
    std::fclose(out);
    std::remove(temp.c_str());
    throw;
  }
  if (std::fclose(out) != 0 || std::rename(temp.c_str(), target.c_str()) != 0) {
    const int e = errno;
    std::remove(temp.c_str());
    throw PdfWriteError(std::strerror(e));
  }
  if (Read_Ini_Bool("PDF", "New Compression", false)) {
    // The recompressed file replaces the written one only when complete.
    if (RecompressPdf(target)) wrterr("Success!", true);
    else platform::ShowMessageDialog("Unable to compress PDF file!", platform::kMtError, platform::kMbOK);
  }
}

}  // namespace krvn
