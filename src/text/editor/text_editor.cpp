#include "text/editor/text_editor.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include <QtGui/QKeyEvent>
#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>
#include <QtGui/QTextCharFormat>
#include <QtGui/QTextCursor>
#include <QtCore/QSignalBlocker>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include "core/distances.h"
#include "core/messages.h"
#include "core/palette.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "display/drawing_surface.h"
#include "platform/dialogs.h"
#include "platform/qt_colour.h"
#include "platform/qt_text.h"
#include "controls/form_dpi.h"
#include "text/choosers/font_sample_delegate.h"
#include "text/editor/code_text.h"
#include "fonts/font_cache.h"
#include "fonts/font_name_lists.h"
#include "text/paragraph/para_text.h"
#include "text/paragraph/spell_check.h"
#include "fonts/default_fonts.h"
#include "display/text_attr.h"

namespace krvn {

namespace {

constexpr int32_t kMsgTooLow = 4713;
constexpr int32_t kMsgTooHigh = 4714;
constexpr const char* kZoomSection = "Text Editor";
constexpr const char* kZoomKey = "Current Zoom";

QString Msg(int32_t n) { return platform::Cp1252ToQString(msg_get(n)); }

template <typename W>
W* Named(W* w, const char* name) {
  w->setObjectName(name);
  return w;
}

// The buttons show their letter in the style they set: a font scales with
// the screen's DPI by itself, where pictures would need one per scale.
QToolButton* StyleButton(QWidget* parent, const char* name, const char* text, int32_t hint, int bit) {
  auto* b = Named(new QToolButton(parent), name);
  b->setText(text);
  QFont f = b->font();
  f.setBold(bit == 1);
  f.setItalic(bit == 2);
  f.setUnderline(bit == 4);
  f.setOverline(bit == 8);
  b->setFont(f);
  b->setCheckable(true);
  b->setToolTip(Msg(hint));
  return b;
}

bool ReadHeight(const std::string& text, double& v) {
  if (text.empty()) return false;
  return todis(text, v) && std::isfinite(v);
}

}  // namespace

TfTextEditor::TfTextEditor(QWidget* parent) : QDialog(parent) {
  setObjectName("fTextEditor");
  setToolTip(Msg(4811));
  auto* layout = new QVBoxLayout(this);
  Panel1 = Named(new QWidget(this), "Panel1");
  auto* bar = new QHBoxLayout(Panel1);
  bar->setContentsMargins(0, 0, 0, 0);
  BtnBold = StyleButton(Panel1, "BtnBold", "B", 4681, 1);
  BtnItalic = StyleButton(Panel1, "BtnItalic", "I", 4682, 2);
  BtnUnderline = StyleButton(Panel1, "BtnUnderline", "U", 4683, 4);
  BtnOverline = StyleButton(Panel1, "BtnOverline", "O", 4684, 8);
  CBFontHeight = Named(new QComboBox(Panel1), "CBFontHeight");
  CBFontHeight->setEditable(true);
  CBFontHeight->setToolTip(Msg(4692));
  CBFontName = Named(new QComboBox(Panel1), "CBFontName");
  CBFontName->setEditable(true);
  CBFontName->setToolTip(Msg(4693));
  fontList_ = new FontSampleDelegate(CBFontName);
  CBFontName->setItemDelegate(fontList_);
  CBAlignment = Named(new QComboBox(Panel1), "CBAlignment");
  for (int32_t m : {4686, 4687, 4688}) CBAlignment->addItem(Msg(m));
  CBAlignment->setToolTip(Msg(4691));
  BtnColor = Named(new QPushButton(Panel1), "BtnColor");
  BtnColor->setToolTip(Msg(4685));
  BtnColor->setFixedWidth(28);
  for (QWidget* w : std::initializer_list<QWidget*>{BtnBold, BtnItalic, BtnUnderline, BtnOverline, CBFontHeight,
                                                    CBFontName, CBAlignment, BtnColor})
    bar->addWidget(w);
  bar->addStretch();
  layout->addWidget(Panel1);

  Editor = Named(new TKVJvRichEdit(this), "Editor");
  Editor->OnPasteEvent = [this](int start, int end) { EditorPasteEvent(start, end); };
  Editor->setAcceptRichText(false);
  Editor->installEventFilter(this);
  layout->addWidget(Editor, 1);

  auto* bottom = new QHBoxLayout;
  ZoomLabel = Named(new QLabel(Msg(5659), this), "ZoomLabel");
  CurrentZoom = Named(new QSlider(Qt::Horizontal, this), "CurrentZoom");
  CurrentZoom->setRange(25, 400);
  AllCapsChk = Named(new QCheckBox(Msg(5692), this), "AllCapsChk");
  BtnFormat = Named(new QPushButton(Msg(4678), this), "BtnFormat");
  auto* menu = new QMenu(BtnFormat);
  menu->addAction(Msg(4680), this, [this] { ShowRaw(false); })->setObjectName("mFormatCurrent");
  menu->addAction(Msg(4679), this, [this] { ShowRaw(true); })->setObjectName("mFormatOriginal");
  BtnFormat->setMenu(menu);
  BtnOk = Named(new QPushButton(Msg(3728), this), "BtnOk");
  BtnCancel = Named(new QPushButton(Msg(3729), this), "BtnCancel");
  BtnSpellCheck = Named(new QPushButton(Msg(4733), this), "BtnSpellCheck");
  BtnSpellCheck->hide();
  connect(BtnSpellCheck, &QPushButton::clicked, this, [this] { SpellCheck(); });
  for (QWidget* w : std::initializer_list<QWidget*>{ZoomLabel, CurrentZoom, AllCapsChk}) bottom->addWidget(w);
  bottom->addStretch();
  for (QWidget* w : std::initializer_list<QWidget*>{BtnFormat, BtnOk, BtnCancel, BtnSpellCheck}) bottom->addWidget(w);
  layout->addLayout(bottom);

  connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(Editor, &QTextEdit::textChanged, this, [this] {
    UpdateOk();
    // The string editor keeps one line: lines are joined as they come.
    if (!WantReturns && !busy_ && Editor->document()->blockCount() > 1) {
      busy_ = true;
      QTextCursor c = Editor->textCursor();
      const int pos = c.position();
      const QString joined = QString::fromStdString(StringEditorText(Editor->toPlainText()));
      Editor->setPlainText(joined);
      c = Editor->textCursor();
      c.setPosition(std::min(pos, static_cast<int>(joined.size())));
      Editor->setTextCursor(c);
      busy_ = false;
    }
  });
  connect(Editor, &QTextEdit::cursorPositionChanged, this, [this] { EditorSelectionChange(); });
  connect(BtnBold, &QToolButton::clicked, this, [this](bool on) { ApplyStyle(1, on); });
  connect(BtnItalic, &QToolButton::clicked, this, [this](bool on) { ApplyStyle(2, on); });
  connect(BtnUnderline, &QToolButton::clicked, this, [this](bool on) { ApplyStyle(4, on); });
  connect(BtnOverline, &QToolButton::clicked, this, [this](bool on) { ApplyStyle(8, on); });
  connect(CBFontHeight->lineEdit(), &QLineEdit::editingFinished, this,
          [this] { ApplyHeightText(platform::QStringToCp1252(CBFontHeight->currentText())); });
  connect(CBFontHeight, qOverload<int>(&QComboBox::activated), this,
          [this](int) { ApplyHeightText(platform::QStringToCp1252(CBFontHeight->currentText())); });
  connect(CBFontName, qOverload<int>(&QComboBox::activated), this, [this](int) { ApplyFont(CBFontName->currentText()); });
  connect(CBAlignment, qOverload<int>(&QComboBox::activated), this, [this](int i) { ApplyAlignment(i); });
  connect(BtnColor, &QPushButton::clicked, this, [this] { PickColour(); });
  connect(AllCapsChk, &QCheckBox::toggled, this, [](bool on) { SetTextAllCaps(on); });
  connect(CurrentZoom, &QSlider::valueChanged, this, [this](int z) { SetZoom(z); });
  // A click on the zoom's label sets it back to 100 %.
  ZoomLabel->installEventFilter(this);
  dpi_ = std::make_unique<FormDpi>();
  RestoreDialogPlacement(this, *dpi_, "fTalvex", 1, false);
  FormDpiAfterConstruction(this, *dpi_, parent, false);
}

TfTextEditor::~TfTextEditor() = default;

void TKVJvRichEdit::insertFromMimeData(const QMimeData* source) {
  const int start = textCursor().selectionStart();
  QTextEdit::insertFromMimeData(source);
  if (OnPasteEvent) OnPasteEvent(start, textCursor().position());
}

void TfTextEditor::EditorPasteEvent(int start, int end) {
  if (plain_ || raw_ || busy_ || end <= start) return;
  busy_ = true;
  struct Piece {
    int start, end;
    QTextCharFormat format;
  };
  std::vector<Piece> pieces;
  QTextDocument* doc = Editor->document();
  for (QTextBlock block = doc->findBlock(start); block.isValid() && block.position() < end; block = block.next())
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment frag = it.fragment();
      if (!frag.isValid()) continue;
      const int a = std::max(start, frag.position()), b = std::min(end, frag.position() + frag.length());
      if (a < b) pieces.push_back(Piece{a, b, frag.charFormat()});
    }
  // Each colour is looked up once; the text shows what it will draw with.
  std::map<QRgb, QColor> palette;
  const QString defaultFace = platform::Cp1252ToQString(DefaultFonts.trueTypeFont);
  doc->setUndoRedoEnabled(false);
  QTextCursor c(doc);
  for (const Piece& p : pieces) {
    QTextCharFormat f;
    const QColor colour = p.format.foreground().style() == Qt::NoBrush ? QColor(Qt::black) : p.format.foreground().color();
    auto known = palette.find(colour.rgb());
    if (known == palette.end()) {
      const uint32_t rgb = ClrDisplayRGB(ColorToPaletteIndex(
          static_cast<uint32_t>(colour.red() | (colour.green() << 8) | (colour.blue() << 16)), false));
      known = palette.emplace(colour.rgb(), platform::ToQColor(rgb)).first;
    }
    f.setForeground(known->second);
    const QStringList families = p.format.fontFamilies().toStringList();
    const QString face = families.isEmpty() ? p.format.font().family() : families.front();
    if (CBFontName->findText(face, Qt::MatchFixedString) < 0) f.setFontFamilies({defaultFace});
    c.setPosition(p.start);
    c.setPosition(p.end, QTextCursor::KeepAnchor);
    c.mergeCharFormat(f);
  }
  doc->setUndoRedoEnabled(true);
  busy_ = false;
  EditorSelectionChange();
}

