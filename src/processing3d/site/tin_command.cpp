// The triangulation command, menu 1120.
#include "processing3d/site/tin_command.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/text_files.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/undo_buffer.h"
#include "display/redraw.h"
#include "processing3d/site/contour_command.h"
#include "processing3d/site/drop_mesh_command.h"
#include "processing3d/site/points_dialog.h"
#include "processing3d/site/terrain_edit.h"
#include "processing3d/site/tin_builder.h"
#include "processing3d/site/tin_dialog.h"

namespace krvn {

namespace {

constexpr int32_t kTinKeyF8 = 322;
constexpr int32_t kTinKeyShiftF5 = 344;
constexpr int32_t kTinKeyShiftF7 = 346;
constexpr int32_t kTinKeyExit = 349;

TinDialogRunner g_tinDialog = &TinSettingsExecute;
PointsDialogRunner g_pointsDialog = &RunPointsFileDialog;

TinStateRecord& OwnTin(void** record) { return *static_cast<TinStateRecord*>(*record); }

// The command's changes to the drawing undo as one step each.
class TinUndoGroup {
 public:
  TinUndoGroup() : buf_(GetCurrentUndoBuf()) { UndoBeginNested(buf_, token_); }
  ~TinUndoGroup() { UndoEndNested(buf_, token_); }
  TinUndoGroup(const TinUndoGroup&) = delete;
  TinUndoGroup& operator=(const TinUndoGroup&) = delete;

