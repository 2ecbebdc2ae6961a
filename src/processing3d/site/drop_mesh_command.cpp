// The drop mesh command, menu 1105.
#include "processing3d/site/drop_mesh_command.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/drop_mesh_settings.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/short_strings.h"
#include "core/text_composers.h"
#include "database/entity_store.h"
#include "database/selection_sets.h"
#include "database/undo_buffer.h"
#include "commands/entity_highlight.h"
#include "processing3d/site/drop_mesh_dialog.h"
#include "processing3d/site/points_dialog.h"
#include "processing3d/site/tin_command.h"

namespace krvn {

namespace {

constexpr int32_t kMeshKeyF8 = 322;
constexpr int32_t kMeshKeyShiftF8 = 347;
constexpr int32_t kMeshKeyShiftF9 = 348;
constexpr int32_t kMeshKeyExit = 349;
constexpr int32_t kMeshSet = 10;

MeshDialogRunner g_meshDialog = &RunDropMeshDialog;

DropMeshStateRecord& OwnMesh(void** record) { return *static_cast<DropMeshStateRecord*>(*record); }

class MeshUndoGroup {
 public:
  MeshUndoGroup() : buf_(GetCurrentUndoBuf()) { UndoBeginNested(buf_, token_); }
  ~MeshUndoGroup() { UndoEndNested(buf_, token_); }
  MeshUndoGroup(const MeshUndoGroup&) = delete;
  MeshUndoGroup& operator=(const MeshUndoGroup&) = delete;

 private:
  TKVUndoBuf* buf_;
  int32_t token_ = 0;
};

bool MeshUsable(int32_t kind) {
  return (kind >= kEntLine && kind <= kEntEllipse) || kind == kEntLine3D || kind == kEntBSpline ||
         kind == kEntPolygon || kind == kEntSpline || kind == kEntPolyline;
}

void ShowCounts(int32_t added, int32_t inSet) {
  wrterr(std::to_string(added) + " / " + std::to_string(inSet), false);
}

void Selected(DropMeshStateRecord& s) {
  ModeRecord m = s.selection;
  mode_lyrlocked(m, false);
  int32_t added = 0;
  lgl_addr at;
  EntRecord e;
  const MeshUndoGroup group;
  for (ent_first(at, m); ent_get(e, at, false);) {
    ent_next(at, e, m);
    if (!MeshUsable(e.kind)) continue;
    hi_lite(true, e, true, false);
    ++added;
  }
  if (added > 0) ShowCounts(added, ssLength(kMeshSet));
}

void AskPointsFile(DropMeshStateRecord& s) {
  PointsFileParams p = s.params.fileParams;
  std::string name;
  const bool chosen = RunPointsFileDialogHook(p, name);
  s.params.fileParams = p;
  if (name.size() > 255) name.resize(255);
  s.params.fileName[0] = static_cast<uint8_t>(name.size());
  std::memcpy(s.params.fileName + 1, name.data(), name.size());
  if (!chosen) return;
  s.runRequested = 1;
  s.params.source = 2;
}

void Keyed(DropMeshStateRecord& s, int32_t key) {
  const bool have = ssLength(kMeshSet) > 0;
  switch (key) {
    case kMeshKeyF8:
      g_meshDialog();
      ShowMeshStatus();
      break;
    case kMeshKeyShiftF8:
      if (have)
        s.runRequested = 1;
      else
        AskPointsFile(s);
      break;
    case kMeshKeyShiftF9:
      if (have) unhilite_all(true, true, true);
      break;
    case kMeshKeyExit:
      s.state = 0;
      unhilite_all(true, true, true);
      break;
    default:
      break;
  }
}

void Run(DropMeshStateRecord& s) {
  bool aborted = false;
  {
    const MeshUndoGroup group;
    DropMesh(s.params, aborted);
  }
  if (s.params.errorCode != 0)
    wrterri(s.params.errorCode, false);
  else if (aborted)
    wrterri(-854, false);
  s.runRequested = 0;
}

int32_t Ask(DropMeshStateRecord& s) {
  if (s.state != 1) return kResultDone;
  s.params.source = 1;
  Lblsinit();
  s.haveSet = ssLength(kMeshSet) > 0 ? 1 : 0;
  Lblseti(8, -392);
  if (s.haveSet) {
    Lblseti(18, -325);
    Lblseti(19, 1141);
  } else {
    Lblseti(18, -335);
  }
  wrtlvli(-328);
  lblson1();
  if (s.firstTime) {
    ShowMeshStatus();
    s.firstTime = 0;
  }
  int32_t next = kResultDone;
  mode_init(s.selection);
  s.request.escapeAllowed = 1;
  callSelEntsMsg(-843, &s.selection, s.fence, &s.request, &next);
  return next;
}

}  // namespace

void ShowMeshStatus() {
  std::string t;
  strcati(t, 80, -871);
  t += std::to_string(SvMeshDivX()) + ", ";
  strcati(t, 80, -872);
  t += std::to_string(SvMeshDivY()) + ", ";
  strcati(t, 80, -873);
  t += std::to_string(SvMeshStiffness());
  if (SvMeshSmooth()) {
    t += ", ";
    strcati(t, 80, -874);
    t += std::to_string(SvMeshPasses());
  }
  if (SvMeshDropEdge()) {
    t += ", ";
    strcati(t, 80, -875);
    strcat_dis(t, 80, SvMeshEdgeHeight());
  }
  if (t.size() > 80) t.resize(80);
  wrterr(t, false);
}

void SetMeshDialogRunner(MeshDialogRunner runner) { g_meshDialog = runner ? runner : &RunDropMeshDialog; }

int32_t DropMeshState(int32_t, uint8_t action, void** record, void**) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(DropMeshStateRecord));
    return kResultDone;
  }
  DropMeshStateRecord& s = OwnMesh(record);
  switch (action) {
    case kActionEnter: {
      const int32_t stiffness = SvMeshStiffness();
      if (stiffness < 1 || stiffness > 10) SetSvMeshStiffness(5);
      const int32_t passes = SvMeshPasses();
      if (passes < 1 || passes > 10) SetSvMeshPasses(1);
      s.state = 1;
      s.firstTime = 1;
      s.runRequested = 0;
      s.params.source = 1;
      s.params.selectionSet = kMeshSet;
      ssClear(kMeshSet);
      s.params.fileName[0] = 0;
      s.maxDivisions = MeshMaxDivisions();
      if (SvMeshDivY() > s.maxDivisions) SetSvMeshDivY(s.maxDivisions);
      if (SvMeshDivX() > s.maxDivisions) SetSvMeshDivX(s.maxDivisions);
      unhilite_all(true, true, true);
      break;
    }
    case kActionCancel:
      unhilite_all(true, true, true);
      s.state = 0;
      break;
    default: {
      const SelEntsMsgRec r = s.request;
      if (r.result == 2)
        Keyed(s, r.key);
      else
        Selected(s);
      if (s.runRequested) Run(s);
      break;
    }
  }
  return Ask(s);
}

void RegisterDropMeshStates() { RegisterStateProc(kMenuDropMesh, &DropMeshState); }

}  // namespace krvn
