// Undo records of layers (fields, creation and destruction, place in the
// layer chain, the current layer, the layer order), of attributes (added to,
// removed from or changed in an owner's chain) and of polyline vertices.
// Every Apply reads its target at the address the buffer maps, and does
// nothing when the target is gone.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/lgl_addr.h"
#include "database/attributes.h"
#include "database/layers.h"
#include "database/poly_vertices.h"
#include "database/undo_record_base.h"

namespace krvn {

class TKVUndoBuf;

// ---- layers ------------------------------------------------------------------------------

// The image of a layer record.
struct TLyrData {
  std::string name;  // 8 characters, blank-padded as stored
  uint8_t on = 0;
  int32_t color = 0;
  bool redrawOnChange = true;
  int32_t lock = 0;
  lgl_addr prev{-1, 0};
  lgl_addr next{-1, 0};
  // The position field and the settings group from settingA up to and
  // including sword, kept to restore a layer in full: a new layer gets them
  // after it was linked, so a redo must bring them back from the change.
  int32_t ordinal = -1;
  std::vector<uint8_t> settings;
  // The material number lies after the settings group, at the record's end.
  int16_t material = 0;

  static TLyrData Of(const LyrRecord& r);
  // Name, on flag, lock word and colour into r.
  void ApplyFields(LyrRecord& r) const;
  // Every kept field into r (not the links).
  void ApplyAll(LyrRecord& r) const;
  // The position field or the settings group differ.
  bool RestDiffers(const TLyrData& o) const {
    return ordinal != o.ordinal || settings != o.settings || material != o.material;
  }
};

class TKVUndoRecLyr : public TKVUndoAddrRec {
 public:
  using TKVUndoAddrRec::TKVUndoAddrRec;
  // target is a LyrRecord.
  bool FetchTarget(void* target) override;
  bool FetchLayer(LyrRecord& r) { return FetchTarget(&r); }
  const char* ClassName() const override { return "TKVUndoRecLyr"; }
};

class TKVUndoRecLyrSetCurr : public TKVUndoRecLyr {
 public:
  TKVUndoRecLyrSetCurr(TKVUndoBuf* owner, lgl_addr newCurrent, lgl_addr oldCurr)
      : TKVUndoRecLyr(owner, newCurrent), oldCurrent(oldCurr) {}
  void Apply(bool redo) override;
  std::string Describe() const override { return ClassName(); }
  const char* ClassName() const override { return "TKVUndoRecLyrSetCurr"; }

  lgl_addr oldCurrent;
};

class TKVUndoRecLayer : public TKVUndoRecLyr {
 public:
  TKVUndoRecLayer(TKVUndoBuf* owner, const LyrRecord& r) : TKVUndoRecLyr(owner, r.addr), lyrData(TLyrData::Of(r)) {}
  const char* ClassName() const override { return "TKVUndoRecLayer"; }

