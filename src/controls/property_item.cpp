#include "controls/property_item.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QVBoxLayout>
#include <QEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListView>
#include <QStyle>
#include <charconv>
#include <cmath>
#include <cstring>

#include "core/angles.h"
#include "core/distances.h"
#include "core/drawing_state.h"
#include "core/folders.h"
#include "core/global_state.h"
#include "core/lgl_addr.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/short_strings.h"
#include "controls/file_name_input.h"
#include "controls/fill_dialog.h"
#include "controls/preview_open_dialog.h"
#include "database/upcalls.h"
#include "geometry/vectors.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "display/text_attr.h"

namespace krvn {

namespace {

template <typename T>
T Read(const void* p) {
  T v{};
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <typename T>
void Write(void* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

int16_t ValueSizeOf(uint8_t kind) {
  switch (kind) {
    case kPropBool:
    case kPropByte:
    case kPropWinLineStyle:
      return 1;
    case kPropDistance:
    case kPropReal:
    case kPropAngle:
    case kPropLayer:
    case kPropView:
      return 8;
    case kPropString:
      return 256;
    default:
      return 4;
  }
}

std::string Text(const QLineEdit* edit) { return edit->text().toLocal8Bit().toStdString(); }

// A whole number as typed: an optional sign and decimal digits, blanks
// around them allowed, within 32 bits. Anything else is no number.
bool ParseInt(const std::string& text, int32_t& value) {
  const std::string t = TrimBlanks(text);
  const char* b = t.data();
  const char* e = b + t.size();
  if (b != e && *b == '+') ++b;
  int32_t v = 0;
  const auto [end, ec] = std::from_chars(b, e, v);
  if (b == e || ec != std::errc() || end != e) return false;
  value = v;
  return true;
}

// A combo's current entry as a number: its item data when it carries one,
// else its index.
bool ComboNumber(const QComboBox* combo, int64_t& value) {
  const int i = combo->currentIndex();
  if (i < 0) return false;
  const QVariant d = combo->itemData(i);
  bool ok = false;
  value = d.isValid() ? d.toLongLong(&ok) : i;
  if (!d.isValid()) ok = true;
  return ok;
}

void StoreChoice(void* data, uint8_t valueType, int32_t v, bool& changed) {
  switch (valueType) {
    case 0: {
      const uint8_t nv = static_cast<uint8_t>(v);
      changed = Read<uint8_t>(data) != nv;
      Write(data, nv);
      break;
    }
    case 2: {
      const uint16_t nv = static_cast<uint16_t>(v);
      changed = Read<uint16_t>(data) != nv;
      Write(data, nv);
      break;
    }
    case 3: {
      const int16_t nv = static_cast<int16_t>(v);
      changed = Read<int16_t>(data) != nv;
      Write(data, nv);
      break;
    }
    default:
      changed = Read<int32_t>(data) != v;
      Write(data, v);
      break;
  }
}

// The text of a string row edited in a small modal window of one line:
// at most maxLength characters (255 at most), no returns and no tabs.
// False when the user cancelled.
bool EditShortText(QWidget* owner, int32_t maxLength, std::string& text) {
  QDialog dialog(owner);
  const std::string caption = msg_get(kMsgStringEditorCaption);
  dialog.setWindowTitle(QString::fromLocal8Bit(caption.data(), static_cast<qsizetype>(caption.size())));
  auto* layout = new QVBoxLayout(&dialog);
  auto* edit = new QLineEdit(&dialog);
  edit->setObjectName("TextEdit");
  const int32_t width = maxLength > 0 && maxLength < 255 ? maxLength : 255;
  edit->setMaxLength(width);
  edit->setText(QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size())));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(edit);
  layout->addWidget(buttons);
  if (dialog.exec() != QDialog::Accepted) return false;
  std::string typed = edit->text().toLocal8Bit().toStdString();
  std::erase_if(typed, [](char c) { return c == '\r' || c == '\n' || c == '\t'; });
  if (typed.size() > static_cast<size_t>(width)) typed.resize(static_cast<size_t>(width));
  text = typed;
  return true;
}

std::string g_arrowSymbol;
ArrowSymbolFileHandler g_arrowFileHandler;
TextStyleDialogHandler g_textStyleHandler;
FillDialogHandler g_fillHandler;
const GlobalResetRegistration kResetArrowSymbol([] { g_arrowSymbol.clear(); });

bool EqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AnsiUpper(a[i]) != AnsiUpper(b[i])) return false;
  return true;
}

