// Menu 413: symbols made into the current template one after another. For
// each: a new symbol file is named, the entities chosen, the base point
// picked; the definition is made, appended to the template as its next
// cell and drawn there, given every field of the template as an empty
// attribute, saved, its field values edited and saved again. Started from
// the symbol browser (its preview context set) it makes one symbol into the
// browser's folder and leaves the template alone.
#pragma once

#include <cstdint>
#include <string>

#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "database/iteration_modes.h"
#include "commands/selection.h"
#include "database/symbol_table.h"

namespace krvn {

inline constexpr int32_t kMenuTemplateMakeSymbol = 413;
inline constexpr int32_t kMenuSymDraw = 414;

// Message numbers.
inline constexpr int32_t kMsgMakeFolderLead = 1555;
inline constexpr int32_t kPromptMakeFileName = 16;
inline constexpr int32_t kLevelMakeSymbol = 198;
inline constexpr int32_t kPromptMakeSelectFirst = 1483;
inline constexpr int32_t kPromptMakeSelectMore = 408;
inline constexpr int32_t kMsgMakeSelfInstance = 1485;
inline constexpr int32_t kMsgMakeNothingChosen = 436;
inline constexpr int32_t kPromptMakeBase = 1143;
inline constexpr int32_t kMsgMakeBaseInTemplate = 409;
inline constexpr int32_t kMsgMakeFileExists1 = 401;
inline constexpr int32_t kMsgMakeFileExists2 = 96;
inline constexpr int32_t kMsgMakeWriteProtected = 2481;
inline constexpr int32_t kMsgMakeFolderAsk1 = 1245;
inline constexpr int32_t kMsgMakeFolderAsk2 = 1246;
inline constexpr int32_t kMsgSubFolderOn = 2648;
inline constexpr int32_t kMsgSubFolderOff = 2649;
inline constexpr int32_t kMsgMultiPassOn = 1603;
inline constexpr int32_t kMsgMultiPassOff = 1604;
inline constexpr int32_t kMsgMakeSwitchF1On = -1640;
inline constexpr int32_t kMsgMakeSwitchF1Off = -1641;
inline constexpr int32_t kMsgMakeSwitchF3On = -1844;
inline constexpr int32_t kMsgMakeSwitchF3Off = -1845;
inline constexpr int32_t kMsgEntityOne = 132;
inline constexpr int32_t kMsgEntityMany = 133;
inline constexpr int32_t kMsgMakeSelected = 1608;
inline constexpr int32_t kMsgMakeRemoved = 5724;

inline constexpr int32_t kMakeSet = 15;

struct TemplateMakeStateRec {
  int32_t step;
  uint8_t browser;
  uint8_t boxSet;
  int32_t cell;
  int32_t undoToken;
  PackedShortString<255> startFolder;
  PackedShortString<255> target;
  PackedShortString<255> name;      // the request's name
  PackedShortString<255> folder;    // the request's folder
  PackedShortString<255> fullPath;  // the chosen symbol file
  PackedShortString<80> lastName;   // the last symbol name before the offered one
  point base;
  point boxMin;
  point boxMax;
  SymRec sym;
  ModeRecord mode;
  point fence[kFenceRoom];
  union {
    FileNameSpecRequest file;
    SelEntsRec select;
    PointRequest point;
    AnswerRequest answer;
    Sub409Request create;
    Sub414Request draw;
    Sym410Request save;
  } request;
};

// The last symbol name offered by the command (a session setting).
extern std::string TemplateLastSymbolName;

// The folder new template symbols go into: the symbol folder, and below it
// the template's own sub-folder (its file's name) while that switch is on.
std::string TemplateSymbolTarget();
// The sub-folder switch flipped (messages 2648/2649).
void ToggleTemplateSubFolder();

// Menu 409 for a new symbol from the entities of the mode; menu 414 for
// one symbol drawn into a template cell (draw 1, erase 0).
void menuSymCreate(SymRec* sym, ModeRecord* mode, point base, const std::string& name, uint8_t keepSources,
                   Sub409Request* rec, int32_t* next);
void menuSym414(SymRec* sym, int32_t cell, int32_t draw, Sub414Request* rec, int32_t* next);
// The fields window on the symbol; true when confirmed and written.
bool SymFieldEditor(SymRec& sym);

int32_t TemplateMakeSymbol(int32_t menu, uint8_t action, void** record, void** args);
void RegisterSymbolMakeStates();

}  // namespace krvn
