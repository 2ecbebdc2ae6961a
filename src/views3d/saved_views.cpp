#include "views3d/saved_views.h"

#include <cstring>

#include "commands/status_readouts.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "database/views.h"

namespace krvn {

namespace {

constexpr size_t kSavevarApplyLayers = 622;
constexpr int32_t kNameMax = 81;

// Every attribute of the name goes; then one new attribute.
void RemoveNamed(ViewRecord& v, const char* name) {
  AtrRecord a;
  for (int guard = 0; guard < 64 && atr_viewfind(v, name, a); ++guard) view_delatr(a, v);
}

void PutPlotScale(ViewRecord& v) {
  RemoveNamed(v, kViewAtrPlotScale);
  AtrRecord a;
  atr_init(a, kAtrInteger);
  SetAtrName(a, kViewAtrPlotScale);
  a.value.intVal = SavevarPlotScaleIndex();
  atr_link2view(a, v, ActiveAddrSpace());
  view_update(v, false);
}

void PutTangents(ViewRecord& v) {
  if (!ViewTangentSwitch) return;
  RemoveNamed(v, kViewAtrTangents);
  TangentSettings t;
  std::memcpy(&t, &ViewTangents, sizeof t);
  if (t.count < 1) t.count = 4;
  AtrRecord a;
  lgl_addr first = v.atrFirst, last = v.atrLast;
  atr_putstruct(first, last, kViewAtrTangents, a, v.addr, kAtrOwnerView, static_cast<int32_t>(sizeof t), &t);
  v.atrFirst = first;
  v.atrLast = last;
  view_update(v, false);
}

}  // namespace

bool ViewAddCurrent(const std::string& name, lgl_addr& first) {
  ViewRecord v;
  view_init(v);
  view_fromcurr(v);
  SetViewName(v, name.substr(0, kNameMax));
  v.keepFlag = Savevar.Get<uint8_t>(kSavevarApplyLayers);
  lgl_addr head = SvFirstView(), tail = SvLastView();
  if (!view_new(v, head, tail, true)) return false;
  SetSvFirstView(head);
  SetSvLastView(tail);
  wrterr(msg_get(kMsgViewAddedBefore) + ViewName(v) + msg_get(kMsgViewAddedAfter), true);
  if (isnil(first)) first = v.addr;
  PutPlotScale(v);
  PutTangents(v);
  SetCurrentSavedView(v.addr);
  wrtview();
  return true;
}

void ViewPutScaleAttributes(ViewRecord& v) {
  PutPlotScale(v);
  PutTangents(v);
}

bool AddNamedView(const std::string& name) {
  lgl_addr first = NilAddr();
  return ViewAddCurrent(name, first);
}

}  // namespace krvn
