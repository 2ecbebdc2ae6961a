#include "core/math_constants.h"
#include "text/paragraph/para_layout.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/preferences.h"
#include "geometry/vectors.h"
#include "text/runs/rtf_text.h"
#include "fonts/default_fonts.h"

namespace krvn {

namespace {

// The slope of a diagonal fraction's slash.
const double kSlashTan = std::tan(55.0 * kPi / 180.0);

// A piece while its line is being built: the piece with its x on the line,
// the list (line) it belongs to, the extra height above the baseline (a
// numerator's), the run's vertical alignment code and whether it stacks.
struct TempTxtInfoObject {
  ParaPiece piece;
  int32_t lineList = 0;
  double yOffset = 0;
  int32_t reserved = 0;
  uint8_t align = 0;
  bool stacked = false;
};

// A fraction bar: its line, the piece it belongs to, its ends on the line
// and whether the line's shifts were applied.
struct TempLineInfoObject {
  int32_t line = 0;
  int32_t piece = 0;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  bool done = false;
  uint8_t colour = 1;
};

// The holder of one run, in the list the runs are taken from (from the
// last in the reversed pass).
struct mtrectype {
  const TMTextObject* obj = nullptr;
};

// Joins its neighbours as a letter does: never a break point.
constexpr uint8_t kNoBreakSpace = 0xA0;

// One run being laid out, with its measures.
struct RunState {
  TMTextObject run;
  std::array<double, 256> adv{};  // a(c): glyph width over the aspect, font units
  double s = 1;                   // font units to drawing units at the run height
  double e = 0;                   // extra spacing per character, font units
  double lineFactor = 0;
  std::string rest;               // the run's text not yet emitted

  double Advance(uint8_t c) const { return adv[c] == 0.0 ? 0.0 : (adv[c] + e) * s; }
  double Width(const std::string& t) const {
    double sum = 0;
    for (const char c : t) sum += adv[static_cast<uint8_t>(c)];
    return (sum + e) * s;
  }
};

class Layouter {
 public:
  Layouter(const ParaLayoutInput& in, ParaLayout& out) : in_(in), out_(out) {}

  bool Run();

 private:
  void Prepare(RunState& r, const TMTextObject& run) const;
  void ScanRun(RunState& r);
  bool Fraction(RunState& r);
  void Emit(RunState& r, size_t n, bool endLine, int factor, double nextX);
  void EndLine();
  void AddBar(double x1, double y1, double x2, double y2, uint8_t colour) {
    TempLineInfoObject b;
    b.line = out_.lines;
    b.piece = static_cast<int32_t>(line_.size()) - 1;  // the numerator's
    b.x1 = x1;
    b.y1 = y1;
    b.x2 = x2;
    b.y2 = y2;
    b.colour = colour;
    lineBars_.push_back(b);
  }
  void EmitStoredLines(RunState& r, std::vector<std::string>& stored);
  bool Full() const {
    return static_cast<int32_t>(out_.pieces.size() + line_.size()) > kParaMaxPieces || out_.lines > kParaMaxLines;
  }

