// The fixture of the dimension tests: a drawing with a current layer and
// undo, the command states registered (and with them the dimension's
// drawing routine), round dimension settings, and helpers that build a
// dimension and make its pieces real entities.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/dimension_settings.h"
#include "core/distances.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "display/display_hooks.h"
#include "display/pipeline.h"
#include "support/command_driver.h"
#include "text/dimensions/dim_entity.h"
#include "text/dimensions/dim_regen.h"

namespace krvn::test {

class DimensionTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    if (HasFatalFailure()) return;
    Settings();
  }
  // Round settings: decimal inches without marks, text 10 high, ticks.
  static void Settings() {
    SetSavevarDimse1(false);
    SetSavevarDimse2(false);
    SetSavevarDimtih(false);
    SetSavevarDimtoh(false);
    SetSavevarFilledarrow(false);
    SetSavevarDinstd(false);
    SetSavevarDimtol(false);
    SetSavevarDimlim(false);
    SetSavevarUnitSystem(kUnitDecimalInch);
    SetSavevarNoUnitMarks(true);
    SetSavevarFixedDecimals(false);
    SetSavevarZBase(0);
    SetSavevarZHeight(0);
    SetSavevarDimtxtsz(10);
    SetSavevarDmtxtoff(4);
    SetSavevarDmaspct(1);
    SetSavevarDimexo1(2);
    SetSavevarDimexo2(2);
    SetSavevarDimexe(5);
    SetSavevarDimasz(1);
    SetSavevarArratio(3);
    SetSavevarDimtic(kDimTick);
    SetSavevarDimtad(false);
    SetSavevarDimOrientation(0);
    SetSavevarDimAssociative(true);
    SetSavevarDimensionsShown(true);
    SetSavevarDimPieceOutput(kDimOutDraw);
  }

  static EntRecord Dim(point p1, point p2, point p3) {
    EntRecord e;
    DimEntInit(e, p1, p2, p3);
    return e;
  }

  // The dimension's pieces as entities of the current layer (output mode 1).
  std::vector<EntRecord> Explode(EntRecord& dim) {
    const size_t before = Stored().size();
    SetSavevarDimPieceOutput(kDimOutAdd);
    PipeCtx c;
    pipe_ctx_draw(c);
    mat4 m;
    setident(m);
    DimRegenerate(c, dim, 1, &pipe_null_line, &pipe_null_point, m);
    SetSavevarDimPieceOutput(kDimOutDraw);
    std::vector<EntRecord> all = Stored();
    return std::vector<EntRecord>(all.begin() + static_cast<long>(before), all.end());
  }

  // The stored dimensions, in drawing order.
  static std::vector<EntRecord> Dims() {
    std::vector<EntRecord> out;
    for (const EntRecord& e : Stored())
      if (e.kind == kEntDimension) out.push_back(e);
    return out;
  }
  static int Count(const std::vector<EntRecord>& v, int kind) {
    int n = 0;
    for (const EntRecord& e : v) n += e.kind == kind;
    return n;
  }
  static std::vector<std::string> Texts(const std::vector<EntRecord>& v) {
    std::vector<std::string> out;
    for (const EntRecord& e : v)
      if (e.kind == kEntText) out.push_back(e.text.text.str());
    return out;
  }
};

}  // namespace krvn::test
