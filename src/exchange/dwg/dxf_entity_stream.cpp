// The deferred reading of the ENTITIES section: the open's checking pass
// over its bytes, and the stream that parses, resolves and scales one record
// at a time into records reused by kind.
#include <cmath>
#include <cstddef>
#include <iterator>
#include <memory>
#include <string>

#include "core/messages.h"
#include "exchange/dwg/dxf_read_state.h"

namespace krvn::dxf {

// ---- the entity stream ---------------------------------------------------------------------

// Of the library alone, as the reading's state it holds.
struct [[gnu::visibility("hidden")]] DxfEntityStream::State {
  State(std::string_view b, const DxfDrawing& d)
      : bytes(b), in(b, Start(d).pos, Start(d).line), st(in, const_cast<DxfDrawing&>(d)), drawing(d) {}
  static DxfDrawing::SectionStart Start(const DxfDrawing& d) {
    return d.entitiesSections.empty() ? DxfDrawing::SectionStart{} : d.entitiesSections.front();
  }
  std::string_view bytes;
  size_t section = 0;  // the ENTITIES section being read
  DxfGroupReader in;
  DxfReadState st;
  const DxfDrawing& drawing;
  DxfRawRecord raw;
  // One record per kind, each reused by the next record of its kind: its
  // lists keep the room they grew to, and an insert keeps its attributes'
  // records for the next insert's.
  DxfEntity records[std::size(kDxfReaderKinds)];
  DxfLayerIndex layers;
  bool paper = false;
  bool both = false;        // the open's check: both spaces, nothing resolved
  bool lastPaper = false;   // the space of the record just parsed
  double factor = 1;
  bool done = false;
};

namespace {

// Back to a new record's defaults, field by field: the lists are emptied
// and keep their room, so a record of the kind that filled them before
// allocates nothing (making the record anew freed and allocated them for
// every record, and set every field of every kind). The attributes of an
// insert are left to the caller, which reuses them. A field added to the
// record needs its line here: the size check below stops the build until
// it is given.
void DxfStreamReset(DxfEntity& e, bool keepAttribs) {
  static_assert(sizeof(DxfEntity) == 1496, "a field of DxfEntity is missing from DxfStreamReset");
  e.kind = 0;
  e.present = true;
  e.colour = kDxfColourByLayer;
  e.thickness = 0;
  e.lineTypeScale = 1;
  e.normal = {0, 0, 1};
  e.lineType.clear();
  e.layer.clear();
  e.lineWeight = -1;
  e.ownLineWeight = -1;
  e.fileLine = 0;
  for (point& q : e.p) q = {};
  e.radius = 0;
  e.startAngle = 0;
  e.endAngle = 0;
  e.ratio = 1;
  e.flags = 0;
  e.hidden = 0;
  e.height = 0;
  e.rotation = 0;
  e.oblique = 0;
  e.widthFactor = 1;
  e.referenceWidth = 0;
  e.lineSpacing = 1;
  e.alignH = 0;
  e.alignV = 0;
  e.attachment = 1;
  e.mtextColumnWidth = 0;
  e.mtextColumnGutter = 0;
  e.style.clear();
  e.pieces.clear();
  e.tag.clear();
  e.prompt.clear();
  e.meshM = 0;
  e.meshN = 0;
  e.elevation = 0;
  e.bulge = 0;
  e.startWidth = 0;
  e.endWidth = 0;
  e.faceCount = 0;
  for (int32_t& f : e.face) f = 0;
  e.widthType = 0;
  e.constantWidth = 0;
  e.vertices.clear();
  for (int32_t& f : e.leaderFlags) f = 0;
  e.blockName.clear();
  e.block = nullptr;
  e.blockFirstUse = false;
  e.scale[0] = e.scale[1] = e.scale[2] = 1;
  e.columns = 1;
  e.rows = 1;
  e.columnSpacing = 0;
  e.rowSpacing = 0;
  if (!keepAttribs) e.attribs.clear();
  e.clip.clear();
  e.clipPlanOnly = false;
  e.clipOn = true;
  e.clipLow = e.clipHigh = 0;
  e.dimensionType = 0;
  e.dimensionStyle.clear();
  e.measurementText.clear();
  e.measurement = 0;
  e.textRotation = 0;
  e.dimArcPoint = point{0, 0, 0};
  e.leaderLength = 0;
  e.arcDimension = false;
  e.arcFlags = 0;
  e.arcLeaderEnd = point{0, 0, 0};
  e.arrowSize = 0;
  e.extOffset = 0;
  e.extExtend = 0;
  e.textGap = 0;
  e.tickSize = 0;
  e.lengthFactor = 1;
  e.rounding = 0;
  e.dimOverrides.clear();
  DxfSpline& sp = e.spline;
  sp.control.clear();
  sp.fit.clear();
  sp.knots.clear();
  sp.weights.clear();
  sp.startTangent = {0, 0, 0};
  sp.endTangent = {0, 0, 0};
  sp.knotTolerance = 1e-10;
  sp.fitTolerance = 1e-10;
  sp.controlTolerance = 1e-10;
  sp.degree = 3;
  sp.flags = 0;
  e.patternName.clear();
  e.solidFill = false;
  e.patternType = 1;
  e.hatchStyle = 0;
  e.patternAngle = 0;
  e.patternScale = 1;
  e.paths.clear();
  e.patternLines.clear();
  e.mlineStyle.clear();
  e.mlineScale = 1;
  e.mlineJustification = 0;
  e.elementCount = 0;
  e.vertexCount = 0;
  e.mlineSegments.clear();
  e.elementPoints.clear();
  e.viewWidth = 0;
  e.viewHeight = 0;
  e.viewHeightModel = 0;
  e.viewportId = 0;
  e.frozenLayers.clear();
  e.frozenHandles.clear();
}

}  // namespace

DxfEntityStream::DxfEntityStream(std::string_view bytes, const DxfDrawing& drawing, bool paperSpace, double scale)
    : st_(std::make_unique<State>(bytes, drawing)) {
  st_->paper = paperSpace;
  st_->factor = drawing.unitFactor * (scale > 0 && std::isfinite(scale) ? scale : 1.0);
  st_->st.utf8 = drawing.header.acadVersion >= "AC1021";
  if (!drawing.header.codePage.empty())
    st_->st.codePage = std::make_shared<const DxfCodePage>(DxfCodePageOf(drawing.header.codePage));
  st_->done = !drawing.deferred;
  // A space the open counted no record for delivers none: its pass would
  // parse every record of the section only to drop it. Where a record may
  // still be refused on delivery the pass runs, for its report.
  if (drawing.deferred && !drawing.uncheckedNumbers && (paperSpace ? drawing.paperCount : drawing.modelCount) == 0)
    st_->done = true;
  // The open checked every code line of the section.
  if (drawing.deferred) st_->in.SetChecked();
}

DxfEntityStream::~DxfEntityStream() = default;

DxfEntity* DxfEntityStream::Next() {
  State& s = *st_;
  DxfGroupReader& in = s.in;
  DxfGroup g;
  while (!s.done) {
    if (!in.Next(g)) {
      if (!damage_) damage_ = in.error() ? in.error() : DxfError{kMsgDxfSectionOpen, in.line()};
      break;
    }
    if (g.code != 0) continue;
    std::string_view type = g.value;
    while (!type.empty() && (type.back() == ' ' || type.back() == '\t' || type.back() == '\r')) type.remove_suffix(1);
    if (DxfIsType(type, "ENDSEC")) {
      if (++s.section >= s.drawing.entitiesSections.size()) break;
      const DxfDrawing::SectionStart& next = s.drawing.entitiesSections[s.section];
      in = DxfGroupReader(s.bytes, next.pos, next.line);
      in.SetChecked();
      continue;
    }
    if (DxfIsType(type, "EOF") || DxfIsType(type, "SECTION")) {
      if (!damage_) damage_ = {kMsgDxfSectionOpen, g.line};
      break;
    }
    if (!DxfReaderGather(in, g, s.raw)) {
      if (!damage_) damage_ = in.error();
      break;
    }
    const size_t slot = DxfReaderKindSlot(s.raw.type);
    if (slot == 0) continue;
    DxfEntity& e = s.records[slot - 1];
    DxfStreamReset(e, true);
    size_t attribs = 0;
    bool inPaper = false;
    bool ok = DxfReaderEntity(s.st, s.raw, kDxfReaderKinds[slot - 1].second, e, inPaper);
    std::string xdict;
    if (ok && e.kind == kDxfInsert) {
      bool inDict = false;
      for (const DxfGroup& q : s.raw.groups) {
        if (q.code == 102) inDict = q.value.rfind("{ACAD_XDICTIONARY", 0) == 0;
        if (inDict && q.code == 360) xdict = std::string(q.value);
      }
      // The insert's ATTRIBs and its SEQEND follow it.
      for (;;) {
        DxfGroup h;
        if (!in.Next(h)) break;
        if (h.code != 0) continue;
        std::string_view t = h.value;
        while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\r')) t.remove_suffix(1);
        if (!DxfIsType(t, "ATTRIB") && !DxfIsType(t, "SEQEND")) {
          in.Unread();
          break;
        }
        if (!DxfReaderGather(in, h, s.raw)) break;
        if (DxfIsType(t, "SEQEND")) break;
        if (attribs < e.attribs.size()) DxfStreamReset(e.attribs[attribs], false);
        else e.attribs.emplace_back();
        bool attribPaper = false;
        if (!DxfReaderEntity(s.st, s.raw, e.attribs[attribs++], attribPaper)) ok = false;
        if (!ok) break;
      }
    }
    if (e.attribs.size() > attribs) e.attribs.erase(e.attribs.begin() + static_cast<std::ptrdiff_t>(attribs), e.attribs.end());
    if (!ok || in.error()) {
      // A record whose numbers do not parse is left out; the first such
      // damage is kept for the report.
      if (!damage_) damage_ = in.error();
      in.ClearError();
      continue;
    }
    s.lastPaper = inPaper;
    if (s.both) return &e;
    if (inPaper != s.paper) continue;
    DxfReaderResolveOne(s.drawing, s.layers, e);
    if (!xdict.empty()) {
      const auto clip = s.drawing.insertClips.find(xdict);
      if (clip != s.drawing.insertClips.end()) DxfReaderTakeClip(e, clip->second);
    }
    if (s.factor != 1.0) DxfScaleEntity(e, s.factor);
    return &e;
  }
  s.done = true;
  return nullptr;
}

namespace {

// The open's pass over the ENTITIES section. It finds what the record
// parser would refuse without building records: lines that are no group
// code, a group cut off, the section left open, and numbers that do not
// parse in the real (10-59, 210-239) and integer (60-99) groups of the
// records the import takes. It counts the records each space delivers.
// A number that does not parse is damage only where the record's kind
// reads it: that record alone is then parsed to decide.
// What the scan asks of a group code (at most 1071 once read), looked up
// at once rather than by a chain of comparisons for every group.
enum : uint8_t {
  kDxfScanReal = 1,       // a real the records read: 10-59, 210-239
  kDxfScanInteger = 2,    // an integer the records read: 60-99
  kDxfScanUnchecked = 4,  // a number only the records convert: 370, 420, 1040, 1070
  kDxfScanMark = 8,       // ends or marks a record's own groups, or sets its space: 67, 101, 102, 1001
};

struct DxfScanCodes {
  uint8_t of[1072] = {};
  constexpr DxfScanCodes() {
    for (int c = 10; c <= 59; ++c) of[c] = kDxfScanReal;
    for (int c = 210; c <= 239; ++c) of[c] = kDxfScanReal;
    for (int c = 60; c <= 99; ++c) of[c] = kDxfScanInteger;
    for (int c : {370, 420, 1040, 1070}) of[c] = kDxfScanUnchecked;
    for (int c : {67, 101, 102, 1001}) of[c] |= kDxfScanMark;
  }
};
constexpr DxfScanCodes kDxfScanCodes;

class DxfEntityScan {
 public:
  DxfEntityScan(std::string_view bytes, DxfDrawing& drawing)
      : b_(bytes), pos_(drawing.entitiesSections.back().pos), line_(drawing.entitiesSections.back().line),
        drawing_(drawing) {}