 private:
  TKVUndoBuf* buf_;
  int32_t token_ = 0;
};

void RunTinDialog(TinStateRecord& s) {
  TinParams copy = s.params;
  g_tinDialog(copy);
  s.params = copy;
  StoreTinParams(s.params);
}

void ImportFile(TinStateRecord& s) {
  PointsFileParams p = s.fileParams;
  std::string name;
  const bool chosen = g_pointsDialog(p, name);
  s.fileParams = p;
  if (name.size() > 255) name.resize(255);
  s.fileName[0] = static_cast<uint8_t>(name.size());
  std::memcpy(s.fileName + 1, name.data(), name.size());
  if (!chosen) return;
  const TinUndoGroup group;
  ImportPointsFile(name, p);
}

void Triangulate(TinStateRecord& s) {
  const TinUndoGroup group;
  const lgl_addr layer = SavevarCurrentLayer();
  lyr_endgroup(layer);
  std::vector<const void*> none;
  std::vector<TinTriangleBuffer> out;
  int32_t code = s.errorCode;
  BuildTin(false, s.selection, code, none, out, TinRunFrom(s.params));
  s.errorCode = code;
  lyr_endgroup(layer);
}

void TinSelected(TinStateRecord& s) {
  const SelEntsMsgRec r = s.request.select;
  if (r.result == 2) {
    switch (r.key) {
      case kTinKeyF8:
        RunTinDialog(s);
        break;
      case kTinKeyShiftF5:
        s.state = kTinThinSelect;
        break;
      case kTinKeyShiftF7:
        ImportFile(s);
        break;
      case kTinKeyExit:
        s.state = kTinDone;
        break;
      default:
        break;
    }
    return;
  }
  Triangulate(s);
}

void ThinSelected(TinStateRecord& s) {
  const SelEntsMsgRec r = s.request.select;
  if (r.result == 2) {
    if (r.key == kTinKeyF8) {
      s.distance = s.params.DupMissDist;
      s.state = kTinThinDistance;
    } else if (r.key == kTinKeyExit) {
      s.state = kTinSelect;
    }
    return;
  }
  const TinUndoGroup group;
  RemoveDuplicatePoints(s);
}

void DistanceEntered(TinStateRecord& s) {
  const double d = s.distance;
  if (!(d >= 0) || !std::isfinite(d)) return;  // asked again
  s.params.DupMissDist = d;
  s.state = kTinThinSelect;
  StoreTinParams(s.params);
}

int32_t ShowTin(TinStateRecord& s) {
  int32_t next = kResultDone;
  switch (s.state) {
    case kTinSelect:
      wrtlvli(-357);
      Lblsinit();
      Lblseti(8, -392);
      Lblseti(15, -362);
      Lblseti(17, -361);
      lblson1();
      mode_init(s.selection);
      callSelEntsMsg(-965, &s.selection, s.fence, &s.request.select, &next);
      return next;
    case kTinThinSelect:
      Lblsinit();
      Lblseti(8, -363);
      lblson1();
      mode_init(s.selection);
      callSelEntsMsg(-968, &s.selection, s.fence, &s.request.select, &next);
      return next;
    case kTinThinDistance:
      callGetDis_r(-967, &s.distance, 1, &next, &s.request.dis);
      return next;
    default:
      return kResultDone;
  }
}

struct ListedPoint {
  point p;
  lgl_addr addr;
  bool gone;
};

}  // namespace

int32_t ImportPointsFile(const std::string& name, const PointsFileParams& params) {
  TFileCtlRec f;
  int32_t stored = 0;
  int32_t read = 0;
  int32_t line = 0;
  int32_t lost = 0, firstLost = 0;
  bool stopped = false;
  const bool opened = f_openfile(f, name, 1, 0, false) == 0;
  if (opened) {
    for (;;) {
      EntRecord e;
      EntInitDefault(e, kEntPoint, 0);
      point p{};
      bool spoilt = false;
      const int32_t rc = ReadPointsLine(f, params, p, &spoilt);
      if (rc == kPointsEnd) break;
      ++line;
      if (rc == kPointsReadError) {
        stopped = true;
        break;
      }
      if (spoilt && lost++ == 0) firstLost = line;
      if (rc != kPointRead) continue;
      ++read;
      std::memcpy(reinterpret_cast<uint8_t*>(&e) + offsetof(EntRecord, marker) + offsetof(EntMarker, p1), &p, sizeof p);
      if (ent_add2lyr(e, StateRec.props, SavevarCurrentLayer())) {
        ent_draw_dl(e, 1, true);
        ++stored;
      }
    }
  }
  f_close(f);
  // A file that gives no point would otherwise leave the user looking for
  // points that never came.
  if (!opened) wrterri(kMsgPointsFileUnopened, true);
  else if (read == 0 && lost == 0 && !stopped) wrterri(kMsgPointsFileEmpty, true);
  // A file cut short or damaged gives fewer points than it holds: the user
  // learns where, instead of building a surface on part of the survey.
  else if (stopped) wrterr(msg_get(kMsgPointsReadStopped) + std::to_string(line), true);
  else if (lost > 0)
    wrterr(msg_get(kMsgPointsLinesLost) + std::to_string(lost) + msg_get(kMsgPointsLinesLostFirst) +
               std::to_string(firstLost),
           true);
  return stored;
}

void RemoveDuplicatePoints(TinStateRecord& s) {
  const double d = s.params.DupMissDist;
  std::vector<ListedPoint> list;
  ModeRecord m = s.selection;
  lgl_addr at;
  EntRecord e;
  for (ent_first(at, m); ent_get(e, at, false);) {
    ent_next(at, e, m);
    if (e.kind != kEntPoint) continue;
    point p{};
    std::memcpy(&p, reinterpret_cast<const uint8_t*>(&e) + offsetof(EntRecord, marker) + offsetof(EntMarker, p1), sizeof p);
    list.push_back(ListedPoint{p, e.addr, false});
  }
  auto remove = [](const ListedPoint& gone, const ListedPoint& stays) {
    EntRecord r;
    if (ent_get(r, gone.addr, false)) {
      ent_draw_dl(r, 0, true);
      ent_del(r);
    }
    if (ent_get(r, stays.addr, false)) ent_draw_dl(r, 1, true);
  };
  for (size_t i = 0; i < list.size(); ++i) {
    for (size_t j = i + 1; j < list.size() && !list[i].gone; ++j) {
      if (list[j].gone) continue;
      const point a = list[i].p, b = list[j].p;
      const double dx = a.x - b.x, dy = a.y - b.y;
      if (std::fabs(dx) > d || std::fabs(dy) > d || dx * dx + dy * dy > d * d) continue;
      if (b.z > a.z) {
        list[i].gone = true;
        remove(list[i], list[j]);
      } else {
        list[j].gone = true;
        remove(list[j], list[i]);
      }
    }
  }
}

void SetTinDialogRunner(TinDialogRunner runner) { g_tinDialog = runner ? runner : &TinSettingsExecute; }
void SetPointsDialogRunner(PointsDialogRunner runner) { g_pointsDialog = runner ? runner : &RunPointsFileDialog; }
bool RunPointsFileDialogHook(PointsFileParams& p, std::string& fileName) { return g_pointsDialog(p, fileName); }

int32_t TinCommandState(int32_t, uint8_t action, void** record, void**) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(TinStateRecord));
    return kResultDone;
  }
  TinStateRecord& s = OwnTin(record);
  switch (action) {
    case kActionEnter:
      s.state = kTinSelect;
      LoadTinParams(s.params);
      ShowTinStatus(s.params);
      break;
    case kActionCancel:
      s.state = kTinDone;
      break;
    default:
      switch (s.state) {
        case kTinSelect:
          TinSelected(s);
          break;
        case kTinThinSelect:
          ThinSelected(s);
          break;
        case kTinThinDistance:
          DistanceEntered(s);
          break;
        default:
          break;
      }
  }
  return ShowTin(s);
}

void RegisterSiteStates() {
  RegisterStateProc(kMenuTin, &TinCommandState);
  RegisterTerrainEditStates();
  RegisterContourStates();
  RegisterDropMeshStates();
}

}  // namespace krvn
