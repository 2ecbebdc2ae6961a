#include "attributes/links/entity_links.h"

#include <QComboBox>
#include <algorithm>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/drawing_state.h"
#include "core/folders.h"
#include "core/messages.h"
#include "core/short_strings.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "database/blocks.h"
#include "database/entity_attributes.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/selection_sets.h"
#include "database/undo_buffer.h"
#include "database/upcalls.h"
#include "database/views.h"
#include "commands/entity_highlight.h"
#include "display/drawing_surface.h"
#include "files/xref_spaces.h"
#include "platform/paths.h"
#include "platform/qt_text.h"

namespace krvn {

namespace {

QString QEntityLinks(const std::string& s) { return platform::Cp1252ToQString(s); }
std::string SEntityLinks(const QString& s) { return platform::QStringToCp1252(s); }

TInputForm::Runner gRunnerEntityLinks;

// The change flags of a view shown from a link.
constexpr int32_t kChangedViewShown = 144;

std::string Ext(const std::string& file) {
  const size_t slash = file.find_last_of("\\/");
  const size_t dot = file.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
  return file.substr(dot);
}

// Stores the value in the entity's link attribute, adding it when missing.
void SetLink(EntRecord& e, const std::string& name, const std::string& value) {
  AtrRecord a;
  if (atr_findin(AddrSpaceFromId(e.space), e.atrfirst, name, a)) {
    SetAtrString(a, value);
    atr_update(a);
    return;
  }
  atr_init(a, 8);
  SetAtrName(a, name);
  SetAtrString(a, value);
  if (atr_link2ent(a, e)) ent_store(e);
}

void RemoveLink(EntRecord& e, const std::string& name) {
  AtrRecord a;
  if (!atr_findin(AddrSpaceFromId(e.space), e.atrfirst, name, a)) return;
  atr_unlinkent(a, e);
  ent_store(e);
}

}  // namespace

std::pair<std::string, std::string> SplitLinkValue(const std::string& value) {
  const size_t star = value.find('*');
  if (star == std::string::npos) return {value, std::string()};
  return {value.substr(0, star), value.substr(star + 1)};
}

std::vector<std::string> SavedViewNames() {
  std::vector<std::string> names;
  ChainWalkGuard guard;
  ViewRecord v;
  for (lgl_addr a = view_first(); !isnil(a) && guard.Visit(a) && view_get(v, a); a = v.next)
    if (v.isSheet != 1) names.push_back(TrimBlanks(ViewName(v)));
  return names;
}

bool ContextEntity(EntRecord& e) {
  SelSetCursor cursor;
  lgl_addr a;
  ss_first(kSelSetContext, cursor, a);
  return !isnil(a) && ent_get(e, a, false);
}

void EndContextEntity() {
  EntRecord e;
  if (ContextEntity(e)) {
    if (lyr_ontestcur(e.layer)) {
      hiliteEnt(false, e, false, false, true, true);
      MyBitBlast();
    }
    ssClear(kSelSetContext);
  }
  SetSavevarContextEntityActive(false);
}

bool ShowLinkedView() {
  EntRecord e;
  AtrRecord a;
  if (!ContextEntity(e) || !atr_findin(AddrSpaceFromId(e.space), e.atrfirst, kLinkView, a)) return false;
  const std::string name = AtrString(a);
  const std::vector<std::string> listed = SavedViewNames();
  ViewRecord v;
  if (std::find(listed.begin(), listed.end(), name) == listed.end() || !view_findbyname(name, v)) return false;
  EndContextEntity();
  view_display(v, true, true);
  Shell().SetDrawingChanged(kChangedViewShown);
  return true;
}

// ---- the window -----------------------------------------------------------------------------

TInputForm::TInputForm(QWidget* parent) : QDialog(parent) {
  lblInput = new QLabel(this);
  edInput = new QLineEdit(this);
  cbxViews = new QComboBox(this);
  cbxViews->setEditable(true);
  BitBtn1 = new QPushButton(QEntityLinks(msg_get(kMsgLinkOk)), this);
  BitBtn2 = new QPushButton(QEntityLinks(msg_get(kMsgLinkCancel)), this);
  FileBtn = new QPushButton(QStringLiteral("File"), this);
  FileBtn->hide();
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
  connect(FileBtn, &QPushButton::clicked, this, &TInputForm::FileBtnClick);
  auto* input = new QHBoxLayout;
  input->addWidget(edInput, 1);
  input->addWidget(cbxViews, 1);
  input->addWidget(FileBtn);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BitBtn1);
  buttons->addWidget(BitBtn2);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblInput);
  layout->addLayout(input);
  layout->addLayout(buttons);
  resize(240, 110);
}

void TInputForm::SetRunner(Runner runner) { gRunnerEntityLinks = std::move(runner); }

bool TInputForm::Run() { return gRunnerEntityLinks ? gRunnerEntityLinks(*this) : exec() == QDialog::Accepted; }

