// Coordinates between decimal degrees and the degree, minute and second
// digits that the location fields show.
#pragma once

#include <QString>
#include <optional>

namespace lumbrix::study {

// Degrees, minutes and seconds of v as D x 10000 + M x 100 + S, the seconds
// of a positive value rounded and carried, of a negative one cut; nothing
// when |v| exceeds the limit.
std::optional<int> coordinateDigits(double v, double limit);

// Field digits "DDDMMSS" (or "DDMMSS") read at the given character
// positions of a masked field's shown text, with the seconds' and
// minutes' carries; nothing when a part or the value exceeds its range.
std::optional<double> readCoordinateField(const QString& shown, int degreesAt, int degreesWidth, int minutesAt,
                                          int secondsAt, double limit);

}  // namespace lumbrix::study