void TfTextEditor::showEvent(QShowEvent* event) {
  // Where the user left it, or centred on its owner the first time.
  FormDpiAfterConstruction(this, *dpi_, parentWidget(), true);
  QDialog::showEvent(event);
  // Opened to check the spelling: the check starts by itself.
  if (mode_ == kSpellEditorMode) QTimer::singleShot(0, this, [this] { SpellCheck(); });
}

void TfTextEditor::SpellCheck() {
  TKRVNSpeller& sp = TKRVNSpeller::Get();
  if (!sp.Available()) return;
  SpellCheckSession session(sp.Engine(), platform::QStringToCp1252(Editor->toPlainText()));
  if (!RunSpellDialog(session)) return;
  QTextCursor c(Editor->document());
  c.beginEditBlock();
  for (const SpellCheckSession::Edit& e : session.Edits()) {
    c.setPosition(e.start);
    c.setPosition(e.start + e.length, QTextCursor::KeepAnchor);
    c.insertText(platform::Cp1252ToQString(e.with));
  }
  c.endEditBlock();
}

void TfTextEditor::Prepare(uint8_t colour, int32_t caption, uint8_t mode, bool plain, const std::string& text,
                           const std::string& fontName, double baseHeight) {
  setWindowTitle(Msg(caption));
  colour_ = colour;
  mode_ = mode;
  plain_ = plain;
  raw_ = false;
  fontName_ = fontName;
  h0_ = baseHeight > 0 && std::isfinite(baseHeight) ? baseHeight : 1.0;
  original_ = text;
  background_ = window_background() & 0xffffff;
  Panel1->setVisible(!plain);
  BtnFormat->setVisible(false);
  BtnSpellCheck->setVisible(TKRVNSpeller::Get().Available());
  {
    // The content is loaded at the zoom the user left.
    const QSignalBlocker quiet(CurrentZoom);
    CurrentZoom->setValue(std::clamp(Read_Ini_Integer(kZoomSection, kZoomKey, 100), 25, 400));
  }
  zoom_ = CurrentZoom->value();
  AllCapsChk->setChecked(TextAllCaps());
  CBFontName->clear();
  for (uint8_t kind : {kFontKindTrueType, kFontKindVector})
    for (const std::string& name : LoadableFontNames(kind)) {
      CBFontName->addItem(platform::Cp1252ToQString(name));
      CBFontName->setItemData(CBFontName->count() - 1, kind, FontSampleDelegate::kKindRole);
    }
  fontList_->FitColumns(CBFontName);
  busy_ = true;
  if (mode == 1) {
    busy_ = false;
    ShowRaw(true);
  } else if (plain) {
    Editor->setAcceptRichText(false);
    QFont f(platform::Cp1252ToQString(FontKnown(LoadableFontNames(kFontKindTrueType), fontName) ? fontName
                                                                                               : DefaultFonts.trueTypeFont));
    f.setPixelSize(16);
    ShowEditorFont(f);
    // The stored code string shows as its characters.
    QTextDocument doc;
    LoadCodeString(doc, text, CodeTextBase{fontName, h0_, colour, background_});
    Editor->setPlainText(doc.toPlainText());
  } else {
    Editor->setAcceptRichText(true);
    ShowDefaultSize();
    LoadCodeString(*Editor->document(), text, Base());
  }
  busy_ = false;
  UpdateOk();
  EditorSelectionChange();
}

