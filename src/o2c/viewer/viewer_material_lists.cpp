// The object viewer's materials as a whole: the lists filled when an object
// loads, sending materials and textures to the player, the material list
// and its selection, press-and-hold highlight, names, Copy and Paste
// Material, the material schemes with their ".msc" files, the viewer's own
// undo and redo of material edits with Reset Last Material, and the
// filters and effects that change every material at once.
#include <QtCore/QFileInfo>
#include <QtGui/QAction>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QToolButton>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "core/folders.h"
#include "core/messages.h"
#include "core/short_strings.h"
#include "controls/name_entry_dialog.h"
#include "o2c/player/o2c_player.h"
#include "o2c/viewer/object_viewer.h"
#include "o2c/viewer/viewer_settings.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "platform/toolbar_image_list.h"
#include "controls/form_dpi.h"
#include "controls/message_dialogs.h"

namespace krvn {

namespace {

constexpr int32_t kMsgNoScheme = 6876;
constexpr int32_t kMsgSchemeStem = 6875;
constexpr int32_t kMsgSaveSchemeCaption = 6874;
constexpr int32_t kMsgAskSaveScheme = 6944;
constexpr int32_t kMsgDeleteScheme = 6946;
constexpr int32_t kMsgDeleteSchemeCaption = 6947;
constexpr int32_t kNameMaterial = 3, kNameSchemeSaveAs = 5, kNameSchemeRename = 6;
constexpr int32_t kSchemesPerColumn = 15;
constexpr size_t kRecBytes = sizeof(ViewerMaterialRec);
constexpr int32_t kSchemeCountMax = 65535;
constexpr int64_t kSchemeFileMax = 64 * 1024 * 1024;

QString Msg(int32_t n) { return platform::Cp1252ToQString(msg_get(n)); }

std::string FileNamePart(const std::string& path) {
  const size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}
std::string FolderPart(const std::string& path) {
  const size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}
std::string WithoutExtension(const std::string& name) {
  const size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// A texture entry of a scheme file names its file absolutely when it has a
// drive, a share or starts at the root.
bool AbsoluteEntry(const std::string& s) {
  return (s.size() >= 3 && s[1] == ':' && (s[2] == '\\' || s[2] == '/')) || s.rfind("\\\\", 0) == 0 ||
         (!s.empty() && (s[0] == '/' || s[0] == '\\'));
}

// Texture names are the player's (native) paths.
std::string NativeFolder(const std::string& programFolder) {
  std::string f = platform::ToNativePath(programFolder);
  if (!f.empty() && f.back() != '/') f += '/';
  return f;
}
std::string NativeJoin(const std::string& nativeFolder, const std::string& entry) {
  std::string e = entry;
  std::replace(e.begin(), e.end(), '\\', '/');
  return nativeFolder + e;
}
bool NativeFileExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

bool ParseInt(const std::string& text, int64_t& out) {
  const std::string t = TrimBlanks(text);
  if (t.empty()) return false;
  char* end = nullptr;
  const long long v = std::strtoll(t.c_str(), &end, 10);
  if (*end != '\0') return false;
  out = v;
  return true;
}
bool ParseReal(const std::string& text, double& out) {
  std::string t = TrimBlanks(text);
  std::replace(t.begin(), t.end(), ',', '.');
  if (t.empty()) return false;
  char* end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  if (*end != '\0' || !std::isfinite(v)) return false;
  out = v;
  return true;
}
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : line) {
    if (c == ' ' || c == '\t') {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}
std::string General(double v) { return ViewerRealText(v); }

}  // namespace

// ---- scheme file names --------------------------------------------------------------------

std::string SchemeFileName(const std::string& objectFile, const std::string& scheme) {
  return FolderPart(objectFile) + WithoutExtension(FileNamePart(objectFile)) + "." + scheme + ".msc";
}

std::string SchemeNameOfFile(const std::string& objectFile, const std::string& file) {
  const std::string base = AnsiUpperCase(WithoutExtension(FileNamePart(objectFile)));
  const std::string name = FileNamePart(file);
  if (AnsiUpperCase(name).rfind(base, 0) != 0) return std::string();
  const std::string rest = name.substr(base.size());
  if (rest.size() < 2 || rest[0] != '.') return std::string();
  const std::string tail = rest.substr(1);
  const size_t dot = tail.find_last_of('.');
  if (dot == std::string::npos || dot == 0 || !SameTextIgnoringCase(tail.substr(dot), ".msc")) return std::string();
  return tail.substr(0, dot);
}

// ---- the lists ----------------------------------------------------------------------------

ViewerMaterialRec TfObjViewer::MaterialAt(int32_t index) const {
  if (index < 0 || index >= static_cast<int32_t>(FMatList.size())) return ViewerMaterialRec{};
  return FMatList[static_cast<size_t>(index)].rec;
}

ViewerMaterialRec TfObjViewer::OriginalMaterial(int32_t index) const {
  if (index < 0 || index >= static_cast<int32_t>(FMatOrig.size())) return ViewerMaterialRec{};
  return FMatOrig[static_cast<size_t>(index)];
}

std::string TfObjViewer::MaterialName(int32_t index) const {
  if (index < 0 || index >= static_cast<int32_t>(FMatList.size())) return std::string();
  return FMatList[static_cast<size_t>(index)].name;
}

std::string TfObjViewer::CurMaterialName() const { return MaterialName(FCurMat); }

std::string TfObjViewer::TextureName(int32_t index) const {
  if (index < 0 || index >= static_cast<int32_t>(FTexList.size())) return std::string();
  return FTexList[static_cast<size_t>(index)];
}

void TfObjViewer::SendMaterial(int32_t index, const ViewerMaterialRec& r) {
  if (!FPlayer) return;
  FPlayer->ReplaceMaterial(index, static_cast<uint32_t>(r.diffuse), static_cast<uint32_t>(r.specular),
                           r.opacity >= 100 ? 0.0 : r.opacity / 100.0, r.diffuseCoef, r.ambientCoef, r.specularCoef,
                           r.flags);
}

void TfObjViewer::ApplyMaterial(bool reenable) {
  if (!FEditReady || FCurMat < 0 || FCurMat >= MaterialCount()) return;
  SendMaterial(FCurMat, CurMaterial());
  if (reenable) {
    if (FPlayer) FPlayer->EnableUpdate(true);
    FSchemeDirty = FObjectLoaded;
  }
}

void TfObjViewer::ApplyTexture(int32_t index, const std::string& file) {
  if (FPlayer) {
    FPlayer->ReplaceTexture(index, file);
    FPlayer->Refresh();
  }
  FSchemeDirty = FObjectLoaded;
}

void TfObjViewer::FillMaterialLists() {
  ClearMaterialLists();
  if (!FPlayer) return;
  const int32_t count = FPlayer->GetMaterialCount(), textures = FPlayer->GetTextureCount();
  int32_t next = 0;
  for (int32_t i = 0; i < count; ++i) {
    uint32_t diffuse = 0, specular = 0;
    double alpha = 1, dif = 0, amb = 0, spec = 0;
    int32_t flags = 0;
    FPlayer->GetMaterial(i, diffuse, specular, alpha, dif, amb, spec, flags);
    if (alpha == 0) alpha = 1;
    ViewerMaterialRec r;
    r.index = i;
    r.diffuse = static_cast<int32_t>(diffuse & 0xFFFFFF);
    r.specular = static_cast<int32_t>(specular & 0xFFFFFF);
    r.opacity = static_cast<int32_t>(std::lround(alpha * 100));
    r.flags = flags | (1 << kVmRefIdeal);
    r.diffuseCoef = static_cast<float>(dif);
    r.ambientCoef = static_cast<float>(amb);
    r.specularCoef = static_cast<float>(spec);
    r.texture = (r.flags & 1) && next < textures ? next++ : -1;
    FMatList.push_back({std::string(), r});
    FMatOrig.push_back(r);
    if (LBAvailMat) LBAvailMat->addItem(QString());
  }
  for (int32_t t = 0; t < textures; ++t) {
    FTexList.push_back(FPlayer->GetTexture(t));
    FTexOrig.push_back(FTexList.back());
  }
  FCurMat = -1;
  FEditReady = true;
  if (count > 0) LBAvailMatClick(0);
  FillSchemeMenu(FObjectFile);
  EnableMaterialEditing(true);
}

void TfObjViewer::ClearMaterialLists() {
  FMatList.clear();
  FMatOrig.clear();
  FTexList.clear();
  FTexOrig.clear();
  if (LBAvailMat) LBAvailMat->clear();
}

void TfObjViewer::RedrawMatItem(int32_t index) {
  if (!LBAvailMat || index < 0 || index >= LBAvailMat->count()) return;
  LBAvailMat->viewport()->update(LBAvailMat->visualItemRect(LBAvailMat->item(index)));
}

void TfObjViewer::DrawMatItem(QPainter& p, const QRect& rect, int32_t index, bool selected) {
  const QPalette pal = LBAvailMat->palette();
  p.fillRect(rect, selected ? pal.highlight() : pal.base());
  p.setPen(selected ? pal.highlightedText().color() : pal.text().color());
  const QRect r = rect.adjusted(1, 1, -1, -1);
  const QString number = QString::asprintf("%.4d", index + 1);
  p.drawText(r, Qt::AlignLeft | Qt::AlignTop, number);
  int x = r.left() + p.fontMetrics().horizontalAdvance(number) + 4;
  const ViewerMaterialRec m = MaterialAt(index);
  const QRect swatch(x, r.top(), r.height(), r.height());
  const uint32_t c = static_cast<uint32_t>(m.diffuse);
  p.fillRect(swatch, QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
  p.setPen(Qt::black);
  p.drawRect(swatch.adjusted(0, 0, -1, -1));
  x = swatch.right() + 3;
  const int glyph = r.height();
  if (m.texture != -1) {
    const QIcon icon = FUserImages->Icon(FUserImages->IconIndex("GlyphMaterial"));
    const QIcon::Mode mode = TextureName(m.texture).empty() ? QIcon::Disabled : QIcon::Normal;
    icon.paint(&p, QRect(x, r.top(), glyph, glyph), Qt::AlignCenter, mode);
  }
  x += glyph + 4;
  p.setPen(selected ? pal.highlightedText().color() : pal.text().color());
  p.drawText(QRect(x, r.top(), r.right() - x, r.height()), Qt::AlignLeft | Qt::AlignVCenter,
             platform::Cp1252ToQString(MaterialName(index)));
}

void TfObjViewer::LBAvailMatClick(int32_t index) {
  if (index < 0 || index >= MaterialCount()) return;
  if (LBAvailMat) {
    const QSignalBlocker block(LBAvailMat);
    LBAvailMat->setCurrentRow(index);
  }
  if (index == FCurMat) return;
  FCurMat = index;
  FResetMat = CurMaterial();
  FResetTexture = TextureName(FResetMat.texture);
  ShowMaterial();
}

void TfObjViewer::HighlightMaterial(int32_t index) {
  if (!FPlayer || index < 0 || index >= MaterialCount()) return;
  FSelMat = index;
  FSelHilite = true;
  const ViewerMaterialRec m = MaterialAt(index);
  FSelTexture = TextureName(m.texture);
  FPlayer->EnableUpdate(false);
  if (m.texture >= 0 && (m.flags & 1)) FPlayer->ReplaceTexture(m.texture, std::string());
  FPlayer->ReplaceMaterial(index, 0x007700, 0xFFFFFF, 0, 1.0, 1.0, 0.0, m.flags | 0x1C);
  FPlayer->EnableUpdate(true);
}

void TfObjViewer::EndHighlight() {
  if (FSelHilite && FSelMat != -1 && FPlayer) {
    FPlayer->EnableUpdate(false);
    const ViewerMaterialRec m = MaterialAt(FSelMat);
    if (m.texture >= 0 && (m.flags & 1)) FPlayer->ReplaceTexture(m.texture, FSelTexture);
    SendMaterial(FSelMat, m);
    FPlayer->EnableUpdate(true);
    FSelHilite = false;
  }
  UpdateViewStats();
  if (FPlayer && Checked("mAutoRaytrace")) FPlayer->OneTimeRaytrace();
}

void TfObjViewer::LBAvailMatMouseDown(Qt::MouseButton button, int32_t item) {
  FPickedMat = item;
  if (button == Qt::LeftButton) {
    if (Checked("BtnSelection") && item >= 0) HighlightMaterial(item);
  } else if (button == Qt::RightButton) {
    if (QMenu* m = Menu("pmMatEditTexture")) m->setEnabled(MaterialAt(item).texture != -1 && item >= 0);
  }
}

void TfObjViewer::LBAvailMatMouseUp(Qt::MouseButton button) {
  if (button == Qt::LeftButton) EndHighlight();
}

void TfObjViewer::mEditMatNameClick() {
  if (FCurMat < 0 || FCurMat >= MaterialCount()) return;
  std::string name = CurMaterialName();
  if (!GetName(kNameMaterial, std::vector<std::string>{}, name)) return;
  if (name != CurMaterialName()) {
    FMatList[static_cast<size_t>(FCurMat)].name = name;
    if (auto* l = Control<QLabel>("LblMaterialName")) {
      l->setText(platform::Cp1252ToQString(name));
      l->setToolTip(l->text());
    }
    RedrawMatItem(FCurMat);
    FSchemeDirty = FObjectLoaded;
  }
  if (LBAvailMat) LBAvailMat->setFocus();
}

void TfObjViewer::mClearMatNameClick() {
  if (FCurMat < 0 || FCurMat >= MaterialCount() || CurMaterialName().empty()) return;
  FMatList[static_cast<size_t>(FCurMat)].name.clear();
  if (auto* l = Control<QLabel>("LblMaterialName")) {
    l->clear();
    l->setToolTip(QString());
  }
  RedrawMatItem(FCurMat);
  FSchemeDirty = FObjectLoaded;
}

// ---- copy and paste -----------------------------------------------------------------------

void TfObjViewer::mCopyMaterialClick() {
  if (FCurMat < 0 || FCurMat >= MaterialCount()) return;
  const ViewerMaterialRec m = CurMaterial();
  FMatClip.rec = m;
  if (auto* e = Control<QLineEdit>("EditTexName")) FMatClip.paste.texture = platform::QStringToCp1252(e->text());
  const uint32_t f = static_cast<uint32_t>(m.flags);
  FMatClip.paste.selfLit = BitTest(f, kVmSelfLit);
  FMatClip.paste.backFace = BitTest(f, kVmBothFace);
  FMatClip.paste.texMask = BitTest(f, kVmMask);
  FMatClip.paste.texMix = BitTest(f, kVmMix);
  FMatClip.paste.texRefl = BitTest(f, kVmTexRefl);
  FMatClip.paste.refraction = m.flags & kVmRefractionMask;
  FClipValid = true;
  for (const char* n : {"BtnEditPaste", "mPasteMaterial"})
    if (QAction* a = Item(n)) a->setEnabled(true);
}

void TfObjViewer::mPasteMaterialClick() { PasteClip(true); }

bool TfObjViewer::ApplyToAll() const {
  auto* b = Control<QToolButton>("SBtnApplyToAll");
  return b && b->isChecked();
}

void TfObjViewer::SBtnApplyToAllClick() {
  // The button latches: the toggle of a checkable button is the latch.
}

// ---- editing on/off -----------------------------------------------------------------------

void TfObjViewer::EnableMaterialEditing(bool on) {
  FEditEnabled = on;
  for (const char* bar : {"TBEditMaterial", "TBMaterialColor"})
    if (auto* w = qobject_cast<QDockWidget*>(Bar(bar))) w->widget()->setEnabled(on);
  for (const char* n : {"BtnEditCopy", "BtnEditPaste", "BtnEditUndo", "BtnEditRedo", "BtnEditReset"})
    if (QAction* a = Item(n)) a->setEnabled(on);
  if (QMenu* edit = Menu("mEdit")) {
    edit->menuAction()->setEnabled(on);
    for (QAction* a : edit->actions()) a->setEnabled(on);
  }
  for (const char* n : {"TBItemM", "TBItemTx", "TBItemCP"})
    if (QAction* a = Item(n)) a->setEnabled(on);
  if (LBAvailMat) LBAvailMat->setContextMenuPolicy(on ? Qt::CustomContextMenu : Qt::NoContextMenu);
  if (QAction* a = Item("mSaveScheme")) a->setEnabled(on && FCurScheme != 0);
  if (QAction* a = Item("mSaveAsScheme")) a->setEnabled(FObjectLoaded);
  if (!on) PageButtonClick("TBItemMo");
  if (on) {
    for (const char* n : {"BtnEditPaste", "mPasteMaterial"})
      if (QAction* a = Item(n)) a->setEnabled(FClipValid);
    UpdateUndoButtons();
  }
}

// ---- schemes ------------------------------------------------------------------------------

std::string TfObjViewer::CurSchemeName() const {
  QMenu* m = Menu("mSchemes");
  if (!m || FCurScheme < 0 || FCurScheme >= m->actions().size()) return std::string();
  return platform::QStringToCp1252(m->actions().at(FCurScheme)->text());
}

QAction* TfObjViewer::SchemeItem(int32_t item) const {
  QMenu* m = Menu("mSchemes");
  if (!m || item < 0 || item >= m->actions().size()) return nullptr;
  return m->actions().at(item);
}

QAction* TfObjViewer::AddSchemeMenuItem(const std::string& name, const std::string& file, bool checked) {
  QMenu* m = Menu("mSchemes");
  auto* a = new QAction(platform::Cp1252ToQString(name), m);
  a->setCheckable(true);
  a->setChecked(checked);
  a->setToolTip(platform::Cp1252ToQString(file));
  a->setProperty("tag", file.empty() ? 0 : (FileNotWritable(file, false) ? 1 : 0));
  // A menu that holds a multiple of 15 starts a new column here; Qt lays
  // the columns out itself, the mark keeps where they break.
  if (!m->actions().empty() && m->actions().size() % kSchemesPerColumn == 0) a->setProperty("columnBreak", true);
  m->addAction(a);
  connect(a, &QAction::triggered, this, [this, a] {
    QMenu* menu = Menu("mSchemes");
    SelectScheme(static_cast<int32_t>(menu->actions().indexOf(a)));
  });
  return a;
}

void TfObjViewer::FillSchemeMenu(const std::string& objectFile) {
  QMenu* m = Menu("mSchemes");
  if (!m) return;
  for (QAction* a : m->actions()) {
    m->removeAction(a);
    a->deleteLater();
  }
  AddSchemeMenuItem(msg_get(kMsgNoScheme), std::string(), true);
  m->setEnabled(true);
  if (objectFile.empty()) return;
  std::vector<std::string> found;
  SearchFiles(FolderPart(objectFile), {".msc"}, found, false);
  std::sort(found.begin(), found.end());
  for (const std::string& f : found) {
    const std::string name = SchemeNameOfFile(objectFile, f);
    if (!name.empty()) AddSchemeMenuItem(name, FolderPart(objectFile) + FileNamePart(f), false);
  }
}

void TfObjViewer::ShowSchemeCaption() {
  const QString caption = platform::Cp1252ToQString(CurSchemeName());
  if (auto* l = Control<QLabel>("LblMatSchemeName")) l->setText(caption);
  if (QAction* save = Item("mSaveScheme")) save->setText(Msg(kMsgSaveSchemeCaption) + caption);
}

int TfObjViewer::AskSaveScheme(int32_t item, bool silent) {
  if (FMatList.empty() || !FSchemeDirty || !FObjectLoaded) return platform::kMrNo;
  QAction* a = SchemeItem(item);
  const std::string caption = a ? platform::QStringToCp1252(a->text()) : std::string();
  const int answer = platform::ShowMessageDialog(msg_get(kMsgAskSaveScheme) + " " + caption,
                                                 platform::kMtConfirmation, platform::kMbYesNoCancel);
  if (answer == platform::kMrCancel) return answer;
  if (answer == platform::kMrYes) {
    if (FCurScheme != 0 && a) WriteSchemeFile(platform::QStringToCp1252(a->toolTip()));
    else SaveSchemeAs(silent);
  }
  FSchemeDirty = false;
  return answer;
}

void TfObjViewer::SelectScheme(int32_t item) {
  QAction* chosen = SchemeItem(item);
  if (!chosen) return;
  if (AskSaveScheme(FCurScheme, false) == platform::kMrCancel) {
    chosen->setChecked(item == FCurScheme);
    return;
  }
  if (QAction* old = SchemeItem(FCurScheme)) old->setChecked(false);
  FCurScheme = item;
  chosen->setChecked(true);
  ShowSchemeCaption();
  ReadSchemeFile(platform::QStringToCp1252(chosen->toolTip()));
  EnableMaterialEditing(FObjectLoaded && chosen->property("tag").toInt() == 0);
  ClearUndo();
  if (FPlayer) {
    FPlayer->EnableUpdate(false);
    for (int32_t i = 0; i < MaterialCount(); ++i) SendMaterial(i, MaterialAt(i));
    for (int32_t t = 0; t < static_cast<int32_t>(FTexList.size()); ++t) FPlayer->ReplaceTexture(t, FTexList[static_cast<size_t>(t)]);
    FPlayer->EnableUpdate(true);
    FPlayer->Refresh();
  }
  ShowMaterial();
  FSchemeDirty = false;
  if (LBAvailMat) LBAvailMat->viewport()->update();
}

std::vector<std::string> TfObjViewer::SchemeNames() const {
  std::vector<std::string> names;
  if (QMenu* m = Menu("mSchemes"))
    for (int i = 1; i < m->actions().size(); ++i) names.push_back(platform::QStringToCp1252(m->actions().at(i)->text()));
  return names;
}

bool TfObjViewer::SaveSchemeAs(bool silent) {
  if (FObjectFile.empty()) return false;
  std::string stem = msg_get(kMsgSchemeStem);
  stem.erase(std::remove(stem.begin(), stem.end(), '&'), stem.end());
  stem = TrimBlanks(stem);
  int n = 1;
  while (platform::FileExists(SchemeFileName(FObjectFile, stem + std::to_string(n)))) ++n;
  std::string name = stem + std::to_string(n);
  if (!silent && !GetName(kNameSchemeSaveAs, SchemeNames(), name)) return false;
  const std::string file = SchemeFileName(FObjectFile, name);
  if (!WriteSchemeFile(file)) return false;
  if (QAction* old = SchemeItem(FCurScheme)) old->setChecked(false);
  AddSchemeMenuItem(name, file, true);
  FCurScheme = static_cast<int32_t>(Menu("mSchemes")->actions().size() - 1);
  ShowSchemeCaption();
  if (QAction* save = Item("mSaveScheme")) save->setEnabled(FEditEnabled);
  FSchemeDirty = false;
  return true;
}

void TfObjViewer::mSaveSchemeClick() {
  QAction* a = SchemeItem(FCurScheme);
  if (FCurScheme == 0 || !a) return;
  if (WriteSchemeFile(platform::QStringToCp1252(a->toolTip()))) FSchemeDirty = false;
}

void TfObjViewer::RenameScheme(int32_t item) {
  QAction* a = SchemeItem(item);
  if (item <= 0 || !a) return;
  std::string name = platform::QStringToCp1252(a->text());
  if (!GetName(kNameSchemeRename, SchemeNames(), name)) return;
  const std::string from = platform::QStringToCp1252(a->toolTip());
  const std::string to = SchemeFileName(FObjectFile, name);
  if (platform::RenameFile(from, to) != 0) return;
  a->setText(platform::Cp1252ToQString(name));
  a->setToolTip(platform::Cp1252ToQString(to));
  if (item == FCurScheme) ShowSchemeCaption();
}

void TfObjViewer::DeleteScheme(int32_t item) {
  QAction* a = SchemeItem(item);
  if (item <= 0 || !a) return;
  (void)kMsgDeleteSchemeCaption;
  if (platform::ShowMessageDialog(msg_get(kMsgDeleteScheme) + " " + platform::QStringToCp1252(a->text()),
                                  platform::kMtConfirmation, platform::kMbYesNo) != platform::kMrYes)
    return;
  if (platform::DeleteFile(platform::QStringToCp1252(a->toolTip())) != 0) return;
  const std::string current = CurSchemeName();
  const bool wasCurrent = item == FCurScheme;
  FillSchemeMenu(FObjectFile);
  int32_t found = -1;
  if (!wasCurrent) {
    QMenu* m = Menu("mSchemes");
    for (int i = 0; i < m->actions().size(); ++i)
      if (SameTextIgnoringCase(platform::QStringToCp1252(m->actions().at(i)->text()), current)) found = i;
  }
  if (QAction* none = SchemeItem(0)) none->setChecked(found <= 0);
  if (found >= 0) {
    FCurScheme = found;
    if (QAction* c = SchemeItem(found)) c->setChecked(true);
    ShowSchemeCaption();
  } else {
    FCurScheme = 0;
    FSchemeDirty = false;
    SelectScheme(0);
  }
}

void TfObjViewer::ToggleSchemeLock(int32_t item) {
  QAction* a = SchemeItem(item);
  if (item <= 0 || !a) return;
  if (item == FCurScheme && AskSaveScheme(item, false) == platform::kMrCancel) return;
  const std::string file = platform::QStringToCp1252(a->toolTip());
  const bool locked = a->property("tag").toInt() == 1;
  std::error_code ec;
  namespace fs = std::filesystem;
  const fs::perms write = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  fs::permissions(platform::ToNativePath(file), locked ? fs::perms::owner_write : write,
                  locked ? fs::perm_options::add : fs::perm_options::remove, ec);
  const bool now = FileNotWritable(file, false);
  if (now != locked) {
    a->setProperty("tag", now ? 1 : 0);
    if (item == FCurScheme) EnableMaterialEditing(!now);
  }
}

bool TfObjViewer::WriteSchemeFile(const std::string& file) const {
  if (FileNamePart(file).empty()) return false;
  const std::string programFolder = NativeFolder(ProgramFolder());
  std::string out = "Counts\r\n" + std::to_string(FTexList.size()) + "\r\n" + std::to_string(FMatList.size()) +
                    "\r\nTextures\r\n";
  for (size_t t = 0; t < FTexList.size(); ++t) {
    const std::string cur = TrimBlanks(FTexList[t]);
    std::string line;
    if (cur.empty()) line = "";
    else if (t < FTexOrig.size() && SameTextIgnoringCase(cur, FTexOrig[t])) line = "*";
    else if (AnsiUpperCase(cur).rfind(AnsiUpperCase(programFolder), 0) == 0) line = cur.substr(programFolder.size());
    else line = cur;
    out += line + "\r\n";
  }
  out += "Materials\r\n";
  for (const MatItem& m : FMatList) {
    const ViewerMaterialRec r = m.rec;
    // Coefficients as the record holds them, with "." whatever the locale.
    out += std::to_string(r.diffuse) + " " + std::to_string(r.specular) + " " + std::to_string(r.opacity) + " " +
           General(r.diffuseCoef) + " " + General(r.ambientCoef) + " " + General(r.specularCoef) + " " +
           std::to_string(r.flags) + "\r\n";
  }
  out += "Material Names\r\n";
  for (const MatItem& m : FMatList) out += m.name + "\r\n";
  return platform::WriteWholeFile(file, out) == 0;
}

void TfObjViewer::ReadSchemeFile(const std::string& file) {
  // 1. The object as loaded.
  for (size_t i = 0; i < FMatList.size(); ++i) {
    FMatList[i].rec = i < FMatOrig.size() ? FMatOrig[i] : ViewerMaterialRec{};
    FMatList[i].name.clear();
  }
  for (size_t t = 0; t < FTexList.size(); ++t) FTexList[t] = t < FTexOrig.size() ? FTexOrig[t] : std::string();
  // 2.
  if (FileNamePart(file).empty() || FileNamePart(file) == msg_get(kMsgNoScheme)) return;
  std::string text;
  if (platform::ReadWholeFile(file, text, kSchemeFileMax) != 0) return;
  std::vector<std::string> lines;
  {
    std::string cur;
    for (size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      if (c == '\r' || c == '\n') {
        lines.push_back(TrimBlanks(cur));
        cur.clear();
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      } else {
        cur += c;
      }
    }
    if (!cur.empty()) lines.push_back(TrimBlanks(cur));
  }
  size_t at = 0;
  auto next = [&](std::string& line) {
    if (at >= lines.size()) return false;
    line = lines[at++];
    return true;
  };
  std::string line;
  // 3. The counts.
  int64_t t64 = 0, m64 = 0;
  if (!next(line) || !SameTextIgnoringCase(line, "Counts")) return;
  if (!next(line) || !ParseInt(line, t64)) return;
  if (!next(line) || !ParseInt(line, m64)) return;
  const int64_t textures = std::clamp<int64_t>(t64, 0, kSchemeCountMax);
  const int64_t materials = std::clamp<int64_t>(m64, 0, kSchemeCountMax);
  if (materials != static_cast<int64_t>(FMatList.size()) && textures != static_cast<int64_t>(FTexList.size())) return;
  // 4. Textures; lines beyond the object's slots have no target and are skipped.
  if (!next(line) || !SameTextIgnoringCase(line, "Textures")) return;
  const std::string programFolder = NativeFolder(ProgramFolder());
  const std::string alternate = NativeFolder(GlobalIni().AlternateTexturePath());
  const std::string schemeFolder = NativeFolder(FolderPart(file));
  for (int64_t t = 0; t < textures; ++t) {
    if (!next(line)) return;
    if (t >= static_cast<int64_t>(FTexList.size())) continue;
    std::string& slot = FTexList[static_cast<size_t>(t)];
    if (line.empty()) {
      slot.clear();
    } else if (line == "*") {
      slot = FTexOrig[static_cast<size_t>(t)];
    } else {
      const bool absolute = AbsoluteEntry(line);
      std::string path = absolute ? (line[0] == '/' ? line : platform::ToNativePath(line)) : NativeJoin(programFolder, line);
      if (!NativeFileExists(path)) {
        const std::string name = FileNamePart(line);
        std::vector<std::string> candidates;
        if (!absolute) candidates.push_back(NativeJoin(alternate, line));
        candidates.push_back(NativeJoin(alternate, name));
        candidates.push_back(NativeJoin(schemeFolder, name));
        for (const std::string& c : candidates)
          if (NativeFileExists(c)) {
            path = c;
            break;
          }
      }
      slot = path;
    }
  }
  // 5. Materials.
  if (!next(line) || !SameTextIgnoringCase(line, "Materials")) return;
  for (int64_t m = 0; m < materials; ++m) {
    if (!next(line)) return;
    if (m >= MaterialCount()) continue;
    ViewerMaterialRec& r = FMatList[static_cast<size_t>(m)].rec;
    const std::vector<std::string> f = Words(line);
    auto field = [&f](size_t i) { return i < f.size() ? f[i] : std::string(); };
    int64_t v = 0;
    double d = 0;
    r.diffuse = ParseInt(field(0), v) ? static_cast<int32_t>(std::clamp<int64_t>(v, 0, 0xFFFFFF)) : 0;
    r.specular = ParseInt(field(1), v) ? static_cast<int32_t>(std::clamp<int64_t>(v, 0, 0xFFFFFF)) : 0;
    r.opacity = ParseInt(field(2), v) ? static_cast<int32_t>(std::clamp<int64_t>(v, 0, 100)) : 100;
    // Coefficients are fractions: a missing one takes the material default.
    r.diffuseCoef = static_cast<float>(ParseReal(field(3), d) ? std::clamp(d, 0.0, 1.0) : 0.4);
    r.ambientCoef = static_cast<float>(ParseReal(field(4), d) ? std::clamp(d, 0.0, 1.0) : 0.5);
    r.specularCoef = static_cast<float>(ParseReal(field(5), d) ? std::clamp(d, 0.0, 1.0) : 0.1);
    r.flags = ParseInt(field(6), v) ? static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)) : 0;
  }
  // 6. Names.
  if (!next(line) || !SameTextIgnoringCase(line, "Material Names")) return;
  for (int64_t m = 0; m < materials; ++m) {
    if (!next(line)) return;
    if (m < MaterialCount()) FMatList[static_cast<size_t>(m)].name = line;
  }
}

// ---- undo, redo, reset --------------------------------------------------------------------

bool TfObjViewer::PushUndoEntry(std::vector<std::string>& list, bool withTexture) {
  if (!FEditReady || FCurMat < 0 || FCurMat >= MaterialCount()) return false;
  ViewerMaterialRec& cur = FMatList[static_cast<size_t>(FCurMat)].rec;
  cur.index = FCurMat;
  const ViewerMaterialRec r = cur;
  std::string entry = "*M*";
  entry.append(reinterpret_cast<const char*>(&r), kRecBytes);
  if (withTexture && r.texture != -1) entry += "*T*" + std::to_string(r.texture) + "*" + TextureName(r.texture);
  list.push_back(entry);
  return true;
}

void TfObjViewer::NoteUndo(bool withTexture) {
  if (FEditEnabled && PushUndoEntry(FUndoList, withTexture)) FRedoList.clear();
  UpdateUndoButtons();
}

void TfObjViewer::RestoreUndoEntry(const std::string& entry) {
  if (entry.size() < 3 + kRecBytes || entry.compare(0, 3, "*M*") != 0) return;
  ViewerMaterialRec r;
  std::memcpy(&r, entry.data() + 3, kRecBytes);
  if (r.index < 0 || r.index >= MaterialCount()) return;
  FCurMat = r.index;
  FMatList[static_cast<size_t>(r.index)].rec = r;
  const std::string rest = entry.substr(3 + kRecBytes);
  if (rest.compare(0, 3, "*T*") == 0) {
    const size_t star = rest.find('*', 3);
    int64_t index = -1;
    if (star != std::string::npos && ParseInt(rest.substr(3, star - 3), index) && index >= 0 &&
        index < static_cast<int64_t>(FTexList.size())) {
      const std::string name = rest.substr(star + 1);
      FTexList[static_cast<size_t>(index)] = name;
      ApplyTexture(static_cast<int32_t>(index), name);
    }
  }
  ShowMaterial();
  ApplyMaterial(true);
}

void TfObjViewer::SelectListItemOnly(int32_t index) {
  if (!LBAvailMat || index < 0 || index >= LBAvailMat->count()) return;
  const QSignalBlocker block(LBAvailMat);
  LBAvailMat->setCurrentRow(index);
  RedrawMatItem(index);
}

void TfObjViewer::mUndoClick() {
  if (FEditEnabled && !FUndoList.empty()) {
    PushUndoEntry(FRedoList, true);
    const std::string entry = FUndoList.back();
    FUndoList.pop_back();
    RestoreUndoEntry(entry);
    SelectListItemOnly(FCurMat);
  }
  UpdateUndoButtons();
}

void TfObjViewer::mRedoClick() {
  if (FEditEnabled && !FRedoList.empty()) {
    PushUndoEntry(FUndoList, true);
    const std::string entry = FRedoList.back();
    FRedoList.pop_back();
    RestoreUndoEntry(entry);
    SelectListItemOnly(FCurMat);
  }
  UpdateUndoButtons();
}

void TfObjViewer::mResetObjectClick() {
  QAction* item = Item("mResetObject");
  if (static_cast<int32_t>(FUndoList.size()) <= FUndoBase || (item && !item->isEnabled())) return;
  if (FCurMat < 0 || FCurMat >= MaterialCount()) return;
  PushUndoEntry(FRedoList, true);
  for (int32_t i = static_cast<int32_t>(FUndoList.size()) - 1; i >= FUndoBase; --i) {
    FRedoList.push_back(FUndoList[static_cast<size_t>(i)]);
    FUndoList.erase(FUndoList.begin() + i);
  }
  FRedoList.pop_back();
  FMatList[static_cast<size_t>(FCurMat)].rec = FResetMat;
  if (FResetMat.texture != -1)
    if (auto* e = Control<QLineEdit>("EditTexName")) e->setText(platform::Cp1252ToQString(FResetTexture));
  ApplyMaterial(true);
  ShowMaterial();
  SelectListItemOnly(FCurMat);
  UpdateUndoButtons();
}

void TfObjViewer::UpdateUndoButtons() {
  for (const char* n : {"mUndo", "BtnEditUndo"})
    if (QAction* a = Item(n)) a->setEnabled(!FUndoList.empty() && FEditEnabled);
  for (const char* n : {"mRedo", "BtnEditRedo"})
    if (QAction* a = Item(n)) a->setEnabled(!FRedoList.empty() && FEditEnabled);
  UpdateResetButton();
}

void TfObjViewer::UpdateResetButton() {
  for (const char* n : {"mResetObject", "BtnEditReset"})
    if (QAction* a = Item(n)) a->setEnabled(static_cast<int32_t>(FUndoList.size()) > FUndoBase);
}

void TfObjViewer::ClearUndo() {
  FUndoList.clear();
  FRedoList.clear();
  FUndoBase = 0;
  UpdateUndoButtons();
}

// ---- filters that set material parameters --------------------------------------------------

void TfObjViewer::EditEveryMaterial(const std::function<void(ViewerMaterialRec&)>& change) {
  if (FPlayer) FPlayer->EnableUpdate(true);
  for (int32_t i = 0; i < MaterialCount(); ++i) {
    change(FMatList[static_cast<size_t>(i)].rec);
    SendMaterial(i, MaterialAt(i));
  }
  AfterEveryMaterial();
}

void TfObjViewer::AfterEveryMaterial() {
  if (FPlayer) FPlayer->Refresh();
  ShowMaterial();
  QApplication::processEvents();
  if (LBAvailMat) LBAvailMat->viewport()->update();
}

void TfObjViewer::mFilterTransparentClick() {
  EditEveryMaterial([](ViewerMaterialRec& r) {
    r.opacity = 10;
    r.specularCoef = 0.1f;
    r.flags = (r.flags | (1 << kVmBothFace)) & ~(1 << kVmRefIdeal);
    r.flags = (r.flags & ~kVmRefractionMask) | (9 << 10);
  });
}
void TfObjViewer::mFilterBrightClick() {
  EditEveryMaterial([](ViewerMaterialRec& r) { r.diffuseCoef = r.ambientCoef = 0.8f; });
}
void TfObjViewer::mFilterDarkClick() {
  EditEveryMaterial([](ViewerMaterialRec& r) { r.diffuseCoef = r.ambientCoef = 0.3f; });
}
void TfObjViewer::mFilterMetalClick() {
  EditEveryMaterial([](ViewerMaterialRec& r) { r.flags |= 1 << kVmTexRefl; });
}
void TfObjViewer::mFilterLitClick() {
  EditEveryMaterial([](ViewerMaterialRec& r) { r.flags |= 1 << kVmSelfLit; });
}
void TfObjViewer::mFilterMixClick() {
  const int32_t awareness = DpiSetAwareness(0);
  const QColor chosen = QColorDialog::getColor(Qt::black, this);
  DpiSetAwareness(awareness);
  if (!chosen.isValid()) return;
  MixWith(static_cast<uint32_t>(chosen.red() | (chosen.green() << 8) | (chosen.blue() << 16)));
}

void TfObjViewer::MixWith(uint32_t colour) {
  auto mean = [colour](int32_t old) {
    const uint32_t o = static_cast<uint32_t>(old);
    uint32_t out = 0;
    for (int s = 0; s < 24; s += 8) out |= ((((o >> s) & 0xFF) + ((colour >> s) & 0xFF)) / 2) << s;
    return static_cast<int32_t>(out);
  };
  EditEveryMaterial([&mean](ViewerMaterialRec& r) {
    r.diffuse = mean(r.diffuse);
    r.specular = mean(r.specular);
    r.flags |= 1 << kVmMix;
  });
}

void TfObjViewer::mFilterNoneClick() {
  if (FPlayer) {
    FPlayer->EnableUpdate(true);
    FPlayer->SetBackColor(FOrigBackColor);
    FPlayer->SetBackPictureURL(FOrigBackPicture);
  }
  for (int32_t i = 0; i < MaterialCount(); ++i) {
    FMatList[static_cast<size_t>(i)].rec = OriginalMaterial(i);
    SendMaterial(i, MaterialAt(i));
  }
  {
    const platform::BusyCursor busy;
    for (size_t t = 0; t < FTexList.size(); ++t) {
      FTexList[t] = FTexOrig[t];
      if (FPlayer) FPlayer->ReplaceTexture(static_cast<int32_t>(t), FTexList[t]);
    }
  }
  AfterEveryMaterial();
}

void TfObjViewer::pmMatFilterNoneClick() {
  const int32_t index = LBAvailMat ? LBAvailMat->currentRow() : FCurMat;
  if (index < 0 || index >= MaterialCount()) return;
  if (FPlayer) FPlayer->EnableUpdate(true);
  FMatList[static_cast<size_t>(index)].rec = OriginalMaterial(index);
  SendMaterial(index, MaterialAt(index));
  const int32_t t = CurMaterial().texture;
  if (t >= 0 && t < static_cast<int32_t>(FTexList.size())) {
    const platform::BusyCursor busy;
    FTexList[static_cast<size_t>(t)] = FTexOrig[static_cast<size_t>(t)];
    if (auto* e = Control<QLineEdit>("EditTexName")) {
      const bool ready = FEditReady;
      FEditReady = false;
      e->setText(platform::Cp1252ToQString(FTexList[static_cast<size_t>(t)]));
      FEditReady = ready;
    }
    ApplyTexture(t, FTexList[static_cast<size_t>(t)]);
  }
  AfterEveryMaterial();
}

// ---- image filters ------------------------------------------------------------------------

bool TfObjViewer::AskFilterValue(const ViewerFilterRow& row, int32_t& value) {
  const std::string title = row.titleMsg == -1 ? "Bleed Value" : msg_get(row.titleMsg);
  const std::string prompt = row.titleMsg == -1 ? "Please enter bleed value (-255 - 255)" : msg_get(row.promptMsg);
  for (;;) {
    std::string answer;
    const int32_t awareness = DpiSetAwareness(0);
    const bool ok = InputQueryDialog(title, prompt, answer);
    DpiSetAwareness(awareness);
    if (!ok || TrimBlanks(answer).empty()) return false;
    int64_t v = 0;
    if (ParseInt(answer, v) && v >= row.lo && v <= row.hi) {
      value = static_cast<int32_t>(v);
      return true;
    }
  }
}

std::string TfObjViewer::FilterImage(const std::string& file, const std::string& key, int32_t textureIndex,
                                     bool& refused) {
  const ViewerFilterRow* row = FindViewerFilter(key);
  if (!row || row->suffixMsg == 0) return std::string();
  int32_t value = 0;
  if (key == "Text") {
    if (FFilterText.empty()) {
      std::string text;
      do {
        if (!InputQueryDialog(msg_get(row->titleMsg), msg_get(row->promptMsg), text)) {
          refused = true;
          return std::string();
        }
      } while (TrimBlanks(text).empty());
      FFilterText = text.substr(0, 255);
    }
  } else if (row->titleMsg != 0) {
    auto it = FFilterAnswers.find(key);
    if (it == FFilterAnswers.end()) {
      if (!AskFilterValue(*row, value)) {
        refused = true;
        return std::string();
      }
      FFilterAnswers[key] = value;
    } else {
      value = it->second;
    }
  }
  std::string folder = platform::ToNativePath(GetPathFolder(PATH_TEMP, true));
  const std::string out = FilterImageFile(file, key, value, FFilterText, 0xFFFFFF, folder);
  if (!out.empty() && textureIndex >= 0 && textureIndex < static_cast<int32_t>(FTexList.size())) {
    FTexList[static_cast<size_t>(textureIndex)] = out;
    if (FPlayer) FPlayer->ReplaceTexture(textureIndex, out);
  }
  return out;
}

void TfObjViewer::FilterObjectClick(QAction* item) {
  if (!item || !FPlayer) return;
  const std::string key = ViewerFilterKey(platform::QStringToCp1252(item->objectName()));
  const ViewerFilterRow* row = FindViewerFilter(key);
  if (!row) return;
  FFilterAnswers.clear();
  FFilterText.clear();
  FPlayer->EnableUpdate(true);
  FPlayer->SetBackColor(FilterColour(key, FPlayer->BackColor()));
  const std::string picture = FPlayer->BackPictureURL();
  bool refused = false;
  if (!picture.empty()) {
    const platform::BusyCursor busy;
    const std::string out = FilterImage(picture, key, -1, refused);
    if (!out.empty()) FPlayer->SetBackPictureURL(out);
  }
  if (row->scope == 0 || row->scope == 2) {
    for (int32_t i = 0; i < MaterialCount(); ++i) {
      ViewerMaterialRec& r = FMatList[static_cast<size_t>(i)].rec;
      r.diffuse = static_cast<int32_t>(FilterColour(key, static_cast<uint32_t>(r.diffuse)));
      r.specular = static_cast<int32_t>(FilterColour(key, static_cast<uint32_t>(r.specular)));
      r.flags &= ~(1 << kVmMix);
      SendMaterial(i, MaterialAt(i));
    }
  }
  if (!refused && (row->scope == 1 || row->scope == 2)) {
    const platform::BusyCursor busy;
    for (size_t t = 0; t < FTexList.size(); ++t) {
      if (FTexList[t].empty()) continue;
      if (FilterImage(FTexList[t], key, static_cast<int32_t>(t), refused).empty() || refused) break;
    }
  }
  AfterEveryMaterial();
}

void TfObjViewer::FilterMaterialClick(QAction* item) {
  if (!item || FCurMat < 0 || FCurMat >= MaterialCount()) return;
  const std::string key = ViewerFilterKey(platform::QStringToCp1252(item->objectName()));
  const ViewerFilterRow* row = FindViewerFilter(key);
  if (!row) return;
  FFilterAnswers.clear();
  FFilterText.clear();
  if (row->scope == 0 || row->scope == 2) {
    ViewerMaterialRec& r = FMatList[static_cast<size_t>(FCurMat)].rec;
    r.diffuse = static_cast<int32_t>(FilterColour(key, static_cast<uint32_t>(r.diffuse)));
    r.specular = static_cast<int32_t>(FilterColour(key, static_cast<uint32_t>(r.specular)));
    r.flags &= ~(1 << kVmMix);
    SendMaterial(FCurMat, CurMaterial());
  }
  const int32_t t = CurMaterial().texture;
  if ((row->scope == 1 || row->scope == 2) && t >= 0 && !TextureName(t).empty()) {
    std::string out;
    {
      const platform::BusyCursor busy;
      bool refused = false;
      out = FilterImage(TextureName(t), key, t, refused);
    }
    if (!out.empty()) {
      if (auto* e = Control<QLineEdit>("EditTexName")) {
        const bool ready = FEditReady;
        FEditReady = false;
        e->setText(platform::Cp1252ToQString(out));
        FEditReady = ready;
      }
      ApplyTexture(t, out);
    }
  }
  ShowMaterial();
  RedrawMatItem(FCurMat);
}

}  // namespace krvn
