#include "lumbrix/sunstudy/coordinate_digits.h"

namespace lumbrix::study {

std::optional<int> coordinateDigits(double v, double limit) {
  if (!(v <= limit && v >= -limit)) return std::nullopt;
  int d = static_cast<int>(v);
  const float m = static_cast<float>((v - d) * 60.0);
  int mm = static_cast<int>(m);
  const float s = (m - static_cast<float>(mm)) * 60.0f;
  int ss = static_cast<int>(s);
  if (s - static_cast<float>(ss) >= 0.5f) ++ss;
  if (ss == 60) {
    ss = 0;
    ++mm;
  }
  if (mm == 60) {
    mm = 0;
    ++d;
  }
  return d * 10000 + mm * 100 + ss;
}

std::optional<double> readCoordinateField(const QString& shown, int degreesAt, int degreesWidth, int minutesAt,
                                          int secondsAt, double limit) {
  QString t = shown;
  t.replace(u' ', u'0');
  int degrees = t.mid(degreesAt, degreesWidth).toInt();
  int minutes = t.mid(minutesAt, 2).toInt();
  int seconds = t.mid(secondsAt, 2).toInt();
  if (seconds == 60) {
    seconds = 0;
    ++minutes;
  }
  if (minutes == 60) {
    minutes = 0;
    ++degrees;
  }
  const double value = degrees + minutes / 60.0 + seconds / 3600.0;
  if (value > limit || degrees > limit || minutes > 59 || seconds > 59) return std::nullopt;
  return value;
}

}  // namespace lumbrix::study
