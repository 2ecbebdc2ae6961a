// The quick viewer: a small window that stays on top and only shows a
// scene in the player, for a quick look at an exported drawing or an
// enlarged file preview. It keeps the view while it is resized.
#pragma once

#include <QtWidgets/QWidget>

#include <array>
#include <string>

namespace krvn {

class TO2CPlayer;

class TFo2cQuickForm : public QWidget {
  Q_OBJECT

 public:
  explicit TFo2cQuickForm(QWidget* owner = nullptr);

  // Unloads the scene shown and shows the file when it exists; the
  // registered quick window with an empty caption takes the drawing's title.
  void LoadFile(const std::string& file);
  TO2CPlayer* ObjViewer() const { return player_; }

  // The quick window the scene export registers, or null.
  static TFo2cQuickForm* Registered();
  static void Register(TFo2cQuickForm* form);

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void changeEvent(QEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void ObjViewerObjectLoaded();
  void SaveViewing();

  TO2CPlayer* player_ = nullptr;
  struct {
    std::array<double, 3> focal{}, eye{};
    double tanHalf = 0;
    bool parallel = false;
    bool valid = false;
  } saved_;
  int savedHook_ = 0;
  bool hookSaved_ = false;
};

}  // namespace krvn