// The name of a file without its folder and extension.
std::string BareName(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

// Asks for the file of an arrow symbol; true with its path.
bool AskArrowSymbolFile(QWidget* owner, std::string& fileName) {
  if (g_arrowFileHandler) return g_arrowFileHandler(fileName);
  const std::string chosen =
      Dialogs().PreviewOpenFile(owner, msg_get(kMsgArrowSymbolTitle),
                                platform::ToNativePath(GetPathFolder(kArrowSymbolFolderEntry, false)),
                                msg_get(kMsgArrowSymbolFilter));
  if (chosen.empty()) return false;
  fileName = platform::FromNativePath(chosen);
  return true;
}

// The text style dialog on a copy of the row's records; the copies come
// back on OK.
bool AskTextStyle(TextAttrRec& style, TTFFillRec& fill) {
  if (g_textStyleHandler) return g_textStyleHandler(style, fill);
  return Dialogs().EditTextStyle(style, fill);
}

// The fill dialog on a copy of the row's settings; the copy comes back on
// OK.
bool AskFill(FillSettings& settings) {
  if (g_fillHandler) return g_fillHandler(settings);
  return Dialogs().EditFill(settings);
}

// The properties window among the control's ancestors, null when the
// control is not one of its rows.
QObject* PropertiesForm(QObject* control) {
  for (QObject* o = control; o; o = o->parent())
    if (o->property(kPropertiesFormMark).toBool()) return o;
  return nullptr;
}

}  // namespace

const std::string& ArrowSymbolName() { return g_arrowSymbol; }
void SetArrowSymbolName(const std::string& name) { g_arrowSymbol = name; }
void SetArrowSymbolFileHandler(ArrowSymbolFileHandler handler) { g_arrowFileHandler = std::move(handler); }
void SetTextStyleDialogHandler(TextStyleDialogHandler handler) { g_textStyleHandler = std::move(handler); }
void SetFillDialogHandler(FillDialogHandler handler) { g_fillHandler = std::move(handler); }

int PropertiesDirtyEventType() {
  static const int type = QEvent::registerEventType();
  return type;
}

int PropertiesRefreshEventType() {
  static const int type = QEvent::registerEventType();
  return type;
}

TKRVNMenuItem::TKRVNMenuItem(TPropertyItemList* list, uint8_t kind, int32_t caption, void* data,
                             PropEnabledFn handler)
    : List(list), Caption(caption), Kind(kind), Data(data) {
  IsEnabled = handler ? std::move(handler) : PropEnabledFn([](TPropertyItemList&) { return true; });
  ValueSize = ValueSizeOf(kind);
  if (kind == kPropCaption13) {
    Value13 = data ? Read<int32_t>(data) : 0;
    Data = nullptr;
  } else if (kind == kPropCaption14) {
    Data = nullptr;
  }
  if (kind == kPropEntAction || kind == kPropButton) Action = [](TKRVNMenuItem&) {};
  if (list) list->items.emplace_back(this);
}

