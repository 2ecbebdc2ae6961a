#include "attributes/drawinfo/drawing_info_dialog.h"

#include <QCheckBox>
#include <QFile>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>

#include "core/bits_dates.h"
#include "core/drawing_state.h"
#include "core/folders.h"
#include "core/global_state.h"
#include "core/messages.h"
#include "core/palette.h"
#include "core/short_strings.h"
#include "database/address_space.h"
#include "database/layer_names.h"
#include "database/layers.h"
#include "platform/dialogs.h"
#include "platform/paths.h"

namespace krvn {

namespace {

constexpr size_t kLineWidth = 175;

// When the resettable timer was last reset; the opening of the drawing
// until the first reset.
int32_t gTimerStamp = 0;
void ResetInfoTimer() { gTimerStamp = 0; }
KRVN_GLOBAL_RESET(ResetInfoTimer);

QString Q(const std::string& s) { return QString::fromLocal8Bit(s.data(), static_cast<qsizetype>(s.size())); }
std::string S(const QString& s) { return s.toLocal8Bit().toStdString(); }

// A line of blanks into which texts go at 1-based columns, each insertion
// shifting the rest right; the line keeps its width.
class ReportLine {
 public:
  ReportLine() : text_(kLineWidth, ' ') {}
  ReportLine& At(size_t column, const std::string& s) {
    text_.insert(std::min(column == 0 ? 0 : column - 1, kLineWidth), s);
    text_.resize(kLineWidth);
    return *this;
  }
  std::string Done() const {
    const size_t end = text_.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : text_.substr(0, end + 1);
  }

