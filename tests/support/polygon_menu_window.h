// The real window made ready for the commands of the polygon menu: a new
// drawing with the grid snap off and the tools INI file named, and the keys
// that reach the menu from the key column (Shift+F8 the 3D edit menu,
// Shift+F10 its creation page, F2 the polygon menu).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "support/real_window.h"

namespace krvn::test {

class PolygonMenuWindowTest : public RealWindowTest {
 protected:
  explicit PolygonMenuWindowTest(std::string drawingName) : drawingName_(std::move(drawingName)) {}

  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing(drawingName_), nullptr);
    ASSERT_NE(canvas(), nullptr);
    gridSnapOff();
    setMessageTexts("KrvnWin3.Msg", {{1235, "KrvnTools.ini"}});
  }

  void Exit() { key(Qt::Key_F10, Qt::ShiftModifier); }
  // Function key n, 11 to 20 with Shift.
  void Fn(int n) { key(Qt::Key_F1 + (n - 1) % 10, n > 10 ? Qt::ShiftModifier : Qt::NoModifier); }
  // Key n of the polygon menu.
  void PolygonMenuKey(int n) {
    Fn(18);
    Fn(20);
    Fn(2);
    Fn(n);
  }

 private:
  std::string drawingName_;
};

}  // namespace krvn::test