void TInputForm::FileBtnClick() {
  QFileDialog dialog(this, QEntityLinks(msg_get(kMsgFileLinkBrowse)));
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setOption(QFileDialog::ReadOnly, true);
  const QString filter = QEntityLinks(msg_get(kMsgFileLinkFilter));
  if (!filter.isEmpty()) dialog.setNameFilter(filter);
  if (!edInput->text().isEmpty()) dialog.selectFile(QEntityLinks(platform::ToNativePath(SEntityLinks(edInput->text()))));
  if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
    edInput->setText(QEntityLinks(platform::FromNativePath(SEntityLinks(dialog.selectedFiles().front()))));
}

// ---- the editors ----------------------------------------------------------------------------

bool EditLinkAttribute(TInputForm& form, const std::string& nameIn) {
  EntRecord e;
  if (!ContextEntity(e)) return false;
  const std::string name = nameIn.substr(0, std::min(nameIn.size(), kLinkNameWidth));
  form.edInput->show();
  form.cbxViews->hide();
  AtrRecord a;
  const bool present = atr_findin(AddrSpaceFromId(e.space), e.atrfirst, name, a);
  if (present) form.edInput->setText(QEntityLinks(SplitLinkValue(AtrString(a)).first));
  if (!form.Run()) return false;
  const std::string text = SEntityLinks(form.edInput->text());
  if (!TrimBlanks(text).empty()) {
    SetLink(e, name, text);
    return !present && IsAecFileExt(Ext(text), true);
  }
  if (present) RemoveLink(e, name);
  return false;
}

void EditViewLink(TInputForm& form) {
  EntRecord e;
  if (!ContextEntity(e)) return;
  form.setWindowTitle(QEntityLinks(msg_get(kMsgViewLinkCaption)));
  form.lblInput->setText(QEntityLinks(msg_get(kMsgViewLinkPrompt)));
  form.edInput->hide();
  form.cbxViews->show();
  form.cbxViews->clear();
  const std::vector<std::string> names = SavedViewNames();
  for (const std::string& n : names) form.cbxViews->addItem(QEntityLinks(n));
  AtrRecord a;
  const bool present = atr_findin(AddrSpaceFromId(e.space), e.atrfirst, kLinkView, a);
  form.cbxViews->setEditText(present ? QEntityLinks(AtrString(a)) : QString());
  if (form.Run()) {
    const std::string text = SEntityLinks(form.cbxViews->currentText());
    if (std::find(names.begin(), names.end(), text) != names.end())
      SetLink(e, kLinkView, text);
    else if (present)
      RemoveLink(e, kLinkView);
  }
  EndContextEntity();
}

void EditUrlLink(TInputForm& form) {
  form.setWindowTitle(QEntityLinks(msg_get(kMsgUrlLinkCaption)));
  form.lblInput->setText(QEntityLinks(msg_get(kMsgUrlLinkPrompt)));
  EditLinkAttribute(form, kLinkUrl);
  EndContextEntity();
}

void EditFileLink(TInputForm& form) {
  form.FileBtn->show();
  form.setWindowTitle(QEntityLinks(msg_get(kMsgFileLinkCaption)));
  form.lblInput->setText(QEntityLinks(msg_get(kMsgFileLinkPrompt)));
  // A new link to a drawing may name one of that drawing's views too.
  EntRecord e;
  AtrRecord a;
  std::vector<std::string> names;
  if (EditLinkAttribute(form, kLinkFile) && ContextEntity(e) &&
      atr_findin(AddrSpaceFromId(e.space), e.atrfirst, kLinkFile, a)) {
    const auto [target, view] = SplitLinkValue(AtrString(a));
    if (GetDrawingFileViews(target, names)) {
      form.setWindowTitle(QEntityLinks(msg_get(kMsgViewLinkCaption)));
      form.lblInput->setText(QEntityLinks(msg_get(kMsgFileLinkViewPrompt)));
      form.FileBtn->hide();
      form.edInput->hide();
      form.cbxViews->show();
      form.cbxViews->clear();
      for (const std::string& n : names) form.cbxViews->addItem(QEntityLinks(n));
      form.cbxViews->setEditText(QEntityLinks(view));
      if (form.Run()) {
        const std::string chosen = SEntityLinks(form.cbxViews->currentText());
        if (std::find(names.begin(), names.end(), chosen) != names.end())
          SetLink(e, kLinkFile, target + "*" + chosen);
      }
    }
  }
  EndContextEntity();
}

bool GetDrawingFileViews(const std::string& file, std::vector<std::string>& names) {
  TKVUndoBuf* buf = GetCurrentUndoBuf();
  int32_t token = 0;
  UndoBeginNested(buf, token);
  const bool any = XrefSavedViewNames(file, names);
  UndoEndNested(buf, token);
  return any;
}

}  // namespace krvn