  // Adds the section's records to the counts.
  DxfError Run(int32_t& modelCount, int32_t& paperCount) {
    bool counted = false;      // the open record is one the stream delivers
    bool paper = false;        // its space
    bool parsed = false;       // the record parser reads the open record's groups
    bool inAttrib = false;     // the open record is an ATTRIB of the insert
    bool absorbing = false;    // ATTRIBs and their SEQEND after an INSERT
    bool readsAll = false;     // hatches and multi-lines read every group
    bool in102 = false, stopped = false;
    for (;;) {
      int32_t code = 0;
      const int32_t codeAt = line_ + 1;
      const size_t codePos = pos_;
      if (!Code(code)) return err_ ? err_ : DxfError{kMsgDxfSectionOpen, line_};
      if (code == 0) {
        std::string_view v;
        if (!Value(v)) return {kMsgDxfGroupCut, codeAt};
        std::string_view kindName = v, type = v;
        while (!kindName.empty() && (kindName.back() == ' ' || kindName.back() == '\t')) kindName.remove_suffix(1);
        while (!type.empty() && (type.back() == ' ' || type.back() == '\t' || type.back() == '\r')) type.remove_suffix(1);
        in102 = stopped = false;
        readsAll = false;
        if (absorbing && (DxfIsType(type, "ATTRIB") || DxfIsType(type, "SEQEND"))) {
          // Only the insert's own record sets its space. An attribute the
          // parser does not know by its name drops the insert and ends
          // the attributes.
          inAttrib = DxfIsType(type, "ATTRIB");
          parsed = inAttrib && DxfIsType(kindName, "ATTRIB");
          recordPos_ = codePos;
          recordLine_ = codeAt;
          if (inAttrib && !parsed) counted = absorbing = false;
          if (DxfIsType(type, "SEQEND")) absorbing = false;
          continue;
        }
        if (counted) ++(paper ? paperCount : modelCount);
        absorbing = inAttrib = false;
        recordPos_ = codePos;
        recordLine_ = codeAt;
        if (DxfIsType(type, "ENDSEC")) {
          endPos_ = pos_;
          return {};
        }
        if (DxfIsType(type, "EOF") || DxfIsType(type, "SECTION")) return {kMsgDxfSectionOpen, codeAt};
        const int16_t kind = DxfReaderKind(kindName);
        if (kind == 0) DxfReaderUnknown(drawing_, type);
        counted = parsed = kind != 0;
        paper = false;
        readsAll = kind == kDxfHatch || kind == kDxfMline;
        absorbing = kind == kDxfInsert;
        continue;
      }
      const uint8_t what = kDxfScanCodes.of[code];
      std::string_view v;
      if (parsed && (what & (kDxfScanReal | kDxfScanInteger))) {
        if (!NumberValue(v, what & kDxfScanInteger)) {
          if (err_.message != kMsgDxfBadNumber || RecordRefused()) return err_;
          err_ = {};
        }
      } else if (!Value(v)) {
        return {kMsgDxfGroupCut, codeAt};
      }
      if (!parsed) continue;
      if (what & kDxfScanUnchecked) Unchecked(code, v);
      // Only the marks below change what the scan knows of the record.
      if (!(what & kDxfScanMark) || inAttrib) continue;
      if (!readsAll) {
        if (stopped) continue;
        if (code == 1001 || code == 101) {
          stopped = true;
          continue;
        }
        if (code == 102) {
          in102 = !v.empty() && v.front() == '{';
          continue;
        }
        if (in102) continue;
      }
      if (code == 67) {
        int32_t flag = 0;
        DxfParseInt32(v, flag);
        paper = flag == 1;
      }
    }
  }

