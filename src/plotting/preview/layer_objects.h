// The drawing's layers and layout views as the PDF writer names them: one
// entry per layer, then one per layout view, each with its drawing address,
// so that the layer markers of a recorded page find their optional-content
// group. The list also carries the layering mode of the save.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/lgl_addr.h"

namespace krvn {

// In a namespace of its own: the layer manager's entry of a layer has the
// same name in krvn, and with two definitions of one name a member of one
// that the compiler does not inline (its implicit destructor, unoptimised)
// resolves to the other's.
namespace pdf_layers {

struct TLyrDataObject {
  lgl_addr addr{-1, 0};
  std::string name;
  uint8_t kind = 1;  // 1 drawing layer, 2 layout view
  bool used = false;
  std::string reference;  // of the group object once written
};

}  // namespace pdf_layers

// Layering modes.
inline constexpr uint8_t kLayeringNone = 1;
inline constexpr uint8_t kLayeringLayers = 2;
inline constexpr uint8_t kLayeringViews = 4;

class TLayerObjectsList {
 public:
  std::vector<pdf_layers::TLyrDataObject> items;
  uint8_t mode = kLayeringNone;

  int32_t Count() const { return static_cast<int32_t>(items.size()); }
  void Add(lgl_addr addr, const std::string& name, uint8_t kind) { items.push_back({addr, name, kind, false, {}}); }
  // The first entry with that address; -1 when none.
  int32_t IndexOfAddress(lgl_addr addr) const;
  // Marks the first entry with that address used; its position or -1.
  int32_t MarkUsed(lgl_addr addr);
};

// The layers of the active drawing, then its layout views.
TLayerObjectsList BuildLayerList();

}  // namespace krvn