std::string TfTextEditor::Result() const {
  if (!WantReturns) return StringEditorText(Editor->toPlainText());
  if (raw_) return RawToCode(Editor->toPlainText());
  if (plain_) return PlainToCode(Editor->toPlainText());
  return DocumentToCode(*Editor->document(), Base());
}

CodeTextBase TfTextEditor::Base() const { return CodeTextBase{fontName_, h0_, colour_, background_, zoom_}; }

void TfTextEditor::ShowDefaultSize() {
  // Characters typed where no format was loaded stand for the base height.
  QFont f = Editor->document()->defaultFont();
  f.setPixelSize(ZoomedPixels(16, zoom_));
  Editor->document()->setDefaultFont(f);
}

void TfTextEditor::ShowEditorFont(const QFont& unzoomed) {
  unzoomedFont_ = unzoomed;
  QFont f = unzoomed;
  if (f.pixelSize() > 0) f.setPixelSize(ZoomedPixels(f.pixelSize(), zoom_));
  else if (f.pointSizeF() > 0) f.setPointSizeF(f.pointSizeF() * zoom_ / 100.0);
  Editor->setFont(f);
}

void TfTextEditor::SetZoom(int zoom) {
  zoom = std::clamp(zoom, 25, 400);
  if (zoom == zoom_) return;
  const int from = zoom_;
  zoom_ = zoom;
  const bool wasBusy = busy_;
  busy_ = true;
  if (raw_ || plain_) {
    ShowEditorFont(unzoomedFont_);
  } else {
    QTextCursor keep = Editor->textCursor();
    const int anchor = keep.anchor(), position = keep.position();
    QTextCharFormat typing = Editor->currentCharFormat();
    SetCharPixels(typing, CharPixels(typing, from), zoom);
    // The zoom is no edit the user can take back.
    Editor->document()->setUndoRedoEnabled(false);
    ZoomDocument(*Editor->document(), from, zoom);
    ShowDefaultSize();
    Editor->document()->setUndoRedoEnabled(true);
    keep.setPosition(anchor);
    keep.setPosition(position, QTextCursor::KeepAnchor);
    Editor->setTextCursor(keep);
    Editor->setCurrentCharFormat(typing);
  }
  busy_ = wasBusy;
}

