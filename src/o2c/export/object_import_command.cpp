#include "o2c/export/object_import_command.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "commands/active_drawing.h"
#include "commands/command_state.h"
#include "commands/state_machine.h"
#include "core/folders.h"
#include "core/messages.h"
#include "controls/file_name_input.h"
#include "controls/file_select_dialogs.h"
#include "controls/folder_browser.h"
#include "exchange/mesh/stl_file.h"
#include "exchange/sketchup/skp_import_bridge.h"
#include "o2c/export/file_preview_frame.h"
#include "o2c/export/object_import.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "database/upcalls.h"

namespace krvn {

namespace {

QString Msg(int32_t n) { return platform::Cp1252ToQString(msg_get(n)); }

std::string ShortText(const uint8_t* s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

}  // namespace

// ---- the texture options ---------------------------------------------------------------

TFrTextureOptions::TFrTextureOptions(QWidget* parent) : QFrame(parent) {
  setObjectName("FrTextureOptions");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setSpacing(4);
  ChkTextures = new QCheckBox(Msg(kMsgTextureExtract), this);
  ChkTextures->setObjectName("ChkTextures");
  ChkTexOverwrite = new QCheckBox(Msg(kMsgTextureOverwrite), this);
  ChkTexOverwrite->setObjectName("ChkTexOverwrite");
  auto* row = new QHBoxLayout;
  SBFolder = new QToolButton(this);
  SBFolder->setObjectName("SBFolder");
  SBFolder->setText("...");
  SBFolder->setToolTip(Msg(kMsgTextureFolderHint));
  LblPath = new QLabel(this);
  LblPath->setObjectName("LblPath");
  row->addWidget(SBFolder);
  row->addWidget(LblPath, 1);
  ChkFrontOverBack = new QCheckBox(Msg(kMsgTextureFrontOverBack), this);
  ChkFrontOverBack->setObjectName("ChkFrontOverBack");
  layout->addWidget(ChkTextures);
  layout->addWidget(ChkTexOverwrite);
  layout->addLayout(row);
  layout->addWidget(ChkFrontOverBack);
  QObject::connect(ChkTextures, &QCheckBox::clicked, this, [this] { ChkTexturesClick(); });
  QObject::connect(ChkFrontOverBack, &QCheckBox::clicked, this, [this] { ChkFrontOverBackClick(); });
  QObject::connect(SBFolder, &QToolButton::clicked, this, [this] { SBFolderClick(); });
  adjustSize();
}

void TFrTextureOptions::ShowFrontOverBack(bool show) {
  ChkFrontOverBack->setVisible(show);
  // The frame ends 2 pixels below the box, or where the box starts.
  auto* column = static_cast<QVBoxLayout*>(layout());
  int top = column->contentsMargins().top();
  for (int i = 0; i + 1 < column->count(); ++i) top += column->itemAt(i)->sizeHint().height() + column->spacing();
  setFixedHeight(show ? top + ChkFrontOverBack->sizeHint().height() + 2 : top);
}

void TFrTextureOptions::SetFrom(const SkpImportSettings& settings) {
  ChkFrontOverBack->setChecked(settings.frontOverBack != 0);
  ChkTextures->setChecked(settings.extractTextures != 0);
  ChkTexOverwrite->setChecked(settings.overwriteTextures != 0);
  LblPath->setText(platform::Cp1252ToQString(std::string(settings.texturePath, strnlen(settings.texturePath, 256))));
  // The enable rule without saving: nothing was changed yet.
  const bool on = ChkTextures->isChecked();
  ChkTexOverwrite->setEnabled(on);
  SBFolder->setEnabled(on);
  LblPath->setEnabled(on);
}

void TFrTextureOptions::GetInto(SkpImportSettings& settings) const {
  settings = SkpImportSettings{};
  const std::string folder = platform::QStringToCp1252(LblPath->text());
  std::memcpy(settings.texturePath, folder.data(), std::min<size_t>(folder.size(), 255));
  settings.extractTextures = ChkTextures->isChecked() ? 1 : 0;
  settings.overwriteTextures = ChkTexOverwrite->isChecked() ? 1 : 0;
  settings.frontOverBack = ChkFrontOverBack->isChecked() ? 1 : 0;
}

void TFrTextureOptions::ChkTexturesClick() {
  const bool on = ChkTextures->isChecked();
  ChkTexOverwrite->setEnabled(on);
  SBFolder->setEnabled(on);
  LblPath->setEnabled(on);
  if (parentWidget() && mode_ != 0) {
    SkpImportSettings settings;
    GetInto(settings);
    SkpImportOptionsSave(mode_, settings);
    if (OnSettingsChanged) OnSettingsChanged();
  }
}

void TFrTextureOptions::ChkFrontOverBackClick() { ChkTexturesClick(); }

void TFrTextureOptions::SBFolderClick() {
  std::string folder = platform::QStringToCp1252(LblPath->text());
  if (BrowseForFolder(msg_get(kMsgTextureFolderTitle), msg_get(kMsgTextureFolderTitle), folder))
    LblPath->setText(platform::Cp1252ToQString(folder));
}

// ---- the dialog --------------------------------------------------------------------------

bool ObjectImportFileDialog(std::string& fileName, size_t maxLength, SkpImportSettings& settings,
                            int32_t titleMessage, int32_t filterMessage, int32_t folderEntry) {
  SkpImportOptions(folderEntry, settings);
  bool ok = false;
  std::string chosen;
  {
    // The frames outlive the dialog, which gives them back when it goes.
    auto frames = std::make_unique<QFrame>();
    TFrameFileDialog dialog(Shell().MainWidget());
    dialog.setWindowTitle(Msg(titleMessage));
    dialog.setNameFilters(NameFilters(msg_get(filterMessage)));
    const std::string folder = GetPathFolder(folderEntry, false);
    if (!folder.empty()) dialog.setDirectory(QString::fromStdString(platform::ToNativePath(folder)));
    frames->setObjectName("ImportFrames");
    auto* column = new QVBoxLayout(frames.get());
    column->setContentsMargins(0, 0, 0, 0);
    auto* preview = new TFrFilePreview(frames.get());
    column->addWidget(preview);
    auto* textures = new TFrTextureOptions(frames.get());
    column->addWidget(textures);
    dialog.OnFileSelected = [preview](QObject*, const std::string& file) { preview->ShowFilePreview(file); };
    column->addStretch(1);
    textures->SetMode(folderEntry);
    textures->ShowFrontOverBack(folderEntry == PATH_SKETCHUP);
    textures->SetFrom(settings);
    textures->OnSettingsChanged = [&dialog] { dialog.RefreshSelection(); };
    frames->adjustSize();
    dialog.SetFrame(frames.get(), 1);
    if (dialog.Execute()) {
      chosen = CurrentDialogFile(dialog);
      textures->GetInto(settings);
      ok = !chosen.empty();
    }
  }
  if (!ok) return false;
  fileName = chosen.substr(0, maxLength);
  SetPathFolder(fileName, folderEntry, false);
  SkpImportOptionsSave(folderEntry, settings);
  SetPathFolder(std::string(settings.texturePath, strnlen(settings.texturePath, 256)), PATH_O2C_TEX, true);
  return true;
}

// ---- menu 5016 ---------------------------------------------------------------------------

namespace {

enum : int32_t { kDone = 0, kPlace = 1, kStlFile = 3 };

// Action 0: the file of the kind chosen and imported; the next state.
int32_t Begin(ObjectImportState& r) {
  SkpImportSettings settings;
  std::string file;
  switch (r.kind) {
    case kImportStl: return kStlFile;
    case kImportScene:
    case kImport3ds: {
      const bool scene = r.kind == kImportScene;
      if (!ObjectImportFileDialog(file, 255, settings, scene ? kMsgImportSceneTitle : kMsgImport3dsTitle,
                                  scene ? kMsgImportSceneFilter : kMsgImport3dsFilter, PATH_O2C))
        return kDone;
      bool scratch = false;
      if (!ImportO2cSymbol(file, settings, r.symbol, scratch)) return kDone;
      break;
    }
    case kImportSketchUp:
    case kImportSketchUpAtReference:
      if (!ObjectImportFileDialog(file, 255, settings, kMsgImportSkpTitle, kMsgImportSkpFilter, PATH_SKETCHUP))
        return kDone;
      if (!SkpImportFile(file, settings, r.symbol)) return kDone;
      break;
    default: return kDone;
  }
  std::snprintf(r.fileName, sizeof r.fileName, "%s", file.c_str());
  return kPlace;
}

// The file-name input returned: an existing file is imported.
int32_t StlChosen(ObjectImportState& r) {
  if (r.file.ResultKind != 0) return kDone;
  const std::string file = ShortText(r.path);
  // The entry remembers the folder taken, as the import's other inputs do.
  if (!file.empty()) SetPathFolder(file, PATH_O2C, false);
  // A name that is no readable file is the import's to report.
  if (file.empty() || !StlImportCommand(file, r.symbol)) return kDone;
  std::snprintf(r.fileName, sizeof r.fileName, "%s", file.c_str());
  // A model keeps the coordinates of the file, often far from its origin:
  // it is placed by the middle of its plan at its lowest point, so that it
  // lands where the user clicks.
  const point lo = r.symbol.extmin, hi = r.symbol.extmax;
  r.reference = point{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, lo.z};
  return kPlace;
}

}  // namespace

int32_t ObjectImportMenu(int32_t /*menu*/, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(ObjectImportState));
    return kResultDone;
  }
  ObjectImportState& r = *static_cast<ObjectImportState*>(*record);
  if (action == kActionEnter) {
    std::memset(static_cast<void*>(&r), 0, sizeof r);
    const auto* kind = args && *args ? static_cast<const uint8_t*>(*args) : nullptr;
    r.kind = kind ? *kind : uint8_t{kImportStl};
    r.state = Begin(r);
  } else if (action == kActionCancel) {
    r.state = kDone;
  } else if (r.state == kStlFile) {
    r.state = StlChosen(r);
  } else {
    r.state = kDone;
  }
  int32_t next = kResultDone;
  switch (r.state) {
    case kStlFile:
      // The file is read, not written: the dialog opens.
      SetFileDialogMode(1);
      if (r.folder[0] == 0) {
        const std::string start = FileDialogStartFolder(PATH_O2C);
        const size_t n = std::min<size_t>(start.size(), 255);
        r.folder[0] = static_cast<uint8_t>(n);
        std::memcpy(r.folder + 1, start.data(), n);
      }
      callgetflname1_255(r.name, r.folder, msg_get(kMsgImportStlFilter), kMsgImportStlTitle, r.path, 1, 0, 0, &r.file,
                         &next);
      return next;
    case kPlace:
      menuSymPlace(&r.symbol, r.reference, &r.place, &next);
      return next;
    default: return kResultDone;
  }
}

void RegisterObjectImportState() { RegisterStateProc(kMenuObjectImport, &ObjectImportMenu); }

}  // namespace krvn
