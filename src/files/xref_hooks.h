// What the drawing store and the display ask of reference instances, served
// from the active window's address-space list. The drawing window's file
// hooks derive from it; tests install it as it is.
#pragma once

#include "database/upcalls.h"

namespace krvn {

class XrefFileHooks : public FileHooks {
 public:
  bool XrefLoaded(const EntRecord& e) override;
  void XrefReleaseSpace(EntRecord& e) override;
  void XrefRebind(EntRecord& e) override;
  bool XrefExtent(const EntRecord& e, point& min, point& max) override;
  void XrefExtentsUpdate(const EntRecord& e, bool flag) override;
  void ForEachSelfXRef(const SelfXRefVisitor& visit) override;
  void XrefViewRestore(const std::string& viewName) override;
  void XrefViewRename(const std::string& oldName, const std::string& newName) override;
  // The symbol instances' layer switches kept with the restored view.
  void XrefSymRefresh(const std::string& viewName) override;
  // The fix-ups of an opened drawing, its reference load pass among them
  // (holding Ctrl defers that).
  bool PostOpenFixups(int32_t convertedFrom, bool full, bool isDrawing) override;
  // The drawing audit's options form and symbol question of a read.
  void AuditQuestion() override;
  // The audit's duplicate and temporary attributes of an instance.
  void XrefAttributeFixup(EntRecord& e, int32_t mode) override;
  // The outline of a clipped instance whose drawing is loaded.
  void XrefClipOutline(const EntRecord& inst, PipeCtx& c, const mat4& m, XrefOutlineLineFn line,
                       XrefOutlinePointFn pt, int32_t mode) override;
};

}  // namespace krvn
