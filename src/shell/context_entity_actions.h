// The actions of the entity popup's items on entities, texts and links.
// Each works on the right-click entity (context_menus.h), re-read at its
// address, and ends the context entity; each action that changes the
// drawing is one undo step.
#pragma once

#include <cstdint>
#include <string>

#include "shell/context_menus.h"
#include "shell/menu_items.h"

namespace krvn {

// The handler of an entity popup item by its component name; empty when the
// name is not one of these actions or its command is not in the program
// (the item then shows disabled).
MenuHandler EntityContextHandler(const std::string& name);

// What opening a link's caption does.
struct LinkOpenPlan {
  enum Kind : uint8_t {
    Nothing,  // no target (empty or the placeholder)
    Drawing,  // a drawing: opened as a drawing window, its view shown
    Shell,    // anything else: handed to the desktop
  };
  Kind kind = Nothing;
  std::string target;
  // The view part after "*", padded with blanks to 8 characters; empty
  // without one.
  std::string view;
  // A file link that climbs out of its folder ("..") or names a scheme
  // other than file, http and https: opened only when the user says so.
  bool needsConfirmation = false;
};
// fileLink: the caption is a "KV_FILE" value rather than a web address.
LinkOpenPlan PlanLinkOpen(const std::string& caption, bool fileLink);
// Whether a file link's target may open without asking.
bool SafeFileLinkTarget(const std::string& target);

// Message numbers.
inline constexpr int32_t kMsgNothingSpellChecked = 6587;
// The question before a file link that leaves its folder or names another
// scheme is opened, and the note when it is not.
inline constexpr int32_t kMsgUnsafeLinkQuestion = 7390;
inline constexpr int32_t kMsgUnsafeLinkNotOpened = 7391;

// Dialog commands the actions start on the entity.
inline constexpr int32_t kCmdEditText = 5016;
inline constexpr int32_t kCmdResizeText = 3004;
inline constexpr int32_t kCmdResizeDim = 3014;
inline constexpr int32_t kCmdTextKnockOutEnlX = 3010;
inline constexpr int32_t kCmdTextKnockOutEnlY = 3011;
inline constexpr int32_t kCmdDimKnockOutEnlX = 3012;
inline constexpr int32_t kCmdDimKnockOutEnlY = 3013;

// The change flags of a drawing redrawn as a whole.
inline constexpr int32_t kChangedRedrawAll = 64;

}  // namespace krvn
