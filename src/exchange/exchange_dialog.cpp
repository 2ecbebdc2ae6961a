#include "exchange/exchange_dialog.h"

#include <QtWidgets/QFileDialog>

#include "commands/key_input.h"
#include "core/messages.h"
#include "database/upcalls.h"
#include "controls/file_name_input.h"
#include "controls/file_select_dialogs.h"
#include "controls/form_dpi.h"
#include "platform/paths.h"
#include "platform/qt_text.h"

namespace krvn {

std::string ExchangeFilter(std::initializer_list<int32_t> messages) {
  std::string filter;
  for (int32_t n : messages) {
    std::string text = msg_get(n);
    for (size_t at = text.find("??"); at != std::string::npos; at = text.find("??", at + 2)) text.replace(at, 2, "21");
    if (text.empty()) continue;
    if (!filter.empty()) filter += "|";
    filter += text;
  }
  return filter;
}

int32_t DrawingExportFormatCode(int32_t filterIndex) {
  switch (filterIndex) {
    case 1: return 32;
    case 2: return 27;
    case 3: return 24;
    case 4: return 21;
    case 5: return 18;
    case 7: return 14;
    case 8: return 13;
    case 9: return 12;
    default: return 15;
  }
}

int32_t ModelExportVersion(int32_t filterIndex) {
  static const int32_t kVersions[] = {2019, 2018, 2017, 2016, 2015, 2014, 2013, 8, 7};
  return filterIndex >= 1 && filterIndex <= 9 ? kVersions[filterIndex - 1] : 2015;
}

bool RunExchangeDialog(ExchangeDialog& d, std::string& chosen) {
  chosen.clear();
  ProgressStateHeld state(3);
  const int32_t dpi = DpiSetAwareness(1);
  bool ok = false;
  {
    TFrameFileDialog dialog(Shell().MainWidget());
    dialog.SaveMode = d.save;
    // Overwriting is asked by the command, once the name is known.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setWindowTitle(platform::Cp1252ToQString(d.title));
    const QStringList filters = NameFilters(d.filter);
    dialog.setNameFilters(filters);
    if (d.filterIndex >= 1 && d.filterIndex <= filters.size()) dialog.selectNameFilter(filters[d.filterIndex - 1]);
    if (!d.defaultExt.empty()) dialog.setDefaultSuffix(platform::Cp1252ToQString(d.defaultExt));
    if (!d.folder.empty()) dialog.setDirectory(QString::fromStdString(platform::ToNativePath(d.folder)));
    if (!d.fileName.empty()) dialog.selectFile(platform::Cp1252ToQString(d.fileName));
    if (d.options) dialog.SetFrame(d.options, 2);
    if (dialog.Execute()) {
      chosen = CurrentDialogFile(dialog);
      const int32_t index = static_cast<int32_t>(filters.indexOf(dialog.selectedNameFilter())) + 1;
      if (index >= 1) d.filterIndex = index;
      ok = !chosen.empty();
    }
  }
  DpiSetAwareness(dpi);
  return ok;
}

}  // namespace krvn
