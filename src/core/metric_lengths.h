// Lengths typed in a metric drawing with their unit after the number.
#pragma once

#include <cstdint>
#include <string_view>

namespace krvn {

// Unit systems 3 and 6 to 10, whose lengths are typed in metres,
// centimetres or millimetres.
bool MetricUnitSystem(int32_t unitSystem);

// "0.3 m", "300mm", "30 CM": true, with the value in drawing units, when the
// unit system is metric and the text is a number, blanks and one of m, cm
// or mm; false otherwise (value untouched).
bool todis_metric_marked(std::string_view text, int32_t unitSystem, double& value);

}  // namespace krvn