void TKRVNMenuItem::ApplyValue(QObject* sender) {
  bool changed = false;
  auto* edit = qobject_cast<QLineEdit*>(sender);
  auto* combo = qobject_cast<QComboBox*>(sender);
  auto* button = qobject_cast<QAbstractButton*>(sender);
  int64_t number = 0;
  switch (Kind) {
    case kPropBool:
      if (combo && Data && combo->currentIndex() >= 0) {
        const uint8_t nv = combo->currentIndex() == 0 ? 1 : 0;
        changed = (Read<uint8_t>(Data) != 0) != (nv != 0);
        Write(Data, nv);
      }
      break;
    case kPropByte:
    case kPropInt: {
      int32_t v = 0;
      if (!edit || !Data || !ParseInt(Text(edit), v)) break;
      if (Kind == kPropByte) {
        if (v < 0 || v > 255) break;
        changed = Read<uint8_t>(Data) != v;
        Write(Data, static_cast<uint8_t>(v));
      } else {
        changed = Read<int32_t>(Data) != v;
        Write(Data, v);
      }
      break;
    }
    case kPropDistance:
    case kPropReal: {
      double v = 0.0;
      if (!edit || !Data) break;
      const bool ok = Kind == kPropDistance ? todis(Text(edit), v) : !strtorl(Text(edit), v);
      if (!ok || !std::isfinite(v)) break;
      changed = std::fabs(v - Read<double>(Data)) >= 1e-20;
      Write(Data, v);
      break;
    }
    case kPropAngle: {
      double v = 0.0;
      if (!edit || !Data || !Str2Ang(Text(edit), false, v, false) || !std::isfinite(v)) break;
      if (SavevarAngleType() == kAngleDecimalDegrees) v = v * 3.14159265358979323846 / 180.0;
      TKRVNMenuItem* partner = Partner != 0 ? FindPropItem(List, Partner) : nullptr;
      if (partner && partner->Data) {
        const double other = Read<double>(partner->Data);
        double start = IsStart ? v : other;
        double end = IsStart ? other : v;
        fixangs(start, end);
        const double movedOther = IsStart ? end : start;
        v = IsStart ? start : end;
        if (movedOther != other) {
          changed = true;
          Write(partner->Data, movedOther);
        }
      } else {
        angnorm2pi(v);
      }
      if (v != Read<double>(Data)) changed = true;
      Write(Data, v);
      break;
    }
    case kPropChoice:
      if (combo && Data && combo->currentIndex() >= 0 &&
          combo->currentIndex() < static_cast<int>(Choices.size()))
        StoreChoice(Data, ValueType, Choices[static_cast<size_t>(combo->currentIndex())].Value, changed);
      break;
    case kPropLayer:
    case kPropView:
      if (combo && Data && ComboNumber(combo, number)) {
        const uint64_t bits = static_cast<uint64_t>(number);
        const lgl_addr nv{static_cast<int32_t>(bits >> 32), static_cast<int32_t>(bits & 0xffffffffu)};
        const lgl_addr old = Read<lgl_addr>(Data);
        changed = old.page != nv.page || old.offset != nv.offset;
        Write(Data, nv);
      }
      break;
    case kPropArrow: {
      // The symbol head asks for its symbol when it is chosen, and the row's
      // button asks again; refusing a newly chosen symbol head takes the
      // choice back.
      if (!Data) break;
      const int32_t old = Read<int32_t>(Data);
      int32_t nv = old;
      if (combo && ComboNumber(combo, number)) nv = static_cast<int32_t>(number);
      else if (!button) break;
      changed = nv != old;
      Write(Data, nv);
      if (button || (changed && nv == 5)) {
        std::string file;
        QWidget* owner = sender ? qobject_cast<QWidget*>(sender) : nullptr;
        if (AskArrowSymbolFile(owner ? owner->window() : nullptr, file)) {
          const std::string name = BareName(file);
          if (!changed) changed = !EqualNoCase(name, g_arrowSymbol);
          g_arrowSymbol = name;
        } else if (changed && nv == 5) {
          Write(Data, old);
          changed = false;
          if (combo) {
            const QSignalBlocker quiet(combo);
            combo->setCurrentIndex(combo->findData(old));
          }
        }
      }
      break;
    }
    case kPropTextStyle:
      if (button && Data && FillRecord) {
        TextAttrRec style;
        TTFFillRec fill;
        std::memcpy(&style, Data, sizeof style);
        std::memcpy(&fill, FillRecord, sizeof fill);
        const uint8_t textScale = style.textScale;
        const uint8_t paper = style.paperHeight;
        if (AskTextStyle(style, fill)) {
          // The dialog does not decide the scale dependency: the row of its
          // own does.
          style.textScale = textScale;
          style.paperHeight = paper;
          changed = std::memcmp(&style, Data, sizeof style) != 0 || std::memcmp(&fill, FillRecord, sizeof fill) != 0;
          std::memcpy(Data, &style, sizeof style);
          std::memcpy(FillRecord, &fill, sizeof fill);
        }
      }
      break;
    case kPropLineType:
    case kPropColour:
    case kPropSlopeForm:
      if (combo && Data && ComboNumber(combo, number)) {
        const int32_t nv = static_cast<int32_t>(number);
        changed = Read<int32_t>(Data) != nv;
        Write(Data, nv);
      }
      break;
    case kPropWinLineStyle:
      if (combo && Data && ComboNumber(combo, number) && number >= 0 && number <= 255) {
        const uint8_t nv = static_cast<uint8_t>(number);
        changed = Read<uint8_t>(Data) != nv;
        Write(Data, nv);
      }
      break;
    case kPropEntAction:
    case kPropButton:
      if (button) {
        if (Action) Action(*this);
        changed = true;
      }
      break;
    case kPropStringList:
      if (combo && OnSelect && combo->currentIndex() >= 0) {
        const int32_t i = combo->currentIndex();
        const std::string text = combo->itemText(i).toLocal8Bit().toStdString();
        if (NotifyFirst) {
          OnSelect(*List, i, text);
          changed = i != Index;
          Index = i;
        } else {
          // A choice that only steers other rows never marks the entity;
          // the rows it steers are shown again.
          Index = i;
          OnSelect(*List, i, text);
          if (QObject* form = PropertiesForm(combo))
            QCoreApplication::postEvent(form, new QEvent(static_cast<QEvent::Type>(PropertiesRefreshEventType())));
        }
      }
      break;
    case kPropString:
      if (button && Data) {
        const auto* bytes = static_cast<const uint8_t*>(Data);
        const std::string old(reinterpret_cast<const char*>(bytes + 1), bytes[0]);
        std::string text = old;
        if (EditShortText(button->window(), MaxLength, text) && text != old) {
          uint8_t stored[256] = {};
          stored[0] = static_cast<uint8_t>(text.size());
          std::memcpy(stored + 1, text.data(), text.size());
          // A short string of MaxLength characters: its length byte, the
          // characters and the unused rest cleared, so that equal texts
          // store equal bytes.
          const size_t width = MaxLength > 0 && MaxLength < 255 ? static_cast<size_t>(MaxLength) : 255;
          std::memcpy(Data, stored, width + 1);
          changed = true;
        }
      }
      break;
    case kPropBitmapFill:
      if (button && Data) {
        BitmapFillValue v;
        std::memcpy(&v, Data, sizeof v);
        FillSettings s = v.Settings;
        if (AskFill(s)) {
          v.Settings = s;
          changed = std::memcmp(&v, Data, sizeof v) != 0;
          std::memcpy(Data, &v, sizeof v);
        }
      }
      break;
    default:
      // Captions have no editor.
      break;
  }
  Changed = Changed || changed;
  if (OnChanged) OnChanged(*this);
  if (Changed) {
    if (QObject* form = sender ? PropertiesForm(sender) : nullptr) {
      QCoreApplication::postEvent(form, new QEvent(static_cast<QEvent::Type>(PropertiesDirtyEventType())));
      Changed = false;
    }
  }
}

