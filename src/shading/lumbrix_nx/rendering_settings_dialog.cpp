// The rendering settings dialog.
#include "shading/lumbrix_nx/rendering_settings_dialog.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

#include <cmath>
#include <utility>

#include "commands/function_labels.h"
#include "core/distances.h"
#include "core/drawing_state.h"
#include "core/folders.h"
#include "core/global_state.h"
#include "core/messages.h"
#include "core/settings.h"
#include "controls/colour_palette_dialog.h"
#include "controls/preview_open_dialog.h"
#include "platform/paths.h"
#include "platform/qt_text.h"

namespace krvn {

namespace {

bool g_firstShow = true;
std::unique_ptr<TRenderingSettingsDlg> g_dialog;

void ResetRenderingSettings() {
  g_firstShow = true;
  g_dialog.reset();
}
KRVN_GLOBAL_RESET(&ResetRenderingSettings);

constexpr int32_t kPercents[5] = {1, 2, 5, 10, 25};

QString Q(const std::string& s) { return platform::Cp1252ToQString(s); }
std::string S(const QString& s) { return platform::QStringToCp1252(s); }

double ReadNumber(QLineEdit* e, double def) {
  bool ok = false;
  const double v = e->text().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
  return ok && std::isfinite(v) ? v : def;
}

double ReadDistance(QLineEdit* e) {
  // A value the program put there reads back exactly, whatever the text
  // rounds it to.
  const QVariant kept = e->property("distanceValue");
  if (kept.isValid() && e->property("distanceText").toString() == e->text()) return kept.toDouble();
  double v = 0;
  return todis(S(e->text()), v) && std::isfinite(v) ? v : 0;
}

void ShowDistance(QLineEdit* e, double value) {
  e->setText(Q(tostr(value)));
  e->setProperty("distanceValue", value);
  e->setProperty("distanceText", e->text());
}

}  // namespace

TRenderingSettingsDlg::TRenderingSettingsDlg(QWidget* parent) : TConfirmCancelDialog(parent) {
  setObjectName(QStringLiteral("RenderingSettingsDlg"));
  BuildControls();
}

TRenderingSettingsDlg::~TRenderingSettingsDlg() = default;

void TRenderingSettingsDlg::BuildControls() {
  auto* root = new QVBoxLayout(this);
  Pages = new QTabWidget(this);
  root->addWidget(Pages);
  auto named = [](auto* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
  };

  auto* general = new QWidget(this);
  auto* gl = new QVBoxLayout(general);
  RBMaterialsByColor = named(new QRadioButton(QStringLiteral("Materials by Color"), general), "RBMaterialsByColor");
  RBMaterialsByLayer = named(new QRadioButton(QStringLiteral("Materials by Layer"), general), "RBMaterialsByLayer");
  ChkRememberLastView = named(new QCheckBox(QStringLiteral("Remember last view"), general), "ChkRememberLastView");
  for (QWidget* w : std::initializer_list<QWidget*>{RBMaterialsByColor, RBMaterialsByLayer, ChkRememberLastView})
    gl->addWidget(w);
  gl->addStretch();
  Pages->addTab(general, QStringLiteral("General"));

  auto* o2c = new QWidget(this);
  auto* ol = new QGridLayout(o2c);
  ESmoothAngle = named(new QLineEdit(o2c), "ESmoothAngle");
  ESmoothDistance = named(new QLineEdit(o2c), "ESmoothDistance");
  ESmoothDistance->hide();
  ChkSymbolEditor = named(new QCheckBox(QStringLiteral("Symbol Editor Updates Drawing Materials"), o2c), "ChkSymbolEditor");
  ChkXRefLights = named(new QCheckBox(QStringLiteral("Include lights from external references"), o2c), "ChkXRefLights");
  ChkGroundPlane = named(new QCheckBox(QStringLiteral("Include Ground Plane"), o2c), "ChkGroundPlane");
  EEnlarge = named(new QLineEdit(o2c), "EEnlarge");
  ChkAtBase = named(new QCheckBox(QStringLiteral("At base of model"), o2c), "ChkAtBase");
  ChkFixedHeight = named(new QCheckBox(QStringLiteral("Fixed Height"), o2c), "ChkFixedHeight");
  EFixedHeight = named(new QLineEdit(o2c), "EFixedHeight");
  EMaterial = named(new QLineEdit(o2c), "EMaterial");
  BtnMaterial = named(new QPushButton(QStringLiteral("..."), o2c), "BtnMaterial");
  BackColor = named(new QPushButton(o2c), "BackColor");
  EBackImage = named(new QLineEdit(o2c), "EBackImage");
  BtnBackImage = named(new QPushButton(QStringLiteral("..."), o2c), "BtnBackImage");
  int row = 0;
  ol->addWidget(new QLabel(QStringLiteral("Edge smoothing angle"), o2c), row, 0);
  ol->addWidget(ESmoothAngle, row++, 1);
  ol->addWidget(ChkSymbolEditor, row++, 0, 1, 3);
  ol->addWidget(ChkXRefLights, row++, 0, 1, 3);
  ol->addWidget(ChkGroundPlane, row++, 0, 1, 3);
  ol->addWidget(new QLabel(QStringLiteral("Enlargement"), o2c), row, 0);
  ol->addWidget(EEnlarge, row++, 1);
  ol->addWidget(ChkAtBase, row++, 0);
  ol->addWidget(ChkFixedHeight, row, 0);
  ol->addWidget(EFixedHeight, row++, 1);
  ol->addWidget(new QLabel(QStringLiteral("Material"), o2c), row, 0);
  ol->addWidget(EMaterial, row, 1);
  ol->addWidget(BtnMaterial, row++, 2);
  ol->addWidget(new QLabel(QStringLiteral("Background"), o2c), row, 0);
  ol->addWidget(BackColor, row++, 1);
  ol->addWidget(EBackImage, row, 1);
  ol->addWidget(BtnBackImage, row++, 2);
  Pages->addTab(o2c, QStringLiteral("o2c"));

  auto* lumbrix = new QWidget(this);
  auto* ll = new QGridLayout(lumbrix);
  RBBindToSymbols = named(new QRadioButton(QStringLiteral("Bind To Symbols"), lumbrix), "RBBindToSymbols");
  RBIgnore = named(new QRadioButton(QStringLiteral("Ignore"), lumbrix), "RBIgnore");
  ChkEntity2D = named(new QCheckBox(QStringLiteral("Smart entities: 2D"), lumbrix), "ChkEntity2D");
  ChkEntity3D = named(new QCheckBox(QStringLiteral("Smart entities: 3D"), lumbrix), "ChkEntity3D");
  ChkSymbol2D = named(new QCheckBox(QStringLiteral("Smart symbols: 2D"), lumbrix), "ChkSymbol2D");
  ChkSymbol3D = named(new QCheckBox(QStringLiteral("Smart symbols: 3D"), lumbrix), "ChkSymbol3D");
  ChkEntityType = named(new QCheckBox(QStringLiteral("Entity Type"), lumbrix), "ChkEntityType");
  TypeList = named(new QListWidget(lumbrix), "TypeList");
  for (int32_t r = 0; r < kEntityTypeRows; ++r) {
    auto* item = new QListWidgetItem(Q(lbl_caption(RowLabel(r))), TypeList);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  BtnSelectAll = named(new QPushButton(QStringLiteral("Select All"), lumbrix), "BtnSelectAll");
  BtnDeselectAll = named(new QPushButton(QStringLiteral("Deselect All"), lumbrix), "BtnDeselectAll");
  TypeIndicator = named(new QLabel(lumbrix), "TypeIndicator");
  ChkSmallerThan = named(new QCheckBox(QStringLiteral("Entities smaller than"), lumbrix), "ChkSmallerThan");
  RBAbsolute = named(new QRadioButton(QStringLiteral("Absolute"), lumbrix), "RBAbsolute");
  EAbsolute = named(new QLineEdit(lumbrix), "EAbsolute");
  RBPercent = named(new QRadioButton(QStringLiteral("Percent of Model extents"), lumbrix), "RBPercent");
  CBPercent = named(new QComboBox(lumbrix), "CBPercent");
  for (int32_t p : kPercents) CBPercent->addItem(QString::number(p));
  CBPercent->setCurrentIndex(1);
  // The pairs of choices on a page exclude only each other.
  for (auto [a, b] : {std::pair{RBBindToSymbols, RBIgnore}, std::pair{RBAbsolute, RBPercent}}) {
    auto* group = new QButtonGroup(lumbrix);
    group->addButton(a);
    group->addButton(b);
  }
  RBAbsolute->setChecked(true);
  row = 0;
  ll->addWidget(RBBindToSymbols, row, 0);
  ll->addWidget(RBIgnore, row++, 1);
  ll->addWidget(ChkEntity2D, row, 0);
  ll->addWidget(ChkEntity3D, row++, 1);
  ll->addWidget(ChkSymbol2D, row, 0);
  ll->addWidget(ChkSymbol3D, row++, 1);
  ll->addWidget(ChkEntityType, row++, 0);
  ll->addWidget(TypeList, row++, 0, 1, 3);
  ll->addWidget(BtnSelectAll, row, 0);
  ll->addWidget(BtnDeselectAll, row++, 1);
  ll->addWidget(TypeIndicator, row++, 0, 1, 3);
  ll->addWidget(ChkSmallerThan, row++, 0);
  ll->addWidget(RBAbsolute, row, 0);
  ll->addWidget(EAbsolute, row++, 1);
  ll->addWidget(RBPercent, row, 0);
  ll->addWidget(CBPercent, row++, 1);
  Pages->addTab(lumbrix, QStringLiteral("Lumbrix"));

  auto* buttons = new QHBoxLayout();
  BtnOk = named(new QPushButton(platform::Cp1252ToQString(msg_get(2753)), this), "BtnOk");
  BtnCancel = named(new QPushButton(platform::Cp1252ToQString(msg_get(2754)), this), "BtnCancel");
  buttons->addStretch();
  buttons->addWidget(BtnOk);
  buttons->addWidget(BtnCancel);
  root->addLayout(buttons);

  connect(BtnOk, &QPushButton::clicked, this, [this] { okBtnClick(); });
  connect(BtnCancel, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
  connect(ChkGroundPlane, &QCheckBox::toggled, this, [this] { UpdateEnabling(); });
  connect(ChkAtBase, &QCheckBox::toggled, this, [this] { UpdateEnabling(); });
  connect(ChkEntityType, &QCheckBox::toggled, this, [this] { UpdateEnabling(); });
  connect(ChkSmallerThan, &QCheckBox::toggled, this, [this] { UpdateEnabling(); });
  connect(RBAbsolute, &QRadioButton::toggled, this, [this] { UpdateEnabling(); });
  connect(TypeList, &QListWidget::itemChanged, this, [this] { UpdateTypeIndicator(); });
  auto all = [this](bool on) {
    for (int r = 0; r < TypeList->count(); ++r) TypeList->item(r)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
  };
  connect(BtnSelectAll, &QPushButton::clicked, this, [all] { all(true); });
  connect(BtnDeselectAll, &QPushButton::clicked, this, [all] { all(false); });
  connect(EAbsolute, &QLineEdit::editingFinished, this, [this] { AbsoluteExit(); });
  connect(EEnlarge, &QLineEdit::editingFinished, this, [this] {
    if (ReadNumber(EEnlarge, 0) <= 0) EEnlarge->setText(QStringLiteral("1.5"));
  });
  connect(BackColor, &QPushButton::clicked, this, [this] {
    int32_t value = backColour_;
    if (!PickPaletteColor(kPickFreeColour, value)) return;
    backColour_ = value;
    EBackImage->clear();
  });
  connect(BtnBackImage, &QPushButton::clicked, this, [this] {
    const QString chosen = PreviewOpenFileName(this, QString(), EBackImage->text().trimmed(), {});
    if (!chosen.isEmpty()) EBackImage->setText(chosen);
  });
  connect(BtnMaterial, &QPushButton::clicked, this, [this] {
    const QString start = EMaterial->text().trimmed().isEmpty()
                              ? Q(platform::ToNativePath(GetPathFolder(35, false)))
                              : EMaterial->text().trimmed();
    const QString chosen = PreviewOpenFileName(this, Q(msg_get(kMsgMaterialBrowseTitle)), start,
                                               {Q(msg_get(kMsgMaterialBrowseFilter))});
    if (!chosen.isEmpty()) EMaterial->setText(chosen);
  });
  for (QLineEdit* e : {EMaterial, EBackImage}) {
    connect(e, &QLineEdit::textChanged, e, [e](const QString& t) { e->setToolTip(t); });
    connect(e, &QLineEdit::editingFinished, e, [e] { e->setText(e->text().trimmed()); });
  }
}

void TRenderingSettingsDlg::LoadControls() {
  (SvViewerObjectsBy() == 1 ? RBMaterialsByColor : RBMaterialsByLayer)->setChecked(true);
  ChkRememberLastView->setChecked(SvViewerRememberLastView());
  ESmoothAngle->setText(QString::number(SvViewerSmoothAngle()));
  ShowDistance(ESmoothDistance, SvViewerSmoothDistance());
  ChkSymbolEditor->setChecked(Read_Ini_Bool("o2cViewer", "Symbol Editor Updates Drawing Materials", false));
  ChkXRefLights->setChecked(SvViewerUseXRefLights());
  ChkGroundPlane->setChecked(SvViewerGroundPlane());
  EEnlarge->setText(QString::number(SvViewerGroundPlaneEnlarge()));
  ChkAtBase->setChecked(SvViewerGroundPlaneAtBase());
  ChkFixedHeight->setChecked(!SvViewerGroundPlaneAtBase());
  ShowDistance(EFixedHeight, SvViewerGroundPlaneHeight());
  const std::string material = SavevarViewerGroundMaterialFile();
  EMaterial->setText(material.empty() ? QString() : Q(platform::ToNativePath(PathInFolder(30, material))));
  backColour_ = SvViewerBackgroundColor();
  EBackImage->setText(Q(SavevarViewerBackgroundBitmap()));

  (parameters_.XRefHandling == 1 ? RBBindToSymbols : RBIgnore)->setChecked(true);
  ChkEntity2D->setChecked(parameters_.SmartEntityExtract2D);
  ChkEntity3D->setChecked(parameters_.SmartEntityExtract3D);
  ChkSymbol2D->setChecked(parameters_.SmartSymbolExtract2D);
  ChkSymbol3D->setChecked(parameters_.SmartSymbolExtract3D);
  ChkEntityType->setChecked(parameters_.EntityTypeFilterOn);
  ChkSmallerThan->setChecked(parameters_.SmallerThanFilterOn);
  for (int r = 0; r < TypeList->count(); ++r) TypeList->item(r)->setCheckState(Qt::Unchecked);
  for (uint8_t kind : parameters_.EntityTypes())
    if (const int32_t r = KindToRow(kind); r >= 0) TypeList->item(r)->setCheckState(Qt::Checked);
  if (g_firstShow) {
    RBPercent->setChecked(true);
    absoluteSize_ = parameters_.SmallerThanSize();
    g_firstShow = false;
  }
  ShowDistance(EAbsolute, absoluteSize_);
  UpdateEnabling();
  UpdateTypeIndicator();
}

std::vector<uint8_t> TRenderingSettingsDlg::CheckedKinds() const {
  std::vector<uint8_t> kinds;
  for (int r = 0; r < TypeList->count(); ++r)
    if (TypeList->item(r)->checkState() == Qt::Checked) kinds.push_back(RowToKind(r));
  return kinds;
}

void TRenderingSettingsDlg::StoreParameters(TLumbrixNXParameters& p) {
  p.MaterialAssignment = RBMaterialsByColor->isChecked() ? 0 : 1;
  p.XRefHandling = RBBindToSymbols->isChecked() ? 1 : 0;
  p.SmartEntityExtract2D = ChkEntity2D->isChecked();
  p.SmartEntityExtract3D = ChkEntity3D->isChecked();
  p.SmartSymbolExtract2D = ChkSymbol2D->isChecked();
  p.SmartSymbolExtract3D = ChkSymbol3D->isChecked();
  p.RememberLastView = ChkRememberLastView->isChecked();
  p.EntityTypeFilterOn = ChkEntityType->isChecked();
  p.SetEntityTypes(CheckedKinds());
  p.SmallerThanFilterOn = ChkSmallerThan->isChecked();
  if (!RBPercent->isChecked()) {
    p.SetSmallerThanSize(ReadDistance(EAbsolute));
  } else {
    ModeRecord mode;
    mode_init(mode);
    const int32_t percent = CBPercent->currentIndex() >= 0 ? kPercents[CBPercent->currentIndex()] : 0;
    p.SetSmallerThanSize(PercentThreshold(ModelSize(mode), percent));
  }
}

const TLumbrixNXParameters& TRenderingSettingsDlg::GetParameters() {
  if (!shownOnce_) LoadControls();
  StoreParameters(parameters_);
  return parameters_;
}

void TRenderingSettingsDlg::StoreViewerSettings() {
  SetSvViewerObjectsBy(RBMaterialsByColor->isChecked() ? 1 : 0);
  SetSvViewerRememberLastView(ChkRememberLastView->isChecked());
  SetSvViewerSmoothAngle(ReadNumber(ESmoothAngle, SvViewerSmoothAngle()));
  SetSvViewerSmoothDistance(ReadDistance(ESmoothDistance));
  Write_Ini_Bool("o2cViewer", "Symbol Editor Updates Drawing Materials", ChkSymbolEditor->isChecked());
  SetSvViewerUseXRefLights(ChkXRefLights->isChecked());
  SetSvViewerGroundPlane(ChkGroundPlane->isChecked());
  double enlarge = ReadNumber(EEnlarge, 1.5);
  if (enlarge <= 0) enlarge = 1.5;
  SetSvViewerGroundPlaneEnlarge(enlarge);
  SetSvViewerGroundPlaneAtBase(ChkAtBase->isChecked());
  SetSvViewerGroundPlaneHeight(ReadDistance(EFixedHeight));
  // The material file is kept relative to the program folder.
  std::string material = platform::FromNativePath(S(EMaterial->text().trimmed()));
  const std::string program = GetPathFolder(30, false);
  if (!program.empty() && material.size() > program.size() &&
      QString::compare(Q(material.substr(0, program.size())), Q(program), Qt::CaseInsensitive) == 0)
    material = material.substr(program.size());
  SetSavevarViewerGroundMaterialFile(material.substr(0, 255));
  SetSvViewerBackgroundColor(backColour_);
  SetSavevarViewerBackgroundBitmap(S(EBackImage->text().trimmed()).substr(0, 255));
}

void TRenderingSettingsDlg::okBtnClick() {
  StoreViewerSettings();
  absoluteSize_ = ReadDistance(EAbsolute);
  StoreParameters(parameters_);
  StoreParameters(second_);
  accept();
}

void TRenderingSettingsDlg::CancelBtnClick() {
  // Cancel keeps the edits as OK does; only the close box drops them.
  StoreViewerSettings();
  absoluteSize_ = ReadDistance(EAbsolute);
  StoreParameters(parameters_);
  StoreParameters(second_);
  reject();
}

void TRenderingSettingsDlg::UpdateTypeIndicator() {
  if (!ChkEntityType->isChecked()) {
    TypeIndicator->clear();
    return;
  }
  QStringList captions;
  for (int r = 0; r < TypeList->count(); ++r)
    if (TypeList->item(r)->checkState() == Qt::Checked) captions << TypeList->item(r)->text();
  TypeIndicator->setText(captions.join(QStringLiteral(", ")));
}

void TRenderingSettingsDlg::UpdateEnabling() {
  const bool ground = ChkGroundPlane->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{EEnlarge, ChkAtBase, ChkFixedHeight, EMaterial, BtnMaterial})
    w->setEnabled(ground);
  const bool fixed = ground && !ChkAtBase->isChecked();
  ChkFixedHeight->setEnabled(fixed);
  EFixedHeight->setEnabled(fixed);
  const bool types = ChkEntityType->isChecked();
  TypeList->setEnabled(types);
  BtnSelectAll->setEnabled(types);
  BtnDeselectAll->setEnabled(types);
  UpdateTypeIndicator();
  const bool smaller = ChkSmallerThan->isChecked();
  RBAbsolute->setEnabled(smaller);
  RBPercent->setEnabled(smaller);
  const bool absolute = RBAbsolute->isChecked();
  EAbsolute->setEnabled(smaller && absolute);
  CBPercent->setEnabled(smaller && !absolute);
}

void TRenderingSettingsDlg::AbsoluteExit() {
  if (ReadDistance(EAbsolute) < 1e-6) ShowDistance(EAbsolute, 0.001);
}

void TRenderingSettingsDlg::AdjustListItemHeight() {
  if (!Read_Ini_Bool("Dialogs", "Adjust Item List Height", true)) return;
  const double dpi = logicalDpiY() > 0 ? logicalDpiY() : 96;
  const int extra = static_cast<int>(std::lround(Read_Ini_Integer("Dialogs", "Item List Height Adjustment", 0) * dpi / 96));
  const int text = TypeList->fontMetrics().height();
  for (int r = 0; r < TypeList->count(); ++r) TypeList->item(r)->setSizeHint(QSize(0, extra + text));
}

bool TRenderingSettingsDlg::OwnEvent(QWidget* target, QEvent* event) {
  if (event->type() != QEvent::MouseButtonRelease) return false;
  if (static_cast<QMouseEvent*>(event)->button() != Qt::RightButton) return false;
  for (QWidget* field : std::initializer_list<QWidget*>{ESmoothAngle, ESmoothDistance, EEnlarge, EFixedHeight,
                                                       EMaterial, EBackImage})
    if (target == field || field->isAncestorOf(target)) return true;
  return false;
}

void TRenderingSettingsDlg::showEvent(QShowEvent* event) {
  TConfirmCancelDialog::showEvent(event);
  LoadControls();
  shownOnce_ = true;
  AdjustListItemHeight();
}

TRenderingSettingsDlg& RenderingSettingsDialog() {
  if (!g_dialog) g_dialog = std::make_unique<TRenderingSettingsDlg>(nullptr);
  return *g_dialog;
}

void ShowRenderingSettings() { RenderingSettingsDialog().exec(); }

void ResetRenderingSettingsFirstShow() { g_firstShow = true; }

}  // namespace krvn
