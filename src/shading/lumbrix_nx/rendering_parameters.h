// The rendering parameters of the sun-shading plug-in: what of the drawing
// goes to it (external references, smart entities and symbols, a filter by
// entity kind and one by size) and the two choices it shares with the
// object viewer. The record that crosses into the plug-in is built from
// them field by field.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "database/iteration_modes.h"
#include "shading/lumbrix_parameters.h"

namespace krvn {

inline constexpr double kDefaultSmallerThanSize = 160.0;  // 5 inches
inline constexpr int32_t kEntityTypeRows = 31;

class TLumbrixNXParameters {
 public:
  uint8_t MaterialAssignment = 1;  // 0 by colour, 1 by layer
  uint8_t XRefHandling = 1;        // 0 ignore, 1 bind to symbols
  bool RememberLastView = false;
  bool SmartEntityExtract2D = false;
  bool SmartEntityExtract3D = true;
  bool SmartSymbolExtract2D = false;
  bool SmartSymbolExtract3D = true;
  bool EntityTypeFilterOn = false;
  bool SmallerThanFilterOn = false;

  // A copy of the kinds of the filter.
  std::vector<uint8_t> EntityTypes() const { return entityTypes_; }
  void SetEntityTypes(const std::vector<uint8_t>& kinds);
  double SmallerThanSize() const { return smallerThanSize_; }
  // A size below 1e-6 stores the default.
  void SetSmallerThanSize(double size);

 private:
  std::vector<uint8_t> entityTypes_;
  double smallerThanSize_ = kDefaultSmallerThanSize;
};

// The record of the plug-in's setNXParameters; kinds receives the copy of
// the kind bytes it points at, which the caller keeps for the run.
lumbrix::ILumbrixNXParameters BuildParameters(const TLumbrixNXParameters& p, std::vector<uint8_t>& kinds);

// The entity kind of a row of the dialog's list (255 outside it) and back
// (-1 for a kind the list does not have); the row's caption label.
uint8_t RowToKind(int32_t row);
int32_t KindToRow(int32_t kind);
int32_t RowLabel(int32_t row);

// The largest extent in x, y or z of the entities of the mode.
double ModelSize(ModeRecord mode);
// The size threshold of "Percent of Model extents": the model size times
// the percentage of the list entry (1, 2, 5, 10 or 25; any other counts as
// 2); below 1e-6 the default.
double PercentThreshold(double modelSize, int32_t percent);

}  // namespace krvn