  const ParaLayoutInput& in_;
  ParaLayout& out_;
  double W_ = 0, M_ = 0, avail_ = 0;
  bool wrap_ = false;
  // Per line.
  std::vector<TempTxtInfoObject> line_;
  std::vector<TempLineInfoObject> lineBars_;
  double x_ = 0, startX_ = 0, maxH_ = 0, extra_ = 0, feed_ = 0;
  // Per paragraph.
  double Y_ = 0, gap_ = 0;
  bool first_ = true;
  std::vector<std::vector<TempTxtInfoObject>> lines_;
  std::vector<std::vector<TempLineInfoObject>> bars_;
  std::vector<double> lineWidths_;
};

void Layouter::Prepare(RunState& r, const TMTextObject& run) const {
  r.run = run;
  if (!r.run.glyphs) return;
  const double aspect = std::isfinite(run.format.aspect) && run.format.aspect != 0.0 ? run.format.aspect : 1.0;
  GlyphWidths(*r.run.glyphs, r.adv, aspect);
  // A non-breaking space measures as the blank it is drawn as (a vector
  // font may have no glyph for it, which would close the gap).
  r.adv[kNoBreakSpace] = r.adv[' '];
  r.s = r.run.glyphs->unitsFactor * run.format.height;
  r.e = (run.format.tracking - 1.0) * r.adv[' '] * 1.6;
  r.lineFactor = r.run.glyphs->lineFactor;
  r.rest = run.text;
}

void Layouter::Emit(RunState& r, size_t n, bool endLine, int factor, double nextX) {
  const double h = r.run.format.height;
  maxH_ = std::max(maxH_, factor * h);
  extra_ = (factor - 1) * h;
  feed_ = in_.lineFeedIsHeight ? h : std::max(feed_, r.lineFactor * h * factor);
  if (n > 0) {
    n = std::min(n, r.rest.size());
    std::string t = r.rest.substr(0, n);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    std::replace(t.begin(), t.end(), static_cast<char>(kNoBreakSpace), ' ');
    if (!t.empty()) {
      TempTxtInfoObject p;
      p.piece.text = t;
      p.piece.x = startX_;
      p.piece.width = x_ - startX_;
      p.piece.height = h;
      p.piece.slant = r.run.format.slant;
      p.piece.aspect = r.run.format.aspect;
      p.piece.tracking = r.run.format.tracking;
      p.piece.weight = r.run.format.weight;
      p.piece.colour = r.run.format.colour;
      p.piece.fontName = r.run.FontName();
      p.piece.fontKind = r.run.glyphs ? r.run.glyphs->kind : 0;
      p.piece.underline = (r.run.format.flags & 4) ? 1 : 0;
      p.piece.overline = (r.run.format.flags & 8) ? 1 : 0;
      p.yOffset = extra_;
      p.lineList = out_.lines;
      p.align = r.run.format.alignment;
      p.stacked = r.run.format.stacked != 0;
      line_.push_back(std::move(p));
    }
    r.rest.erase(0, n);
    startX_ = nextX;
  }
  if (endLine) EndLine();
}

void Layouter::EndLine() {
  Y_ -= maxH_ + (first_ ? 0.0 : gap_);
  first_ = false;
  gap_ = in_.block1.LineSpacing * feed_ - maxH_;
  double width = 0;
  for (TempTxtInfoObject& p : line_) {
    const double H = p.stacked ? maxH_ / 2 : maxH_;
    const double h = p.piece.height;
    const double offset = p.align == 1 ? (H - h) / 2 : p.align == 2 ? H - h : 0.0;
    width = std::max(width, p.piece.x + p.piece.width);
    p.piece.x += M_;
    p.piece.y = Y_ + p.yOffset + offset;
    p.piece.line = out_.lines;
  }
  for (TempLineInfoObject& b : lineBars_) {
    if (b.done) continue;
    b.x1 += M_;
    b.x2 += M_;
    b.y1 += Y_;
    b.y2 += Y_;
    b.line = out_.lines;
    b.done = true;
  }
  ++out_.lines;
  if (!line_.empty()) {
    lines_.push_back(std::move(line_));
    bars_.push_back(std::move(lineBars_));
    lineWidths_.push_back(width);
  }
  line_.clear();
  lineBars_.clear();
  x_ = startX_ = maxH_ = extra_ = feed_ = 0;
}

// Splits at the first separator not escaped by a backslash; the escapes of
// that separator are dropped from both parts.
bool SplitAt(const std::string& s, char sep, std::string& a, std::string& b) {
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == sep) {
      ++i;
      continue;
    }
    if (s[i] != sep) continue;
    a = s.substr(0, i);
    b = s.substr(i + 1);
    const std::string esc{'\\', sep};
    for (std::string* t : {&a, &b})
      for (size_t at = t->find(esc); at != std::string::npos; at = t->find(esc, at + 1)) t->erase(at, 1);
    return !a.empty() && !b.empty();
  }
  return false;
}

