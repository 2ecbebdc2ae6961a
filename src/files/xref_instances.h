// Reference instances (kind 12): finding and binding the referenced file,
// the load pass of an opened drawing, reload, repath, the nested
// references inside a referenced drawing with the guard against cycles,
// the layer list the instance shows, its extents and display name, and the
// messages of these operations.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/point.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "database/entity_record.h"
#include "files/xref_spaces.h"

namespace krvn {

// Message numbers.
inline constexpr int32_t kMsgXrefMissing = 3109;
inline constexpr int32_t kMsgXrefNestedMissingA = 5880;
inline constexpr int32_t kMsgXrefNestedMissingB = 5881;
inline constexpr int32_t kMsgXrefCircularA = 3110;
inline constexpr int32_t kMsgXrefCircularB = 3111;
inline constexpr int32_t kMsgXrefCircularList = 3852;
inline constexpr int32_t kMsgXrefKeepLayers = 4633;
inline constexpr int32_t kMsgXrefSheetExt = 4884;

// Index values of an instance besides the loaded entries.
inline constexpr int32_t kXrefSelf = -2;
inline constexpr int32_t kXrefCircular = -1;
inline constexpr int32_t kXrefNestingOff = -3;
inline constexpr int32_t kXrefNoReference = -4;
inline constexpr int32_t kXrefDeferred = -10;

// Attribute names.
inline constexpr const char* kXrefPathAtr = "KV-XREF";
inline constexpr const char* kXrefFileAtr = "KV_FILE";
inline constexpr const char* kXrefDispNameAtr = "DISPNAME";
inline constexpr const char* kXrefLayerAtr = "XREF-LAYER";
inline constexpr const char* kXrefMinAtr = "XREF-MIN";
inline constexpr const char* kXrefMaxAtr = "XREF-MAX";

// The default line-type spacing (one foot of 384 units), the spacing of a
// highlight that names none.
inline constexpr double kXrefDefaultSpacing = 384.0;

// A nested walk deeper than this is damaged data, whatever the chain says.
inline constexpr int32_t kXrefMaxNesting = 32;

// Results of xref_load_nested.
inline constexpr int32_t kNestedNone = 0;
inline constexpr int32_t kNestedMissing = 1;
inline constexpr int32_t kNestedCircular = 2;
inline constexpr int32_t kNestedSelf = 3;

// Settings read from INI XREFS once; tests change them directly.
struct XrefOptions {
  bool displayNesting = false;
  bool warnOnNestedOrphans = true;
  bool cleanTemporaryMsp = true;
};
XrefOptions& XrefSettings();

// The reference path stored in "KV-XREF", made absolute against
// PATH_XREFBASEPATH when relative.
bool xref_refname(const EntRecord& e, std::string& name);
// Deletes every later attribute of the same name and value (text types 2 and
// 8 exactly, points within 1e-12, integers exactly, reals within the general
// tolerance; without allTypes only type 2), then every temporary placement
// attribute; true when anything was deleted.
bool xref_dedupe_attrs(EntRecord& e, bool allTypes);
// The path as "KV-XREF" stores it: relative to PATH_XREFBASEPATH when below it.
std::string xref_storedpath(const std::string& full);
bool xref_refself(const std::string& name);
bool xref_isself(const EntRecord& e);
// The referenced drawing of a loaded instance (the active drawing for a
// self reference); null otherwise.
TKVAddrSpace* xref_space(const EntRecord& e);
bool xref_loaded(const EntRecord& e);

// The layer's full name, trimmed.
std::string xref_layername(const LyrRecord& l);
bool xref_findlyr(const EntRecord& e, const std::string& layerName, AtrRecord& found);

// The highlight an "XREF-LAYER" attribute may carry for its layer: a flag
// byte and four 32-bit values (on, colour, line type, spacing) in the
// attribute's display area, which a layer-list entry never shows.
struct XrefLayerHilite {
  int32_t on = 0;
  int32_t colour = 0;
  int32_t ltype = 0;
  float spacing = 0;
};
// False, with every value 0, when the attribute carries no block.
bool xref_layer_hilite(const AtrRecord& a, XrefLayerHilite& h);
void xref_set_layer_hilite(AtrRecord& a, const XrefLayerHilite& h);

// The instance's highlight ("XREF-HILITE" and its three companions): off,
// colour 0, line type 0 and the default spacing when it has none. True when
// the line type is a valid one (1 to 179).
bool xref_hilite_get(const EntRecord& e, int32_t& on, int32_t& colour, double& spacing, int32_t& ltype);
bool xref_hilite_ltype(const EntRecord& e, int32_t& ltype);
// Writes the instance's spacing factor and the ends of its attribute chain
// back into its stored header as one recorded change; called after its
// attributes were added or removed.
void xref_store_ents(EntRecord& e);
void xref_default_layers(EntRecord& e);
void xref_drop_vanished_layers(EntRecord& e);
// Writes "XREF-MIN" and "XREF-MAX" from the shown layers' entities.
void xref_extents(EntRecord& e, bool store);
// The extents of the shown content in the referenced drawing's own
// coordinates; false when nothing is shown.
bool xref_content_box(const EntRecord& e, point& min, point& max);
// The box the placement preview shows: the clip box when the instance is
// clipped, else the content's extents; (0, 0, 0) twice when there is
// nothing or the instance is not loaded. False in that case.
bool xref_content_extents(const EntRecord& e, point& min, point& max);
// The display name: the path, and for further instances of the same path
// the path with "(n)" before its extension.
std::string xref_name(lgl_addr addr);
// The same, zero-terminated into a caller's buffer of size bytes (cut to
// fit); false without a name.
bool xref_name_C(lgl_addr addr, char* out, size_t size);
// The audit's count of duplicate reference attributes: nothing is changed
// and nothing counted, the audit removes duplicates per instance through
// xref_dedupe_attrs.
int32_t DeleteDuplicateXrefAttributes(bool flag);

// Writes the record back in its blocks (the index and flags).
void xref_refresh(EntRecord& e);
// Releases the instance's address space (and, in mode 0, its nested ones).
void xref_release(EntRecord& e);

// The undo step name of the reload that the clips toggle runs while the
// display list is active.
inline constexpr const char* kXrefClipRegenStep = "Refresh XRefs with DL Regen";

void xref_attach(EntRecord& e, bool keepLayers, bool setMode, bool allowSelf, bool noReload, int32_t newMode);
int32_t xref_load_nested(const EntRecord& e, std::vector<std::string>& chain, int32_t& depth);
bool xref_nested_one(bool sameFile, EntRecord& nested);
// The load pass after a drawing is opened; false when an instance without
// a reference was met. The instances are XrefInstances() unless the caller
// has just read them.
bool xref_load_all(bool defer, bool clean, const std::vector<EntRecord>* instances = nullptr);
void xref_reload_all(bool refresh, const std::string& stepName, bool onlySelf, bool redraw);
void xref_repath(EntRecord& e, const std::string& folder, bool reloadInPlace, bool forceSelf);
// Points the instance at another file, keeping its place and settings; the
// layer list is kept (asked unless a keep option is set: question -1 keeps
// and -2 drops without asking, 2 and above offer Yes and No to all). False
// when the file is not found or could not be loaded.
bool xref_redefine(EntRecord& e, const std::string& newFile, const std::string& oldName, bool keepLayers,
                   int32_t& question, bool report, bool keepQuietly);
// Points every instance of the space that referenced oldPath at newPath
// (self references following a Save As).
void xref_rename_refs(TKVAddrSpace* space, const std::string& newPath, const std::string& oldPath);

bool xref_clipon(const EntRecord& e, bool force);
bool xref_clipbox(const EntRecord& e, point& min, point& max);

void xref_msg_missing();
void xref_msg_nested_missing(const std::string& path);
void xref_msg_circular(const std::string& path);
void xref_msg_circular_list(const std::vector<std::string>& paths);

// Every kind-12 entity on every layer of the active drawing.
std::vector<EntRecord> XrefInstances();

}  // namespace krvn
