#include "dialogs/linetype_manager.h"

namespace krvn {

void RunLineTypeManager() {}

}  // namespace krvn