bool Layouter::Fraction(RunState& r) {
  const std::string& t = r.rest;
  size_t code = std::string::npos;
  for (size_t i = 0; i + 1 < t.size(); ++i) {
    if (t[i] != '\\') continue;
    if (t[i + 1] == 'S') {
      code = i;
      break;
    }
    ++i;  // an escaped character
  }
  if (code == std::string::npos) return false;
  const std::string P = t.substr(0, code);
  const std::string rest = t.substr(code + 2);
  std::string N, D;
  int kind = 0;
  if (!SplitAt(rest, '/', N, D)) {
    kind = 1;
    if (!SplitAt(rest, '#', N, D)) {
      kind = 2;
      if (!SplitAt(rest, '^', N, D)) {
        // No fraction: the text after the code stands for itself.
        r.rest = P + rest;
        return false;
      }
    }
  }
  const double h = r.run.format.height;
  const double wP = P.empty() ? 0.0 : r.Width(P), wN = r.Width(N), wD = r.Width(D);
  const double fracW = kind == 1 ? wN + wD : std::max(wN, wD);
  if (wrap_ && x_ + wP + fracW > avail_ && !line_.empty()) EndLine();
  const uint8_t colour = r.run.format.colour;
  startX_ = x_;
  if (!P.empty()) {
    r.rest = P;
    x_ += wP;
    Emit(r, P.size(), false, 1, x_);
  }
  const double startN = x_;
  startX_ = startN;
  r.rest = N;
  x_ += wN;
  Emit(r, N.size(), false, 2, x_);
  if (kind == 1) {
    const double dx = h / 2 / kSlashTan;
    AddBar(x_ + dx, 1.5 * h, x_ - dx, 0.5 * h, colour);
    startX_ = x_;
    r.rest = D;
    x_ += wD;
    Emit(r, D.size(), false, 1, x_);
  } else {
    if (kind == 0)
      AddBar(startN, 0.9 * h, startN + fracW, 0.9 * h, colour);
    startX_ = startN;
    r.rest = D;
    x_ = startN + wD;
    Emit(r, D.size(), false, 1, startN + fracW);
    x_ = startN + fracW;
    startX_ = x_;
  }
  r.rest.clear();
  return true;
}

void Layouter::ScanRun(RunState& r) {
  startX_ = x_;
  if (r.run.format.stacked && Fraction(r)) return;
  if (r.rest == "\r") {
    // Reversed too: the paragraphs keep their own lines, in reverse order,
    // rather than running together on one line.
    Emit(r, 0, true, 1, 0);
    return;
  }
  std::vector<std::string> stored;  // the run's wrapped lines, reversed pass
  size_t blank = std::string::npos;
  double xAtBlank = 0;
  size_t i = 0;
  while (i < r.rest.size() && !Full()) {
    const auto c = static_cast<uint8_t>(r.rest[i]);
    if (c == ' ') {
      blank = i;
      xAtBlank = x_;
    }
    const double a = r.Advance(c);
    if (a == 0.0 && c != ' ') {
      ++i;
      continue;
    }
    x_ += a;
    if (wrap_ && x_ > avail_) {
      if (blank != std::string::npos) {
        x_ = xAtBlank;
        if (in_.reversed) {
          stored.push_back(r.rest.substr(0, blank + 1));
          r.rest.erase(0, blank + 1);
        } else {
          Emit(r, blank + 1, true, 1, 0);
        }
        blank = std::string::npos;
        i = 0;
        startX_ = x_ = 0;
        continue;
      }
      if (!line_.empty()) {
        // The run's part so far moves to the next line with it.
        const std::string before = r.rest.substr(0, i + 1);
        EndLine();
        for (const char ch : before) x_ += r.Advance(static_cast<uint8_t>(ch));
        startX_ = 0;
      }
    }
    ++i;
    if (i >= 255) {
      Emit(r, 255, false, 1, x_);
      i = 0;
      blank = std::string::npos;
    }
  }
  if (in_.reversed && !stored.empty()) {
    EmitStoredLines(r, stored);
    return;
  }
  Emit(r, r.rest.size(), false, 1, x_);
}

// The reversed pass's end of a wrapped run: its last part is a line, then
// each stored line from the last to the first, measured again from the
// line's start.
void Layouter::EmitStoredLines(RunState& r, std::vector<std::string>& stored) {
  Emit(r, r.rest.size(), true, 1, 0);
  for (auto it = stored.rbegin(); it != stored.rend() && !Full(); ++it) {
    r.rest = *it;
    startX_ = 0;
    x_ = 0;
    for (const char ch : r.rest) x_ += r.Advance(static_cast<uint8_t>(ch));
    Emit(r, r.rest.size(), true, 1, 0);
  }
}

