// The splash screen: a borderless picture that fades in, stays for the time
// INI General/"Splash Screen" asks (at least 750 ms) and fades out before it
// closes. Shown modally while nothing else of the program has a window.
#pragma once

#include <QtWidgets/QDialog>

class QLabel;
class QTimer;

namespace krvn {

class TSplashScreen : public QDialog {
 public:
  explicit TSplashScreen(QWidget* parent = nullptr);

  // 0 fading in, 1 fading out; the alpha value 0..255.
  int Phase() const { return phase_; }
  int Alpha() const { return alpha_; }
  int DisplayMs() const;

  QLabel* Image1 = nullptr;
  QTimer* KVTimer1 = nullptr;
  QTimer* FadeTimer = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void FadeTimerTimer();
  void SetAlpha(int alpha);
  int phase_ = 0;
  int alpha_ = 0;
};

// The display time of the splash screen in milliseconds.
int SplashDisplayMs();
// Creates, shows modally and frees the splash screen.
void ShowSplashScreen();

}  // namespace krvn