bool TfTextEditor::Execute(uint8_t colour, int32_t caption, uint8_t mode, bool plain, std::string& text,
                           const std::string& fontName, double baseHeight) {
  Prepare(colour, caption, mode, plain, text, fontName, baseHeight);
  if (exec() != QDialog::Accepted) return false;
  text = Result();
  return true;
}

void TfTextEditor::done(int result) {
  if (isVisible()) SaveFormPlacement(this, *dpi_);
  Write_Ini_Integer(kZoomSection, kZoomKey, CurrentZoom->value());
  QDialog::done(result);
}

void TfTextEditor::ShowRaw(bool original) {
  const std::string code =
      original ? original_ : DocumentToCode(*Editor->document(), Base());
  busy_ = true;
  raw_ = true;
  Panel1->hide();
  BtnFormat->hide();
  Editor->setAcceptRichText(false);
  ShowEditorFont(font());
  Editor->setPlainText(CodeToRaw(code));
  busy_ = false;
  UpdateOk();
}

void TfTextEditor::UpdateOk() { BtnOk->setEnabled(!Editor->document()->isEmpty()); }

double TfTextEditor::CaretHeight() const { return PixelsToHeight(CharPixels(Editor->currentCharFormat(), zoom_), h0_); }

void TfTextEditor::EditorSelectionChange() {
  if (busy_ || plain_ || raw_) return;
  busy_ = true;
  const QTextCharFormat f = Editor->currentCharFormat();
  BtnBold->setChecked(f.fontWeight() >= QFont::Bold);
  BtnItalic->setChecked(f.fontItalic());
  BtnUnderline->setChecked(f.fontUnderline());
  BtnOverline->setChecked(f.fontStrikeOut());
  CBFontHeight->setEditText(platform::Cp1252ToQString(cvdisst(CaretHeight())));
  const QStringList families = f.fontFamilies().toStringList();
  if (!families.isEmpty()) CBFontName->setEditText(families.front());
  CBAlignment->setCurrentIndex(
      f.background().style() == Qt::NoBrush ? 0 : AlignmentOfMarker(background_, f.background().color()));
  busy_ = false;
}