  size_t endPos() const { return endPos_; }
  int32_t endLine() const { return line_; }

 private:
  // The next line's bounds; false at the end of the bytes.
  bool Line(std::string_view& out) {
    if (pos_ >= b_.size()) return false;
    const char* at = b_.data() + pos_;
    const char* end = b_.data() + b_.size();
    const char* nl = DxfLineEnd(at, end);
    out = std::string_view(at, static_cast<size_t>(nl - at));
    if (!out.empty() && out.back() == '\r') out.remove_suffix(1);
    pos_ = nl < end ? static_cast<size_t>(nl - b_.data()) + 1 : b_.size();
    ++line_;
    return true;
  }

  // A code line: up to four digits between blanks is the common form;
  // anything else is judged as the group reader judges it.
  bool Code(int32_t& code) {
    if (pos_ >= b_.size()) return false;
    const char* p = b_.data() + pos_;
    const char* end = b_.data() + b_.size();
    // The common line: digits and its end.
    if (int32_t v = 0, length = 0; end - p >= 8 && (length = DxfShortCodeLine(p, v)) != 0 && v <= 1071) {
      pos_ += static_cast<size_t>(length);
      ++line_;
      code = v;
      return true;
    }
    while (p < end && *p == ' ') ++p;
    // Read in one go: a fifth digit already sends the line to the full
    // judgement below.
    const char* first = p;
    int32_t v = 0;
    for (unsigned d; p < end && p - first < 5 && (d = static_cast<unsigned>(*p - '0')) < 10; ++p)
      v = v * 10 + static_cast<int32_t>(d);
    const ptrdiff_t digits = p - first;
    if (digits > 0 && digits < 5 && v <= 1071) {
      // CR LF right after the digits is the common end.
      if (end - p >= 2 && p[0] == '\r' && p[1] == '\n') ++p;
      else while (p < end && (*p == ' ' || *p == '\r')) ++p;
      if (p < end && *p == '\n') {
        pos_ = static_cast<size_t>(p + 1 - b_.data());
        ++line_;
        code = v;
        return true;
      }
    }
    std::string_view text;
    Line(text);
    int64_t wide = 0;
    if (!DxfParseInt(text, wide) || wide < 0 || wide > 1071) {
      err_ = {kMsgDxfCodeNotInteger, line_};
      return false;
    }
    code = static_cast<int32_t>(wide);
    return true;
  }