bool Layouter::Run() {
  const ParaBlock1& b1 = in_.block1;
  const ParaBlock2& b2 = in_.block2;
  W_ = in_.wrapWidth;
  if (!std::isfinite(W_) || W_ < 0) W_ = 0;
  if (b1.HAlign == 1) W_ *= 2;
  M_ = std::isfinite(b1.Margin) ? b1.Margin : 0.0;
  if (in_.paperSize) {
    W_ = cvpaperdis(false, false, W_);
    M_ = cvpaperdis(false, false, M_);
  }
  wrap_ = W_ > 0;
  avail_ = W_ - 2 * M_;

  const bool trueType = b2.FontKind == 1;
  std::string font = in_.fontName;
  if (font.empty()) font = DefaultFonts.trueTypeFont;
  if (!trueType && !font.empty()) font += ".shx";
  const double height = std::isfinite(b2.TextHeight) && b2.TextHeight > 0 ? b2.TextHeight : 1.0;
  const TRTFText runs = in_.colour == 0 ? TRTFText::InOwnersColour(trueType, in_.text, font, height)
                                        : TRTFText(in_.colour, trueType, in_.text, font, height);
  const bool plain = b1.IsPlain != 0;
  std::vector<TMTextObject> store;
  store.reserve(static_cast<size_t>(std::max(0, runs.RunCount())));
  for (int32_t i = 0; i < runs.RunCount(); ++i) {
    TMTextObject run;
    if (runs.GetRun(i, run)) store.push_back(std::move(run));
  }
  std::vector<mtrectype> order;
  for (const TMTextObject& run : store) order.push_back(mtrectype{&run});
  if (in_.reversed) std::reverse(order.begin(), order.end());
  for (const mtrectype& holder : order) {
    if (Full()) break;
    TMTextObject run = *holder.obj;
    if (plain) {
      run.format.slant = std::isfinite(b2.Slant) ? b2.Slant : 0.0;
      run.format.aspect = std::isfinite(b2.Aspect) && b2.Aspect != 0.0 ? b2.Aspect : 1.0;
      run.format.weight = b2.Weight;
    }
    if (in_.paperSize) run.format.height = cvpaperdis(false, false, run.format.height);
    RunState r;
    Prepare(r, run);
    ScanRun(r);
  }
  if (Full()) {
    out_ = ParaLayout{};
    out_.tooLarge = true;
    return false;
  }
  EndLine();

  double B = 0;
  if (wrap_) {
    B = W_ - 2 * M_;
  } else {
    for (const double w : lineWidths_) B = std::max(B, w);
  }
  Y_ -= M_;
  const double H = std::fabs(Y_);
  double ox = 0, oy = 0;
  if (b1.VAlign == 1) oy = H;
  else if (b1.VAlign == 2) oy = H / 2;
  if (wrap_) {
    if (b1.HAlign == 1) ox = -W_ / 2;
    else if (b1.HAlign == 2) ox = -W_;
  }
  for (size_t l = 0; l < lines_.size(); ++l) {
    const double lw = lineWidths_[l];
    const double shift = b1.HAlign == 1 ? (B - lw) / 2 : b1.HAlign == 2 ? B - lw : 0.0;
    for (TempTxtInfoObject& p : lines_[l]) {
      p.piece.x += ox + shift;
      p.piece.y += oy;
      out_.pieces.push_back(std::move(p.piece));
    }
    for (const TempLineInfoObject& b : bars_[l])
      out_.bars.push_back(
          ParaBar{point{b.x1 + ox + shift, b.y1 + oy, 0}, point{b.x2 + ox + shift, b.y2 + oy, 0}, b.colour});
  }
  const double right = wrap_ ? W_ : B + 2 * M_;
  out_.frame[0] = point{ox, oy, 0};
  out_.frame[1] = point{ox + right, oy, 0};
  out_.frame[2] = point{ox + right, oy + Y_, 0};
  out_.frame[3] = point{ox, oy + Y_, 0};
  out_.blockWidth = B;
  return true;
}

}  // namespace

bool ParaLayoutCompute(const ParaLayoutInput& in, ParaLayout& out) {
  out = ParaLayout{};
  Layouter l(in, out);
  return l.Run();
}

}  // namespace krvn

namespace krvn {

bool ParaReadsReversed(bool keepReadable, const mat4& view, double angle) {
  if (!keepReadable) return false;
  constexpr double kDeg = 3.14159265358979323846 / 180.0;
  double r = mat_rotang(view) + (std::isfinite(angle) ? angle : 0.0);
  r = std::fmod(r, 360 * kDeg);
  if (r < 0) r += 360 * kDeg;
  const bool upsideDown = view[1][1] < 0 && r != 90 * kDeg;
  const bool leftward = ang_leftward(r);
  return (upsideDown || leftward) && !(view[0][0] < 0);
}

}  // namespace krvn
