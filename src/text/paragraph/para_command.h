// The paragraph text command (menus 4000 plain, 4001 rich): the user picks
// an origin, writes the text in the editor, optionally drags a width, and
// the paragraph is stored; function keys set the paragraph settings for the
// next one, widen existing paragraphs and explode paragraphs into plain
// entities.
#pragma once

#include <cstdint>

#include "architecture/arch_emit_props_menu.h"
#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "database/entity_record.h"
#include "database/iteration_modes.h"

namespace krvn {

inline constexpr int32_t kMenuPlainPara = 4000;
inline constexpr int32_t kMenuRichPara = 4001;
// The preview of a paragraph's width following the cursor.
inline constexpr int32_t kDragParaWidth = 1013;
inline constexpr int32_t kMsgParaExploded = 5541;
inline constexpr int32_t kParaFenceRoom = 515;

struct ParaCommandState {
  int32_t sub;
  uint8_t plain;
  uint8_t savedWrap;       // of the paragraph being widened
  double savedWidth;
  EntRecord ent;           // the new paragraph's record; its object is ours
  uint8_t scaleByMenu;     // INI "TxtScale" is FALSE
  uint8_t savedCallFlag;
  double savedAngle;       // the drawing's text angle and alignment word
  uint32_t savedAlign;
  uint8_t savedFrameOn;    // while a width is dragged
  uint8_t dragging;
  EntRecord picked;        // the paragraph being widened
  ModeRecord mode;         // the explode selection
  point fence[kParaFenceRoom];
  SelEntsMsgRec sel;
  int32_t key;
  double real;
  double angle;
  PointRequest pick;
  TxtSizRequest txtReq;
  RealRequest realReq;
  DisRequest disReq;
  ValueRequest escape;
  uint8_t subRec[32];      // argument record of the dialog commands
  EntPropsMenuArgs frameProps;  // the frame-properties menu's record
};

int32_t ParaTextCommand(int32_t menu, uint8_t action, void** record, void** args);

// Turns a paragraph into the entities it generates (texts, fraction bars,
// its frame) on its own layer; the paragraph itself stays.
bool ParaTextExplode(const EntRecord& e);

// Binds menus 4000 and 4001 and the width drag.
void RegisterParagraphStates();

}  // namespace krvn
