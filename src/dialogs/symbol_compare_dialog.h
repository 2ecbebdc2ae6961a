// The symbol compare window: each symbol of the drawing beside its symbol
// file, with the symbols no entity uses greyed, and four actions on the
// selected one: reload it from its file, reload every symbol, save the
// drawing's definition to a file, replace every instance by another
// symbol. Also here: saving a symbol to a file the user names, which the
// browser's popup uses too.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QtGui/QImage>
#include <QtWidgets/QDialog>

#include "database/symbol_table.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace krvn {

// The file requests of this window and of SaveSymbolAs: save true asks for
// a new file. Tests answer them here (nullptr restores the file dialogs);
// an empty answer is Cancel.
using SymbolFileRequest = std::function<std::string(bool save, const std::string& startFile)>;
void SetSymbolFileRequest(SymbolFileRequest handler);

// Asks for a file and writes the symbol there (message 4480 on the error
// line when that fails), then opens the symbol's fields (menu 417) for the
// symbol named like the file, also after Cancel. The file written, or
// empty.
std::string SaveSymbolAs(const SymRec& sym, QWidget* parent);

class TFSymbDiff : public QDialog {
 public:
  explicit TFSymbDiff(QWidget* parent = nullptr);

  // The drawing's symbols in the order of its chain; name selected, or the
  // first without one.
  void FillList(const std::string& name);
  bool SelectedSymbol(SymRec& r) const;
  bool Unreferenced(const std::string& name) const;

  void LBSymbolsClick();
  // Greys the item of a symbol no entity uses.
  void LBSymbolsDrawItem(int row);
  void ChkIsometricClick();
  void BtnReloadClick();
  void BtnReloadAllClick();
  void BtnSaveSymbolClick();
  // Every instance of the selected symbol on an unlocked layer points at
  // the symbol of a chosen file (loaded when the drawing has none of that
  // name) after a question; one undo step. The number replaced, or −1 when
  // nothing was asked.
  int32_t BtnReplaceAllClick();

  // The two previews as last painted: the drawing's definition and the
  // symbol file's.
  const QImage& InternalImage() const { return internal_; }
  const QImage& ExternalImage() const { return external_; }
  void RepaintPanels();

  QListWidget* LBSymbols;
  QLabel* KVPanelInternal;
  QLabel* KVPanelExternal;
  QCheckBox* ChkIsometric;
  QPushButton* BtnReload;
  QPushButton* BtnReloadAll;
  QPushButton* BtnSaveSymbol;
  QPushButton* BtnReplaceAll;
  QPushButton* BtnOk;

 private:
  std::vector<std::string> unreferenced_;
  QImage internal_;
  QImage external_;
};

// Draws a definition alone into an image of that size (isometric when
// asked); an empty picture in the background colour when it has nothing to
// fit.
QImage DrawSymbolInPanel(const SymRec& def, int32_t width, int32_t height, bool isometric);

}  // namespace krvn