void TfTextEditor::ApplyStyle(int bit, bool on) {
  if (busy_ || plain_ || raw_) return;
  QTextCharFormat f;
  if (bit == 1) f.setFontWeight(on ? QFont::Bold : QFont::Normal);
  if (bit == 2) f.setFontItalic(on);
  if (bit == 4) f.setFontUnderline(on);
  if (bit == 8) f.setFontStrikeOut(on);
  Editor->mergeCurrentCharFormat(f);
}

void TfTextEditor::ApplyFont(const QString& face) {
  if (busy_ || plain_ || raw_) return;
  if (CBFontName->findText(face, Qt::MatchFixedString) < 0) return;  // unknown names leave the font
  QTextCharFormat f;
  f.setFontFamilies({face});
  Editor->mergeCurrentCharFormat(f);
}

bool TfTextEditor::ApplyHeightText(const std::string& text) {
  if (busy_ || plain_ || raw_) return false;
  double h = h0_;
  if (!ReadHeight(TrimBlanks(text), h)) h = h0_;
  const double lo = 0.25 * h0_, hi = 8 * h0_;
  if (h < lo || h > hi) {
    platform::ShowMessageDialog(msg_get(h < lo ? kMsgTooLow : kMsgTooHigh) + cvdisst(h < lo ? lo : hi),
                                platform::kMtError, platform::kMbOK);
    CBFontHeight->setEditText(platform::Cp1252ToQString(cvdisst(CaretHeight())));
    return false;
  }
  const int px = HeightToPixels(h, h0_);
  QTextCharFormat f;
  SetCharPixels(f, px, zoom_);
  Editor->mergeCurrentCharFormat(f);
  const QString shown = platform::Cp1252ToQString(cvdisst(PixelsToHeight(px, h0_)));
  if (CBFontHeight->findText(shown) < 0) {
    int at = 0;
    double v = 0;
    while (at < CBFontHeight->count() && ReadHeight(platform::QStringToCp1252(CBFontHeight->itemText(at)), v) &&
           v < PixelsToHeight(px, h0_))
      ++at;
    CBFontHeight->insertItem(at, shown);
  }
  CBFontHeight->setCurrentIndex(CBFontHeight->findText(shown));
  return true;
}

