// The real window with the DXF exchange installed, a folder for the files
// a test writes, and File > Import as the user runs it.
#pragma once

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QDialog>
#include <QtWidgets/QFileDialog>

#include <filesystem>
#include <string>

#include "exchange/dwg/dwg_exchange.h"
#include "support/real_window.h"

namespace krvn::test {

class DxfWindowFixture : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    dxf::InstallDwgExchangeServices();
    folder = std::filesystem::path(drawingFile("x")).parent_path().string();
    std::filesystem::create_directories(folder);
  }
  // File > Import of the file through the file dialog; the import's
  // assignment dialog (the shipped settings ask for it) is closed with
  // Enter, as its OK. assigned tells whether it showed.
  void importFile(const std::string& nativeFile) {
    assigned = false;
    whenModalShows([this, nativeFile](QWidget* w) {
      auto* dialog = qobject_cast<QFileDialog*>(w);
      ASSERT_NE(dialog, nullptr) << "a file dialog was expected";
      whenModalShows([this](QWidget* form) {
        assigned = form->objectName() == "AssignForm";
        QTest::keyClick(form, Qt::Key_Return);
      });
      dialog->selectFile(QString::fromStdString(nativeFile));
      static_cast<QDialog*>(dialog)->accept();
    });
    menu("mImport");
    settle();
  }

  std::string folder;
  bool assigned = false;
};

}  // namespace krvn::test
