// The viewer's view record and the header attributes that keep views.
#include "o2c/viewer/o2c_view.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include "core/drawing_state.h"
#include "core/folders.h"
#include "core/short_strings.h"
#include "database/address_space.h"
#include "o2c/player/o2c_player.h"
#include "platform/paths.h"

namespace krvn {

namespace {

// A chain longer than this is damaged.
constexpr int kMaxHeaderAttributes = 1 << 20;

std::string ShortText(const uint8_t* p, int width) {
  const int n = std::min<int>(p[0], width);
  return std::string(reinterpret_cast<const char*>(p + 1), static_cast<size_t>(n));
}

void SetShortText(uint8_t* p, int width, const std::string& s) {
  const int n = std::min<int>(static_cast<int>(s.size()), width);
  std::memset(p, 0, static_cast<size_t>(width) + 1);
  p[0] = static_cast<uint8_t>(n);
  std::memcpy(p + 1, s.data(), static_cast<size_t>(n));
}

std::string Backslashed(std::string s) {
  std::replace(s.begin(), s.end(), '/', '\\');
  return s;
}

// A stored single as a usable value: non-finite values of a damaged block
// give the fallback.
double Finite(float v, double fallback) { return std::isfinite(v) ? v : fallback; }

}  // namespace

To2cView::To2cView() { std::memset(&block, 0, sizeof block); }

std::string To2cView::Name() const {
  const O2cViewBlock b = block;
  return ShortText(b.name, kViewNameWidth);
}

void To2cView::SetName(const std::string& name) {
  O2cViewBlock b = block;
  SetShortText(b.name, kViewNameWidth, name);
  block = b;
}

bool To2cView::SetBytes(const std::vector<uint8_t>& bytes) {
  if (bytes.size() != sizeof(O2cViewBlock)) return false;
  std::memcpy(&block, bytes.data(), sizeof block);
  return true;
}

std::vector<uint8_t> To2cView::Bytes() const {
  const auto* p = reinterpret_cast<const uint8_t*>(&block);
  return std::vector<uint8_t>(p, p + sizeof block);
}

void To2cView::ReadBlock(TO2CPlayer& player) {
  O2cViewBlock b = block;
  std::array<double, 3> focal{}, eye{};
  double tanHalf = 0;
  bool parallel = false;
  player.GetViewing3DEx(focal, eye, tanHalf, parallel);
  for (int i = 0; i < 3; ++i) {
    b.focal[i] = static_cast<float>(focal[i]);
    b.eye[i] = static_cast<float>(eye[i]);
  }
  b.tanHalf = static_cast<float>(tanHalf);
  b.parallel = parallel ? -1 : 0;
  b.phi = static_cast<float>(player.Phi());
  b.psi = static_cast<float>(player.Psi());
  b.zoom = static_cast<float>(player.Zoom());
  b.backColor = static_cast<int32_t>(player.BackColor());
  b.backPicMode = player.BackPicMode();
  if (b.backPicMode != 0) {
    const std::string atr = PutPictureAttribute(player.BackPictureURL());
    SetShortText(b.pictureAtr, kAtrNameWidth, atr);
  }
  b.backPicOffsetX = player.BackPicOffsetX();
  b.backPicOffsetY = player.BackPicOffsetY();
  b.keepSpinning = player.KeepSpinning() ? -1 : 0;
  b.walkthrough = player.Walkthrough() ? -1 : 0;
  b.filter = player.Filter() ? -1 : 0;
  b.lights = player.Lights();
  block = b;
  previewMode = player.PreviewMode() ? -1 : 0;
}

void To2cView::ReadFromPlayer(TO2CPlayer& player) {
  if (!player.ObjectIsLoaded(0)) {
    valid = false;
    return;
  }
  ReadBlock(player);
  valid = true;
}

void To2cView::CaptureFromPlayer(TO2CPlayer& player) { ReadBlock(player); }

void To2cView::SetViewing(TO2CPlayer& player) const {
  const O2cViewBlock b = block;
  std::array<double, 3> focal{}, eye{};
  double tanHalf = 0;
  bool parallel = false;
  player.GetViewing3DEx(focal, eye, tanHalf, parallel);
  // A damaged block leaves the parts of the view it cannot give.
  bool finite = std::isfinite(b.tanHalf);
  for (int i = 0; i < 3; ++i) finite = finite && std::isfinite(b.focal[i]) && std::isfinite(b.eye[i]);
  if (finite) {
    player.SetViewing3DEx({b.focal[0], b.focal[1], b.focal[2]}, {b.eye[0], b.eye[1], b.eye[2]}, b.tanHalf,
                          b.parallel != 0);
  }
  player.SetPhi(Finite(b.phi, player.Phi()));
  player.SetPsi(Finite(b.psi, player.Psi()));
  player.SetZoom(Finite(b.zoom, player.Zoom()));
}

std::string To2cView::PicturePath() const {
  const O2cViewBlock b = block;
  const std::string name = ShortText(b.pictureAtr, kAtrNameWidth);
  if (name.empty()) return std::string();
  AtrRecord r;
  if (!atr_findin(ActiveAddrSpace(), SavevarHeaderAtrFirst(), name, r)) return std::string();
  const std::string path = Backslashed(AtrString(r));
  if (path.empty() || platform::FolderExists(path)) return path;
  return PathJoinIfRel(GetPathFolder(PATH_O2CTEXTUREBASEPATH, false), path);
}

void To2cView::ApplyToPlayer(TO2CPlayer& player) const {
  if (!valid || !player.ObjectIsLoaded(0)) return;
  const O2cViewBlock b = block;
  SetViewing(player);
  if (b.backPicMode == 2) {
    player.SetBackPicMode(2);
    player.SetBackPictureURL(platform::ToNativePath(PicturePath()));
    player.SetBackPicOffsetX(b.backPicOffsetX);
    player.SetBackPicOffsetY(b.backPicOffsetY);
  }
  player.SetKeepSpinning(b.keepSpinning != 0);
  player.SetPreviewMode(previewMode != 0);
  player.SetWalkthrough(b.walkthrough != 0);
  player.SetFilter(b.filter != 0);
  player.SetLights(b.lights);
}

void To2cView::RestoreToPlayer(TO2CPlayer& player) const {
  const O2cViewBlock b = block;
  SetViewing(player);
  player.SetBackColor(static_cast<uint32_t>(b.backColor) & 0xFFFFFFu);
  player.SetBackPicMode(b.backPicMode);
  const std::string picture = b.backPicMode == 0 ? std::string() : PicturePath();
  player.SetBackPictureURL(picture.empty() ? std::string() : platform::ToNativePath(picture));
  player.SetBackPicOffsetX(b.backPicOffsetX);
  player.SetBackPicOffsetY(b.backPicOffsetY);
  player.SetKeepSpinning(b.keepSpinning != 0);
  player.SetPreviewMode(previewMode != 0);
  player.SetWalkthrough(b.walkthrough != 0);
  player.SetFilter(b.filter != 0);
  player.SetLights(b.lights);
}

bool ReadViewAttribute(const AtrRecord& r, To2cView& view) {
  if (r.atrtype != kAtrLongString) return false;
  return view.SetBytes(AtrStructData(r));
}

std::vector<AtrRecord> HeaderAttributes() {
  std::vector<AtrRecord> out;
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!space) return out;
  std::set<std::pair<int32_t, int32_t>> seen;
  lgl_addr at = SavevarHeaderAtrFirst();
  AtrRecord r;
  while (static_cast<int>(out.size()) < kMaxHeaderAttributes && ReadAttribRecord(r, space, at)) {
    const lgl_addr here = at;
    if (!seen.insert({here.page, here.offset}).second) break;
    out.push_back(r);
    at = r.next;
  }
  return out;
}

