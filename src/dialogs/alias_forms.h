// The two forms of the alias command: the alias manager, which adds,
// updates and deletes aliases of the alias file, and the alias list, which
// shows every alias with its comment to pick one, sorts by name or
// comment, and prints the list.
#pragma once

#include <QtWidgets/QDialog>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;
class QPainter;

namespace krvn {

class FormDpi;

inline constexpr int32_t kMsgAliasManagerCaption = 3168;
inline constexpr int32_t kMsgAliasNameLabel = 3169;
inline constexpr int32_t kMsgAliasCommentLabel = 3170;
inline constexpr int32_t kMsgAliasKeysLabel = 3171;
inline constexpr int32_t kMsgAliasNoName = 3172;
inline constexpr int32_t kMsgAliasNoKeys = 3173;
inline constexpr int32_t kMsgAliasReplace = 3174;
inline constexpr int32_t kMsgAliasDelete = 3175;
inline constexpr int32_t kMsgAliasAdd = 3176;
inline constexpr int32_t kMsgAliasDeleteButton = 3177;
inline constexpr int32_t kMsgAliasOk = 4494;
inline constexpr int32_t kMsgAliasListCaption = 5503;
inline constexpr int32_t kMsgAliasPageHead = 5875;
inline constexpr int32_t kMsgAliasPageOf = 5876;
inline constexpr int32_t kMsgAliasFileMenu = 5877;
inline constexpr int32_t kMsgAliasPrintMenu = 5878;
inline constexpr int32_t kMsgAliasPrintTitle = 5879;
inline constexpr int32_t kMsgAliasViewMenu = 7087;
inline constexpr int32_t kMsgAliasSortByName = 7088;
inline constexpr int32_t kMsgAliasSortByComment = 7089;
inline constexpr int32_t kAliasKeysMax = 120;

class TAliasForm : public QDialog {
 public:
  explicit TAliasForm(QWidget* parent = nullptr);
  ~TAliasForm() override;

  void ClickEntry(int row);  // a click on an entry of the list
  void AddOrUpdate();        // the add button
  void DeleteSelected();     // the delete button

  QListWidget* lbxAlias = nullptr;
  QLineEdit* edAlias = nullptr;
  QLineEdit* edComment = nullptr;
  QLineEdit* edKeys = nullptr;
  QPushButton* bbtnAdd = nullptr;
  QPushButton* bbtnDelete = nullptr;
  QPushButton* bbtnOK = nullptr;

 private:
  void Write(const std::string& name);
  std::string file_;
  std::unique_ptr<FormDpi> dpi_;
};

class TlistForm : public QDialog {
 public:
  explicit TlistForm(QWidget* parent = nullptr);
  ~TlistForm() override;

  // The picked alias name; empty unless a row was picked.
  std::string Result;
  // Sorts the rows by column 0 (name) or 1 (comment) and ticks the menu.
  void SortBy(int column);
  void PrintList();
  // The rows as they stand: name and comment.
  std::vector<std::array<std::string, 2>> Rows() const;

  QTableWidget* sgrd1 = nullptr;
  QAction* MenuPrintAliasList = nullptr;
  QAction* MenuSortByAlias = nullptr;
  QAction* MenuSortByDesc = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Pick();
  std::unique_ptr<FormDpi> dpi_;
};

// How the printed alias list falls on pages of a height in whole
// millimetres: at least one row on every page, however small the page.
struct AliasPrintPages {
  int32_t rowsPerPage;
  int32_t pages;
};
AliasPrintPages AliasPrintLayout(int32_t pageHeightMm, int32_t rows);

// Paints the printed alias list's pages on a painter whose unit is 0.1 mm
// with y growing downwards from the page's top (the text positions are
// those of a y-up page, negated). newPage starts the next page.
void PaintAliasList(QPainter& painter, int32_t pageWidthMm, int32_t pageHeightMm,
                    const std::vector<std::array<std::string, 2>>& rows, const std::array<int, 2>& columnWidths,
                    const std::function<void()>& newPage);

// Shows the forms modally, with the application's key hook off.
void ShowAliasManager();
std::string ShowAliasList();

}  // namespace krvn
