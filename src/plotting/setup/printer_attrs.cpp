#include "plotting/setup/printer_attrs.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "core/drawing_state.h"
#include "core/folders.h"
#include "core/messages.h"
#include "core/plot_settings.h"
#include "core/settings.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "platform/dialogs.h"
#include "platform/printers/printer_service.h"
#include "plotting/plotter/batch_source.h"
#include "plotting/setup/pen_table.h"
#include "plotting/setup/print_setup.h"
#include "plotting/setup/printer_routines.h"

namespace krvn {

namespace {

constexpr const char* kAtrPrinter = "KV-Printer";
constexpr const char* kAtrPrinterTo = "KV-PrinterTo";
constexpr const char* kAtrPrnName = "KV-PrnName";
constexpr const char* kAtrPrnNameTo = "KV-PrnNameTo";
constexpr const char* kAtrSzIndex = "KV-SzIndex";
constexpr const char* kAtrSzIndexTo = "KV-SzIndexTo";
constexpr const char* kAtrDvRot = "KV-DvRot";
constexpr const char* kAtrDvRotTo = "KV-DvRotTo";
constexpr const char* kAtrLayoutRot = "KV-LayoutRot";
constexpr const char* kAtrPaperW = "KV-PaperW";
constexpr const char* kAtrPaperL = "KV-PaperL";
constexpr const char* kAtrUnitsEng = "KV-UnitsEng";
constexpr const char* kAtrScale = "KV-Scale";
constexpr const char* kAtrFactor = "KV-Factor";
constexpr const char* kAtrPenTable = "KV-PenTable";

constexpr const char* kPrinterAtrs[] = {kAtrPrinter, kAtrPrinterTo, kAtrPrnName,   kAtrPrnNameTo, kAtrSzIndex,
                                        kAtrSzIndexTo, kAtrDvRot,   kAtrDvRotTo,  kAtrLayoutRot, kAtrPaperW,
                                        kAtrPaperL,  kAtrUnitsEng, kAtrScale,     kAtrFactor};

bool FindSys(const std::string& name, AtrRecord& r) {
  return ActiveAddrSpace() && atr_find(SavevarHeaderAtrFirst(), name, r);
}

void AddSys(const std::string& name, int32_t type, const std::function<void(AtrRecord&)>& fill) {
  if (!ActiveAddrSpace()) return;
  AtrRecord r;
  atr_init(r, type);
  SetAtrName(r, name);
  fill(r);
  atr_add2sys(r);
}

bool SetSys(const std::string& name, const std::function<void(AtrRecord&)>& fill) {
  AtrRecord r;
  if (!FindSys(name, r)) return false;
  fill(r);
  return atr_update(r);
}

std::string Cut(const std::string& s, size_t n) { return s.size() > n ? s.substr(0, n) : s; }

void AddAllPrinterAtrs() {
  atr_sys_addlstr(kAtrPrinter, SetupPrinterName());
  atr_sys_addlstr(kAtrPrinterTo, SetupFitToPrinterName());
  atr_sys_addstr(kAtrPrnName, SetupPrinterName());
  atr_sys_addstr(kAtrPrnNameTo, SetupFitToPrinterName());
  atr_sys_addint(kAtrSzIndex, PrintSetup.paperIndex);
  atr_sys_addint(kAtrSzIndexTo, PrintSetup.fitToPaperIndex);
  atr_sys_addbool(kAtrDvRot, PrintSetup.deviceRotated != 0);
  atr_sys_addbool(kAtrDvRotTo, PrintSetup.fitToDeviceRotated != 0);
  atr_sys_addbool(kAtrLayoutRot, PrintSetup.layoutRotated != 0);
  atr_sys_addreal(kAtrPaperW, PrintSetup.customWidth);
  atr_sys_addreal(kAtrPaperL, PrintSetup.customLength);
  atr_sys_addbool(kAtrUnitsEng, PrintSetup.englishUnits != 0);
  atr_sys_addint(kAtrScale, PrintSetup.checkPlotMode);
  atr_sys_addint(kAtrFactor, PrintSetup.factor);
}

bool UpdateAllPrinterAtrs() {
  // The names keep all 255 characters here as when they were created: a
  // name cut shorter would no longer find its printer.
  return atr_sys_setlstr(kAtrPrinter, SetupPrinterName()) && atr_sys_setlstr(kAtrPrinterTo, SetupFitToPrinterName()) &&
         atr_sys_setstr(kAtrPrnName, SetupPrinterName()) && atr_sys_setstr(kAtrPrnNameTo, SetupFitToPrinterName()) &&
         atr_sys_setint(kAtrSzIndex, PrintSetup.paperIndex) &&
         atr_sys_setint(kAtrSzIndexTo, PrintSetup.fitToPaperIndex) &&
         atr_sys_setbool(kAtrDvRot, PrintSetup.deviceRotated != 0) &&
         atr_sys_setbool(kAtrDvRotTo, PrintSetup.fitToDeviceRotated != 0) &&
         atr_sys_setbool(kAtrLayoutRot, PrintSetup.layoutRotated != 0) &&
         atr_sys_setreal(kAtrPaperW, PrintSetup.customWidth) && atr_sys_setreal(kAtrPaperL, PrintSetup.customLength) &&
         atr_sys_setbool(kAtrUnitsEng, PrintSetup.englishUnits != 0) &&
         atr_sys_setint(kAtrScale, PrintSetup.checkPlotMode) && atr_sys_setint(kAtrFactor, PrintSetup.factor);
}

void UseDefaultsAfterMissing() {
  PrintSetup.checkPlotMode = 0;
  PrintSetup.factor = 100;
  PrintSetup.englishUnits = 1;
  PrintSetup.deviceRotated = PrintSetup.fitToDeviceRotated = PrintSetup.layoutRotated = 0;
}

}  // namespace

// ---- header attributes -----------------------------------------------------------------

void atr_sys_delete(const std::string& name) {
  AtrRecord r;
  // A damaged chain that loops is bounded by atr_find; each pass removes one.
  for (int guard = 0; guard < 100000 && FindSys(name, r); ++guard) atr_delsys(r);
}

void atr_sys_addlstr(const std::string& name, const std::string& value) {
  AddSys(name, kAtrLongString, [&](AtrRecord& r) { SetAtrString(r, Cut(value, 255)); });
}
void atr_sys_addstr(const std::string& name, const std::string& value) {
  AddSys(name, kAtrString, [&](AtrRecord& r) { SetAtrString(r, Cut(value, 80)); });
}
void atr_sys_addint(const std::string& name, int32_t value) {
  AddSys(name, kAtrInteger, [&](AtrRecord& r) { r.value.intVal = value; });
}
void atr_sys_addbool(const std::string& name, bool value) { atr_sys_addint(name, value ? 1 : 0); }
void atr_sys_addreal(const std::string& name, double value) {
  AddSys(name, kAtrReal, [&](AtrRecord& r) { r.value.realVal = value; });
}

bool atr_sys_setlstr(const std::string& name, const std::string& value) {
  return SetSys(name, [&](AtrRecord& r) { SetAtrString(r, Cut(value, r.atrtype == kAtrString ? 80 : 255)); });
}
bool atr_sys_setstr(const std::string& name, const std::string& value) {
  return SetSys(name, [&](AtrRecord& r) { SetAtrString(r, Cut(value, 80)); });
}
bool atr_sys_setint(const std::string& name, int32_t value) {
  return SetSys(name, [&](AtrRecord& r) { r.value.intVal = value; });
}
bool atr_sys_setbool(const std::string& name, bool value) { return atr_sys_setint(name, value ? 1 : 0); }
bool atr_sys_setreal(const std::string& name, double value) {
  return SetSys(name, [&](AtrRecord& r) { r.value.realVal = value; });
}

bool atr_sys_getlstr(const std::string& name, std::string& value) {
  AtrRecord r;
  const bool found = FindSys(name, r);
  if (found) value = AtrString(r);
  if (name == kAtrPrinter && Batcher().IsDriven()) {
    const std::string driven = Batcher().PrinterName();
    if (!driven.empty()) {
      value = driven;
      if (found) atr_sys_setlstr(name, driven);
      return true;
    }
  }
  return found;
}

bool atr_sys_getint(const std::string& name, int32_t& value) {
  AtrRecord r;
  if (!FindSys(name, r)) return false;
  if (r.atrtype == kAtrReal) {
    const double v = r.value.realVal;
    value = std::isfinite(v) ? static_cast<int32_t>(std::clamp(v, -2e9, 2e9)) : 0;
  } else {
    value = r.value.intVal;
  }
  return true;
}

bool atr_sys_getbool(const std::string& name, bool& value) {
  int32_t v = 0;
  if (!atr_sys_getint(name, v)) return false;
  value = (v & 1) != 0;
  return true;
}

bool atr_sys_getreal(const std::string& name, double& value) {
  AtrRecord r;
  if (!FindSys(name, r)) return false;
  value = r.atrtype == kAtrInteger ? r.value.intVal : r.value.realVal;
  if (!std::isfinite(value)) value = 0;
  return true;
}

// ---- the print setup record ------------------------------------------------------------

void printer_attrs_store() {
  if (PrintSetup.status != 1 || !UpdateAllPrinterAtrs()) {
    printer_attrs_delete();
    AddAllPrinterAtrs();
  }
  PrintSetup.status = 1;
  Ini_EraseSection("Plotter");
  SetSavevarPlotPaperIndex(-1);
}

void printer_attrs_delete() {
  for (const char* name : kPrinterAtrs) atr_sys_delete(name);
}

void printer_attrs_apply(int32_t mode) {
  PrintSetup.status = 0;
  if (platform::PrinterList().empty()) return;
  std::string printer;
  TBatcher& b = Batcher();
  if (atr_sys_getlstr(kAtrPrinter, printer)) {
    SetSetupPrinterName(printer);
    int32_t index = -1;
    if (FindPrinter(printer, index)) {
      SetupPrinters.printerIndex = index;
      std::string to;
      int32_t i = 0;
      bool flag = false;
      double real = 0;
      if (!atr_sys_getlstr(kAtrPrinterTo, to)) return;
      SetSetupFitToPrinterName(to);
      if (!atr_sys_getint(kAtrSzIndex, i)) return;
      PrintSetup.paperIndex = i;
      if (!atr_sys_getint(kAtrSzIndexTo, i)) return;
      PrintSetup.fitToPaperIndex = i;
      if (!atr_sys_getbool(kAtrDvRot, flag)) return;
      PrintSetup.deviceRotated = flag;
      if (!atr_sys_getbool(kAtrDvRotTo, flag)) return;
      PrintSetup.fitToDeviceRotated = flag;
      if (!atr_sys_getbool(kAtrLayoutRot, flag)) return;
      PrintSetup.layoutRotated = flag;
      if (!atr_sys_getreal(kAtrPaperW, real)) return;
      PrintSetup.customWidth = std::clamp(real, 0.0, 32767.0);
      if (!atr_sys_getreal(kAtrPaperL, real)) return;
      PrintSetup.customLength = std::clamp(real, 0.0, 32767.0);
      if (!atr_sys_getbool(kAtrUnitsEng, flag)) return;
      PrintSetup.englishUnits = flag;
      if (!atr_sys_getint(kAtrScale, i)) return;
      PrintSetup.checkPlotMode = i >= 0 && i <= 2 ? i : 0;
      if (!atr_sys_getint(kAtrFactor, i)) return;
      PrintSetup.factor = std::clamp(i, 1, 100000);

      if (!CheckPrinter(false) || !platform::HasDeviceMode()) {
        PrintSetup.status = -1;
        return;
      }
      // A paper index from a drawing made for another printer stays inside
      // this printer's list (or its custom entry).
      SetupPrinters.paperCount = PaperNameCount();
      if (PrintSetup.paperIndex < 0 || PrintSetup.paperIndex > SetupPrinters.paperCount) PrintSetup.paperIndex = 0;
      CheckPlotFactorInEffect = PrintSetup.factor / 100.0;
      ApplySetupToPrinter(SetupPrinters.paperCount);
      PrintSetup.status = 1;
      if (PrintSetup.checkPlotMode != 0 && mode != 0) {
        const int32_t kept = platform::CurrentPrinterIndex();
        int32_t toIndex = -1;
        if (FindPrinter(SetupFitToPrinterName(), toIndex)) {
          SetupPrinters.fitToPrinterIndex = toIndex;
          SetupPrinters.fitToPaperCount = PaperNameCount();
          if (PrintSetup.fitToPaperIndex < 0 || PrintSetup.fitToPaperIndex >= SetupPrinters.fitToPaperCount)
            PrintSetup.fitToPaperIndex = 0;
          if (!CheckPrinter(false)) {
            PrintSetup.status = -2;
            PrintSetup.checkPlotMode = 0;
          }
        } else {
          PrintSetup.status = -2;
          PrintSetup.checkPlotMode = 0;
          if (mode == 1) printer_use_default(true);
        }
        platform::SelectPrinter(kept);
        ApplySetupToPrinter(SetupPrinters.paperCount);
      }
      return;
    }
    if (mode == 1) printer_use_default(false);
    PrintSetup.status = -1;
    UseDefaultsAfterMissing();
    return;
  }
  if (mode != 1 && !b.IsDriven()) return;
  PrintSetup.status = 0;
  if (b.PrinterIndex() >= 0 && platform::SelectPrinter(b.PrinterIndex())) {
    SetSetupPrinterName(platform::CurrentPrinterName());
  } else {
    printer_use_default(false);
  }
  SetSetupFitToPrinterName(SetupPrinterName());
  if (CheckPrinter(false)) {
    double first = 0, second = 0;
    PaperSizeByIndex(SavevarPlotPaperIndex(), first, second, false, SavevarPlotCustomWidth(),
                     SavevarPlotCustomLength());
    PrintSetup.customWidth = first * 254 / 32;
    PrintSetup.customLength = second * 254 / 32;
    // The custom entry only with a size for it: a drawing that never had a
    // sheet would offer a custom paper of nothing, which no plot can take.
    const bool sized = PrintSetup.customWidth > 0 && PrintSetup.customLength > 0;
    PrintSetup.paperIndex =
        sized && SupportsCustomPaper() && SavevarPlotPaperIndex() != -200 ? PaperNameCount() : 0;
  } else {
    PrintSetup.paperIndex = 0;
  }
  PrintSetup.fitToPaperIndex = 0;
  PrintSetup.checkPlotMode = 0;
  PrintSetup.englishUnits = 1;
  PrintSetup.deviceRotated = PrintSetup.fitToDeviceRotated = PrintSetup.layoutRotated = 0;
}

// ---- pen table ----------------------------------------------------------------------------

void pentable_attr_set(const std::string& fileName) {
  atr_sys_delete(kAtrPenTable);
  atr_sys_addlstr(kAtrPenTable, fileName);
}

std::string pentable_file_get() {
  const std::string driven = Batcher().PenTableName();
  if (Batcher().IsDriven() && !driven.empty()) return driven;
  std::string name;
  if (atr_sys_getlstr(kAtrPenTable, name) && !name.empty()) return name;
  std::string file = Read_Ini_String("PaletteFile", "PenFile");
  if (file.size() > 80) file.resize(80);
  if (file.empty()) file = DefaultPenTableName();
  name = PathInFolder(PATH_PENTABLE, file);
  // Without a pen-table folder there is no name to load, and loading an
  // empty name would ask for this name again without end.
  if (ActiveAddrSpace() && !name.empty()) {
    pentable_attr_set(name);
    LoadPenTable(name);
  }
  return name;
}

// ---- missing printers ------------------------------------------------------------------

bool printer_missing_ask(bool fitTo) {
  std::string text = fitTo ? msg_get(kMsgFitToMissing1) + SetupFitToPrinterName() + msg_get(kMsgFitToMissing2) +
                                 msg_get(kMsgFitToMissing3) + msg_get(kMsgPrinterMissing3)
                           : msg_get(kMsgPrinterMissing1) + SetupPrinterName() + msg_get(kMsgPrinterMissing2) +
                                 msg_get(kMsgPrinterMissing3);
  const std::string caption = msg_get(fitTo ? kMsgFitToMissingCaption : kMsgPrinterMissingCaption);
  // Cancel first: the safe answer when the box is dismissed.
  return platform::ShowMessageDialog(caption + "\n" + text, platform::kMtWarning,
                                     platform::kMbCancel | platform::kMbOK) == platform::kMrOk;
}

void plot_warning_box(const std::string& text, const std::string& caption) {
  platform::ShowMessageDialog(caption.empty() ? text : caption + "\n" + text, platform::kMtWarning, platform::kMbOK);
}

void printer_use_default(bool fitTo) {
  const std::vector<std::string> names = platform::PrinterList();
  bool ok = platform::SelectPrinter(platform::DefaultPrinterIndex()) && CheckPrinter(true);
  for (size_t i = 0; !ok && i < names.size(); ++i)
    ok = platform::SelectPrinter(static_cast<int32_t>(i)) && CheckPrinter(true);
  if (!ok) return;
  if (fitTo) {
    SetSetupFitToPrinterName(platform::CurrentPrinterName());
    PrintSetup.fitToPaperIndex = 0;
    SetupPrinters.fitToPrinterIndex = platform::CurrentPrinterIndex();
  } else {
    SetSetupPrinterName(platform::CurrentPrinterName());
    PrintSetup.paperIndex = 0;
    SetupPrinters.printerIndex = platform::CurrentPrinterIndex();
  }
}

bool printer_any_usable() {
  const int32_t kept = platform::CurrentPrinterIndex();
  bool found = false;
  for (size_t i = 0; !found && i < platform::PrinterList().size(); ++i) {
    platform::SelectPrinter(static_cast<int32_t>(i));
    found = CheckPrinter(false);
  }
  platform::SelectPrinter(kept);
  return found;
}

}  // namespace krvn
