#include "commands/request_functions.h"

#include <algorithm>
#include <cstring>

#include "commands/command_state.h"
#include "core/global_state.h"
#include "core/message_lines.h"
#include "database/export_registry.h"

namespace krvn {

namespace {

int32_t g_fileDialogMode = 0;
KRVN_GLOBAL_RESET([] { g_fileDialogMode = 0; });

template <typename R>
R* Request(int32_t menu, R* rec, int32_t* next) {
  return BeginRequest(menu, rec, next);
}

void Menu(int32_t menu, int32_t* next) { SetNextMenu(menu, next); }

template <typename T>
void Put(void* rec, size_t offset, T value) {
  std::memcpy(static_cast<uint8_t*>(rec) + offset, &value, sizeof value);
}

#pragma pack(push, 1)
struct Menu309Request {
  void* p;
  uint8_t s1[81];
  uint8_t reserved;
  void* obj1;
  void* obj2;
  uint8_t s2[81];
  uint8_t reserved2;
  uint8_t s3[81];
};
static_assert(offsetof(Menu309Request, obj1) == 86 + sizeof(void*) - 4);
static_assert(offsetof(Menu309Request, s3) == 176 + 3 * (sizeof(void*) - 4));

struct Menu310Request {
  void* p1;
  void* p2;
  void* p3;
  uint8_t b1;
  uint8_t b2;
};
struct Menu312Request {
  void* p1;
  void* p2;
  void* p3;
};
struct Menu315Request {
  double value;
  void* obj1;
  void* obj2;
};
struct Menu595Request {
  uint8_t reserved;
  void* p1;
  void* p2;
  int32_t k1;
  int32_t k2;
};
static_assert(offsetof(Menu595Request, k1) == 1 + 2 * sizeof(void*));
struct Menu599Request {
  uint8_t flag;
  uint8_t reserved[3];
  int32_t k1;
  int32_t k2;
  uint8_t text[256];
};
static_assert(offsetof(Menu599Request, text) == 12);
struct Menu608Request {
  uint8_t reserved;
  void* p1;
  void* p2;
};
#pragma pack(pop)

void FillInt(IntRequest* r, int32_t prompt, int32_t* result, int32_t maxLen, uint8_t absolute) {
  r->result = result;
  r->maxLen = maxLen;
  r->prompt = prompt;
  r->absolute = absolute;
  r->noneAllowed = 0;
}

void FillReal(RealRequest* r, int32_t prompt, int32_t maxLen, double* result, uint8_t absolute) {
  r->result = result;
  r->maxLen = maxLen;
  r->prompt = prompt;
  r->absolute = absolute;
}

void FillDis(DisRequest* r, int32_t prompt, double* result, uint8_t option) {
  r->result = result;
  r->prompt = prompt;
  r->option = option;
}

void FillClr(ClrRequest* r, int32_t prompt, int32_t* result) {
  r->result = result;
  r->prompt = prompt;
  r->flag1 = 0;
  r->flag2 = 0;
}

// The fields both polyline requests write.
void FillPlin(PlineRequest* r, int32_t prompt, int32_t pickMode, uint8_t drawBuilding, uint8_t closingKeys,
              uint8_t* startNew, uint8_t* closed, lgl_addr* firstVertex, lgl_addr* lastVertex, uint8_t* filled,
              uint8_t* inputMode) {
  r->prompt_msg = prompt;
  r->draw_building = drawBuilding;
  r->closing_keys = closingKeys;
  r->start_new = startNew;
  r->closed = closed;
  r->first_vertex = firstVertex;
  r->last_vertex = lastVertex;
  r->caller_keys = 0;
  r->pick_mode = pickMode;
  r->prompt_text = nullptr;
  r->filled = filled;
  r->input_mode = inputMode;
  r->redraw_layer = NilAddr();
  r->redraw_undo = 0;
  r->undo_escape = 0;
  r->rect_key = 1;
  r->erase_on_finish = 0;
  r->arc_keys = 1;
  r->resumable = 0;
  r->ref_at_entry = 1;
  r->fkeys_to_caller = 0;
}

void FillFileName(FileNameRequest* r, int32_t capacity, uint8_t* name, int32_t folderEntry, int32_t filter,
                  int32_t title, uint8_t* fullPath, uint8_t keepExtension, uint8_t flag1, uint8_t flag2) {
  r->Capacity = capacity;
  r->Cut = 0;
  r->Name = reinterpret_cast<char*>(name);
  r->FolderEntry = folderEntry;
  r->FilterMessage = filter;
  r->TitleMessage = title;
  r->Flag1 = flag1;
  r->Flag2 = flag2;
  r->FullPath = reinterpret_cast<char*>(fullPath);
  r->KeepExtension = keepExtension;
  r->Reserved = -1;
  r->FilterCount = 1;
  r->Filters[0] = filter;
}

void FillFileNameSpec(FileNameSpecRequest* r, int32_t capacity, uint8_t cut, uint8_t* name, uint8_t* folder,
                      const std::string& spec, int32_t title, uint8_t* fullPath, uint8_t keepExtension,
                      uint8_t flag1, uint8_t flag2) {
  r->Capacity = capacity;
  r->Cut = cut;
  r->Name = reinterpret_cast<char*>(name);
  r->Folder = reinterpret_cast<char*>(folder);
  PutShortString(reinterpret_cast<uint8_t*>(r) + offsetof(FileNameSpecRequest, Spec), 256, spec, 255);
  r->TitleMessage = title;
  r->Flag1 = flag1;
  r->Flag2 = flag2;
  r->FullPath = reinterpret_cast<char*>(fullPath);
  r->KeepExtension = keepExtension;
  r->Reserved = -1;
}

void FillField(FieldRequest* r, void* value, int32_t maxLen) {
  r->value = value;
  r->maxLen = maxLen;
}

}  // namespace

std::string ShortStringText(const uint8_t* s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

void PutMessageLine(void* dest, size_t n) {
  std::string line;
  getmsgline(line);
  PutShortString(dest, n, line, 255);
}

void PutShortString(void* dest, size_t n, const std::string& text, int cap) {
  if (!dest || n == 0) return;
  const size_t len = std::min({text.size(), static_cast<size_t>(std::max(cap, 0)), n - 1, size_t{255}});
  auto* d = static_cast<uint8_t*>(dest);
  d[0] = static_cast<uint8_t>(len);
  std::memcpy(d + 1, text.data(), len);
}

// ---- exported ---------------------------------------------------------------------------------

void callGetchar(int32_t* key, int32_t* next) { Request(2, key, next); }

void callGetint(int32_t prompt, int32_t* result, int32_t maxLen, uint8_t absolute, IntRequest* rec, int32_t* next) {
  if (IntRequest* r = Request(5, rec, next)) FillInt(r, prompt, result, maxLen, absolute);
}

void callGetReal(int32_t prompt, int32_t maxLen, double* result, uint8_t absolute, RealRequest* rec,
                 int32_t* next) {
  if (RealRequest* r = Request(7, rec, next)) FillReal(r, prompt, maxLen, result, absolute);
}

void callDGetstr_fill(uint8_t* text, int32_t maxLen, FieldRequest* rec, int32_t* next) {
  if (FieldRequest* r = Request(8, rec, next)) FillField(r, text, maxLen);
}

void callDgetstr132(uint8_t* text, int32_t maxLen, FieldRequest* rec, int32_t* next) {
  callDGetstr_fill(text, maxLen, rec, next);
}

void callDGetstr255(uint8_t* text, int32_t maxLen, FieldRequest* rec, int32_t* next) {
  callDGetstr_fill(text, maxLen, rec, next);
}

void callDGetint(int32_t* result, int32_t maxLen, FieldRequest* rec, int32_t* next) {
  if (FieldRequest* r = Request(9, rec, next)) {
    FillField(r, result, maxLen);
    r->noneAllowed = 0;
  }
}

void callDGetReal(double* result, int32_t maxLen, FieldRequest* rec, int32_t* next) {
  if (FieldRequest* r = Request(10, rec, next)) FillField(r, result, maxLen);
}

void callGetesc(uint8_t option, EscapeRequest* rec, int32_t* next) {
  if (EscapeRequest* r = Request(11, rec, next)) {
    r->StandardPrompts = option;
    r->KeyCode = 0;
  }
}

void callDGetDis(double* result, FieldDisRequest* rec, int32_t* next) {
  if (FieldDisRequest* r = Request(12, rec, next)) r->result = result;
}

void callGetDis(int32_t prompt, double* result, uint8_t option, DisRequest* rec, int32_t* next) {
  if (DisRequest* r = Request(13, rec, next)) FillDis(r, prompt, result, option);
}

void callDGetang(double* result, uint8_t option, FieldDisRequest* rec, int32_t* next) {
  if (FieldDisRequest* r = Request(14, rec, next)) {
    r->result = result;
    r->option = option;
  }
}

void callGetang(int32_t prompt, double* result, uint8_t option, DisRequest* rec, int32_t* next) {
  if (DisRequest* r = Request(15, rec, next)) FillDis(r, prompt, result, option);
}

void callGetPlin(int32_t prompt, int32_t pickMode, uint8_t drawBuilding, uint8_t closingKeys, uint8_t* startNew,
                 uint8_t* closed, lgl_addr* firstVertex, lgl_addr* lastVertex, uint8_t* filled, uint8_t* inputMode,
                 uint8_t curvesKey, PlineRequest* rec, int32_t* next) {
  PlineRequest* r = Request(16, rec, next);
  if (!r) return;
  FillPlin(r, prompt, pickMode, drawBuilding, closingKeys, startNew, closed, firstVertex, lastVertex, filled,
           inputMode);
  r->escape_keys = 1;
  r->boundary_key = 1;
  r->curves_key = curvesKey;
  r->saved_point = nullptr;
  r->reserved = 0;
}

void callGetTxtSiz(int32_t prompt, double* result, uint8_t option, TxtSizRequest* rec, int32_t* next) {
  if (TxtSizRequest* r = Request(257, rec, next)) {
    r->result = result;
    r->prompt = prompt;
    r->option = option;
  }
}

void callDimLin(int32_t* next) { Menu(301, next); }
void callDimAng(int32_t* next) { Menu(302, next); }
void callDimDia(int32_t* next) { Menu(303, next); }
void callDimRad(int32_t* next) { Menu(304, next); }
void callDimXplode(int32_t* next) { Menu(311, next); }

void callGetflname255(uint8_t* name, int32_t folderEntry, int32_t filter, int32_t title, uint8_t* fullPath,
                      uint8_t keepExtension, uint8_t flag1, uint8_t flag2, FileNameRequest* rec, int32_t* next) {
  if (FileNameRequest* r = Request(504, rec, next))
    FillFileName(r, 255, name, folderEntry, filter, title, fullPath, keepExtension, flag1, flag2);
}

void callGetflname80(uint8_t* name, int32_t folderEntry, int32_t filter, int32_t title, uint8_t* fullPath,
                     uint8_t keepExtension, uint8_t flag1, uint8_t flag2, FileNameRequest* rec, int32_t* next) {
  if (FileNameRequest* r = Request(504, rec, next))
    FillFileName(r, 80, name, folderEntry, filter, title, fullPath, keepExtension, flag1, flag2);
}

void callgetflname1_255(uint8_t* name, uint8_t* folder, const std::string& spec, int32_t title, uint8_t* fullPath,
                        uint8_t keepExtension, uint8_t flag1, uint8_t flag2, FileNameSpecRequest* rec, int32_t* next) {
  if (FileNameSpecRequest* r = Request(505, rec, next))
    FillFileNameSpec(r, 255, 0, name, folder, spec, title, fullPath, keepExtension, flag1, flag2);
}

void callGetflname1_80(uint8_t* name, uint8_t* folder, const std::string& spec, int32_t title, uint8_t* fullPath,
                       uint8_t keepExtension, uint8_t flag1, uint8_t flag2, FileNameSpecRequest* rec, int32_t* next) {
  if (FileNameSpecRequest* r = Request(505, rec, next))
    FillFileNameSpec(r, 80, 1, name, folder, spec, title, fullPath, keepExtension, flag1, flag2);
}

void callNone(int32_t* next) { Menu(kResultAgain, next); }

void callGetHatch(void* rec, int32_t* next) { Request(352, rec, next); }

void callGetFont(const std::string& name, uint8_t kind, FontRequest* rec, int32_t* next) {
  if (FontRequest* r = Request(251, rec, next)) {
    const size_t n = std::min<size_t>(name.size(), 80);
    std::memset(r->name, 0, sizeof r->name);
    r->name[0] = static_cast<uint8_t>(n);
    std::memcpy(r->name + 1, name.data(), n);
    r->kind = kind;
  }
}

void callGetclr(int32_t prompt, int32_t* result, ClrRequest* rec, int32_t* next) {
  if (ClrRequest* r = Request(508, rec, next)) FillClr(r, prompt, result);
}

void callAnswerA(void* rec, int32_t* next) { Request(531, rec, next); }

void callGetscale(void* scale, ScaleRequest* rec, int32_t* next) {
  if (ScaleRequest* r = Request(534, rec, next)) r->scale = scale;
}

void callView(int32_t value, ValueRequest* rec, int32_t* next) {
  if (ValueRequest* r = Request(537, rec, next)) r->value = value;
}

void menuDivide(int32_t* next) { Menu(553, next); }
void menuIntrsect(int32_t* next) { Menu(554, next); }

void callGlobalesc(int32_t code, ValueRequest* rec, int32_t* next) {
  if (ValueRequest* r = Request(6000, rec, next)) r->value = code;
}

// ---- the program's own --------------------------------------------------------------------------

void input_req_self(uint8_t flag, void* ownRecord, int32_t* next) {
  if (Request(kResultWait, ownRecord, next)) Put<uint8_t>(ownRecord, 33, flag);
}

void callGetpoint(int32_t viewMode, PointRequest* rec, uint8_t value, int32_t* next) {
  PointRequest* r = Request(3, rec, next);
  if (!r) return;
  r->directKeys = 0;
  r->callFlag = MState().call_flag;
  r->viewMode = viewMode;
  r->noSymbolClicks = 0;
  r->navigationEnds = value;
  r->key552Ends = 0;
}

void callGetpointNoSym(int32_t viewMode, PointRequest* rec, int32_t* next) {
  callGetpoint(viewMode, rec, 0, next);
  if (rec) rec->noSymbolClicks = 1;
}

void callGetstr(uint8_t* text, int32_t maxLen, StrRequest* rec, int32_t* next) {
  if (StrRequest* r = Request(4, rec, next)) {
    r->text = text;
    r->maxLen = maxLen;
  }
}

void callGetDis_r(int32_t prompt, double* result, uint8_t option, int32_t* next, DisRequest* rec) {
  callGetDis(prompt, result, option, rec, next);
}

void callGetang_r(int32_t prompt, double* result, uint8_t option, int32_t* next, DisRequest* rec) {
  callGetang(prompt, result, option, rec, next);
}

void callGetint_r(int32_t prompt, int32_t* result, int32_t maxLen, uint8_t absolute, int32_t* next, IntRequest* rec) {
  callGetint(prompt, result, maxLen, absolute, rec, next);
}

void callGetReal_r(int32_t prompt, int32_t maxLen, double* result, uint8_t absolute, int32_t* next,
                   RealRequest* rec) {
  callGetReal(prompt, maxLen, result, absolute, rec, next);
}

void callGetclr_r(int32_t prompt, int32_t* result, int32_t* next, ClrRequest* rec) {
  callGetclr(prompt, result, rec, next);
}

void callGetPlin_r(int32_t prompt, int32_t pickMode, uint8_t drawBuilding, uint8_t closingKeys, uint8_t* startNew,
                   uint8_t* closed, lgl_addr* firstVertex, lgl_addr* lastVertex, uint8_t* filled, uint8_t* inputMode,
                   PlineRequest* rec, int32_t* next) {
  PlineRequest* r = Request(16, rec, next);
  if (!r) return;
  FillPlin(r, prompt, pickMode, drawBuilding, closingKeys, startNew, closed, firstVertex, lastVertex, filled,
           inputMode);
  r->escape_keys = 0;
  r->boundary_key = 0;
  r->curves_key = 0;
}

void callMenu18(void* rec, int32_t* next) {
  if (Request(18, rec, next)) Put<int32_t>(rec, 0, 0);
}

void callMenu305(int32_t value, void* rec, int32_t* next) {
  if (Request(305, rec, next)) Put(rec, 0, value);
}
void callMenu306(int32_t value, void* rec, int32_t* next) {
  if (Request(306, rec, next)) Put(rec, 0, value);
}
void callMenu307(int32_t value, void* rec, int32_t* next) {
  if (Request(307, rec, next)) Put(rec, 0, value);
}

void callMenu308(int32_t* next) { Menu(308, next); }
void callMenu314(int32_t* next) { Menu(314, next); }

void callMenu309(void* p, const std::string& s1, const std::string& s2, const std::string& s3, void* obj1,
                 void* obj2, void* rec, int32_t* next) {
  auto* r = Request(309, static_cast<Menu309Request*>(rec), next);
  if (!r) return;
  r->p = p;
  PutShortString(r->s1, sizeof r->s1, s1, 80);
  r->obj1 = obj1;
  r->obj2 = obj2;
  PutShortString(r->s2, sizeof r->s2, s2, 80);
  PutShortString(r->s3, sizeof r->s3, s3, 80);
}

void callMenu310(void* p1, void* p2, void* p3, uint8_t b1, uint8_t b2, void* rec, int32_t* next) {
  if (auto* r = Request(310, static_cast<Menu310Request*>(rec), next)) {
    r->p1 = p1;
    r->p2 = p2;
    r->p3 = p3;
    r->b1 = b1;
    r->b2 = b2;
  }
}

void callMenu312(void* p1, void* p2, void* p3, void* rec, int32_t* next) {
  if (auto* r = Request(312, static_cast<Menu312Request*>(rec), next)) {
    r->p1 = p1;
    r->p2 = p2;
    r->p3 = p3;
  }
}

void callMenu313(void* p1, void* p2, void* rec, int32_t* next) {
  if (auto* r = Request(313, static_cast<Menu312Request*>(rec), next)) {
    r->p1 = p1;
    r->p2 = p2;
  }
}

void callMenu315(double value, void* obj1, void* obj2, void* rec, int32_t* next) {
  if (auto* r = Request(315, static_cast<Menu315Request*>(rec), next)) {
    r->value = value;
    r->obj1 = obj1;
    r->obj2 = obj2;
  }
}

void callMenu316(const int32_t values[12], void* rec, int32_t* next) {
  if (Request(316, rec, next) && values)
    for (size_t i = 0; i < 12; ++i) Put(rec, 4 * i, values[i]);
}

void callMenu439(int32_t* next) { Menu(439, next); }
void callMenu551(int32_t* next) { Menu(551, next); }
void callMenu574(int32_t* next) { Menu(574, next); }
void callMenu607(int32_t* next) { Menu(607, next); }
void callMenu5012(int32_t* next) { Menu(5012, next); }
void callMenu5015(int32_t* next) { Menu(5015, next); }
void callMenu5017(int32_t* next) { Menu(5017, next); }

void callMenu511(const int32_t first[6], const int32_t second[6], void* rec, int32_t* next) {
  if (!Request(511, rec, next)) return;
  for (size_t i = 0; i < 6; ++i) {
    if (first) Put(rec, 4 * i, first[i]);
    if (second) Put(rec, 24 + 4 * i, second[i]);
  }
}

void callAnswer(int32_t kind, AnswerRequest* rec, int32_t* next) {
  if (AnswerRequest* r = Request(530, rec, next)) r->kind = kind;
}

void callMenu545(int32_t value, void* rec, int32_t* next) {
  if (Request(545, rec, next)) Put(rec, 0, value);
}

void callMenu576(const int32_t values[6], void* rec, int32_t* next) {
  if (Request(576, rec, next) && values)
    for (size_t i = 0; i < 6; ++i) Put(rec, 4 * i, values[i]);
}

void callMenu577(const int32_t values[6], void* rec, int32_t* next) {
  if (Request(577, rec, next) && values)
    for (size_t i = 0; i < 6; ++i) Put(rec, 4 * i, values[i]);
}

void callMenu595(void* p1, void* p2, int32_t k1, int32_t k2, void* rec, int32_t* next) {
  if (auto* r = Request(595, static_cast<Menu595Request*>(rec), next)) {
    r->p1 = p1;
    r->p2 = p2;
    r->k1 = k1;
    r->k2 = k2;
  }
}

void callMenu599(uint8_t flag, const std::string& text, int32_t k1, int32_t k2, void* rec, int32_t* next) {
  if (auto* r = Request(599, static_cast<Menu599Request*>(rec), next)) {
    r->flag = flag;
    r->k1 = k1;
    r->k2 = k2;
    PutShortString(r->text, sizeof r->text, text, 255);
  }
}

void callMenu608(void* p1, void* p2, void* rec, int32_t* next) {
  if (auto* r = Request(608, static_cast<Menu608Request*>(rec), next)) {
    r->p1 = p1;
    r->p2 = p2;
  }
}

void callMenu4031(int32_t value, void* rec, int32_t* next) {
  if (Request(4031, rec, next)) Put(rec, 0, value);
}

void callMenu5013(const std::string& text, void* rec, int32_t* next) {
  if (!Request(5013, rec, next)) return;
  PutShortString(rec, 256, text, 255);
  for (size_t offset : {256, 257, 283, 544}) Put<uint8_t>(rec, offset, 0);
}

void callMenu5016(void* rec, int32_t* next) { Request(5016, rec, next); }

uint8_t in_flag_get() { return MState().call_flag; }

void RegisterRequestExports() {
  KRVN_REGISTER_EXPORT("callGetchar", &callGetchar,
                       "void callGetchar(int32_t* key, int32_t* next)");
  KRVN_REGISTER_EXPORT("callGetint", &callGetint,
                       "void callGetint(int32_t prompt, int32_t* result, int32_t maxLen, uint8_t absolute, IntRequest* rec, int32_t* next)");
  KRVN_REGISTER_EXPORT("callGetReal", &callGetReal,
                       "void callGetReal(int32_t prompt, int32_t maxLen, double* result, uint8_t absolute, RealRequest* rec, int32_t* next)");
  KRVN_REGISTER_EXPORT("callDgetstr132", &callDgetstr132,
                       "void callDgetstr132(uint8_t* text, int32_t maxLen, FieldRequest* rec, int32_t* next)");
  KRVN_REGISTER_EXPORT("callDGetstr255", &callDGetstr255,
                       "void callDGetstr255(uint8_t* text, int32_t maxLen, FieldRequest* rec, int32_t* next)");
  KRVN_REGISTER_EXPORT("callDGetint", &callDGetint,
                       "void callDGetint(int32_t* result, int32_t maxLen, FieldRequest* rec, int32_t* next)");
  KRVN_REGISTER_EXPORT("callDGetReal", &callDGetReal,
                       "void callDGetReal(double* result, int32_t maxLen, FieldRequest* rec, int32_t* next)");
  KRVN_REGISTER_EXPORT("callGetesc", &callGetesc,
                       "void callGetesc(uint8_t option, EscapeRequest* rec, int32_t* next)");
  KRVN_REGISTER_EXPORT("callDGetDis", &callDGetDis,
                       "void callDGetDis(double* result, FieldDisRequest* rec, int32_t* next)");
  KRVN_REGISTER_EXPORT("callGetDis", &callGetDis,
                       "void callGetDis(int32_t prompt, double* result, uint8_t option, DisRequest* rec, int32_t* next)");
  KRVN_REGISTER_EXPORT("callDGetang", &callDGetang,
                       "void callDGetang(double* result, uint8_t option, FieldDisRequest* rec, int32_t* next)");
  KRVN_REGISTER_EXPORT("callGetang", &callGetang,
                       "void callGetang(int32_t prompt, double* result, uint8_t option, DisRequest* rec, int32_t* next)");
  KRVN_REGISTER_EXPORT("callGetPlin", &callGetPlin,
                       "void callGetPlin(int32_t prompt, int32_t pickMode, uint8_t drawBuilding, uint8_t closingKeys, "
                       "uint8_t* startNew, uint8_t* closed, lgl_addr* firstVertex, lgl_addr* lastVertex, "
                       "uint8_t* filled, uint8_t* inputMode, uint8_t curvesKey, PlineRequest* rec, int32_t* next)");
  KRVN_REGISTER_EXPORT("callGetTxtSiz", &callGetTxtSiz,
                       "void callGetTxtSiz(int32_t prompt, double* result, uint8_t option, TxtSizRequest* rec, int32_t* next)");
  KRVN_REGISTER_EXPORT("callDimLin", &callDimLin,
                       "void callDimLin(int32_t* next)");
  KRVN_REGISTER_EXPORT("callDimAng", &callDimAng,
                       "void callDimAng(int32_t* next)");
  KRVN_REGISTER_EXPORT("callDimDia", &callDimDia,
                       "void callDimDia(int32_t* next)");
  KRVN_REGISTER_EXPORT("callDimRad", &callDimRad,
                       "void callDimRad(int32_t* next)");
  KRVN_REGISTER_EXPORT("callDimXplode", &callDimXplode,
                       "void callDimXplode(int32_t* next)");
  KRVN_REGISTER_EXPORT("callGetflname255", &callGetflname255,
                       "void callGetflname255(uint8_t* name, int32_t folderEntry, int32_t filter, int32_t title, uint8_t* fullPath, uint8_t keepExtension, uint8_t flag1, uint8_t flag2, FileNameRequest* rec, int32_t* next)");
  KRVN_REGISTER_EXPORT("callGetflname80", &callGetflname80,
                       "void callGetflname80(uint8_t* name, int32_t folderEntry, int32_t filter, int32_t title, uint8_t* fullPath, uint8_t keepExtension, uint8_t flag1, uint8_t flag2, FileNameRequest* rec, int32_t* next)");
  KRVN_REGISTER_EXPORT("callgetflname1_255", &callgetflname1_255,
                       "void callgetflname1_255(uint8_t* name, uint8_t* folder, const std::string& spec, int32_t title, uint8_t* fullPath, uint8_t keepExtension, uint8_t flag1, uint8_t flag2, FileNameSpecRequest* rec, int32_t* next)");
  KRVN_REGISTER_EXPORT("callGetflname1_80", &callGetflname1_80,
                       "void callGetflname1_80(uint8_t* name, uint8_t* folder, const std::string& spec, int32_t title, uint8_t* fullPath, uint8_t keepExtension, uint8_t flag1, uint8_t flag2, FileNameSpecRequest* rec, int32_t* next)");
  KRVN_REGISTER_EXPORT("callNone", &callNone,
                       "void callNone(int32_t* next)");
  KRVN_REGISTER_EXPORT("callGetclr", &callGetclr,
                       "void callGetclr(int32_t prompt, int32_t* result, ClrRequest* rec, int32_t* next)");
  KRVN_REGISTER_EXPORT("callAnswerA", &callAnswerA,
                       "void callAnswerA(void* rec, int32_t* next)");
  KRVN_REGISTER_EXPORT("callGetscale", &callGetscale,
                       "void callGetscale(void* scale, ScaleRequest* rec, int32_t* next)");
  KRVN_REGISTER_EXPORT("callView", &callView,
                       "void callView(int32_t value, ValueRequest* rec, int32_t* next)");
  KRVN_REGISTER_EXPORT("menuDivide", &menuDivide,
                       "void menuDivide(int32_t* next)");
  KRVN_REGISTER_EXPORT("menuIntrsect", &menuIntrsect,
                       "void menuIntrsect(int32_t* next)");
  KRVN_REGISTER_EXPORT("callGlobalesc", &callGlobalesc,
                       "void callGlobalesc(int32_t code, ValueRequest* rec, int32_t* next)");
}

int32_t FileDialogMode() { return g_fileDialogMode; }
void SetFileDialogMode(int32_t mode) { g_fileDialogMode = mode; }

}  // namespace krvn
