// The program's functions a SketchUp plug-in calls, bound by name through
// the host record the program hands to each export. A name the program
// does not export leaves its slot empty; Call fails the run with a status
// line instead of calling through an empty slot.
#pragma once

#include <string>

#include "exchange/sketchup/skp_records.h"
#include "krvn_api.h"

namespace skp {

struct HostApi {
  krvn_api::wrtmsg_C_fn wrtmsg_C = nullptr;
  krvn_api::getpath_C_fn getpath_C = nullptr;
  krvn_api::getNearestColorPalleteIndex_fn getNearestColorPalleteIndex = nullptr;
  krvn_api::lyr_init_fn lyr_init = nullptr;
  krvn_api::lyr_get_fn lyr_get = nullptr;
  krvn_api::lyr_put_fn lyr_put = nullptr;
  krvn_api::setlayername_C_fn setlayername_C = nullptr;
  krvn_api::ent_init_fn ent_init = nullptr;
  krvn_api::ent_add_fn ent_add = nullptr;
  krvn_api::ent_update_fn ent_update = nullptr;
  krvn_api::ent_tran_fn ent_tran = nullptr;
  krvn_api::setident_fn setident = nullptr;
  krvn_api::void_add_fn void_add = nullptr;
  krvn_api::ssAdd_fn ssAdd = nullptr;
  krvn_api::ssClear_fn ssClear = nullptr;
  krvn_api::mode_init_fn mode_init = nullptr;
  krvn_api::mode_ss_fn mode_ss = nullptr;
  krvn::SymCreateCFn sym_create_C = nullptr;
  // Beyond the import's own list: the walk that keeps the user's members of
  // the staging sets aside, and the layer creation that links the layer in.
  krvn_api::ent_first_fn ent_first = nullptr;
  krvn_api::ent_next_fn ent_next = nullptr;
  krvn_api::ent_get_fn ent_get = nullptr;
  krvn::LyrNewFn lyr_new = nullptr;
  krvn::AddSkpMaterialFn addSkpMaterial = nullptr;
};

// The library-wide table and the host record of the last export call.
HostApi& Host();
const KrvnHost*& HostHandle();

// Fills every slot from the host record (all empty without one).
void BindHostApi(const KrvnHost* host);
// The slot of _addSkpMaterial, bound the same way.
void BindAddSkpMaterial(const KrvnHost* host);
// The name of the first empty slot; empty when every name bound.
std::string FirstUnboundName();

}  // namespace skp
