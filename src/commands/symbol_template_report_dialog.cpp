#include "commands/symbol_template_report_dialog.h"

#include <QtCore/QDir>
#include <QtGui/QFontDatabase>
#include <QtGui/QPainter>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cctype>

#include "core/folders.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "database/symbol_table.h"
#include "layers_symbols/symbol_templates.h"
#include "platform/paths.h"
#include "platform/qt_text.h"

namespace krvn {

namespace {

constexpr int32_t kMsgFormExt = 369;  // data: the report forms' extension
constexpr int32_t kMsgNoForms = 4173;
constexpr int32_t kMsgNothingTicked = 4174;
constexpr int32_t kMsgFormNotOpened = 4302;
constexpr int32_t kMsgExists1 = 401;
constexpr int32_t kMsgExists2 = 96;
constexpr int32_t kMsgReplaceIt = 1370;
constexpr int32_t kSymbolTemplateReportDialogMsgSaveTitle = 626;
constexpr int32_t kSymbolTemplateReportDialogMsgSaveFilter = 3040;
constexpr int64_t kMaxFormBytes = 1024 * 1024;

QString TextSymbolTemplateReportDialog(int32_t n, const char* fallback) {
  const std::string t = msg_get(n);
  return t.empty() ? QString::fromLatin1(fallback) : platform::Cp1252ToQString(t);
}

std::string UpperSymbolTemplateReportDialog(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

std::string TFTpl::FormsFolder() { return GetPathFolder(PATH_FORMS, false); }

TFTpl::TFTpl(QWidget* parent, TemplateReport& report) : QDialog(parent), report_(report) {
  setObjectName(QStringLiteral("TFTpl"));
  setWindowTitle(TextSymbolTemplateReportDialog(2637, "Template report"));
  auto* top = new QHBoxLayout(this);
  auto* side = new QVBoxLayout;
  side->addWidget(new QLabel(TextSymbolTemplateReportDialog(4179, "Report form"), this));
  CBFormFiles = new QComboBox(this);
  CBFormFiles->setObjectName(QStringLiteral("CBFormFiles"));
  side->addWidget(CBFormFiles);
  side->addWidget(new QLabel(TextSymbolTemplateReportDialog(4176, "Symbols"), this));
  ChkSymbList = new QListWidget(this);
  ChkSymbList->setObjectName(QStringLiteral("ChkSymbList"));
  side->addWidget(ChkSymbList);
  auto* allNone = new QHBoxLayout;
  BtnAll = new QPushButton(TextSymbolTemplateReportDialog(4177, "Select all"), this);
  BtnNone = new QPushButton(TextSymbolTemplateReportDialog(4178, "Select none"), this);
  allNone->addWidget(BtnAll);
  allNone->addWidget(BtnNone);
  side->addLayout(allNone);
  auto* scopeBox = new QGroupBox(TextSymbolTemplateReportDialog(4181, "Layer search"), this);
  auto* scopeLayout = new QVBoxLayout(scopeBox);
  RGLyrSrch = new QButtonGroup(this);
  const int32_t scopeTexts[] = {4182, 4183, 4184};
  const char* scopeFallbacks[] = {"Current layer", "Layers that are on", "All layers"};
  for (int i = 0; i < 3; ++i) {
    auto* b = new QRadioButton(TextSymbolTemplateReportDialog(scopeTexts[i], scopeFallbacks[i]), scopeBox);
    RGLyrSrch->addButton(b, i);
    scopeLayout->addWidget(b);
  }
  RGLyrSrch->button(1)->setChecked(true);
  side->addWidget(scopeBox);
  top->addLayout(side);

  auto* main = new QVBoxLayout;
  TextMemo = new QPlainTextEdit(this);
  TextMemo->setObjectName(QStringLiteral("TextMemo"));
  TextMemo->setReadOnly(true);
  TextMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
  TextMemo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  main->addWidget(TextMemo);
  auto* buttons = new QHBoxLayout;
  BtnFile = new QPushButton(TextSymbolTemplateReportDialog(3037, "Save..."), this);
  BtnFile->setObjectName(QStringLiteral("BtnFile"));
  BtnPrinter = new QPushButton(TextSymbolTemplateReportDialog(3036, "Print"), this);
  BtnPrinter->setObjectName(QStringLiteral("BtnPrinter"));
  BtnDrawing = new QPushButton(TextSymbolTemplateReportDialog(3038, "To drawing"), this);
  BtnDrawing->setObjectName(QStringLiteral("BtnDrawing"));
  BtnExit = new QPushButton(QStringLiteral("OK"), this);
  BtnExit->setObjectName(QStringLiteral("BtnExit"));
  buttons->addWidget(BtnFile);
  buttons->addWidget(BtnPrinter);
  buttons->addWidget(BtnDrawing);
  buttons->addStretch();
  buttons->addWidget(BtnExit);
  main->addLayout(buttons);
  top->addLayout(main, 1);

  connect(BtnExit, &QPushButton::clicked, this, [this] { BtnExitClick(); });
  connect(BtnFile, &QPushButton::clicked, this, [this] { BtnFileClick(); });
  connect(BtnPrinter, &QPushButton::clicked, this, [this] { BtnPrinterClick(); });
  connect(BtnDrawing, &QPushButton::clicked, this, [this] { BtnDrawingClick(); });
  connect(BtnAll, &QPushButton::clicked, this, [this] { BtnAllClick(); });
  connect(BtnNone, &QPushButton::clicked, this, [this] { BtnNoneClick(); });
  connect(CBFormFiles, &QComboBox::currentIndexChanged, this, [this](int) {
    if (!filling_) RunReport();
  });
  connect(ChkSymbList, &QListWidget::itemChanged, this, [this](QListWidgetItem*) {
    if (!filling_) ChkSymbListClickCheck();
  });
  connect(RGLyrSrch, &QButtonGroup::idClicked, this, [this](int id) { RGLyrSrchClick(id); });
  auto* folderButton = new QPushButton(TextSymbolTemplateReportDialog(4180, "Forms folder..."), this);
  folderButton->setObjectName(QStringLiteral("BitBtnFolder"));
  side->addWidget(folderButton);
  connect(folderButton, &QPushButton::clicked, this, [this] { BitBtnFolderClick(); });

  FillFormList();
  FillSymbolList();
  RunReport();
}

void TFTpl::FillFormList() {
  filling_ = true;
  CBFormFiles->clear();
  std::string ext = msg_get(kMsgFormExt);
  if (const size_t dot = ext.find('.'); dot != std::string::npos) ext = ext.substr(dot + 1);
  QDir dir(platform::Cp1252ToQString(platform::ToNativePath(FormsFolder())));
  QStringList names;
  for (const QString& f : dir.entryList(QDir::Files)) {
    if (f.section(QLatin1Char('.'), -1).compare(platform::Cp1252ToQString(ext), Qt::CaseInsensitive) != 0) continue;
    names << f.section(QLatin1Char('.'), 0, -2);
  }
  names.sort(Qt::CaseInsensitive);
  CBFormFiles->addItems(names);
  CBFormFiles->setEnabled(!names.isEmpty());
  ChkSymbList->setEnabled(!names.isEmpty());
  if (!names.isEmpty()) CBFormFiles->setCurrentIndex(0);
  filling_ = false;
}

void TFTpl::FillSymbolList() {
  filling_ = true;
  if (ChkSymbList->count() == 0) {
    std::vector<std::string> names;
    SymNameList(names);
    for (const std::string& n : names) {
      auto* item = new QListWidgetItem(platform::Cp1252ToQString(n), ChkSymbList);
      item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
      item->setCheckState(Qt::Unchecked);
    }
  }
  const auto counts = SymbolInstanceCounts(RGLyrSrch->checkedId());
  for (int i = 0; i < ChkSymbList->count(); ++i) {
    QListWidgetItem* item = ChkSymbList->item(i);
    const auto it = counts.find(UpperSymbolTemplateReportDialog(platform::QStringToCp1252(item->text())));
    const bool placed = it != counts.end() && it->second > 0;
    item->setFlags(placed ? (item->flags() | Qt::ItemIsEnabled) : (item->flags() & ~Qt::ItemIsEnabled));
  }
  filling_ = false;
}

void TFTpl::SetScope(int scope) {
  if (QAbstractButton* b = RGLyrSrch->button(scope)) b->setChecked(true);
  FillSymbolList();
  RunReport();
}

void TFTpl::CheckAll(bool on) {
  filling_ = true;
  for (int i = 0; i < ChkSymbList->count(); ++i) ChkSymbList->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
  filling_ = false;
  RunReport();
}

void TFTpl::RunReport() {
  TextMemo->clear();
  const auto counts = SymbolInstanceCounts(RGLyrSrch->checkedId());
  std::vector<ReportRow> rows;
  for (int i = 0; i < ChkSymbList->count(); ++i) {
    const QListWidgetItem* item = ChkSymbList->item(i);
    if (item->checkState() != Qt::Checked || !(item->flags() & Qt::ItemIsEnabled)) continue;
    const std::string name = platform::QStringToCp1252(item->text());
    const auto it = counts.find(UpperSymbolTemplateReportDialog(name));
    if (it != counts.end() && it->second > 0) rows.push_back({name, it->second});
  }
  bool built = false;
  if (!CBFormFiles->isEnabled()) {
    wrterri(kMsgNoForms, true);
  } else if (rows.empty()) {
    wrterri(kMsgNothingTicked, true);
  } else {
    clrerr();
    const std::string form =
        FormsFolder() + platform::QStringToCp1252(CBFormFiles->currentText()) + msg_get(kMsgFormExt);
    std::string text;
    if (platform::ReadWholeFile(form, text, kMaxFormBytes) != 0) {
      wrterr(msg_get(kMsgFormNotOpened) + form, true);
    } else if (const int32_t rc = report_.Run(TemplateLines(text), rows); rc != 0) {
      wrterri(rc, true);
    } else {
      QStringList lines;
      for (const std::string& l : report_.Lines()) lines << platform::Cp1252ToQString(l);
      TextMemo->setPlainText(lines.join(QLatin1Char('\n')));
      built = !lines.isEmpty();
    }
  }
  BtnFile->setEnabled(built);
  BtnPrinter->setEnabled(built);
  BtnDrawing->setEnabled(built);
}

std::vector<std::string> TFTpl::ReportLines() const {
  std::vector<std::string> out;
  const QString all = TextMemo->toPlainText();
  if (all.isEmpty()) return out;
  for (const QString& l : all.split(QLatin1Char('\n'))) {
    std::string t = platform::QStringToCp1252(l);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    out.push_back(t);
  }
  return out;
}

bool TFTpl::Execute() {
  toDrawing_ = false;
  exec();
  return toDrawing_;
}

void TFTpl::BtnDrawingClick() {
  toDrawing_ = true;
  accept();
}

void TFTpl::BtnExitClick() {
  toDrawing_ = false;
  accept();
}

void TFTpl::BtnPrinterClick() {
  const std::vector<std::string> lines = ReportLines();
  if (lines.empty()) return;
  QPrinter printer;
  QPainter p;
  // A printer that cannot be opened prints nothing.
  if (!p.begin(&printer)) return;
  p.setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  const int step = p.fontMetrics().lineSpacing();
  const int pageBottom = printer.pageLayout().paintRectPixels(printer.resolution()).height();
  int y = step;
  for (const std::string& l : lines) {
    if (y > pageBottom) {
      printer.newPage();
      y = step;
    }
    p.drawText(0, y, platform::Cp1252ToQString(l));
    y += step;
  }
  p.end();
}

void TFTpl::BitBtnFolderClick() {
  const QString chosen = QFileDialog::getExistingDirectory(
      this, TextSymbolTemplateReportDialog(4160, "Forms folder"), platform::Cp1252ToQString(platform::ToNativePath(FormsFolder())));
  if (chosen.isEmpty()) return;
  SetPathFolder(platform::FromNativePath(platform::QStringToCp1252(chosen)), PATH_FORMS, true);
  FillFormList();
  RunReport();
}

int32_t TFTpl::SaveReport(const std::string& file) const {
  std::string data;
  const QStringList lines = TextMemo->toPlainText().split(QLatin1Char('\n'));
  for (const QString& l : lines) data += platform::QStringToCp1252(l) + "\r\n";
  // Written whole under another name first: a failed save leaves an older
  // file of that name as it was.
  const std::string scratch = TemplateScratchName(file);
  if (const int rc = platform::WriteWholeFile(scratch, data); rc != 0) {
    platform::DeleteFile(scratch);
    return rc;
  }
  if (const int rc = platform::RenameFile(scratch, file); rc != 0) {
    platform::DeleteFile(scratch);
    return rc;
  }
  return 0;
}

void TFTpl::BtnFileClick() {
  const QString start = platform::Cp1252ToQString(platform::ToNativePath(GetPathFolder(PATH_OUTPUT, false)));
  const QString chosen = QFileDialog::getSaveFileName(this, TextSymbolTemplateReportDialog(kSymbolTemplateReportDialogMsgSaveTitle, "Save the report"), start,
                                                      TextSymbolTemplateReportDialog(kSymbolTemplateReportDialogMsgSaveFilter, "Text files (*.txt)").section('|', 0, 0),
                                                      nullptr, QFileDialog::DontConfirmOverwrite);
  if (chosen.isEmpty()) return;
  const std::string file = platform::FromNativePath(platform::QStringToCp1252(chosen));
  if (platform::PathExists(file)) {
    const std::string ask = msg_get(kMsgExists1) + file + msg_get(kMsgExists2) + "\r" + msg_get(kMsgReplaceIt);
    if (QMessageBox::question(this, windowTitle(), platform::Cp1252ToQString(ask), QMessageBox::Yes | QMessageBox::No) !=
        QMessageBox::Yes)
      return;
  }
  if (const int32_t rc = SaveReport(file); rc != 0) wrtioerr(rc, file);
}

}  // namespace krvn
