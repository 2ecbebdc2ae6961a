#include "database/db_errors.h"

#include <utility>

#include "core/global_state.h"
#include "core/message_lines.h"
#include "core/numbers.h"
#include "core/short_strings.h"
#include "platform/dialogs.h"

namespace krvn {

int32_t StepCode = 0;
bool DbErrQuiet = false;
bool InvalidOpSeen = false;

namespace {

void ResetDbErrors() {
  StepCode = 0;
  DbErrQuiet = false;
  InvalidOpSeen = false;
}
KRVN_GLOBAL_RESET(&ResetDbErrors);

constexpr int kDbErrTextMax = 81;

}  // namespace

EKorvaneInvalidOperation::EKorvaneInvalidOperation(std::string text, bool show, int32_t code)
    : text_(std::move(text)), show_(show), code_(code) {
  InvalidOpSeen = true;
}

std::string DbErrText(int32_t code) {
  std::string s;
  strcpyi(s, kDbErrTextMax, kMsgDatabaseError);
  strcatch(s, kDbErrTextMax, ' ');
  strcat_int(s, kDbErrTextMax, code);
  strcatch(s, kDbErrTextMax, ' ');
  if (StepCode != 0) {
    strcati(s, kDbErrTextMax, kMsgDatabaseErrorStep);
    strcatch(s, kDbErrTextMax, ' ');
    strcat_int(s, kDbErrTextMax, StepCode);
  }
  return s;
}

void raise_dberr(int32_t code) {
  EKorvaneInvalidOperation e(DbErrText(code), !DbErrQuiet, code);
  if (e.Shown()) {
    wrterr(e.Text(), true);
    platform::ShowMessageDialog(e.Text(), platform::kMtError, platform::kMbOK);
  }
  throw e;
}

}  // namespace krvn
