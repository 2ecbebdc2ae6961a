#include "dialogs/kv_timer.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <algorithm>
#include <cstdint>
#include <exception>
#include <stdexcept>

#include "controls/message_dialogs.h"

namespace krvn {

namespace {

class QtTimerBackend : public TKVTimer::Backend {
 public:
  explicit QtTimerBackend(TKVTimer* owner) {
    clock_.start();
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, owner, [owner] { owner->Tick(); });
  }
  int64_t Now() override { return clock_.elapsed(); }
  bool Arm(uint32_t periodMs) override {
    timer_.start(static_cast<int>(std::min<uint32_t>(periodMs, INT32_MAX)));
    return true;
  }
  void Kill() override { timer_.stop(); }

 private:
  QElapsedTimer clock_;
  QTimer timer_;
};

}  // namespace

TKVTimer::TKVTimer(QObject* owner, std::unique_ptr<Backend> backend) : QObject(owner), backend_(std::move(backend)) {
  if (!backend_) backend_ = std::make_unique<QtTimerBackend>(this);
}

TKVTimer::~TKVTimer() {
  enabled_ = false;
  UpdateTimer();
}

void TKVTimer::SetEnabled(bool on) {
  if (on == enabled_ || suspended_) return;
  enabled_ = on;
  period_ = interval_;
  UpdateTimer();
}

void TKVTimer::SetInterval(uint32_t ms) {
  if (ms == interval_) return;
  interval_ = ms;
  period_ = ms;
  UpdateTimer();
}

void TKVTimer::SetOnTimer(Handler handler) {
  onTimer_ = std::move(handler);
  UpdateTimer();
}

void TKVTimer::SetSuspended(bool on) {
  if (on == suspended_ || !enabled_) return;
  suspended_ = on;
  if (on) {
    const int64_t elapsed = backend_->Now() - periodStart_;
    // A tick that was already due comes soon after the release, not at once.
    period_ = elapsed > static_cast<int64_t>(period_) ? 100 : period_ - static_cast<uint32_t>(elapsed);
  }
  UpdateTimer();
}

void TKVTimer::UpdateTimer() {
  backend_->Kill();
  // A suspended timer stays disarmed; the release arms it with what was left.
  if (period_ == 0 || !enabled_ || !onTimer_ || suspended_) return;
  if (!backend_->Arm(period_)) throw std::runtime_error(kMsgNotEnoughTimers);
  periodStart_ = backend_->Now();
}

void TKVTimer::Tick() {
  if (suspended_) return;
  try {
    if (onTimer_) onTimer_(this);
    if (interval_ == period_) {
      periodStart_ = backend_->Now();
    } else {
      // The tick ended the remainder of a suspension: the full interval again.
      period_ = interval_;
      UpdateTimer();
    }
  } catch (const std::exception& e) {
    ShowApplicationException(e.what());
  }
}

}  // namespace krvn
