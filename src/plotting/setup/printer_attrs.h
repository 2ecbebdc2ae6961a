// The printer, paper and pen table a drawing was last set up for, kept as
// attributes on the drawing's header chain: storing the print setup record
// there, applying it back (and selecting its printer) when the drawing is
// plotted, deleting it, and the drawing's pen-table file. Also the small
// boxes and printer fallbacks the plotter uses when the stored printer is
// missing.
#pragma once

#include <cstdint>
#include <string>

namespace krvn {

// Message numbers.
inline constexpr int32_t kMsgPrinterMissing1 = 4085;
inline constexpr int32_t kMsgPrinterMissing2 = 4086;
inline constexpr int32_t kMsgPrinterMissing3 = 4087;
inline constexpr int32_t kMsgPrinterMissingCaption = 4090;
inline constexpr int32_t kMsgFitToMissing1 = 4091;
inline constexpr int32_t kMsgFitToMissing2 = 4092;
inline constexpr int32_t kMsgFitToMissing3 = 4093;
inline constexpr int32_t kMsgFitToMissingCaption = 4094;
inline constexpr int32_t kMsgDefaultPenTable = 2618;

void printer_attrs_store();
void printer_attrs_apply(int32_t mode);
void printer_attrs_delete();

// Header attributes by name.
void atr_sys_delete(const std::string& name);
void atr_sys_addlstr(const std::string& name, const std::string& value);
void atr_sys_addstr(const std::string& name, const std::string& value);
void atr_sys_addint(const std::string& name, int32_t value);
void atr_sys_addbool(const std::string& name, bool value);
void atr_sys_addreal(const std::string& name, double value);
bool atr_sys_setlstr(const std::string& name, const std::string& value);
bool atr_sys_setstr(const std::string& name, const std::string& value);
bool atr_sys_setint(const std::string& name, int32_t value);
bool atr_sys_setbool(const std::string& name, bool value);
bool atr_sys_setreal(const std::string& name, double value);
bool atr_sys_getlstr(const std::string& name, std::string& value);
bool atr_sys_getint(const std::string& name, int32_t& value);
bool atr_sys_getbool(const std::string& name, bool& value);
bool atr_sys_getreal(const std::string& name, double& value);

void pentable_attr_set(const std::string& fileName);
std::string pentable_file_get();

bool printer_missing_ask(bool fitTo);
void plot_warning_box(const std::string& text, const std::string& caption);
void printer_use_default(bool fitTo);
bool printer_any_usable();

}  // namespace krvn