void TKRVNMenuItem::DropDown(QComboBox* combo) {
  if (!combo) return;
  if (Kind == kPropStringList) Index = combo->currentIndex();
  const QFontMetrics fm(combo->font());
  int widest = 0;
  for (int i = 0; i < combo->count(); ++i) widest = std::max(widest, fm.horizontalAdvance(combo->itemText(i)));
  widest += 8;
  if (combo->count() > combo->maxVisibleItems()) widest += combo->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  if (widest > combo->width() && combo->view()) combo->view()->setMinimumWidth(widest);
}

// ---- creation ---------------------------------------------------------------------------

TKRVNMenuItem* AddPropItem(TPropertyItemList* list, uint8_t kind, int32_t caption, void* data,
                           PropEnabledFn handler) {
  return new TKRVNMenuItem(list, kind, caption, data, std::move(handler));
}

TKRVNMenuItem* AddPropItemNotify(TPropertyItemList* list, uint8_t kind, int32_t caption, void* data,
                                 PropItemFn onChanged, PropEnabledFn handler) {
  TKRVNMenuItem* item = AddPropItem(list, kind, caption, data, std::move(handler));
  item->OnChanged = std::move(onChanged);
  return item;
}

TKRVNMenuItem* AddBoolPropItem(TPropertyItemList* list, int32_t caption, void* data, int16_t trueText,
                               int16_t falseText, PropEnabledFn handler) {
  TKRVNMenuItem* item = AddPropItem(list, kPropBool, caption, data, std::move(handler));
  item->TrueText = trueText;
  item->FalseText = falseText;
  return item;
}

