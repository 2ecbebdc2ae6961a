#include "files/audit_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <map>

#include "core/messages.h"
#include "files/drawing_audit.h"
#include "platform/qt_text.h"

namespace krvn {

namespace {

// Page 1 boxes carry message numbers, page 2 boxes the form's own captions.
struct Box {
  const char* name;
  int32_t message;
  const char* caption;
  bool AuditOptions::*field;
  int page;  // 0 standard, 1 additional options (page 1), 2 advanced
};

const Box kBoxes[] = {
    {"CBPlineDupeVert", kMsgAuditPlineDupeVert, nullptr, &AuditOptions::plineDupeVert, 0},
    {"CBEntInvalid", kMsgAuditEntInvalid, nullptr, &AuditOptions::entInvalid, 0},
    {"CBSymEntInvalid", kMsgAuditSymEntInvalid, nullptr, &AuditOptions::symEntInvalid, 0},
    {"CBExtraordinary", kMsgAuditExtraordinary, nullptr, &AuditOptions::extraordinary, 0},
    {"CBEnt2DFlat", kMsgAuditEnt2DFlat, nullptr, &AuditOptions::ent2DFlat, 1},
    {"CB3DLine2Line", kMsgAudit3DLine2Line, nullptr, &AuditOptions::line3DTo2D, 1},
    {"CBSymbol2DFlat", kMsgAuditSymbol2DFlat, nullptr, &AuditOptions::symbol2DFlat, 1},
    {"CBSwothludOff", kMsgAuditSwothludOff, nullptr, &AuditOptions::swothludOff, 1},
    {"CBRegenOnLoad", kMsgAuditRegenOnLoad, nullptr, &AuditOptions::regenOnLoad, 1},
    {"CBLoadXrefs", kMsgAuditLoadXrefs, nullptr, &AuditOptions::loadXrefs, 1},
    {"CBXRefToZero", kMsgAuditXRefToZero, nullptr, &AuditOptions::xrefToZero, 1},
    {"CBSymCount", 0, "Show Symbol Counts", &AuditOptions::symCount, 2},
    {"CBLyrAudit", 0, "Layer Problems", &AuditOptions::lyrAudit, 2},
    {"CBLyrTableFwd", 0, "Rebuild Layer Table forward", &AuditOptions::lyrTableFwd, 2},
    {"CBLyrActiveMissing", 0, "Is Active Layer Missing?", &AuditOptions::lyrActiveMissing, 2},
    {"CBLyrTableBkwd", 0, "Rebuild Layer Table backward", &AuditOptions::lyrTableBkwd, 2},
    {"CBEntChainRepair", 0, "Are there missing entities?", &AuditOptions::entChainRepair, 2},
    {"CBSymChainRepair", 0, "Are there symbol problems?", &AuditOptions::symChainRepair, 2},
    {"CBSSRebuild", 0, "Rebuild Selection Sets", &AuditOptions::ssRebuild, 2},
    {"CBSSValid", 0, "Scan Selection Sets for validity", &AuditOptions::ssValid, 2},
    {"CBPlineVertexChain", 0, "Invalid Polyline vertex chains", &AuditOptions::plineVertexChain, 2},
    {"CBXREFDupAttrib", 0, "Duplicate XREF Attributes", &AuditOptions::xrefDupAttrib, 2},
    {"CBMatScan", 0, "Validate Matricies", &AuditOptions::matScan, 2},
    {"CBValidFloat", 0, "Validate Floating Point Values", &AuditOptions::validFloat, 2},
};

QString Msg(int32_t n) { return platform::Cp1252ToQString(msg_get(n)); }

}  // namespace

struct TAuditForm::Controls {
  std::map<std::string, QCheckBox*> boxes;
  QLineEdit* exponent = nullptr;
  QTabWidget* pages = nullptr;
  QCheckBox* box(const char* name) const { return boxes.at(name); }
};

TAuditForm::TAuditForm(const AuditOptions& o, bool advanced, QWidget* parent) : QDialog(parent), c_(new Controls) {
  setObjectName("TAuditForm");
  setWindowTitle(Msg(kMsgAuditCaption));
  auto* top = new QVBoxLayout(this);
  c_->pages = new QTabWidget(this);
  c_->pages->setObjectName("PageControl1");
  top->addWidget(c_->pages);

  auto* first = new QWidget;
  auto* firstLayout = new QVBoxLayout(first);
  auto* stdBox = new QGroupBox(Msg(kMsgAuditStdTests));
  stdBox->setObjectName("GBStdTests");
  auto* add = new QGroupBox(Msg(kMsgAuditAddOptions));
  add->setObjectName("GBAddOptions");
  auto* stdLayout = new QVBoxLayout(stdBox);
  auto* addLayout = new QVBoxLayout(add);
  firstLayout->addWidget(stdBox);
  firstLayout->addWidget(add);
  auto* second = new QWidget;
  auto* secondLayout = new QVBoxLayout(second);
  auto* adv = new QGroupBox("Advanced Options");
  adv->setObjectName("GBAdvanced");
  auto* advLayout = new QVBoxLayout(adv);
  secondLayout->addWidget(adv);

  for (const Box& b : kBoxes) {
    auto* box = new QCheckBox(b.caption ? QString::fromLatin1(b.caption) : Msg(b.message));
    box->setObjectName(b.name);
    (b.page == 0 ? stdLayout : b.page == 1 ? addLayout : advLayout)->addWidget(box);
    c_->boxes[b.name] = box;
  }
  connect(c_->box("CBLyrAudit"), &QCheckBox::toggled, this, [this] { CBLyrAuditClick(); });
  connect(c_->box("CBSSRebuild"), &QCheckBox::toggled, this, [this] { CBSSRebuildClick(); });
  connect(c_->box("CBEnt2DFlat"), &QCheckBox::toggled, this, [this] { CBEnt2DFlatClick(); });
  auto* expRow = new QHBoxLayout;
  auto* expLabel = new QLabel("Exponent: ");
  expLabel->setObjectName("LblMatExp");
  c_->exponent = new QLineEdit;
  c_->exponent->setObjectName("EMatExp");
  connect(c_->exponent, &QLineEdit::editingFinished, this, [this] { EMatExpChange(); });
  expRow->addWidget(expLabel);
  expRow->addWidget(c_->exponent);
  advLayout->addLayout(expRow);

  c_->pages->addTab(first, Msg(kMsgAuditPage1));
  c_->pages->addTab(second, Msg(kMsgAuditPage2));
  // The audit form of Open offers the standard page only.
  c_->pages->setTabVisible(1, advanced);

  auto* buttons = new QHBoxLayout;
  auto* defaults = new QPushButton(Msg(kMsgAuditDefaults));
  defaults->setObjectName("BtnDefaults");
  auto* ok = new QPushButton(Msg(kMsgAuditOK));
  ok->setObjectName("BtnOK");
  ok->setDefault(true);
  auto* cancel = new QPushButton(Msg(kMsgAuditCancel));
  cancel->setObjectName("BtnCancel");
  buttons->addWidget(defaults);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  top->addLayout(buttons);
  connect(defaults, &QPushButton::clicked, this, [this] { BtnDefaultsClick(); });
  connect(ok, &QPushButton::clicked, this, [this] {
    okFlag = true;
    accept();
  });
  connect(cancel, &QPushButton::clicked, this, [this] {
    okFlag = false;
    reject();
  });
  Show(o);
}

TAuditForm::~TAuditForm() { delete c_; }

void TAuditForm::Show(const AuditOptions& o) {
  for (const Box& b : kBoxes) c_->box(b.name)->setChecked(o.*b.field);
  c_->exponent->setText(QString::number(AuditExponent(o.matExponent)));
  UpdateEnabling();
}

void TAuditForm::UpdateEnabling() {
  const bool flat = c_->box("CBEnt2DFlat")->isChecked();
  c_->box("CBSymbol2DFlat")->setEnabled(flat);
  c_->box("CB3DLine2Line")->setEnabled(flat);
  const bool layers = c_->box("CBLyrAudit")->isChecked();
  for (const char* n : {"CBLyrTableFwd", "CBLyrActiveMissing", "CBLyrTableBkwd"}) c_->box(n)->setEnabled(layers);
  c_->box("CBSSValid")->setEnabled(c_->box("CBSSRebuild")->isChecked());
}

void TAuditForm::BtnDefaultsClick() { Show(AuditOptions{}); }

void TAuditForm::EMatExpChange() {
  bool ok = false;
  const int v = c_->exponent->text().trimmed().toInt(&ok);
  if (!ok || AuditExponent(v) != v) c_->exponent->setText("40");
}

AuditOptions TAuditForm::Options() const {
  AuditOptions o;
  for (const Box& b : kBoxes) o.*b.field = c_->box(b.name)->isChecked();
  bool ok = false;
  const int v = c_->exponent->text().trimmed().toInt(&ok);
  o.matExponent = ok ? AuditExponent(v) : 40;
  return o;
}

bool ShowAuditForm(AuditOptions& o, bool advanced) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
  TAuditForm form(o, advanced);
  form.exec();
  if (form.okFlag) o = form.Options();
  return form.okFlag;
}

}  // namespace krvn
