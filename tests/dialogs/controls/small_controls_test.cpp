#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>
#include <memory>
#include <stdexcept>
#include <vector>

#include "core/distances.h"
#include "core/drawing_state.h"
#include "controls/file_select_dialogs.h"
#include "dialogs/kv_timer.h"
#include "controls/small_controls.h"
#include "platform/qt_text.h"
#include "commands/key_input.h"
#include "support/krvn_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

using krvn::test::EnsureApplication;

// A clock the test moves by hand; an armed period repeats until killed, as
// the window timer does, and each expiry ticks the timer.
class FakeClock : public TKVTimer::Backend {
 public:
  int64_t Now() override { return now; }
  bool Arm(uint32_t period) override {
    ++arms;
    if (refuse) return false;
    period_ = period;
    due_ = now + period;
    return true;
  }
  void Kill() override { due_ = -1; }
  void AdvanceTo(int64_t t) {
    while (due_ >= 0 && due_ <= t) {
      now = due_;
      due_ = now + period_;
      timer->Tick();
    }
    now = t;
  }
  bool Armed() const { return due_ >= 0; }

  int64_t now = 0;
  int arms = 0;
  bool refuse = false;
  TKVTimer* timer = nullptr;

 private:
  int64_t due_ = -1;
  uint32_t period_ = 0;
};

class KVTimerTest : public KrvnTest {
 protected:
  void SetUp() override {
    KrvnTest::SetUp();
    auto owned = std::make_unique<FakeClock>();
    clock = owned.get();
    timer = std::make_unique<TKVTimer>(nullptr, std::move(owned));
    clock->timer = timer.get();
  }
  void Start(uint32_t interval) {
    timer->SetInterval(interval);
    timer->SetOnTimer([this](TKVTimer*) { fired.push_back(clock->now); });
  }
  FakeClock* clock = nullptr;
  std::unique_ptr<TKVTimer> timer;
  std::vector<int64_t> fired;
};

TEST_F(KVTimerTest, ASuspendedTimerResumesWithWhatWasLeftThenItsFullInterval) {
  Start(60000);
  clock->AdvanceTo(45000);
  timer->SetSuspended(true);
  EXPECT_EQ(timer->CurrentPeriod(), 15000u);
  clock->AdvanceTo(100000);
  EXPECT_TRUE(fired.empty());
  timer->SetSuspended(false);
  clock->AdvanceTo(300000);
  EXPECT_EQ(fired, (std::vector<int64_t>{115000, 175000, 235000, 295000}));
}

TEST_F(KVTimerTest, ATickAlreadyDueWhenSuspendedComes100MsAfterTheRelease) {
  Start(1000);
  clock->now = 1500;  // the tick is late: the clock moved without it
  timer->SetSuspended(true);
  EXPECT_EQ(timer->CurrentPeriod(), 100u);
  clock->now = 5000;
  timer->SetSuspended(false);
  clock->AdvanceTo(6200);
  EXPECT_EQ(fired, (std::vector<int64_t>{5100, 6100}));
}

TEST_F(KVTimerTest, EnabledAndSuspendedIgnoreEachOther) {
  Start(1000);
  timer->SetSuspended(true);
  timer->SetEnabled(false);  // ignored while suspended
  EXPECT_TRUE(timer->Enabled());
  timer->SetSuspended(false);
  timer->SetEnabled(false);
  timer->SetSuspended(true);  // ignored while disabled
  EXPECT_FALSE(timer->Suspended());
  EXPECT_FALSE(clock->Armed());
  clock->AdvanceTo(5000);
  EXPECT_TRUE(fired.empty());
}

TEST_F(KVTimerTest, WithoutAHandlerNothingIsArmed) {
  timer->SetInterval(500);
  timer->SetEnabled(false);
  timer->SetEnabled(true);
  EXPECT_EQ(clock->arms, 0);
}

TEST_F(KVTimerTest, ARefusedTimerIsReportedAndStaysDisarmed) {
  clock->refuse = true;
  timer->SetInterval(500);
  try {
    timer->SetOnTimer([this](TKVTimer*) { fired.push_back(clock->now); });
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), kMsgNotEnoughTimers);
  }
  EXPECT_FALSE(clock->Armed());
}

class ControlsTest : public KrvnTest {
 protected:
  void SetUp() override {
    EnsureApplication();
    KrvnTest::SetUp();
  }
  void Presets(std::initializer_list<double> values) {
    ValueListRecord list{};
    int32_t n = 0;
    for (double v : values) list.values[n++] = v;
    list.count = n;
    ValueList2 = list;
  }
  static std::string Text(const QLineEdit* e) { return platform::QStringToCp1252(e->text()); }
};

TEST_F(ControlsTest, APickMapsToItsOwnPresetWhereverTheHiddenOnesLie) {
  struct Case {
    std::initializer_list<double> presets;
    int pick;
    double expected;
  };
  const Case cases[] = {
      {{0.0, 5.0, 10.0}, 0, 5.0},               // zero at the front hidden
      {{5.0, 0.0, 10.0, 0.0, 20.0}, 1, 10.0},   // hidden ones between
      {{5.0, 0.0, 10.0, 0.0, 20.0}, 2, 20.0},
      {{-3.0, 7.0}, 0, 7.0},                    // not positive: hidden too
  };
  for (const Case& c : cases) {
    Presets(c.presets);
    TDistDropDown drop;
    drop.InitDistances(false, false, 1.0);
    drop.ComboChange(c.pick);
    EXPECT_EQ(Text(drop.Edit()), tostr(c.expected)) << "pick " << c.pick;
    EXPECT_DOUBLE_EQ(drop.GetDistance(), c.expected);
  }
  // With zero allowed every preset shows and maps to itself.
  Presets({0.0, 5.0});
  TDistDropDown drop;
  drop.InitDistances(true, false, 1.0);
  EXPECT_EQ(drop.ComboBox()->count(), 2);
  EXPECT_EQ(drop.HiddenCount(), 0);
  drop.ComboChange(0);
  EXPECT_EQ(Text(drop.Edit()), tostr(0.0));
}