bool HeaderSwitch(const std::string& name) {
  bool on = false;
  for (const AtrRecord& r : HeaderAttributes()) {
    if (!SameTextIgnoringCase(AtrName(r), name)) continue;
    const uint8_t first = r.value.lstrVal[0];
    on = first != 0;
  }
  return on;
}

void SetHeaderSwitch(const std::string& name, bool on) {
  AtrRecord r;
  if (atr_findin(ActiveAddrSpace(), SavevarHeaderAtrFirst(), name, r)) {
    r.atrtype = kAtrInteger;
    r.value.intVal = on ? -1 : 0;
    atr_update(r);
    return;
  }
  atr_init(r, kAtrInteger);
  SetAtrName(r, name);
  r.value.intVal = on ? -1 : 0;
  atr_link2sys(r);
}

std::string PutPictureAttribute(const std::string& url) {
  if (url.empty()) return std::string();
  const std::string name = crc16str(url);
  std::string path = Backslashed(platform::FromNativePath(url));
  path = StripPathPrefix(GetPathFolder(PATH_O2CTEXTUREBASEPATH, false), path);
  AtrRecord r;
  if (atr_findin(ActiveAddrSpace(), SavevarHeaderAtrFirst(), name, r)) {
    if (AtrString(r) != path) {
      r.atrtype = kAtrLongString;
      SetAtrString(r, path);
      atr_update(r);
    }
    return name;
  }
  atr_init(r, kAtrLongString);
  SetAtrName(r, name);
  SetAtrString(r, path);
  atr_link2sys(r);
  return name;
}

}  // namespace krvn