 private:
  std::string text_;
};

std::string Msg(int32_t n) { return msg_get(n); }

int32_t TimerStamp() { return gTimerStamp != 0 ? gTimerStamp : StateRec.startStamp; }

std::string FreeSpaceText(int32_t folderEntry) {
  std::error_code ec;
  const std::string folder = GetPathFolder(folderEntry, false);
  const auto info = std::filesystem::space(platform::ToNativePath(folder), ec);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f MB", ec ? 0.0 : static_cast<double>(info.available) / 1024.0 / 1024.0);
  return buf;
}

std::string SizeText() {
  TKVAddrSpace* space = ActiveAddrSpace();
  const uint64_t bytes = space ? static_cast<uint64_t>(space->usedTotal) * 64u : 0u;
  return std::to_string(bytes / 1024u) + " K";
}

bool ParseInfoNumber(const std::string& text, int32_t& value) {
  const std::string t = TrimBlanks(text);
  int32_t v = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (t.empty() || ec != std::errc() || end != t.data() + t.size() || v < 0 || v > kInfoNumberMax) return false;
  value = v;
  return true;
}

// Folder-table entries of the path section, with their messages.
constexpr int32_t kPathRows[][2] = {
    {4972, 30}, {1663, 0},  {1677, 14}, {4985, 27}, {4948, 38}, {4967, 64}, {1676, 13}, {1671, 8},  {4959, 56},
    {4960, 57}, {4963, 60}, {4961, 58}, {4973, 66}, {4966, 63}, {1668, 5},  {4957, 54}, {4952, 49}, {4953, 50},
    {4970, 35}, {4962, 59}, {4971, 36}, {4965, 62}, {1667, 4},  {4947, 37}, {4969, 34}, {4955, 52}, {4958, 55},
    {4978, 45}, {4946, 33}, {1672, 9},  {4950, 46}, {4977, 32}, {1664, 1},  {1665, 2},  {4964, 61}, {4974, 29},
    {4975, 28}, {1666, 3},  {4949, 39}, {5015, 67}, {4968, 65}, {4954, 51}, {5041, 68}, {1669, 6},  {1675, 12},
    {4951, 47}, {1673, 10}, {1674, 11}, {5291, 72},
};

}  // namespace

std::string InfoTimeText(int32_t minutes) {
  if (minutes < 0) minutes = 0;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d:%02d:00", minutes / 60, minutes % 60);
  return buf;
}

int32_t ActiveMinutesSince(int32_t stamp) {
  int32_t now = 0;
  timestamp_now(now);
  int32_t idle = StateRec.pausedMinutes;
  if (StateRec.paused) idle += std::max(0, timestamp_diff(now, StateRec.pauseStamp));
  return std::max(0, timestamp_diff(now, stamp) - idle);
}

bool StoreInfoField(InfoField field, const std::string& text) {
  int32_t v = 0;
  switch (field) {
    case InfoField::Project:
      SetSavevarInfoProject(text.substr(0, 9));
      return true;
    case InfoField::Employee:
      SetSavevarInfoEmployee(text.substr(0, 7));
      return true;
    default:
      break;
  }
  if (!ParseInfoNumber(text, v)) {
    platform::ShowMessageDialog(Msg(kMsgInfoBadNumber), platform::kMtInformation, platform::kMbOK);
    return false;
  }
  switch (field) {
    case InfoField::Department: SetSavevarInfoDepartment(v); break;
    case InfoField::Phase: SetSavevarInfoPhase(v); break;
    case InfoField::Billing: SetSavevarInfoBilling(v); break;
    default: SetSavevarInfoService(v); break;
  }
  return true;
}

void ClearInfoTimers() {
  int32_t now = 0;
  timestamp_now(now);
  SetSavevarInfoTotalMinutes(0);
  SetSavevarInfoTimerMinutes(0);
  StateRec.startStamp = now;
  gTimerStamp = now;
  StateRec.pauseStamp = now;
  StateRec.pausedMinutes = 0;
}

std::vector<std::string> BuildInfoReport(bool project, bool layers, bool paths) {
  std::vector<std::string> out;
  if (project) {
    out.push_back(ReportLine().At(2, Msg(228)).At(16, SavevarInfoProject()).At(42, Msg(231))
                      .At(65, std::to_string(SavevarInfoDepartment())).Done());
    out.push_back(ReportLine().At(2, Msg(229)).At(16, SavevarInfoEmployee()).At(42, Msg(232))
                      .At(65, std::to_string(SavevarInfoPhase())).Done());
    out.push_back(ReportLine().At(2, Msg(230)).At(16, std::to_string(SavevarInfoBilling())).At(42, Msg(233))
                      .At(65, std::to_string(SavevarInfoService())).Done());
    out.push_back(ReportLine().At(2, Msg(1061)).Done());
    out.insert(out.end(), 2, std::string());
  }
  const int32_t sinceOpening = ActiveMinutesSince(StateRec.startStamp);
  out.push_back(ReportLine().At(2, Msg(234)).At(23, InfoTimeText(SavevarInfoTotalMinutes() + sinceOpening))
                    .At(34, Msg(1427)).At(57, SizeText()).Done());
  out.push_back(ReportLine().At(2, Msg(235))
                    .At(23, InfoTimeText(SavevarInfoTimerMinutes() + ActiveMinutesSince(TimerStamp())))
                    .At(34, Msg(1424)).Done());
  out.push_back(ReportLine().At(2, Msg(236)).At(23, InfoTimeText(sinceOpening)).At(38, Msg(1425))
                    .At(57, FreeSpaceText(0)).Done());
  out.push_back(ReportLine().At(38, Msg(1426)).At(57, FreeSpaceText(11)).Done());
  out.insert(out.end(), 2, std::string());

  if (layers) {
    struct Row {
      std::string name;
      bool on;
      int32_t count;
      int32_t colour;
    };
    std::vector<Row> rows;
    TKVAddrSpace* space = ActiveAddrSpace();
    LyrRecord l;
    // A damaged chain ends the list: no more layers than blocks.
    int64_t budget = space ? static_cast<int64_t>(space->usedTotal) + 1 : 0;
    for (lgl_addr at = space ? space->firstLayer : NilAddr(); !isnil(at) && budget-- > 0 &&
                                                             ReadLayerRecord(space, at, l);
         at = l.next)
      rows.push_back({GetFullLayerName(l), l.on != 0, l.entcount, l.color});
    size_t longest = 0;
    for (const Row& r : rows) longest = std::max(longest, r.name.size());
    const size_t e = longest < 20 ? 0 : longest - 19;
    const size_t c1 = e + 27, c2 = e + 35, c3 = e + 50;
    out.push_back(ReportLine().At(2, Msg(237)).At(c1 - 2, Msg(239)).At(c2, Msg(240)).At(c3 - 5, Msg(3760)).Done());
    out.emplace_back();
    int64_t total = 0;
    for (const Row& r : rows) {
      std::string colour;
      ClrNameTrim(r.colour, true, colour);
      if (colour.size() > c3 - c2) colour.resize(c3 - c2);
      out.push_back(ReportLine().At(5, r.name).At(c1, Msg(r.on ? 241 : 242)).At(c2, colour)
                        .At(c3, std::to_string(r.count)).Done());
      total += r.count;
    }
    out.emplace_back();
    out.push_back(Msg(1335) + std::to_string(total));
    out.emplace_back();
  }
  if (paths) {
    out.push_back(Msg(1661));
    for (const auto& row : kPathRows)
      out.push_back(ReportLine().At(5, Msg(row[0])).At(31, "-->").At(35, ReadPathKey(row[1])).Done());
  }
  return out;
}

// ---- the dialog ----------------------------------------------------------------------------

TfMemo::TfMemo(QWidget* parent) : QDialog(parent) {
  setWindowTitle(Q(Msg(kMsgDrawingInfoCaption)));
  auto* root = new QVBoxLayout(this);
  TextMemo = new QPlainTextEdit(this);
  TextMemo->setReadOnly(true);
  TextMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
  TextMemo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  root->addWidget(TextMemo, 1);

  auto* group = new QGroupBox(Q(Msg(3100)), this);
  auto* checks = new QHBoxLayout(group);
  ChkProj = new QCheckBox(Q(Msg(99)), group);
  ChkLayer = new QCheckBox(Q(Msg(21)), group);
  ChkSymbol = new QCheckBox(Q(Msg(1003)), group);
  ChkPath = new QCheckBox(Q(Msg(4942)), group);
  for (QCheckBox* c : {ChkProj, ChkLayer, ChkSymbol, ChkPath}) {
    checks->addWidget(c);
    connect(c, &QCheckBox::clicked, this, [this] { Rebuild(); });
  }
  root->addWidget(group);

  auto* fields = new QGridLayout;
  EProj = new QLineEdit(this);
  EProj->setMaxLength(9);
  EEmpl = new QLineEdit(this);
  EEmpl->setMaxLength(7);
  EBill = new QLineEdit(this);
  EDept = new QLineEdit(this);
  EPhase = new QLineEdit(this);
  EService = new QLineEdit(this);
  const struct {
    QLineEdit* edit;
    int32_t label;
    int row, column;
  } placed[] = {{EProj, 228, 0, 0}, {EDept, 231, 0, 2}, {EEmpl, 229, 1, 0},
                {EPhase, 232, 1, 2}, {EBill, 230, 2, 0}, {EService, 233, 2, 2}};
  for (const auto& p : placed) {
    fields->addWidget(new QLabel(Q(Msg(p.label)), this), p.row, p.column);
    fields->addWidget(p.edit, p.row, p.column + 1);
    QLineEdit* edit = p.edit;
    connect(edit, &QLineEdit::editingFinished, this, [this, edit] { FieldExit(edit); });
  }
  root->addLayout(fields);

  auto* buttons = new QHBoxLayout;
  BtnClose = new QPushButton(Q(Msg(4940)), this);
  BtnSymPurge = new QPushButton(Q(Msg(3039)), this);
  BtnFile = new QPushButton(Q(Msg(4941)), this);
  ClearTimeBtn = new QPushButton(Q(Msg(4545)), this);
  for (QPushButton* b : {BtnClose, BtnSymPurge, BtnFile, ClearTimeBtn}) buttons->addWidget(b);
  root->addLayout(buttons);
  connect(BtnClose, &QPushButton::clicked, this, &QDialog::accept);
  connect(ClearTimeBtn, &QPushButton::clicked, this, [this] {
    if (platform::ShowMessageDialog(Msg(4546), platform::kMtConfirmation, platform::kMbYesNo) != platform::kMrYes)
      return;
    ClearInfoTimers();
    Rebuild();
  });
  // Symbols and their purge arrive with the symbol files: until then both
  // stay disabled.
  ChkSymbol->setEnabled(false);
  BtnSymPurge->setEnabled(false);
  BtnFile->setEnabled(true);
  FillEdits();
  ChkLayer->setChecked(true);
  Rebuild();
}

void TfMemo::FillEdits() {
  EProj->setText(Q(SavevarInfoProject()));
  EEmpl->setText(Q(SavevarInfoEmployee()));
  EDept->setText(QString::number(SavevarInfoDepartment()));
  EPhase->setText(QString::number(SavevarInfoPhase()));
  EBill->setText(QString::number(SavevarInfoBilling()));
  EService->setText(QString::number(SavevarInfoService()));
}

bool TfMemo::FieldExit(QLineEdit* edit) {
  InfoField f = InfoField::Project;
  if (edit == EEmpl) f = InfoField::Employee;
  else if (edit == EDept) f = InfoField::Department;
  else if (edit == EPhase) f = InfoField::Phase;
  else if (edit == EBill) f = InfoField::Billing;
  else if (edit == EService) f = InfoField::Service;
  else if (edit != EProj) return false;
  if (!StoreInfoField(f, S(edit->text()))) {
    edit->setFocus();
    return false;
  }
  if (ChkProj->isChecked()) Rebuild();
  return true;
}

void TfMemo::Rebuild() {
  const std::vector<std::string> lines = BuildInfoReport(ChkProj->isChecked(), ChkLayer->isChecked(),
                                                         ChkPath->isChecked());
  QStringList text;
  for (const std::string& l : lines) text << Q(l);
  TextMemo->setPlainText(text.join('\n'));
}

QStringList TfMemo::ReportLines() const { return TextMemo->toPlainText().split('\n'); }

bool TfMemo::ExportReport(const std::string& nativePath) {
  QFile f(Q(nativePath));
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  const QByteArray bytes = TextMemo->toPlainText().toLocal8Bit().replace("\n", "\r\n") + "\r\n";
  return f.write(bytes) == bytes.size();
}

int TfMemo::Execute() {
  FillEdits();
  ChkProj->setChecked(false);
  ChkPath->setChecked(false);
  ChkSymbol->setChecked(false);
  ChkLayer->setChecked(true);
  Rebuild();
  return exec();
}

}  // namespace krvn