TKRVNMenuItem* AddAnglePropItem(TPropertyItemList* list, int32_t caption, void* data, uint8_t isStart,
                                int32_t partner, PropEnabledFn handler) {
  TKRVNMenuItem* item = AddPropItem(list, kPropAngle, caption, data, std::move(handler));
  item->IsStart = isStart;
  item->Partner = partner;
  return item;
}

TKRVNMenuItem* AddDropDownPropItem(TPropertyItemList* list, int32_t caption, void* data,
                                   const std::vector<std::string>& names, const std::vector<int32_t>& values,
                                   uint8_t valueType, PropEnabledFn handler) {
  if (names.size() != values.size()) {
    platform::ShowMessageDialog(kMsgDropDownMismatch, platform::kMtError, platform::kMbOK);
    return nullptr;
  }
  TKRVNMenuItem* item = AddPropItem(list, kPropChoice, caption, data, std::move(handler));
  for (size_t i = 0; i < names.size(); ++i) item->Choices.push_back({names[i], values[i]});
  item->ValueType = valueType;
  return item;
}

TKRVNMenuItem* AddStringListPropItem(TPropertyItemList* list, int32_t caption,
                                     const std::vector<std::string>& strings, const std::string& current,
                                     PropSelectFn onSelect, uint8_t notifyFirst, PropEnabledFn handler) {
  TKRVNMenuItem* item = AddPropItem(list, kPropStringList, caption, nullptr, std::move(handler));
  item->Strings = strings;
  item->Index = -1;
  for (size_t i = 0; i < strings.size(); ++i)
    if (strings[i] == current) {
      item->Index = static_cast<int32_t>(i);
      break;
    }
  item->OnSelect = std::move(onSelect);
  item->NotifyFirst = notifyFirst;
  return item;
}

TKRVNMenuItem* AddStringPropItem(TPropertyItemList* list, int32_t caption, int16_t buttonCaption, void* data,
                                 int32_t maxLength, PropEnabledFn handler) {
  TKRVNMenuItem* item = AddPropItem(list, kPropString, caption, data, std::move(handler));
  item->ButtonCaption = buttonCaption;
  item->MaxLength = maxLength;
  return item;
}

TKRVNMenuItem* AddTextStylePropItem(TPropertyItemList* list, int32_t caption, int16_t buttonCaption, void* data,
                                    void* fillRecord, PropEnabledFn handler) {
  TKRVNMenuItem* item = AddPropItem(list, kPropTextStyle, caption, data, std::move(handler));
  item->ButtonCaption = buttonCaption;
  item->FillRecord = fillRecord;
  return item;
}

TKRVNMenuItem* AddEntPropItem(TPropertyItemList* list, int32_t caption, int16_t buttonCaption, PropItemFn action,
                              PropEnabledFn handler) {
  TKRVNMenuItem* item = AddPropItem(list, kPropEntAction, caption, nullptr, std::move(handler));
  item->ButtonCaption = buttonCaption;
  if (action) item->Action = std::move(action);
  return item;
}

TKRVNMenuItem* AddEntButtonItem(TPropertyItemList* list, int32_t caption, int16_t buttonCaption, PropItemFn action,
                                PropEnabledFn handler) {
  TKRVNMenuItem* item = AddPropItem(list, kPropButton, caption, nullptr, std::move(handler));
  item->ButtonCaption = buttonCaption;
  if (action) item->Action = std::move(action);
  return item;
}

// ---- queries -------------------------------------------------------------------------------

std::string GetCaption(const TKRVNMenuItem& item) { return msg_get(item.Caption); }

bool IsItemEnabled(TKRVNMenuItem& item) {
  if (item.Caption == 0) return false;
  if (!item.IsEnabled || !item.List) return true;
  return item.IsEnabled(*item.List);
}

TKRVNMenuItem* FindPropItem(TPropertyItemList* list, int32_t caption) {
  if (!list) return nullptr;
  for (const auto& item : list->items)
    if (item->Caption == caption) return item.get();
  return nullptr;
}

QComboBox* FindItemCombo(const TKRVNMenuItem& item) {
  if (auto* c = qobject_cast<QComboBox*>(item.Editor)) return c;
  return qobject_cast<QComboBox*>(item.Button);
}

}  // namespace krvn
