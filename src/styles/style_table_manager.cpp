#include "styles/style_table_manager.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>

#include "core/messages.h"
#include "core/short_strings.h"
#include "display/hatch_patterns.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "style_tables/linetypes/line_pattern_data.h"

namespace krvn {

namespace {

constexpr int32_t kStyleTableMsgReplaceTail = 4562;
constexpr int32_t kStyleTableMsgContinue = 4512;
constexpr int32_t kStyleTableMsgOverwriteTail = 4565;
constexpr int32_t kStyleTableMsgPurgeTail = 5205;

QString StyleTableText(const std::string& s) { return platform::Cp1252ToQString(s); }

bool SameStyleTableName(const std::string& a, const std::string& b) { return AnsiUpperCase(a) == AnsiUpperCase(b); }
bool StyleTableNameLess(const std::string& a, const std::string& b) { return AnsiUpperCase(a) < AnsiUpperCase(b); }
bool EndsWithExtension(const std::string& file, const std::string& ext) {
  return file.size() >= ext.size() && SameStyleTableName(file.substr(file.size() - ext.size()), ext);
}

bool AskStyleTableQuestion(const std::string& text) {
  return platform::ShowMessageDialog(text, platform::kMtConfirmation, platform::kMbYesNo) == platform::kMrYes;
}

template <typename W>
void CaptionWithHint(W* w, int32_t n) {
  const std::string text = msg_get(n);
  const size_t bar = text.find('|');
  w->setText(StyleTableText(text.substr(0, bar)));
  if (bar != std::string::npos) w->setToolTip(StyleTableText(text.substr(bar + 1)));
}

// The list and its preview span both columns; below them the table's rows,
// then the side's buttons two by two.
void PlaceStyleTableSide(QGridLayout* grid, QListWidget* list, const TStyleTableSide& side,
                         std::initializer_list<QPushButton*> buttons) {
  grid->addWidget(list, 0, 0, 1, 2);
  grid->addWidget(side.preview, 1, 0, 1, 2);
  int row = 2;
  for (const auto& [label, value] : side.rows) {
    if (value) {
      grid->addWidget(label, row, 0);
      grid->addWidget(value, row, 1);
    } else {
      grid->addWidget(label, row, 0, 1, 2);
    }
    ++row;
  }
  int column = 0;
  for (QPushButton* b : buttons) {
    grid->addWidget(b, row, column);
    if (++column == 2) {
      column = 0;
      ++row;
    }
  }
}

QPushButton* NamedButton(QWidget* parent, const char* name) {
  auto* b = new QPushButton(parent);
  b->setObjectName(name);
  return b;
}

}  // namespace

QString StyleTableMessage(int32_t n) { return StyleTableText(msg_get(n)); }
void CaptionStyleTableControl(QAbstractButton* w, int32_t n) { CaptionWithHint(w, n); }
void CaptionStyleTableControl(QLabel* w, int32_t n) { CaptionWithHint(w, n); }

void CaptionStyleTableGroup(QGroupBox* g, int32_t n, bool withHint) {
  const std::string text = msg_get(n);
  const size_t bar = text.find('|');
  g->setTitle(StyleTableText(text.substr(0, bar)));
  if (withHint && bar != std::string::npos) g->setToolTip(StyleTableText(text.substr(bar + 1)));
}

template <class Data>
TStyleTableMgr<Data>::TStyleTableMgr(QWidget* parent, const char* objectName, const TStyleTableMessages& messages)
    : TConfirmCancelDialog(parent), messages_(messages) {
  setObjectName(objectName);
}

template <class Data>
TStyleTableMgr<Data>::~TStyleTableMgr() = default;

template <class Data>
void TStyleTableMgr<Data>::BuildControls() {
  auto* top = new QVBoxLayout(this);
  auto* sides = new QHBoxLayout;

  GBInternal = new QGroupBox(this);
  auto* gi = new QGridLayout(GBInternal);
  LBInternal = new QListWidget(GBInternal);
  LBInternal->setObjectName("LBInternal");
  const TStyleTableSide internal = CreateSide(GBInternal, true);
  BtnReload = NamedButton(GBInternal, "BtnReload");
  BtnSave = NamedButton(GBInternal, "BtnSave");
  BtnSaveAs = NamedButton(GBInternal, "BtnSaveAs");
  BtnPurge = NamedButton(GBInternal, "BtnPurge");
  BtnPurge->setStyleSheet("color: rgb(200,0,0)");
  PlaceStyleTableSide(gi, LBInternal, internal, {BtnReload, BtnSave, BtnSaveAs, BtnPurge});
  sides->addWidget(GBInternal);

  GBExternal = new QGroupBox(this);
  auto* ge = new QGridLayout(GBExternal);
  LBExternal = new QListWidget(GBExternal);
  LBExternal->setObjectName("LBExternal");
  LBExternal->setSelectionMode(QAbstractItemView::ExtendedSelection);
  const TStyleTableSide external = CreateSide(GBExternal, false);
  BtnExtract = NamedButton(GBExternal, "BtnExtract");
  BtnLoad = NamedButton(GBExternal, "BtnLoad");
  PlaceStyleTableSide(ge, LBExternal, external, {BtnExtract, BtnLoad});
  sides->addWidget(GBExternal);
  top->addLayout(sides);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  BtnOk = NamedButton(this, "BtnOk");
  BtnApply = NamedButton(this, "BtnApply");
  BtnCancel = NamedButton(this, "BtnCancel");
  for (QPushButton* b : {BtnOk, BtnApply, BtnCancel}) {
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  top->addLayout(buttons);

  QObject::connect(LBInternal, &QListWidget::currentRowChanged, this, [this](int) { KVPanelInternalPaint(true); });
  QObject::connect(LBExternal, &QListWidget::itemSelectionChanged, this, [this] { KVPanelExternalPaint(true); });
  QObject::connect(BtnLoad, &QPushButton::clicked, this, [this] { BtnLoadClick(); });
  QObject::connect(BtnReload, &QPushButton::clicked, this, [this] { BtnReloadClick(); });
  QObject::connect(BtnApply, &QPushButton::clicked, this, [this] { BtnApplyClick(); });
  QObject::connect(BtnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
  QObject::connect(BtnCancel, &QPushButton::clicked, this, [this] { reject(); });
  QObject::connect(BtnSave, &QPushButton::clicked, this, [this] { BtnSaveClick(); });
  QObject::connect(BtnSaveAs, &QPushButton::clicked, this, [this] { BtnSaveAsClick(); });
  QObject::connect(BtnPurge, &QPushButton::clicked, this, [this] { BtnPurgeClick(); });
  QObject::connect(BtnExtract, &QPushButton::clicked, this, [this] { BtnExtractClick(); });
}

template <class Data>
typename TStyleTableMgr<Data>::Item* TStyleTableMgr<Data>::CurrentInternal() {
  const int row = LBInternal->currentRow();
  return row >= 0 && row < static_cast<int>(internal_.size()) ? &internal_[size_t(row)] : nullptr;
}

template <class Data>
typename TStyleTableMgr<Data>::Item* TStyleTableMgr<Data>::CurrentExternal() {
  const int row = LBExternal->currentRow();
  return row >= 0 && row < static_cast<int>(external_.size()) ? &external_[size_t(row)] : nullptr;
}

template <class Data>
bool TStyleTableMgr<Data>::InternalListed(const std::string& name) const {
  return std::any_of(internal_.begin(), internal_.end(), [&](const Item& i) { return SameStyleTableName(i.name, name); });
}

template <class Data>
void TStyleTableMgr<Data>::PutInternal(const std::string& name, const Data& data) {
  auto at = std::find_if(internal_.begin(), internal_.end(), [&](const Item& i) { return SameStyleTableName(i.name, name); });
  if (at != internal_.end()) {
    at->data = data;
  } else {
    Item item{name, data};
    at = internal_.insert(std::upper_bound(internal_.begin(), internal_.end(), item,
                                           [](const Item& a, const Item& b) { return StyleTableNameLess(a.name, b.name); }),
                          item);
    const QSignalBlocker block(LBInternal);
    LBInternal->insertItem(static_cast<int>(at - internal_.begin()), StyleTableText(name));
  }
  const QSignalBlocker block(LBInternal);
  LBInternal->setCurrentRow(static_cast<int>(at - internal_.begin()));
}

template <class Data>
void TStyleTableMgr<Data>::FillInternal(const std::string& select) {
  internal_.clear();
  for (auto& [name, data] : StoredEntries()) {
    auto at = std::find_if(internal_.begin(), internal_.end(), [&n = name](const Item& i) { return SameStyleTableName(i.name, n); });
    if (at != internal_.end()) {
      at->data = data;
      continue;
    }
    Item item{name, data};
    internal_.insert(std::upper_bound(internal_.begin(), internal_.end(), item,
                                      [](const Item& a, const Item& b) { return StyleTableNameLess(a.name, b.name); }),
                     item);
  }
  const QSignalBlocker block(LBInternal);
  LBInternal->clear();
  int current = -1;
  for (size_t i = 0; i < internal_.size(); ++i) {
    LBInternal->addItem(StyleTableText(internal_[i].name));
    if (SameStyleTableName(internal_[i].name, select)) current = static_cast<int>(i);
  }
  LBInternal->setCurrentRow(current);
  KVPanelInternalPaint(true);
}

template <class Data>
void TStyleTableMgr<Data>::FillExternal(const std::string& select) {
  external_.clear();
  for (const std::string& name : FileNames()) external_.push_back(Item{name, std::nullopt});
  const QSignalBlocker block(LBExternal);
  LBExternal->clear();
  for (size_t i = 0; i < external_.size(); ++i) {
    LBExternal->addItem(StyleTableText(external_[i].name));
    if (SameStyleTableName(external_[i].name, select)) {
      LBExternal->setCurrentRow(static_cast<int>(i));
      LBExternal->item(static_cast<int>(i))->setSelected(true);
    }
  }
  KVPanelExternalPaint(true);
}

template <class Data>
QList<QListWidgetItem*> TStyleTableMgr<Data>::FollowExternalSelection() {
  const QList<QListWidgetItem*> selected = LBExternal->selectedItems();
  if (!selected.isEmpty() && (LBExternal->currentItem() == nullptr || !LBExternal->currentItem()->isSelected())) {
    const QSignalBlocker block(LBExternal);
    LBExternal->setCurrentItem(selected.back(), QItemSelectionModel::NoUpdate);
  }
  BtnLoad->setEnabled(!selected.isEmpty());
  return selected;
}

template <class Data>
std::vector<std::string> TStyleTableMgr<Data>::InternalNames() const {
  std::vector<std::string> out;
  for (const Item& i : internal_) out.push_back(i.name);
  return out;
}

template <class Data>
std::vector<std::string> TStyleTableMgr<Data>::ExternalNames() const {
  std::vector<std::string> out;
  for (const Item& i : external_) out.push_back(i.name);
  return out;
}

template <class Data>
const Data* TStyleTableMgr<Data>::InternalData(const std::string& name) const {
  for (const Item& i : internal_)
    if (SameStyleTableName(i.name, name) && i.data) return &*i.data;
  return nullptr;
}

template <class Data>
void TStyleTableMgr<Data>::BtnLoadClick() {
  std::string last;
  for (int row = 0; row < LBExternal->count() && row < static_cast<int>(external_.size()); ++row) {
    if (!LBExternal->item(row)->isSelected()) continue;
    const std::string name = external_[size_t(row)].name;
    Data d = ReadFile(FileOf(name));
    KeepExternalChoices(d, external_[size_t(row)]);
    if (InternalListed(name)) {
      if (!AskStyleTableQuestion(msg_get(messages_.askReplace) + name + msg_get(kStyleTableMsgReplaceTail) + "\n" +
                                 msg_get(kStyleTableMsgContinue)))
        continue;
      d.replaces = true;
    }
    PutInternal(name, d);
    last = name;
  }
  if (!last.empty()) KVPanelInternalPaint(true);
}

template <class Data>
void TStyleTableMgr<Data>::BtnReloadClick() {
  Item* it = CurrentInternal();
  if (!it) return;
  const std::string name = it->name;
  const std::string file = FileOf(name);
  if (!NameIsFileSafe(name) || !platform::FileExists(file)) {
    platform::ShowMessageDialog(name + msg_get(messages_.noFile), platform::kMtInformation, platform::kMbOK);
    return;
  }
  Data d = ReadFile(file);
  d.replaces = true;
  PutInternal(name, d);
  KVPanelInternalPaint(true);
}

template <class Data>
void TStyleTableMgr<Data>::BtnOkClick() {
  BtnApplyClick();
  accept();
}

template <class Data>
void TStyleTableMgr<Data>::ShowWrittenFile(const std::string& file) {
  std::string base = file;
  const size_t slash = base.find_last_of("\\/");
  if (slash != std::string::npos) base = base.substr(slash + 1);
  const std::string ext = FileExtension();
  if (base.size() > ext.size() && EndsWithExtension(base, ext)) base.resize(base.size() - ext.size());
  auto at = std::find_if(external_.begin(), external_.end(), [&](const Item& i) { return SameStyleTableName(i.name, base); });
  if (at == external_.end()) {
    FillExternal(base);
    return;
  }
  at->data.reset();
  KVPanelExternalPaint(true);
}

template <class Data>
void TStyleTableMgr<Data>::BtnSaveClick() {
  Item* it = CurrentInternal();
  if (!it) return;
  const std::string name = it->name;
  if (!NameIsFileSafe(name)) return;
  const std::string file = FileOf(name);
  const std::string gap = messages_.overwriteSpaced ? " " : "";
  if (platform::FileExists(file) &&
      !AskStyleTableQuestion(msg_get(messages_.askOverwrite) + gap + name + FileExtension() + gap +
                             msg_get(kStyleTableMsgOverwriteTail) + "\n" + msg_get(kStyleTableMsgContinue)))
    return;
  if (WriteFile(name, file)) ShowWrittenFile(file);
}

template <class Data>
void TStyleTableMgr<Data>::BtnSaveAsClick() {
  Item* it = CurrentInternal();
  if (!it) return;
  const std::string name = it->name;
  std::string file = folder_ + name;
  if (!AskSaveAs || !AskSaveAs(file)) return;
  const std::string ext = FileExtension();
  if (!EndsWithExtension(file, ext)) file += ext;
  if (WriteFile(name, file)) ShowWrittenFile(file);
}

template <class Data>
void TStyleTableMgr<Data>::BtnPurgeClick() {
  if (!AskStyleTableQuestion(msg_get(messages_.askPurge) + "\n\n" + msg_get(kStyleTableMsgPurgeTail))) return;
  FillInternal(PurgeUnused());
}

template <class Data>
void TStyleTableMgr<Data>::BtnExtractClick() {
  std::string file;
  if (!AskExtract || !AskExtract(file)) return;
  ConvertOldFile(file);
  const Item* it = CurrentExternal();
  FillExternal(it ? it->name : std::string());
}

// The two tables the frame serves.
template class TStyleTableMgr<TLinePatternData>;
template class TStyleTableMgr<THatchPatternData>;

}  // namespace krvn
