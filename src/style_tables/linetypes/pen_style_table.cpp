#include "style_tables/linetypes/pen_style_table.h"

#include <memory>

#include "core/global_state.h"
#include "core/messages.h"

namespace krvn {

namespace {

struct BuiltinStyle {
  int32_t nameMsg;
  int32_t cap;
  std::vector<int32_t> dashes;
};

const BuiltinStyle kBuiltin[kBuiltinPenStyles] = {
    {4696, kPenEndRound, {}},
    {4712, kPenEndFlat, {}},
    {4697, kPenEndRound, {0, 1}},
    {4698, kPenEndRound, {2, 1, 2, 0}},
    {5000, kPenEndRound, {1, 1, 1, 0}},
    {4998, kPenEndRound, {4, 1, 4, 0}},
    {5004, kPenEndRound, {1, 2, 1, 0}},
    {4699, kPenEndRound, {2, 1, 0, 1, 2, 0}},
    {5002, kPenEndRound, {1, 1, 0, 1, 1, 0}},
    {4996, kPenEndRound, {4, 1, 0, 1, 4, 0}},
    {4700, kPenEndRound, {6, 1, 1, 1, 6, 0}},
    {4701, kPenEndRound, {6, 1, 1, 1, 1, 1, 6, 0}},
    {4702, kPenEndRound, {3, 1, 1, 1, 1, 1, 3, 0}},
    {4703, kPenEndRound, {6, 1, 0, 1, 0, 1, 0, 1, 6, 0}},
    {4704, kPenEndSquare, {}},
    {4705, kPenEndSquare, {0, 1}},
    {4706, kPenEndSquare, {2, 1, 2, 0}},
    {5001, kPenEndSquare, {1, 1, 1, 0}},
    {4999, kPenEndSquare, {4, 1, 4, 0}},
    {5005, kPenEndSquare, {1, 2, 1, 0}},
    {4707, kPenEndSquare, {2, 1, 0, 1, 2, 0}},
    {5003, kPenEndSquare, {1, 1, 0, 1, 1, 0}},
    {4997, kPenEndSquare, {4, 1, 0, 1, 4, 0}},
    {4708, kPenEndSquare, {6, 1, 1, 1, 6, 0}},
    {4709, kPenEndSquare, {6, 1, 1, 1, 1, 1, 6, 0}},
    {4710, kPenEndSquare, {3, 1, 1, 1, 1, 1, 3, 0}},
    {4711, kPenEndSquare, {6, 1, 0, 1, 0, 1, 0, 1, 6, 0}},
};

std::unique_ptr<std::vector<PenStyle>> g_styles;

KRVN_GLOBAL_RESET([] { g_styles.reset(); });

}  // namespace

void pen_styles_build() {
  auto styles = std::make_unique<std::vector<PenStyle>>();
  styles->reserve(kBuiltinPenStyles);
  for (int32_t i = 0; i < kBuiltinPenStyles; ++i) {
    const BuiltinStyle& b = kBuiltin[i];
    PenStyle s;
    s.index = i + 1;
    s.count = static_cast<int32_t>(b.dashes.size());
    s.flags = kPenGeometric | b.cap | (s.count > 0 ? kPenUserStyle : 0);
    s.name = msg_get(b.nameMsg);
    s.dashes = b.dashes;
    styles->push_back(std::move(s));
  }
  g_styles = std::move(styles);
}

void pen_styles_free() { g_styles.reset(); }

const PenStyle* builtin_pen_style(int32_t index) {
  if (index < 1 || index > kBuiltinPenStyles) return nullptr;
  if (!g_styles) pen_styles_build();
  return &(*g_styles)[static_cast<size_t>(index - 1)];
}

}  // namespace krvn
