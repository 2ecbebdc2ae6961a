// The main window as its pages, dialogs and view reach it. The window's
// own header includes theirs; through this one they reach it without
// including it back.
#pragma once

#include <QMainWindow>
#include <cstddef>

#include "lumbrix/corelib/values.h"

class QAction;
class QComboBox;
class QMenu;
class QSlider;
class QString;
class QToolButton;

namespace lumbrix {

class AddViewDlg;
class GraphicsPanel;
class SettingsDlg;
class ShadowStudyResultsDlg;

class MainWindowInterface : public QMainWindow {
 public:
  using QMainWindow::QMainWindow;

  virtual GraphicsPanel* graphicsPanel() const = 0;
  virtual SettingsDlg* settingsDialog() const = 0;
  virtual ShadowStudyResultsDlg* shadowStudyResultsDialog() const = 0;
  virtual QSlider* shadowSlider() const = 0;
  virtual QAction* orthoAction() const = 0;
  virtual QAction* shadowsAction() const = 0;
  virtual bool isInitialized() const = 0;

  virtual void selectInstance(int i) = 0;
  // The instance combo rebuilt for the view's study, and the shadow
  // slider's range over its instances.
  virtual void refreshInstanceList() = 0;
  virtual void updateShadowStudyControls() = 0;
  virtual void fillSavedViewsCombo() = 0;

  // What the view asks of the window.
  virtual bool modelLoaded() const = 0;
  virtual void viewResized(int width, int height) = 0;
  // Rotate button 0..3 in member order; null for any other number.
  virtual QToolButton* rotateButton(int i) const = 0;
  // The ground-plane page's display box follows the view's study.
  virtual void followSunStudy(bool on) = 0;
  virtual void refreshSunStudyPanel() = 0;
  // Colour, label place and text of shadow diagram i: red at the origin
  // without text while no diagram dialog holds them.
  virtual void shadowDiagramLabel(size_t i, LMX::Color& colour, LMX::Vector3Df& at, QString& text) const = 0;

  // The actions, menus, combo and dialog the view reads and sets itself:
  // it follows their checked states and keeps them in step with its own.
  AddViewDlg* addViewDlg = nullptr;
  QComboBox* savedViewsCombo = nullptr;
  QMenu* edgeMenu = nullptr;
  QAction *orthoAct = nullptr, *perspectiveAct = nullptr, *fixedDistanceAct = nullptr;
  QAction *checkFaceWindingAct = nullptr, *faceNormalsAct = nullptr, *vertexNormalsAct = nullptr,
          *positiveNormalsAct = nullptr, *negativeNormalsAct = nullptr;
  QAction *shadedAct = nullptr, *shadedEdgesAct = nullptr, *wireframeAct = nullptr, *useEdgeColorAct = nullptr;
  QAction *edgeWidth1Act = nullptr, *edgeWidth2Act = nullptr, *edgeWidth3Act = nullptr, *edgeWidth5Act = nullptr,
          *edgeWidth8Act = nullptr;
  QAction *shadowsAct = nullptr, *playAct = nullptr, *playFastAct = nullptr, *playFastestAct = nullptr;
};

}  // namespace lumbrix
