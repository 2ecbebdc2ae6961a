// The saved-views command (menus 1006 and 536): the drawing's saved views
// page by page on the function keys, one key to go to a view, and the keys
// that add, update, rename, delete and reorder views or link entities to
// them. The operations under the keys are public: the 3D viewing commands,
// the hidden-line command's view keys and the global keys use them too.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "core/lgl_addr.h"
#include "core/point.h"
#include "database/entity_record.h"
#include "database/iteration_modes.h"
#include "database/views.h"

namespace krvn {

inline constexpr int32_t kMenuGotoView = 1006;
inline constexpr int32_t kMenuGotoViewAlt = 536;

// View keys are function keys 1 to 10; key 11 turns back a page, key 12 on.
inline constexpr int32_t kViewKeys = 10;
// Room for the fence of a selection (the selection states' own count).
inline constexpr int32_t kSelFenceRoom = 515;

inline constexpr const char* kEntAtrLinkedView = "KV-LVIEW";
inline constexpr const char* kViewAtrDetailLinked = "DetailLinked";

inline constexpr int32_t kLabelGotoViewLevel = 36;
inline constexpr int32_t kLabelGotoPagePrev = 53;
inline constexpr int32_t kLabelGotoPageNext = 52;
inline constexpr int32_t kLabelGotoLinkedViews = -338;
inline constexpr int32_t kLabelGotoApplyLayers = 251;
inline constexpr int32_t kLabelGotoAddView = -35;
inline constexpr int32_t kLabelGotoUpdateView = -256;
inline constexpr int32_t kLabelGotoDeleteView = -210;
inline constexpr int32_t kLabelGotoReorderView = -211;
inline constexpr int32_t kLabelGotoRenameView = 127;
inline constexpr int32_t kLabelGotoExit = 233;
inline constexpr int32_t kMsgGotoViewPrompt = -328;
inline constexpr int32_t kMsgGotoApplyLayersOn = 644;
inline constexpr int32_t kMsgGotoApplyLayersOff = 645;
inline constexpr int32_t kMsgGotoNewViewName = -33;
inline constexpr int32_t kMsgGotoUpdatePrompt = -334;
inline constexpr int32_t kMsgGotoRenamePrompt = -336;
inline constexpr int32_t kMsgGotoRenameNamePrompt = -337;
inline constexpr int32_t kMsgGotoDeletePrompt = -438;
inline constexpr int32_t kMsgGotoReorderFirstPrompt = -450;
inline constexpr int32_t kMsgGotoReorderTargetPrompt = -598;
inline constexpr int32_t kMsgGotoLinkPrompt = -877;
inline constexpr int32_t kMsgGotoAddNamePrompt = -436;
inline constexpr int32_t kMsgGotoAddAgainPrompt = -1301;
inline constexpr int32_t kMsgGotoViewUpdatedBefore = -587;
inline constexpr int32_t kMsgGotoViewUpdatedAfter = -588;
inline constexpr int32_t kMsgGotoLinkSelection = -878;
inline constexpr int32_t kMsgGotoLinkSelect = -958;
inline constexpr int32_t kMsgGotoRelinkQuestion = -880;
inline constexpr int32_t kMsgGotoRelinkQuestionEnd = -881;

// The states of the command.
enum GotoViewState : int32_t {
  kGotoDone = 0,
  kGotoMain = 1,
  kGotoUpdate = 2,
  kGotoRename = 3,
  kGotoDelete = 4,
  kGotoAdd = 5,
  kGotoRenameName = 6,
  kGotoReorderFirst = 7,
  kGotoReorderTarget = 8,
  kGotoLink = 9,
  kGotoLinkSelection = 11,
  kGotoGlobalKey = 12,
  kGotoAddAgain = 13,
};

struct GotoViewRecord {
  int32_t state;
  int32_t returnState;
  ViewRecord edit;          // its full name is the name worked on
  int32_t key;
  uint8_t name[134];        // short string of 133
  lgl_addr pageFirst;
  uint8_t hasPrev;
  uint8_t hasNext;
  lgl_addr page[kViewKeys];
  lgl_addr moveFrom;
  lgl_addr moveTo;
  uint8_t savedInput;
  EntRecord entity;
  ModeRecord mode;
  point fence[kSelFenceRoom];
  union {
    PointRequest pick;
    FieldRequest field;
    ValueRequest forward;
    SelEntsMsgRec select;
  } request;
};
static_assert(std::is_trivially_copyable_v<GotoViewRecord>);

// ---- the operations ------------------------------------------------------------------------

// Shows the view as the current display; false when it cannot be read.
bool ViewGoto(lgl_addr view);
bool IsSavedView(lgl_addr addr);
// The shown views of the drawing (kind 0); a chain that loops or breaks is
// counted up to where it does.
int32_t ViewCount();
std::string ViewNameOf(lgl_addr addr);
// The current display into the view, with the layers that are on.
bool ViewStoreCurrent(lgl_addr view);
// Deletes the view on the page key (1..10) and keeps the page valid.
bool ViewDelete(GotoViewRecord& r, int32_t pageKey);
// The moved view goes just before the target; the page start follows when
// it was one of the two.
bool ViewMove(lgl_addr target, lgl_addr moved, lgl_addr& pageStart);
// Renames the view: false with the refusal on the error line.
bool ViewRename(lgl_addr view, const std::string& name);

bool EntityLinkView(EntRecord& e, const std::string& name, bool set, bool interactive);
// False when an entity was hit that has no usable link.
bool EntityOpenLinkedView(point p);
// The same at the cursor, as the key of the linked-view menu item asks.
bool EntityOpenLinkedViewCmd();

// The page from first: the views on the keys, whether pages lie before and
// after it; with labelsOn the keys are labelled (exit on key 20 with
// withExit).
void ViewPageLabels(lgl_addr page[kViewKeys], lgl_addr first, uint8_t& hasNext, bool withExit, bool labelsOn,
                    uint8_t& hasPrev);
// Moves the page start a page on or back; false when there is none.
bool ViewPageNext(lgl_addr& first);
bool ViewPagePrev(lgl_addr& first);

// The hidden-line command's view keys are the same page walk.
inline void view_keys_list(lgl_addr page[kViewKeys], lgl_addr first, uint8_t& hasNext, bool withExit, bool labelsOn,
                           uint8_t& hasPrev) {
  ViewPageLabels(page, first, hasNext, withExit, labelsOn, hasPrev);
}
inline bool view_keys_next(lgl_addr& first) { return ViewPageNext(first); }
inline bool view_keys_prev(lgl_addr& first) { return ViewPagePrev(first); }

int32_t GotoViewCommand(int32_t menu, uint8_t action, void** record, void** args);
void RegisterGotoView();

}  // namespace krvn