  TLyrData lyrData;
  TLyrData oldLyrData;
};

class TKVUndoRecChangeLayer : public TKVUndoRecLayer {
 public:
  // nw: the record being written; stored: the layer as stored before.
  TKVUndoRecChangeLayer(TKVUndoBuf* owner, const LyrRecord& nw, const LyrRecord& stored)
      : TKVUndoRecLayer(owner, nw) {
    oldLyrData = TLyrData::Of(stored);
  }
  int CheckAppend(TKVUndoRecBase* prev) override;
  void Apply(bool redo) override;
  std::string Describe() const override;
  const char* ClassName() const override { return "TKVUndoRecChangeLayer"; }
};

// Linking a layer into the chain and unlinking it.
class TKVUndoRecLayerDB : public TKVUndoRecLayer {
 public:
  using TKVUndoRecLayer::TKVUndoRecLayer;
  void Apply(bool redo) override;
  std::string Describe() const override;
  virtual bool IsAdd() const = 0;
};
class TKVUndoRecAddLayerDB : public TKVUndoRecLayerDB {
 public:
  using TKVUndoRecLayerDB::TKVUndoRecLayerDB;
  bool IsAdd() const override { return true; }
  const char* ClassName() const override { return "TKVUndoRecAddLayerDB"; }
};
class TKVUndoRecDelLayerDB : public TKVUndoRecLayerDB {
 public:
  using TKVUndoRecLayerDB::TKVUndoRecLayerDB;
  bool IsAdd() const override { return false; }
  const char* ClassName() const override { return "TKVUndoRecDelLayerDB"; }
};

// Creating a layer record and destroying it.
class TKVUndoRecInitTermLayer : public TKVUndoRecLayer {
 public:
  using TKVUndoRecLayer::TKVUndoRecLayer;
  void Apply(bool redo) override;
  std::string Describe() const override;
  const char* ClassName() const override { return "TKVUndoRecInitTermLayer"; }
  virtual bool IsInit() const = 0;
};
class TKVUndoRecInitLayer : public TKVUndoRecInitTermLayer {
 public:
  using TKVUndoRecInitTermLayer::TKVUndoRecInitTermLayer;
  bool IsInit() const override { return true; }
  const char* ClassName() const override { return "TKVUndoRecInitLayer"; }
};
class TKVUndoRecTermLayer : public TKVUndoRecInitTermLayer {
 public:
  using TKVUndoRecInitTermLayer::TKVUndoRecInitTermLayer;
  int CheckAppend(TKVUndoRecBase* prev) override;
  bool IsInit() const override { return false; }
  const char* ClassName() const override { return "TKVUndoRecTermLayer"; }
};

class TKVUndoRecLayerArrange : public TKVUndoRecBase {
 public:
  // oldOrder is the active drawing's chain as it is now.
  TKVUndoRecLayerArrange(TKVUndoBuf* owner, std::vector<lgl_addr> newOrd);
  int CheckAppend(TKVUndoRecBase* prev) override;
  void Apply(bool redo) override;
  std::string Describe() const override { return "Rearrange Layers"; }
  const char* ClassName() const override { return "TKVUndoRecLayerArrange"; }

  std::vector<lgl_addr> oldOrder;
  std::vector<lgl_addr> newOrder;
};

// The layer chain of the active drawing in the given order; false, with
// nothing changed, when an address is not a readable layer.
bool UndoRelinkLayers(const std::vector<lgl_addr>& order);

// ---- attributes ----------------------------------------------------------------------------

// The compact image of an attribute record.
class TAtrribChangeData {
 public:
  static TAtrribChangeData Of(const AtrRecord& a);
  // Writes the kept fields into a; the others stay as they are.
  void Unpack(AtrRecord& a) const;
  std::string Name() const;

  int32_t atrtype = 0;
  uint8_t name[13] = {};
  uint8_t visible = 0;
  std::vector<uint8_t> display;  // visible .. dispGeom, or positioned, marked, dispPnt, dispGeom
  std::vector<uint8_t> value;    // the start of the value, as long as the type needs
};

class TKVUndoRecAttrib : public TKVUndoAddrRec {
 public:
  TKVUndoRecAttrib(TKVUndoBuf* owner, const AtrRecord& a, int32_t kindOfOwner, lgl_addr owningAddr)
      : TKVUndoAddrRec(owner, a.addr), data(TAtrribChangeData::Of(a)), ownerKind(kindOfOwner),
        ownerAddr(owningAddr) {}
  // target is an AtrRecord.
  bool FetchTarget(void* target) override;
  std::string Describe() const override;
  const char* ClassName() const override { return "TKVUndoRecAttrib"; }
  virtual const char* Verb() const = 0;
  virtual const char* Preposition() const = 0;

  TAtrribChangeData data;
  TAtrribChangeData oldData;
  uint8_t ownerKind;
  lgl_addr ownerAddr;
};

class TKVUndoRecAddDelAttrib : public TKVUndoRecAttrib {
 public:
  using TKVUndoRecAttrib::TKVUndoRecAttrib;
  void Apply(bool redo) override;
  virtual bool IsAdd() const = 0;

