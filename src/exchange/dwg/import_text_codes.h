// The control codes of DWG/DXF texts turned into the program's characters:
// caret controls, "\U+" escapes of the diameter, degree and plus-minus signs,
// and the "%%" codes.
#pragma once

#include <string>
#include <string_view>

namespace krvn::dxf {

std::string ImportTextCodes(std::string_view piece);

}  // namespace krvn::dxf