TEST_F(ControlsTest, TheDistanceFieldFallsBackToItsInitialValue) {
  Presets({12.0});
  TDistDropDown drop;
  drop.InitDistances(false, false, 48.0);
  EXPECT_EQ(Text(drop.Edit()), tostr(48.0));
  double typed24 = 0.0;
  ASSERT_TRUE(todis("-24", typed24));
  ASSERT_LT(typed24, 0.0);
  const std::pair<const char*, double> cases[] = {{"", 48.0}, {"0", 48.0}, {"nonsense", 48.0}, {"-24", -typed24}};
  for (const auto& [typed, expected] : cases) {
    drop.Edit()->setText(QString::fromLatin1(typed));
    EXPECT_DOUBLE_EQ(drop.GetDistance(), expected) << typed;
  }
  drop.InitDistances(true, true, 48.0);
  drop.Edit()->setText(QStringLiteral("-24"));
  EXPECT_DOUBLE_EQ(drop.GetDistance(), typed24);
  drop.Edit()->setText(QStringLiteral("0"));
  EXPECT_DOUBLE_EQ(drop.GetDistance(), 0.0);
}

TEST_F(ControlsTest, ABoundCheckBoxShowsAndStoresItsVariable) {
  bool value = true;
  int clicks = 0;
  TKVCheckBox box;
  box.OnClick = [&](QObject*) { ++clicks; };
  box.BindValue(&value);
  EXPECT_TRUE(box.isChecked());
  clicks = 0;  // showing the value clicked it, as any change from code does
  box.click();
  EXPECT_FALSE(value);
  EXPECT_EQ(clicks, 1);
  box.setChecked(true);  // from code too
  EXPECT_TRUE(value);
  EXPECT_EQ(clicks, 2);
}

TEST_F(ControlsTest, PngImagesShowAPlaceholderUntilRendered) {
  TKVPngImageList list;
  QImage red(4, 4, QImage::Format_ARGB32);
  red.fill(Qt::red);
  EXPECT_EQ(list.AddPng(red), 0);
  EXPECT_EQ(list.AddPng(red), 1);
  EXPECT_EQ(list.Icon(1).cacheKey(), list.Placeholder().cacheKey());
  list.Render(1);
  EXPECT_NE(list.Icon(1).cacheKey(), list.Placeholder().cacheKey());
}

TEST_F(ControlsTest, FramedDialogHostsItsFramesAndGivesThemBack) {
  auto bottom = std::make_unique<QWidget>();
  bottom->resize(200, 50);
  int selections = 0;
  {
    TFrameFileDialog plain;
    plain.show();
    QApplication::processEvents();
    const QSize plainSize = plain.size();
    plain.reject();

    TFrameFileDialog dialog;
    dialog.SetFrame(bottom.get(), 2);
    dialog.OnFileSelected = [&](QObject*, const std::string&) { ++selections; };
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(bottom->parentWidget(), dialog.BottomPanel());
    EXPECT_TRUE(dialog.BottomPanel()->isVisible());
    EXPECT_FALSE(dialog.RightPanel()->isVisible());
    EXPECT_GE(dialog.height(), plainSize.height() + 50);
    EXPECT_GE(dialog.width(), plainSize.width() + 12);
    const int before = selections;
    dialog.RefreshSelection();  // a frame changed an option
    EXPECT_EQ(selections, before + 1);
    dialog.reject();
  }
  // The frame outlives the dialog, back in the caller's hands.
  EXPECT_EQ(bottom->parentWidget(), nullptr);
}

TEST_F(ControlsTest, TheFileSelectDialogSwitchesTheKeyFilterOffForItsLife) {
  SetAppMessageHook(true);
  std::vector<std::string> selected;
  {
    TFileSelectOpenDialog dialog;
    EXPECT_EQ(AppMessageHookMode(), 0);
    EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
    dialog.OnFileSelected = [&](QObject*, const std::string& file) { selected.push_back(file); };
    writeFile("pick.txt", "x");
    dialog.setDirectory(QString::fromStdString(programDirNative()));
    Q_EMIT dialog.currentChanged(QString::fromStdString(nativePath("pick.txt")));
  }
  EXPECT_EQ(AppMessageHookMode(), 1);
  ASSERT_EQ(selected.size(), 1u);
  EXPECT_EQ(selected[0], programDir() + "pick.txt");
  RemoveAppMessageHook();
}

TEST_F(ControlsTest, ThePanelLetsItsOwnerPaintOverIt) {
  TKVPanel panel;
  int paints = 0;
  panel.OnPaint = [&](QObject* sender) {
    EXPECT_EQ(sender, &panel);
    ++paints;
  };
  panel.resize(20, 20);
  panel.grab();
  EXPECT_EQ(paints, 1);
}

}  // namespace
}  // namespace krvn::test
