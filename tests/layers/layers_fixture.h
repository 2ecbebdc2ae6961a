// What the layer tests share: a drawing with named layers, lines on them,
// saved views over chosen layers, and the whole drawing as text (layers with
// their entities, saved views with their layer lists and current layers by
// name, the quick views' layer positions, the current layer), so that a
// failing comparison shows what differs.
#pragma once

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "commands/input_delivery.h"
#include "commands/input_field.h"
#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "database/undo_records.h"
#include "core/short_strings.h"
#include "database/entity_store.h"
#include "database/layer_names.h"
#include "database/layers.h"
#include "database/undo_buffer.h"
#include "database/views.h"
#include "layers_symbols/layer_select.h"
#include "support/command_driver.h"

namespace krvn::test {

class LayersTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    const lgl_addr base = layer.addr;
    SetFullLayerNameAt(base, true, "Main", false);
    // Numbered as a drawing's first layer is.
    LyrRecord first = ReadLayer(base);
    first.ordinal = 0;
    lyr_put(first);
    SetSvLayerRedraw(false);
  }

  static lgl_addr Find(const std::string& name) {
    lgl_addr at = NilAddr();
    lyr_find(name, at);
    return at;
  }

  lgl_addr AddLayer(const std::string& name, int lines = 0) {
    LyrRecord l = NewLayer();
    l.on = 1;
    l.ordinal = numlayer() - 1;
    lyr_put(l);
    const lgl_addr at = l.addr;
    EXPECT_TRUE(SetFullLayerNameAt(at, true, name, false));
    for (int i = 0; i < lines; ++i) AddLine(at, i);
    return at;
  }
  void AddLine(lgl_addr at, int i) {
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = point{double(i), 0, 0};
    e.line.p2 = point{double(i), 10, 0};
    AddEntity(e, at);
  }

  // A saved view listing exactly these layers, with current as its layer.
  lgl_addr AddView(const std::string& name, const std::vector<lgl_addr>& layers, lgl_addr current) {
    ViewRecord v;
    view_init(v);
    SetViewName(v, name);
    EXPECT_TRUE(view_add(v));
    lgl_addr f = v.lyrFirst, l = v.lyrLast;
    list_clear(f, l);
    for (lgl_addr a : layers) EXPECT_TRUE(list_add(f, l, true, a));
    v.lyrFirst = f;
    v.lyrLast = l;
    v.curLayer = current;
    EXPECT_TRUE(view_update(v, false));
    return v.addr;
  }

  static std::string NameAt(lgl_addr a) {
    if (isnil(a)) return "-";
    LyrRecord r;
    return ReadLayerRecord(ActiveAddrSpace(), a, r) ? GetFullLayerName(r) : "?dangling";
  }

  static std::string Views() {
    std::ostringstream out;
    ViewRecord v;
    int n = 0;
    for (lgl_addr a = SvFirstView(); !isnil(a) && n < 50 && view_get(v, a); ++n, a = v.next) {
      out << "view " << TrimBlanks(ViewName(v)) << " [";
      ListRecord node;
      int m = 0;
      for (lgl_addr x = v.lyrFirst; !isnil(x) && m < 50 && list_get(node, x); ++m, x = node.next)
        for (int i = 0; i < kListEntries; ++i) {
          const lgl_addr e = node.entries[i];
          if (!isnil(e)) out << " " << NameAt(e);
        }
      out << " ] current " << NameAt(v.curLayer) << "\n";
    }
    return out.str();
  }

  static std::string Entity(EntRecord e) {
    e.addr = e.next = e.prev = e.atrfirst = e.atrlast = e.layer = NilAddr();
    e.ssbits = 0;
    std::ostringstream out;
    const auto* p = reinterpret_cast<const uint8_t*>(&e);
    const size_t n = kEntHeaderSize + static_cast<size_t>(EntityInfo().DataSize(e.kind));
    char hex[3];
    for (size_t i = 0; i < n; ++i) {
      std::snprintf(hex, sizeof hex, "%02x", p[i]);
      out << hex;
    }
    return out.str();
  }

  // The whole drawing as the user could tell it apart.
  static std::string Drawing() {
    std::ostringstream out;
    ForEachLayer([&](const LyrRecord& l) {
      const int32_t ordinal = l.ordinal, lock = l.lock, color = l.color, count = l.entcount;
      out << "layer " << GetFullLayerName(l) << " #" << ordinal << " on=" << int{l.on} << " lock=" << lock
          << " color=" << color << " count=" << count << "\n";
      EntRecord e;
      int m = 0;
      for (lgl_addr a = l.entfirst; !isnil(a) && m < 100; ++m, a = e.next) {
        std::memset(&e, 0, sizeof e);
        if (!ent_get(e, a, false)) break;
        out << "  " << Entity(e) << "\n";
      }
      return true;
    });
    out << Views() << "slots";
    for (int32_t n = 1; n <= kViewSlotCount; ++n) out << " " << SavevarViewSlot(n).layerPos;
    out << "\ncurrent " << NameAt(SavevarCurrentLayer()) << " layers " << numlayer() << "\n";
    return out.str();
  }

  std::vector<std::string> Names() {
    std::vector<std::string> out;
    ForEachLayer([&](const LyrRecord& l) {
      out.push_back(GetFullLayerName(l));
      return true;
    });
    return out;
  }

  bool HasError(int32_t n) const {
    for (int e : Errors())
      if (e == n) return true;
    return false;
  }

  // Text typed in the input field, then Enter.
  static void Enter(const std::string& text) {
    TheInputField().SetText(text);
    input_field_keypress(kKeyEnter);
  }

  void Undo() { GetCurrentUndoBuf()->UndoStep(); }
  void Redo() { GetCurrentUndoBuf()->RedoStep(); }
  void Stop() { UndoSetStopPoint(GetCurrentUndoBuf()); }
};

}  // namespace krvn::test
