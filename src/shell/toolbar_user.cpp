#include "shell/toolbar_user.h"

#include <QtCore/QProcess>
#include <QtGui/QAction>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLayout>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>

#include "commands/dialog_commands.h"
#include "commands/input_delivery.h"
#include "core/folders.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/settings.h"
#include "database/upcalls.h"
#include "layers_symbols/symbol_templates.h"
#include "platform/dialogs.h"
#include "platform/message_sink.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "platform/toolbar_icons.h"
#include "commands/shell_services.h"
#include "shell/symbol_browser_frame.h"
#include "shell/toolbar_file.h"
#include "shell/toolbar_messages.h"
#include "views3d/global_keys.h"
#include "dialogs/key_macros.h"

namespace krvn {

namespace {

TUserDefinedToolbar* g_context = nullptr;

// The pending-command key of the command loop. Toolbar files use it for
// every command they start; 6198 is the one the loop binds to the pending
// command (6200 to 6301 are main commands of their own there).
constexpr int32_t kKeyCommandPending = kKeyDialogCommand;
constexpr int32_t kCmdMacroStart = 116;
constexpr int32_t kCmdTemplate = 118;
constexpr int32_t kMsgCaptionFile = 6700;
constexpr int32_t kMsgMacroMissing = 5887;
constexpr int32_t kMsgMacroExt1 = 1153;
constexpr int32_t kMsgMacroExt2 = 4616;
// Larger files are not toolbar files.
constexpr int64_t kMaxToolbarFileBytes = int64_t{1} << 20;

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool SameText(const std::string& a, const std::string& b) { return Upper(a) == Upper(b); }

std::string BaseName(const std::string& fileName) {
  std::string name = fileName;
  if (const size_t slash = name.find_last_of("\\/"); slash != std::string::npos) name.erase(0, slash + 1);
  if (const size_t dot = name.rfind('.'); dot != std::string::npos) name.erase(dot);
  name.erase(0, name.find_first_not_of(' '));
  name.erase(name.find_last_not_of(' ') + 1);
  return name;
}

bool HasExtension(const std::string& name) {
  const size_t slash = name.find_last_of("\\/");
  const size_t dot = name.rfind('.');
  return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

bool IsAbsolute(const std::string& path) {
  return (path.size() >= 3 && path[1] == ':' && path[2] == '\\') || (!path.empty() && path[0] == '\\');
}

// Qt shows the button of a new action only when the toolbar is next laid
// out, through a chain of posted layout requests (the toolbar, the dock area
// that makes room for it, the toolbar again), and paints it on a later turn
// of the event loop still. A drawing's context toolbar loads in the turn
// that draws its first picture, and the open goes on after it, then a large
// drawing is listed in slices: the buttons came up to two seconds after the
// picture. The loaded toolbar is laid out and painted before the load
// returns instead.
class LayOutOnReturn {
 public:
  explicit LayOutOnReturn(QToolBar* bar) : bar_(bar) {}
  LayOutOnReturn(const LayOutOnReturn&) = delete;
  LayOutOnReturn& operator=(const LayOutOnReturn&) = delete;
  ~LayOutOnReturn() {
    if (!bar_ || !bar_->isVisible()) return;
    QLayout* own = bar_->layout();
    QWidget* holder = bar_->parentWidget();
    QLayout* dock = holder ? holder->layout() : nullptr;
    if (own) own->activate();
    // The dock area takes the toolbar's new length, which lays it out again
    // at its new size.
    if (dock) dock->activate();
    if (own) own->activate();
    // At once, as the panels repaint.
    bar_->repaint();
  }

 private:
  QToolBar* bar_;
};

void ErrorWithNumber(int32_t n, const std::string& tail) {
  if (MsgSuppressed()) return;
  platform::CurrentMessageSink().setPanelText(platform::Panel::Error, "  " + msg_get(n) + tail, n);
}

}  // namespace

// ---- the toolbar --------------------------------------------------------------------------------

TUserDefinedToolbar::TUserDefinedToolbar(QToolBar* toolbar, const std::string& defaultBase, const std::string& iniKey)
    : TUserImageList(toolbar, ToolbarIconSettings()), iniKey_(iniKey), context_(iniKey.empty()) {
  if (toolbar) baseCaption_ = platform::QStringToCp1252(toolbar->windowTitle());
  if (!iniKey_.empty())
    LoadFile(Read_Ini_String("KeyFile", iniKey_), false, defaultBase);
  else
    FillEmpty(0);
}

TUserDefinedToolbar::TUserDefinedToolbar(QToolBar* toolbar, AppendOnly)
    : TUserImageList(toolbar, ToolbarIconSettings()), noPlaceholder_(true) {
  if (toolbar) baseCaption_ = platform::QStringToCp1252(toolbar->windowTitle());
}

void TUserDefinedToolbar::CaptionRefresh() {
  baseCaption_ = platform::QStringToCp1252(Toolbar()->windowTitle());
  // The placeholder was made before the toolbar had its title: its hint
  // follows the title now.
  if (showsPlaceholder_) FillEmpty(0);
  if (!loaded_.empty() && loaded_ != "$$$")
    Toolbar()->setWindowTitle(platform::Cp1252ToQString(baseCaption_ + msg_get(kMsgCaptionFile) + loaded_));
}

void TUserDefinedToolbar::SelectFile(const std::string& fileName) {
  if (!iniKey_.empty()) Write_Ini_String("KeyFile", iniKey_, fileName);
  LoadFile(fileName, false, "");
}

void TUserDefinedToolbar::LoadFile(const std::string& fileName, bool append, const std::string& defaultBase) {
  const std::string name = BaseName(fileName);
  if (Toolbar()->isHidden() || SameText(name, loaded_) || keyqueue_haskeys()) return;
  const LayOutOnReturn layOut(Toolbar());
  loaded_ = name.empty() ? defaultBase : name;
  Toolbar()->setWindowTitle(platform::Cp1252ToQString(
      name.empty() ? baseCaption_ : baseCaption_ + msg_get(kMsgCaptionFile) + name));
  const std::string folder = ToolbarFolder();
  const std::string path = folder + loaded_ + ".KTB";
  const auto empty = [&] {
    if (noPlaceholder_) return;
    HideFrom(0);
    FillEmpty(0);
  };
  if (loaded_.empty()) return empty();
  const std::string keyPath = folder + loaded_ + ".KEY";
  // The older ".KEY" file written as ".KTB" text; lines that could not be
  // taken are reported, the others make the toolbar.
  const auto convertKey = [&] {
    std::string keyText;
    int32_t refused = 0;
    if (!platform::FileExists(keyPath) || !FileWritable(path, false) ||
        platform::ReadWholeFile(keyPath, keyText, kMaxToolbarFileBytes) != 0 ||
        platform::WriteWholeFile(path, KeyToKtb(keyText, &refused)) != 0)
      return false;
    if (refused > 0) ErrorWithNumber(kMsgToolbarFileDamaged, loaded_ + ".KEY");
    return true;
  };
  if (!platform::FileExists(path) && !convertKey()) return empty();
  std::string text;
  if (platform::ReadWholeFile(path, text, kMaxToolbarFileBytes) != 0) {
    ErrorWithNumber(kMsgToolbarFileDamaged, loaded_ + ".KTB");
    return empty();
  }
  KtbFile file = KtbParse(text);
  // A ".KTB" that is no text at all (an earlier conversion copied NUL bytes
  // into it) is made again from its ".KEY": kept, it would show no buttons
  // for ever, since the ".KEY" is converted only while no ".KTB" exists.
  if (file.notText && platform::FileExists(keyPath) && convertKey() &&
      platform::ReadWholeFile(path, text, kMaxToolbarFileBytes) == 0)
    file = KtbParse(text);
  if (file.damagedLine != 0) ErrorWithNumber(kMsgToolbarFileDamaged, loaded_ + ".KTB");
  const int first = append ? ItemCount() : 0;
  if (!append) {
    FreeItems();
    commands_.clear();
  }
  const KtbLayout layout = KtbBuild(file.sections, append, static_cast<int32_t>(commands_.size()));
  commands_.insert(commands_.end(), layout.commands.begin(), layout.commands.end());
  Show(layout, first);
}

void TUserDefinedToolbar::Show(const KtbLayout& layout, int firstIndex) {
  showsPlaceholder_ = false;
  int index = firstIndex;
  const Click click = [this](QAction* a) { ButtonClick(a); };
  for (const KtbItem& item : layout.items) {
    switch (item.kind) {
      case KtbItemKind::Separator: InsertSeparator(index++); break;
      case KtbItemKind::Button: AddButton(index++, item.command, click, item.icon, item.hint); break;
      case KtbItemKind::DropDown: {
        QAction* drop = AddDropDown(index, item.command, item.split ? click : Click(), item.icon, item.hint,
                                    item.split);
        for (const KtbItem& sub : item.list) {
          if (sub.kind == KtbItemKind::Separator) AddListSeparator(drop);
          else AddSubItem(index, item.command, click, sub.icon, sub.hint, sub.command);
        }
        ++index;
        break;
      }
    }
  }
  DropTrailingSeparator();
  HideFrom(index);
  if (index == 0) FillEmpty(0);
}

void TUserDefinedToolbar::FillEmpty(int count) {
  if (count != 0 || noPlaceholder_) return;
  FreeItems();
  HideFrom(0);
  const std::string caption = "  " + platform::QStringToCp1252(Toolbar()->windowTitle()) + "  ";
  showsPlaceholder_ = true;
  if (context_) {
    QAction* a = AddButton(0, 0, [this](QAction*) { ConfigureClick(); }, "KTB_Context", caption);
    // Upright, the caption beside the icon would widen the whole column it
    // shares with the pads; the caption stays as the hint.
    if (auto* b = qobject_cast<QToolButton*>(Toolbar()->widgetForAction(a))) {
      const auto styleFor = [b](Qt::Orientation o) {
        b->setToolButtonStyle(o == Qt::Vertical ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
      };
      styleFor(Toolbar()->orientation());
      QObject::connect(Toolbar(), &QToolBar::orientationChanged, b, styleFor);
    }
    return;
  }
  const std::vector<std::string> files = ListKeyFiles("");
  if (files.empty()) {
    QAction* a = AddButton(0, 0, nullptr, "Dummy", caption);
    a->setIcon(QIcon());
    if (auto* b = qobject_cast<QToolButton*>(Toolbar()->widgetForAction(a)))
      b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return;
  }
  // One drop-down offering every toolbar file: choosing one loads it here.
  showsPlaceholder_ = false;
  commands_.clear();
  commands_.push_back("E=");
  QAction* drop = AddDropDown(0, 0, nullptr, "", "", false);
  for (const std::string& f : files) {
    commands_.push_back("C=" + f);
    AddSubItem(0, 0, [this](QAction* a) { ButtonClick(a); }, "", f, static_cast<int32_t>(commands_.size()) - 1);
  }
  drop->setVisible(true);
}

void TUserDefinedToolbar::ConfigureClick() { context_toolbar_configure(); }

void TUserDefinedToolbar::RunProgram(const std::string& commandLine) {
  // A shared toolbar file is outside data: each program it names runs only
  // once the user has agreed to it, and the agreement is remembered.
  const char* const kSection = "Toolbar Programs";
  if (!Read_Ini_Bool(kSection, commandLine, false)) {
    if (platform::ShowMessageDialog(msg_get(kMsgRunProgramAsk) + commandLine, platform::kMtConfirmation,
                                    platform::kMbYesNo) != platform::kMrYes)
      return;
    Write_Ini_Bool(kSection, commandLine, true);
  }
  QStringList args = QProcess::splitCommand(platform::Cp1252ToQString(commandLine));
  if (args.isEmpty()) return;
  const QString program = args.takeFirst();
  QProcess::startDetached(program, args);  // a program that cannot start is ignored
}

void TUserDefinedToolbar::ButtonClick(QAction* item) {
  const int32_t tag = Tag(item);
  if (!IsDrawingWindowActive() || tag < 0 || tag >= static_cast<int32_t>(commands_.size())) return;
  const auto [letter, value] = KtbCommandSplit(commands_[static_cast<size_t>(tag)]);
  if (value.empty()) return;
  pending_cmd = 0;
  keyqueue_clear();
  const auto common = [] {
    CommandShell().DispatchKey(kKeyCommandPending);
    pending_cmd = 0;
  };
  switch (letter) {
    case 'A':
      if (GlobalEscapeLevel() < 2) {
        KeyMacroPlay(value);
        keyqueue_push(3);
      }
      common();
      return;
    case 'B':
      if (TFrameSymBrowse* b = SymBrowser()) b->OpenPath(value);
      return;
    case 'C': SelectFile(value); return;
    case 'K':
      keyqueue_push(static_cast<unsigned char>(value[0]));
      common();
      return;
    case 'L':
    case 'V': pending_cmd = static_cast<int32_t>(std::strtol(value.c_str(), nullptr, 10)); common(); return;
    case 'M': {
      std::string path = IsAbsolute(value) ? value : GetPathFolder(PATH_MACROS, false) + value;
      const std::string ext1 = msg_get(kMsgMacroExt1);
      const std::string ext2 = msg_get(kMsgMacroExt2);
      bool ok = false;
      if (HasExtension(path)) {
        const std::string ext = path.substr(path.rfind('.'));
        ok = (SameText(ext, ext1) || SameText(ext, ext2)) && platform::FileExists(path);
      } else if (platform::FileExists(path + ext1)) {
        path += ext1;
        ok = true;
      } else if (platform::FileExists(path + ext2)) {
        path += ext2;
        ok = true;
      }
      if (!ok) {
        platform::ShowMessageDialog("Macro: \"" + path + msg_get(kMsgMacroMissing), platform::kMtError,
                                    platform::kMbOK);
        return;
      }
      if (Macros().MacroRunning()) return;
      pending_cmd = kCmdMacroStart;
      pending_text = path;
      common();
      return;
    }
    case 'P': RunProgram(value); return;
    case 'T': {
      std::string path = IsAbsolute(value) ? value : GetPathFolder(INSTALL_DIR, false) + value;
      if (const size_t comma = path.find(','); comma != std::string::npos) {
        if (comma > 0 && path[comma - 1] == '\\') path.erase(comma, 1);
        else path[comma] = '\\';
      }
      const size_t slash = path.rfind('\\');
      if (const size_t dot = path.rfind('.'); dot != std::string::npos && (slash == std::string::npos || dot > slash))
        path.erase(dot);
      const std::string file = path + msg_get(kMsgTemplateExt);
      if (!platform::FileExists(file)) return;
      // The button's template becomes the current one; the command draws it.
      TemplateFileName = file;
      TemplatePath = file.substr(0, file.rfind('\\') + 1);
      pending_text = file;
      pending_cmd = kCmdTemplate;
      common();
      return;
    }
    default: return;
  }
}

TUserDefinedToolbar* ContextToolbar() { return g_context; }
void SetContextToolbar(TUserDefinedToolbar* toolbar) { g_context = toolbar; }

int32_t context_toolbar_set(int32_t number) {
  if (g_context) g_context->SetContextNumber(number);
  return number;
}

void context_toolbar_refresh() {
  if (!g_context) return;
  std::string file;
  const int32_t n = g_context->ContextNumber();
  const std::vector<std::string>& contexts = ContextList();
  if (n > 0 && static_cast<size_t>(n) <= contexts.size()) file = CstFileOfLine(contexts[static_cast<size_t>(n) - 1]);
  g_context->SelectFile(file);
}

}  // namespace krvn
