// The sun study's tabs and dialogs run as widgets beside the plug-in's real
// main window and view, under a temporary program folder holding the frozen
// message file. Message boxes they raise are recorded and answered from a
// queue (OK when it is empty), so no test leaves a modal box up.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lumbrix/core/plugin_config.h"
#include "lumbrix/core/plugin_state.h"
#include "lumbrix/gui/main_window.h"
#include "lumbrix/view/graphics_panel.h"
#include "support/krvn_test.h"
#include "support/real_window.h"

namespace lumbrix::sunstudy_test {

struct SeenBox {
  std::string title;
  std::string text;
};

class SunStudyWidgetTest : public krvn::test::KrvnTest {
 protected:
  void SetUp() override {
    KrvnTest::SetUp();
    krvn::test::EnsureApplication();
    namespace fs = std::filesystem;
    fs::create_directories(nativePath("Lumbrix/NX/Support Files/images"));
    // The frozen table with the hemisphere letters of a shipped file and
    // the numbers these windows add.
    std::ifstream in(fixturePath("lumbrix/messages.txt"), std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    const std::map<int, std::string> texts = {{134, "N"}, {135, "S"}, {136, "E"}, {137, "W"}};
    for (const auto& [n, t] : texts) lines[static_cast<size_t>(n)] = std::to_string(n) + "|" + t + "|" + t;
    lines.resize(363);
    lines.push_back("363|Bad name|Bad name");
    lines.push_back("364|City of another country|City of another country");
    lines.push_back("365|Not written|Not written");
    std::ofstream out(nativePath("Lumbrix/NX/Support Files/messages.txt"), std::ios::binary);
    for (const std::string& l : lines) out << l << '\n';
    out.close();

    config = std::make_unique<PluginConfig>(QString::fromStdString(programDirNative()));
    state().config = config.get();
    window = new MainWindow;
    state().mainWindow = window;
    view = window->graphicsPanel();

    answerer = new QTimer;
    answerer->setInterval(10);
    QObject::connect(answerer, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      seen.push_back({box->windowTitle().toStdString(), box->text().toStdString()});
      QMessageBox::StandardButton answer = QMessageBox::Ok;
      if (!answers.empty()) {
        answer = answers.front();
        answers.pop_front();
      }
      // Pressed as a user presses it: the box's answer is its clicked button.
      if (QAbstractButton* b = box->button(answer))
        b->click();
      else
        box->reject();
    });
    answerer->start();
  }

  void TearDown() override {
    delete answerer;
    delete window;
    state().mainWindow = nullptr;
    state().config = nullptr;
    config.reset();
    KrvnTest::TearDown();
  }

  std::string tableFile() const { return nativePath("Lumbrix/NX/Support Files/geogdata.ini"); }
  void writeTable(const std::string& text) const { writeFile("Lumbrix/NX/Support Files/geogdata.ini", text); }
  std::string readTable() const { return readFile("Lumbrix/NX/Support Files/geogdata.ini"); }
  QString message(int n) const { return config->message(n).text(); }
  std::string M(int n) const { return message(n).toStdString(); }
  // The texts of the boxes seen, and then none seen.
  std::vector<std::string> takeBoxTexts() {
    std::vector<std::string> t;
    for (const SeenBox& b : seen) t.push_back(b.text);
    seen.clear();
    return t;
  }

  std::unique_ptr<PluginConfig> config;
  MainWindow* window = nullptr;
  GraphicsPanel* view = nullptr;
  QTimer* answerer = nullptr;
  std::deque<QMessageBox::StandardButton> answers;
  std::vector<SeenBox> seen;
};

}  // namespace lumbrix::sunstudy_test