  bool Value(std::string_view& v) { return Line(v); }

  // The numbers the record reader converts where the check does not: one
  // that does not parse marks the section (see uncheckedNumbers).
  void Unchecked(int32_t code, std::string_view v) {
    if (drawing_.uncheckedNumbers) return;
    int32_t i = 0;
    double d = 0;
    const bool ok = code == 1040 ? DxfParseDouble(v, d)
                    : code == 1070 ? DxfParseInt32(v, i) && DxfParseDouble(v, d)
                                   : DxfParseInt32(v, i);
    if (!ok) drawing_.uncheckedNumbers = true;
  }

  // Whether the record parser refuses the open record, read again from its
  // "0" group; its damage is kept.
  bool RecordRefused() {
    DxfGroupReader in(b_, recordPos_, recordLine_ - 1);
    DxfReadState st(in, drawing_);
    DxfGroup head;
    DxfRawRecord raw;
    DxfEntity e;
    bool paper = false;
    if (in.Next(head) && DxfReaderGather(in, head, raw)) DxfReaderEntity(st, raw, e, paper);
    if (in.error()) err_ = in.error();
    return static_cast<bool>(in.error());
  }

  // A number's value line. Plain decimals of a few digits pass at once;
  // other forms (exponents, "+", long numbers) go through the parsing the
  // records use, so both accept the same values.
  bool NumberValue(std::string_view& v, bool integer) {
    const int32_t codeAt = line_;
    if (pos_ >= b_.size()) {
      err_ = {kMsgDxfGroupCut, codeAt};
      return false;
    }
    const char* start = b_.data() + pos_;
    const char* end = b_.data() + b_.size();
    if (const int at = DxfPlainNumberLine(start, end, integer)) {
      v = std::string_view(start, static_cast<size_t>(at));
      pos_ += static_cast<size_t>(at) + 1;
      ++line_;
      return true;
    }
    const char* p = start;
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    if (p < end && *p == '-') ++p;
    // Digits, then for a real one dot and digits: a second dot or any other
    // byte ends the quick form and the value is parsed.
    const char* first = p;
    p = DxfSkipDigits(p, end);
    ptrdiff_t digits = p - first;
    if (!integer && p < end && *p == '.') {
      const char* fraction = ++p;
      p = DxfSkipDigits(p, end);
      digits += p - fraction;
    }
    const char* q = p;
    if (end - q >= 2 && q[0] == '\r' && q[1] == '\n') ++q;
    else while (q < end && (*q == ' ' || *q == '\t' || *q == '\r')) ++q;
    if (digits > 0 && digits <= (integer ? 9 : 300) && q < end && *q == '\n') {
      v = std::string_view(start, static_cast<size_t>(q - start));
      pos_ = static_cast<size_t>(q + 1 - b_.data());
      ++line_;
      return true;
    }
    Line(v);
    bool ok = false;
    if (integer) {
      int32_t i = 0;
      ok = DxfParseInt32(v, i);
    } else {
      double d = 0;
      ok = DxfParseDouble(v, d);
    }
    if (!ok) err_ = {kMsgDxfBadNumber, line_};
    return ok;
  }

  std::string_view b_;
  size_t pos_;
  int32_t line_;
  DxfDrawing& drawing_;
  size_t recordPos_ = 0;
  int32_t recordLine_ = 0;
  size_t endPos_ = 0;
  DxfError err_;
};

}  // namespace

DxfError DxfEntityStream::Check(std::string_view bytes, DxfDrawing& drawing, size_t& endPos, int32_t& endLine) {
  DxfEntityScan scan(bytes, drawing);
  const DxfError err = scan.Run(drawing.modelCount, drawing.paperCount);
  endPos = scan.endPos();
  endLine = scan.endLine();
  return err;
}

}  // namespace krvn::dxf
