// A timer that can be suspended without losing its countdown: suspending
// keeps the time left until the next tick (100 ms when the tick was already
// due), and resuming ticks after that remainder and then at the full
// interval again. The drawing windows' automatic save runs on it, and the
// main window suspends every such timer while its input field shows.
//
// The countdown runs on a clock and a one-shot-or-repeating arm that the
// timer takes from a backend: the default is a QTimer measured by a
// QElapsedTimer; tests hand in their own clock.
#pragma once

#include <QtCore/QObject>
#include <cstdint>
#include <functional>
#include <memory>

namespace krvn {

inline constexpr const char* kMsgNotEnoughTimers = "Not enough timers available";

class TKVTimer : public QObject {
 public:
  // What the timer counts with. Arm starts a repeating tick of the period
  // (replacing any armed one) and false when the platform has no timer
  // left; the backend calls Tick of its timer at each expiry.
  class Backend {
   public:
    virtual ~Backend() = default;
    virtual int64_t Now() = 0;  // milliseconds, monotonic
    virtual bool Arm(uint32_t periodMs) = 0;
    virtual void Kill() = 0;
  };
  using Handler = std::function<void(TKVTimer* sender)>;

  // Without a backend the timer runs on Qt's.
  explicit TKVTimer(QObject* owner = nullptr, std::unique_ptr<Backend> backend = nullptr);
  ~TKVTimer() override;

  uint32_t Interval() const { return interval_; }
  void SetInterval(uint32_t ms);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool on);
  bool Suspended() const { return suspended_; }
  void SetSuspended(bool on);
  void SetOnTimer(Handler handler);

  // The milliseconds the timer is armed with now: the interval, or what
  // was left of it at a suspension.
  uint32_t CurrentPeriod() const { return period_; }
  // The armed timer ran out. Ignored while suspended; an exception of the
  // handler goes to the program's exception report.
  void Tick();

 private:
  void UpdateTimer();

  uint32_t interval_ = 1000;
  uint32_t period_ = 1000;
  int64_t periodStart_ = 0;
  Handler onTimer_;
  bool enabled_ = true;
  bool suspended_ = false;
  std::unique_ptr<Backend> backend_;
};

}  // namespace krvn