 private:
  void AddBack(bool redo);
  void Remove(bool redo);
};
class TKVUndoRecAddAttrib : public TKVUndoRecAddDelAttrib {
 public:
  using TKVUndoRecAddDelAttrib::TKVUndoRecAddDelAttrib;
  bool IsAdd() const override { return true; }
  const char* Verb() const override { return "Add"; }
  const char* Preposition() const override { return "to"; }
  const char* ClassName() const override { return "TKVUndoRecAddAttrib"; }
};
class TKVUndoRecDelAttrib : public TKVUndoRecAddDelAttrib {
 public:
  using TKVUndoRecAddDelAttrib::TKVUndoRecAddDelAttrib;
  bool IsAdd() const override { return false; }
  const char* Verb() const override { return "Delete"; }
  const char* Preposition() const override { return "from"; }
  const char* ClassName() const override { return "TKVUndoRecDelAttrib"; }
};

class TKVUndoRecChangeAttrib : public TKVUndoRecAttrib {
 public:
  // nw: the record being written; stored: the attribute as stored before.
  TKVUndoRecChangeAttrib(TKVUndoBuf* owner, const AtrRecord& nw, const AtrRecord& stored)
      : TKVUndoRecAttrib(owner, nw, kAtrOwnerNone, lgl_addr{-1, 0}) {
    oldData = TAtrribChangeData::Of(stored);
  }
  int CheckAppend(TKVUndoRecBase* prev) override;
  void Apply(bool redo) override;
  const char* Verb() const override { return "Change"; }
  const char* Preposition() const override { return "attached to"; }
  const char* ClassName() const override { return "TKVUndoRecChangeAttrib"; }
};

// ---- polyline vertices -----------------------------------------------------------------------

// The image of a vertex record.
struct TPvtData {
  lgl_addr next;
  lgl_addr prev;
  int32_t shape;
  point pnt;
  double bulge;
  uint8_t segFlag;

  static TPvtData Of(const PvertRecord& v);
  // With a buffer the links are mapped through it.
  void Unpack(PvertRecord& v, const TKVUndoBuf* buf) const;
  bool operator==(const TPvtData& o) const;
};

class TKVUndoRecPvert : public TKVUndoAddrRec {
 public:
  // A change: the stored vertex at v's address gives the old image.
  TKVUndoRecPvert(TKVUndoBuf* owner, const PvertRecord& v);
  int CheckAppend(TKVUndoRecBase* prev) override;
  void Apply(bool redo) override;
  // target is a PvertRecord.
  bool FetchTarget(void* target) override;
  std::string Describe() const override;
  const char* ClassName() const override { return "TKVUndoRecPvert"; }

  TPvtData newData;
  std::unique_ptr<TPvtData> oldData;

 protected:
  struct NoOld {};
  TKVUndoRecPvert(TKVUndoBuf* owner, const PvertRecord& v, NoOld)
      : TKVUndoAddrRec(owner, v.addr), newData(TPvtData::Of(v)) {}
};

class TKVUndoRecAddDelPvert : public TKVUndoRecPvert {
 public:
  TKVUndoRecAddDelPvert(TKVUndoBuf* owner, const PvertRecord& v) : TKVUndoRecPvert(owner, v, NoOld{}) {}
  void Apply(bool redo) override;
  std::string Describe() const override;
  virtual bool IsAdd() const = 0;
};
class TKVUndoRecAddPvert : public TKVUndoRecAddDelPvert {
 public:
  using TKVUndoRecAddDelPvert::TKVUndoRecAddDelPvert;
  bool IsAdd() const override { return true; }
  const char* ClassName() const override { return "TKVUndoRecAddPvert"; }
};
class TKVUndoRecDelPvert : public TKVUndoRecAddDelPvert {
 public:
  using TKVUndoRecAddDelPvert::TKVUndoRecAddDelPvert;
  bool IsAdd() const override { return false; }
  const char* ClassName() const override { return "TKVUndoRecDelPvert"; }
};

}  // namespace krvn