void TfTextEditor::ApplyAlignment(int alignment) {
  if (busy_ || plain_ || raw_) return;
  QTextCharFormat f;
  f.setBackground(AlignmentMarker(background_, std::clamp(alignment, 0, 2)));
  Editor->mergeCurrentCharFormat(f);
}

void TfTextEditor::PickColour() {
  if (busy_ || plain_ || raw_) return;
  const QColor c = QColorDialog::getColor(Editor->currentCharFormat().foreground().color(), this);
  if (!c.isValid()) return;
  const int32_t index =
      ColorToPaletteIndex(static_cast<uint32_t>(c.red() | (c.green() << 8) | (c.blue() << 16)), false);
  const uint32_t rgb = ClrDisplayRGB(index);
  QTextCharFormat f;
  f.setForeground(platform::ToQColor(rgb));
  Editor->mergeCurrentCharFormat(f);
}

bool TfTextEditor::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ZoomLabel && event->type() == QEvent::MouseButtonRelease) {
    CurrentZoom->setValue(100);
    return true;
  }
  if (watched == Editor && event->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(event);
    if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && (k->modifiers() & Qt::ControlModifier)) {
      if (!Editor->document()->isEmpty()) accept();
      return true;
    }
    if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && !WantReturns) return true;
    if (k->key() == Qt::Key_Tab && !WantReturns) return false;
    // Typed letters become capitals while all caps is on.
    if (AllCapsChk->isChecked() && !k->text().isEmpty() && k->text() != k->text().toUpper() &&
        !(k->modifiers() & Qt::ControlModifier)) {
      Editor->insertPlainText(k->text().toUpper());
      return true;
    }
    if (MaxLength > 0 && !k->text().isEmpty() && k->text().at(0).isPrint() &&
        Editor->toPlainText().size() >= MaxLength && !Editor->textCursor().hasSelection())
      return true;
  }
  return QDialog::eventFilter(watched, event);
}

bool EditString(std::string& text, int maxLength, bool wantReturns, bool wantTabs, int32_t caption) {
  TfTextEditor editor(QApplication::activeWindow());
  editor.WantReturns = wantReturns;
  editor.MaxLength = maxLength;
  editor.Editor->setTabChangesFocus(!wantTabs);
  editor.Prepare(1, caption, 0, true, PlainToCode(platform::Cp1252ToQString(text)), DefaultFonts.trueTypeFont, 10.0);
  if (editor.exec() != QDialog::Accepted) return false;
  text = editor.Result();
  if (maxLength > 0 && static_cast<int>(text.size()) > maxLength) text.resize(static_cast<size_t>(maxLength));
  return true;
}

}  // namespace krvn
