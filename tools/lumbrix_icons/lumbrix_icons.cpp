// Draws the sun-shading plug-in's toolbar, dialog and cursor pictures into
// its support folder ("Lumbrix/NX/Support Files/Images"). Every picture is
// 32 x 32 on a transparent ground in one style: dark outlines two pixels
// wide, flat fills from one small palette, badges (plus, minus, cross, tick,
// circular arrow) in the lower right corner. Cursors are black with a white
// rim so that they show on any view, their hot spot in the centre, as the
// view loads them; their disabled forms are the same drawings in grey. The
// geometry sketch of the insert-picture dialog is 96 x 96.
//
// Only QPainter on QImage is used, no fonts, so the output is the same on
// every machine. Build and run from the source root:
//
//   g++ -std=c++20 -fPIC -O1 tools/lumbrix_icons/lumbrix_icons.cpp -o /tmp/lumbrix_icons
//       $(pkg-config --cflags --libs Qt6Gui)      (one command line)
//   /tmp/lumbrix_icons "support/Lumbrix/NX/Support Files/Images"
//
// The pictures already in that folder that are not named below (the earth
// compass, the splash screens, the light and background buttons, the
// program's own icon) are not touched.
#include <QtCore/QDir>
#include <QtCore/QPointF>
#include <QtCore/QString>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPolygonF>

#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

const QColor kInk(46, 52, 54);
const QColor kBlue(52, 101, 164);
const QColor kLightBlue(114, 159, 207);
const QColor kPaleBlue(190, 210, 235);
const QColor kOrange(245, 121, 0);
const QColor kPaleOrange(252, 175, 62);
const QColor kGreen(78, 154, 6);
const QColor kLightGreen(138, 226, 52);
const QColor kRed(204, 0, 0);
const QColor kYellow(237, 212, 0);
const QColor kPaleYellow(252, 233, 79);
const QColor kGrey(136, 138, 133);
const QColor kLightGrey(211, 215, 207);
const QColor kPaper(246, 246, 244);
const QColor kBrown(143, 89, 2);
const QColor kWhite(255, 255, 255);

constexpr double kPi = 3.14159265358979323846;

// The colours a cursor is drawn in: its body and its rim.
struct CursorInk {
  QColor body, rim;
};
const CursorInk kCursorOn{QColor(0, 0, 0), kWhite};
const CursorInk kCursorOff{QColor(150, 150, 150), QColor(235, 235, 235)};

QPen pen(const QColor& c, double w = 2.0) { return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

QPolygonF poly(std::initializer_list<QPointF> points) { return QPolygonF(points); }

void fillPoly(QPainter& p, const QPolygonF& shape, const QColor& fill, const QColor& edge, double w = 2.0) {
  p.setPen(edge.isValid() ? pen(edge, w) : QPen(Qt::NoPen));
  p.setBrush(fill.isValid() ? QBrush(fill) : QBrush(Qt::NoBrush));
  p.drawPolygon(shape);
}

void line(QPainter& p, QPointF a, QPointF b, const QColor& c, double w = 2.0) {
  p.setPen(pen(c, w));
  p.drawLine(a, b);
}

// A filled arrow head whose tip is at tip, pointing along angle (radians,
// screen sense: 0 right, pi/2 down).
void arrowHead(QPainter& p, QPointF tip, double angle, const QColor& c, double size = 6.0) {
  const QPointF back(tip.x() - size * std::cos(angle), tip.y() - size * std::sin(angle));
  const QPointF side(-std::sin(angle) * size * 0.55, std::cos(angle) * size * 0.55);
  fillPoly(p, poly({tip, back + side, back - side}), c, c, 1.0);
}

void arrow(QPainter& p, QPointF from, QPointF to, const QColor& c, double w = 2.0, double head = 6.0) {
  const double angle = std::atan2(to.y() - from.y(), to.x() - from.x());
  const QPointF shaft(to.x() - head * 0.7 * std::cos(angle), to.y() - head * 0.7 * std::sin(angle));
  line(p, from, shaft, c, w);
  arrowHead(p, to, angle, c, head);
}

// An arc around centre with radius r from startDeg over spanDeg (degrees,
// counter-clockwise on the screen when positive), with an arrow head at its
// end.
void arcArrow(QPainter& p, QPointF centre, double r, double startDeg, double spanDeg, const QColor& c, double w = 2.5,
              double head = 7.0) {
  const QRectF box(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
  // The head follows the curve: it points along the chord from the arc's
  // point one head length before the end to the end, and the stroke stops
  // inside the head.
  const double headDeg = head * 0.85 / r * 180.0 / kPi;
  const double sign = spanDeg > 0 ? 1.0 : -1.0;
  QPainterPath path;
  path.arcMoveTo(box, startDeg);
  path.arcTo(box, startDeg, spanDeg - sign * headDeg * 0.6);
  p.setPen(pen(c, w));
  p.setBrush(Qt::NoBrush);
  p.drawPath(path);
  auto at = [&](double deg) {
    const double a = deg * kPi / 180.0;
    return QPointF(centre.x() + r * std::cos(a), centre.y() - r * std::sin(a));
  };
  const QPointF tip = at(startDeg + spanDeg), from = at(startDeg + spanDeg - sign * headDeg);
  arrowHead(p, tip, std::atan2(tip.y() - from.y(), tip.x() - from.x()), c, head);
}

// ---- badges in the lower right corner ------------------------------------------------------

void badgeDisc(QPainter& p, const QColor& c) {
  p.setPen(pen(kWhite, 1.5));
  p.setBrush(c);
  p.drawEllipse(QPointF(24.5, 24.5), 7.0, 7.0);
}
void badgePlus(QPainter& p) {
  badgeDisc(p, kGreen);
  line(p, {24.5, 20.5}, {24.5, 28.5}, kWhite, 2.2);
  line(p, {20.5, 24.5}, {28.5, 24.5}, kWhite, 2.2);
}
void badgeMinus(QPainter& p, const QColor& c = kRed) {
  badgeDisc(p, c);
  line(p, {20.5, 24.5}, {28.5, 24.5}, kWhite, 2.2);
}
void badgeCross(QPainter& p) {
  badgeDisc(p, kRed);
  line(p, {21.5, 21.5}, {27.5, 27.5}, kWhite, 2.2);
  line(p, {27.5, 21.5}, {21.5, 27.5}, kWhite, 2.2);
}
void badgeTick(QPainter& p) {
  badgeDisc(p, kGreen);
  p.setPen(pen(kWhite, 2.2));
  p.setBrush(Qt::NoBrush);
  p.drawPolyline(poly({{20.8, 24.8}, {23.6, 27.4}, {28.2, 21.6}}));
}
void badgeRefresh(QPainter& p) {
  badgeDisc(p, kBlue);
  arcArrow(p, {24.5, 24.5}, 4.2, 90, 280, kWhite, 1.6, 3.6);
}

// ---- shared drawings -----------------------------------------------------------------------

// The cube of the view pictures, in an oblique projection: its front square,
// its top and right faces visible; back, left and bottom hidden.
enum class Face { Front, Back, Top, Bottom, Left, Right };
QPolygonF cubeFace(Face f, double s = 1.0, QPointF at = {0, 0}) {
  auto q = [&](double x, double y) { return QPointF(at.x() + x * s, at.y() + y * s); };
  switch (f) {
    case Face::Front: return poly({q(4, 11), q(20, 11), q(20, 27), q(4, 27)});
    case Face::Back: return poly({q(11, 4), q(27, 4), q(27, 20), q(11, 20)});
    case Face::Top: return poly({q(4, 11), q(11, 4), q(27, 4), q(20, 11)});
    case Face::Bottom: return poly({q(4, 27), q(11, 20), q(27, 20), q(20, 27)});
    case Face::Left: return poly({q(4, 11), q(11, 4), q(11, 20), q(4, 27)});
    case Face::Right: return poly({q(20, 11), q(27, 4), q(27, 20), q(20, 27)});
  }
  return {};
}

void hiddenEdges(QPainter& p, const QColor& c, double s = 1.0, QPointF at = {0, 0}) {
  auto q = [&](double x, double y) { return QPointF(at.x() + x * s, at.y() + y * s); };
  QPen dashed(c, 1.3, Qt::DashLine, Qt::FlatCap);
  dashed.setDashPattern({2.0, 1.5});
  p.setPen(dashed);
  p.drawLine(q(11, 4), q(11, 20));
  p.drawLine(q(11, 20), q(27, 20));
  p.drawLine(q(11, 20), q(4, 27));
}

// A view picture: the cube with the face the view looks at tinted. Hidden
// faces show through the visible ones, which are drawn see-through.
void viewCube(QPainter& p, Face seen) {
  const bool hidden = seen == Face::Back || seen == Face::Bottom || seen == Face::Left;
  if (hidden) {
    fillPoly(p, cubeFace(seen), kOrange, QColor());
    hiddenEdges(p, kInk);
  }
  const QColor plain = hidden ? QColor(255, 255, 255, 110) : kLightGrey;
  for (Face f : {Face::Front, Face::Top, Face::Right}) {
    const QColor fill = f == seen ? kOrange : plain;
    fillPoly(p, cubeFace(f), fill, kInk, 1.8);
  }
}

// The cube with three shaded faces, as the render modes show it.
void shadedCube(QPainter& p, bool edges, double s = 1.0, QPointF at = {0, 0}) {
  const QColor edge = edges ? kInk : QColor();
  fillPoly(p, cubeFace(Face::Front, s, at), kBlue, edge, 1.6);
  fillPoly(p, cubeFace(Face::Top, s, at), kPaleBlue, edge, 1.6);
  fillPoly(p, cubeFace(Face::Right, s, at), QColor(32, 74, 135), edge, 1.6);
}

void wireCube(QPainter& p, const QColor& c, double w = 1.6) {
  p.setBrush(Qt::NoBrush);
  p.setPen(pen(c, w));
  for (Face f : {Face::Front, Face::Back}) p.drawPolygon(cubeFace(f));
  for (auto [a, b] : std::vector<std::pair<QPointF, QPointF>>{
           {{4, 11}, {11, 4}}, {{20, 11}, {27, 4}}, {{20, 27}, {27, 20}}, {{4, 27}, {11, 20}}})
    p.drawLine(a, b);
}

void sun(QPainter& p, QPointF c, double r, const QColor& body = kYellow) {
  p.setPen(pen(kOrange, 1.5));
  for (int k = 0; k < 8; ++k) {
    const double a = k * kPi / 4;
    p.drawLine(QPointF(c.x() + (r + 1.5) * std::cos(a), c.y() + (r + 1.5) * std::sin(a)),
               QPointF(c.x() + (r + 4) * std::cos(a), c.y() + (r + 4) * std::sin(a)));
  }
  p.setPen(pen(kOrange, 1.2));
  p.setBrush(body);
  p.drawEllipse(c, r, r);
}

// One layer: a flat sheet seen from above at an angle; y is its top corner.
QPolygonF sheet(double y, double x0 = 3, double x1 = 29) {
  const double mid = (x0 + x1) / 2;
  return poly({{x0, y + 6}, {mid, y}, {x1, y + 6}, {mid, y + 12}});
}

void eye(QPainter& p, QPointF c, double w, bool open, const QColor& ink = kInk) {
  QPainterPath lid;
  lid.moveTo(c.x() - w, c.y());
  lid.quadTo(c.x(), c.y() - w * 0.9, c.x() + w, c.y());
  lid.quadTo(c.x(), c.y() + w * 0.9, c.x() - w, c.y());
  p.setPen(pen(ink, 1.6));
  p.setBrush(kWhite);
  p.drawPath(lid);
  if (open) {
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawEllipse(c, w * 0.38, w * 0.38);
    p.setBrush(kInk);
    p.drawEllipse(c, w * 0.16, w * 0.16);
  } else {
    line(p, {c.x() - w - 1, c.y() + w * 0.6}, {c.x() + w + 1, c.y() - w * 0.6}, kRed, 2.0);
  }
}

// The saved-view picture: a frame with a small cube in it.
void viewFrame(QPainter& p) {
  p.setPen(pen(kInk, 1.8));
  p.setBrush(kPaper);
  p.drawRoundedRect(QRectF(2, 4, 24, 20), 2, 2);
  shadedCube(p, true, 0.55, {6.5, 7.5});
}

// A magnifier with its lens centred at c.
void magnifier(QPainter& p, QPointF c, double r, const QColor& ink = kInk, const QColor& glass = kPaleBlue) {
  const double d = r * 0.72;
  line(p, {c.x() + d, c.y() + d}, {c.x() + d + r * 0.95, c.y() + d + r * 0.95}, ink, 4.0);
  p.setPen(pen(ink, 2.2));
  p.setBrush(glass);
  p.drawEllipse(c, r, r);
}

// A face lying flat: the plate on which the normals pictures stand.
QPolygonF plate() { return poly({{3, 22}, {19, 18}, {29, 24}, {13, 29}}); }

// Letters drawn with strokes, so no font is needed.
void letterX(QPainter& p, QPointF c, double h, const QColor& ink) {
  line(p, {c.x() - h * 0.35, c.y() - h / 2}, {c.x() + h * 0.35, c.y() + h / 2}, ink, 2.0);
  line(p, {c.x() + h * 0.35, c.y() - h / 2}, {c.x() - h * 0.35, c.y() + h / 2}, ink, 2.0);
}
void letterZ(QPainter& p, QPointF c, double h, const QColor& ink) {
  p.setPen(pen(ink, 2.0));
  p.setBrush(Qt::NoBrush);
  p.drawPolyline(poly({{c.x() - h * 0.35, c.y() - h / 2},
                       {c.x() + h * 0.35, c.y() - h / 2},
                       {c.x() - h * 0.35, c.y() + h / 2},
                       {c.x() + h * 0.35, c.y() + h / 2}}));
}

void gear(QPainter& p, QPointF c, double r, const QColor& body = kGrey) {
  QPolygonF teeth;
  const int n = 8;
  for (int k = 0; k < n * 4; ++k) {
    const double a = k * 2 * kPi / (n * 4) - kPi / (n * 4);
    const double rr = (k % 4 == 0 || k % 4 == 1) ? r : r * 0.74;
    teeth << QPointF(c.x() + rr * std::cos(a), c.y() + rr * std::sin(a));
  }
  fillPoly(p, teeth, body, kInk, 1.4);
  p.setPen(pen(kInk, 1.4));
  p.setBrush(kWhite);
  p.drawEllipse(c, r * 0.3, r * 0.3);
}

// A small box standing on the ground with the sun's shadow to its right.
void boxWithShadow(QPainter& p, bool shadow) {
  if (shadow) fillPoly(p, poly({{17, 29}, {30, 25}, {30, 19}, {23, 19}}), QColor(85, 87, 83, 200), QColor());
  line(p, {1, 29.5}, {31, 29.5}, kGrey, 1.2);
  shadedCube(p, true, 0.6, {6, 12});
}

// The location marker of the sun study's place list.
void pin(QPainter& p, QPointF tip, double r) {
  QPainterPath drop;
  const QPointF c(tip.x(), tip.y() - r * 2.1);
  drop.moveTo(tip);
  drop.cubicTo(QPointF(tip.x() - r * 0.4, tip.y() - r * 0.8), QPointF(c.x() - r, c.y() + r * 0.8),
               QPointF(c.x() - r, c.y()));
  drop.arcTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 180, -180);
  drop.cubicTo(QPointF(c.x() + r, c.y() + r * 0.8), QPointF(tip.x() + r * 0.4, tip.y() - r * 0.8), tip);
  p.setPen(pen(QColor(164, 0, 0), 1.5));
  p.setBrush(kRed);
  p.drawPath(drop);
  p.setPen(Qt::NoPen);
  p.setBrush(kWhite);
  p.drawEllipse(c, r * 0.4, r * 0.4);
}

// A small globe behind the marker.
void globe(QPainter& p, QPointF c, double r) {
  p.setPen(pen(kBlue, 1.4));
  p.setBrush(kPaleBlue);
  p.drawEllipse(c, r, r);
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(c, r * 0.45, r);
  p.drawLine(QPointF(c.x() - r, c.y()), QPointF(c.x() + r, c.y()));
  p.drawLine(QPointF(c.x(), c.y() - r), QPointF(c.x(), c.y() + r));
}

// The layer manager's list: three rows, each selected or not.
void rows(QPainter& p, const bool selected[3]) {
  for (int k = 0; k < 3; ++k) {
    const QRectF r(3, 4 + k * 8.5, 26, 6.5);
    p.setPen(pen(kInk, 1.3));
    p.setBrush(selected[k] ? kLightBlue : kWhite);
    p.drawRect(r);
    fillPoly(p, poly({{5.5, r.center().y()}, {8.5, r.top() + 1.3}, {11.5, r.center().y()}, {8.5, r.bottom() - 1.3}}),
             selected[k] ? kBlue : kGrey, QColor());
    line(p, {14, r.center().y()}, {26, r.center().y()}, selected[k] ? kWhite : kGrey, 1.4);
  }
}

// ---- cursors -------------------------------------------------------------------------------

// Strokes drawn twice: wide in the rim colour, then narrow in the body's.
void cursorStroke(QPainter& p, const CursorInk& ink, const std::function<void(QPainter&, const QColor&, double)>& draw) {
  draw(p, ink.rim, 4.0);
  draw(p, ink.body, 1.8);
}

void panCursor(QPainter& p, const CursorInk& ink) {
  cursorStroke(p, ink, [](QPainter& q, const QColor& c, double w) {
    const double grow = w > 3 ? 1.2 : 0.0;
    q.setPen(pen(c, w));
    q.drawLine(QPointF(16, 5), QPointF(16, 27));
    q.drawLine(QPointF(5, 16), QPointF(27, 16));
    for (int k = 0; k < 4; ++k) {
      const double a = k * kPi / 2;
      const QPointF tip(16 + (13 + grow) * std::cos(a), 16 + (13 + grow) * std::sin(a));
      arrowHead(q, tip, a, c, 7 + grow * 2);
    }
  });
}

void zoomCursor(QPainter& p, const CursorInk& ink) {
  cursorStroke(p, ink, [](QPainter& q, const QColor& c, double w) {
    q.setPen(pen(c, w + 2.5));
    q.drawLine(QPointF(21.5, 21.5), QPointF(29, 29));
    q.setPen(pen(c, w));
    q.setBrush(Qt::NoBrush);
    q.drawEllipse(QPointF(16, 16), 7.5, 7.5);
    q.drawLine(QPointF(13, 16), QPointF(19, 16));
    q.drawLine(QPointF(16, 13), QPointF(16, 19));
  });
}

void rotateCursor(QPainter& p, const CursorInk& ink) {
  cursorStroke(p, ink, [](QPainter& q, const QColor& c, double w) {
    const double grow = w > 3 ? 1.5 : 0.0;
    arcArrow(q, {16, 16}, 10, 120, 270, c, w, 7 + grow * 2);
    q.setPen(pen(c, w));
    q.drawPoint(QPointF(16, 16));
  });
}

void zoomWindowCursor(QPainter& p, const CursorInk& ink) {
  cursorStroke(p, ink, [](QPainter& q, const QColor& c, double w) {
    q.setPen(pen(c, w));
    q.drawLine(QPointF(16, 3), QPointF(16, 12));
    q.drawLine(QPointF(16, 20), QPointF(16, 29));
    q.drawLine(QPointF(3, 16), QPointF(12, 16));
    q.drawLine(QPointF(20, 16), QPointF(29, 16));
    QPen dashed(c, w, Qt::DashLine, Qt::FlatCap);
    dashed.setDashPattern({1.5, 1.2});
    if (w > 3) dashed.setStyle(Qt::SolidLine);
    q.setPen(dashed);
    q.setBrush(Qt::NoBrush);
    q.drawRect(QRectF(19.5, 19.5, 9, 9));
  });
}

// ---- the pictures --------------------------------------------------------------------------

struct Picture {
  const char* name;
  std::function<void(QPainter&)> draw;
  int size = 32;
};

void mediaPlay(QPainter& p, int count) {
  const double w = count == 1 ? 18.0 : count == 2 ? 12.0 : 9.0;
  const double x0 = 16 - w * count / 2;
  for (int k = 0; k < count; ++k) {
    const double x = x0 + k * w;
    fillPoly(p, poly({{x + 1, 6}, {x + w + 1, 16}, {x + 1, 26}}), kGreen, QColor(50, 110, 4), 1.4);
  }
}

// The field-of-view cone from an eye on the left; half is its half angle.
void fovCone(QPainter& p, double half) {
  const QPointF eyeAt(4, 14);
  const double len = 24;
  const QPointF a(eyeAt.x() + len * std::cos(half), eyeAt.y() - len * std::sin(half));
  const QPointF b(eyeAt.x() + len * std::cos(half), eyeAt.y() + len * std::sin(half));
  fillPoly(p, poly({eyeAt, a, b}), QColor(114, 159, 207, 120), QColor());
  line(p, eyeAt, a, kBlue, 1.8);
  line(p, eyeAt, b, kBlue, 1.8);
  p.setPen(pen(kInk, 1.4));
  p.setBrush(kInk);
  p.drawEllipse(eyeAt, 2.2, 2.2);
}

std::vector<Picture> pictures() {
  std::vector<Picture> list;
  auto add = [&](const char* name, std::function<void(QPainter&)> draw, int size = 32) {
    list.push_back({name, std::move(draw), size});
  };

  // Views.
  add("front_view.png", [](QPainter& p) { viewCube(p, Face::Front); });
  add("back_view.png", [](QPainter& p) { viewCube(p, Face::Back); });
  add("top_view.png", [](QPainter& p) { viewCube(p, Face::Top); });
  add("bottom_view.png", [](QPainter& p) { viewCube(p, Face::Bottom); });
  add("right_view.png", [](QPainter& p) { viewCube(p, Face::Right); });
  add("left_view.png", [](QPainter& p) { viewCube(p, Face::Left); });
  add("iso_view.png", [](QPainter& p) {
    fillPoly(p, cubeFace(Face::Front), kPaleOrange, kInk, 1.8);
    fillPoly(p, cubeFace(Face::Top), kOrange, kInk, 1.8);
    fillPoly(p, cubeFace(Face::Right), QColor(206, 92, 0), kInk, 1.8);
  });
  add("Suns_Eye_View.png", [](QPainter& p) {
    sun(p, {8, 8}, 4.5);
    QPen dashed(kOrange, 1.5, Qt::DashLine, Qt::FlatCap);
    dashed.setDashPattern({2.0, 1.5});
    p.setPen(dashed);
    p.drawLine(QPointF(13, 13), QPointF(19, 19));
    arrowHead(p, {20.5, 20.5}, kPi / 4, kOrange, 5);
    shadedCube(p, true, 0.5, {15, 15});
  });
  add("ortho.png", [](QPainter& p) {
    wireCube(p, kInk);
    for (Face f : {Face::Front}) fillPoly(p, cubeFace(f), QColor(114, 159, 207, 110), kInk, 1.6);
  });
  add("perspective.png", [](QPainter& p) {
    const QRectF front(3, 9, 20, 20), back(17, 5, 10, 10);
    p.setBrush(Qt::NoBrush);
    p.setPen(pen(kInk, 1.6));
    p.drawRect(back);
    for (auto [a, b] : std::vector<std::pair<QPointF, QPointF>>{{front.topLeft(), back.topLeft()},
                                                                {front.topRight(), back.topRight()},
                                                                {front.bottomRight(), back.bottomRight()},
                                                                {front.bottomLeft(), back.bottomLeft()}})
      p.drawLine(a, b);
    p.setBrush(QColor(114, 159, 207, 110));
    p.drawRect(front);
  });
  add("fovPlus.png", [](QPainter& p) {
    fovCone(p, 0.62);
    badgePlus(p);
  });
  add("fovMinus.png", [](QPainter& p) {
    fovCone(p, 0.22);
    badgeMinus(p);
  });

  // Faces and normals.
  add("checkFaceWinding.png", [](QPainter& p) {
    fillPoly(p, poly({{16, 3}, {29, 27}, {3, 27}}), kPaleBlue, kInk, 1.8);
    arcArrow(p, {16, 19}, 5.5, 200, 300, kOrange, 2.2, 6);
  });
  add("faceNormals.png", [](QPainter& p) {
    fillPoly(p, plate(), kLightBlue, kInk, 1.6);
    arrow(p, {16, 23.5}, {16, 3}, kRed, 2.2, 7);
  });
  add("vertexNormals.png", [](QPainter& p) {
    fillPoly(p, plate(), kLightBlue, kInk, 1.6);
    for (QPointF v : plate()) arrow(p, v, {v.x(), v.y() - 14}, kRed, 1.6, 5);
  });
  add("positiveNormals.png", [](QPainter& p) {
    fillPoly(p, plate(), kLightBlue, kInk, 1.6);
    arrow(p, {12, 23.5}, {12, 3}, kGreen, 2.2, 7);
    badgePlus(p);
  });
  add("negativeNormals.png", [](QPainter& p) {
    arrow(p, {12, 3}, {12, 20}, kRed, 2.2, 7);
    fillPoly(p, plate(), QColor(114, 159, 207, 200), kInk, 1.6);
    badgeMinus(p);
  });
  add("enableSmoothing.png", [](QPainter& p) {
    QRadialGradient g(QPointF(12, 11), 16);
    g.setColorAt(0, kWhite);
    g.setColorAt(0.35, kLightBlue);
    g.setColorAt(1, QColor(32, 74, 135));
    p.setPen(pen(kInk, 1.4));
    p.setBrush(g);
    p.drawEllipse(QPointF(16, 16), 13, 13);
  });

  // Render modes.
  add("shadedMode.png", [](QPainter& p) { shadedCube(p, false); });
  add("shadedModeWithEdges.png", [](QPainter& p) { shadedCube(p, true); });
  add("wireFrameMode.png", [](QPainter& p) { wireCube(p, kInk); });
  add("renderMode.png", [](QPainter& p) {
    // Half shaded, half wire: the sphere of the render modes menu.
    QRadialGradient g(QPointF(11, 11), 16);
    g.setColorAt(0, kWhite);
    g.setColorAt(0.4, kLightBlue);
    g.setColorAt(1, QColor(32, 74, 135));
    QPainterPath left;
    left.moveTo(16, 3);
    left.arcTo(QRectF(3, 3, 26, 26), 90, 180);
    left.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawPath(left);
    p.setPen(pen(kInk, 1.1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(10, 3, 12, 26));
    p.drawLine(QPointF(16, 16), QPointF(29, 16));
    p.drawArc(QRectF(3, 9, 26, 14), 0, -180 * 16);
    p.setPen(pen(kInk, 1.6));
    p.drawEllipse(QRectF(3, 3, 26, 26));
  });
  add("useEdgeColor.png", [](QPainter& p) {
    fillPoly(p, cubeFace(Face::Front), kLightGrey, kInk, 2.2);
    fillPoly(p, cubeFace(Face::Top), kWhite, kInk, 2.2);
    fillPoly(p, cubeFace(Face::Right), kGrey, kInk, 2.2);
  });
  add("useEntityColor.png", [](QPainter& p) {
    fillPoly(p, cubeFace(Face::Front), kLightGrey, kRed, 2.2);
    fillPoly(p, cubeFace(Face::Top), kWhite, kGreen, 2.2);
    fillPoly(p, cubeFace(Face::Right), kGrey, kBlue, 2.2);
  });
  add("setEdgeColor.png", [](QPainter& p) {
    wireCube(p, kOrange, 2.0);
    // A colour swatch: three dots of the palette.
    p.setPen(pen(kInk, 1.2));
    p.setBrush(kWhite);
    p.drawEllipse(QPointF(24, 24), 7, 7);
    p.setPen(Qt::NoPen);
    p.setBrush(kRed);
    p.drawEllipse(QPointF(21.5, 22.5), 2.1, 2.1);
    p.setBrush(kGreen);
    p.drawEllipse(QPointF(26.5, 22.5), 2.1, 2.1);
    p.setBrush(kBlue);
    p.drawEllipse(QPointF(24, 26.8), 2.1, 2.1);
  });
  add("edgeWidth.png", [](QPainter& p) {
    const double widths[] = {1, 2, 3, 5};
    double y = 5;
    for (double w : widths) {
      p.setPen(QPen(kInk, w, Qt::SolidLine, Qt::FlatCap));
      p.drawLine(QPointF(4, y + w / 2), QPointF(28, y + w / 2));
      y += w + 4;
    }
  });
  for (auto [name, w] : std::vector<std::pair<const char*, int>>{{"edgeWidth_1px.png", 1},
                                                                 {"edgeWidth_2px.png", 2},
                                                                 {"edgeWidth_3px.png", 3},
                                                                 {"edgeWidth_5px.png", 5},
                                                                 {"edgeWidth_8px.png", 8}}) {
    add(name, [w](QPainter& p) {
      // Whole pixels, no smoothing: the line is exactly w pixels thick.
      p.setRenderHint(QPainter::Antialiasing, false);
      p.fillRect(QRect(3, 16 - w / 2, 26, w), kInk);
    });
  }

  // Shadows and the sun study.
  add("shadowCastingOn.png", [](QPainter& p) {
    boxWithShadow(p, true);
    sun(p, {6, 6}, 3.5);
  });
  for (const char* name : {"shadowCastingOff.png", "shadowsStudyOff.png"}) {
    add(name, [](QPainter& p) {
      boxWithShadow(p, false);
      sun(p, {6, 6}, 3.5, kLightGrey);
      line(p, {4, 28}, {28, 4}, kRed, 2.4);
    });
  }
  add("shadowStudy.png", [](QPainter& p) {
    QPen dashed(kOrange, 1.3, Qt::DashLine, Qt::FlatCap);
    dashed.setDashPattern({2.0, 1.6});
    p.setPen(dashed);
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(3, 3, 26, 22), 20 * 16, 140 * 16);
    sun(p, {21, 5.5}, 3.2);
    boxWithShadow(p, true);
  });
  add("shadowStudySettings.png", [](QPainter& p) {
    sun(p, {11, 11}, 5.5);
    gear(p, {23, 23}, 8);
  });
  add("generate2DShadowDiagram.png", [](QPainter& p) {
    // The ground plan: a building and its shadows at three hours.
    p.setPen(pen(kLightGrey, 1.0));
    for (int k = 4; k <= 28; k += 6) {
      p.drawLine(QPointF(k, 3), QPointF(k, 29));
      p.drawLine(QPointF(3, k), QPointF(29, k));
    }
    fillPoly(p, poly({{12, 18}, {4, 10}, {8, 6}, {18, 14}}), QColor(136, 138, 133, 150), QColor());
    fillPoly(p, poly({{12, 18}, {14, 5}, {20, 5}, {18, 14}}), QColor(85, 87, 83, 150), QColor());
    fillPoly(p, poly({{18, 18}, {28, 8}, {30, 12}, {18, 14}}), QColor(46, 52, 54, 150), QColor());
    fillPoly(p, poly({{12, 14}, {18, 14}, {18, 20}, {12, 20}}), kOrange, kInk, 1.4);
    sun(p, {25, 25}, 3.2);
  });
  add("results.png", [](QPainter& p) {
    line(p, {4, 4}, {4, 28}, kInk, 1.6);
    line(p, {4, 28}, {29, 28}, kInk, 1.6);
    const double heights[] = {8, 15, 21, 12};
    for (int k = 0; k < 4; ++k) {
      const QRectF bar(7 + k * 5.5, 27 - heights[k], 4, heights[k]);
      p.setPen(pen(kInk, 1.0));
      p.setBrush(k == 2 ? kOrange : kLightBlue);
      p.drawRect(bar);
    }
  });
  add("playanimation.png", [](QPainter& p) { mediaPlay(p, 1); });
  add("PlayFast.png", [](QPainter& p) { mediaPlay(p, 2); });
  add("PlayFastFast.png", [](QPainter& p) { mediaPlay(p, 3); });
  add("pauseanimation.png", [](QPainter& p) {
    p.setPen(pen(QColor(32, 74, 135), 1.4));
    p.setBrush(kBlue);
    p.drawRoundedRect(QRectF(8, 6, 6, 20), 1.2, 1.2);
    p.drawRoundedRect(QRectF(18, 6, 6, 20), 1.2, 1.2);
  });
  add("stopanimation.png", [](QPainter& p) {
    p.setPen(pen(QColor(164, 0, 0), 1.4));
    p.setBrush(kRed);
    p.drawRoundedRect(QRectF(7, 7, 18, 18), 1.5, 1.5);
  });

  // Rotation about the axes; the letter names the axis.
  struct Turn {
    const char* name;
    bool z, ccw;
  };
  for (const Turn t : {Turn{"rotate_Z_CCW.png", true, true}, Turn{"rotate_Z_CW.png", true, false},
                       Turn{"rotate_X_CCW.png", false, true}, Turn{"rotate_X_CW.png", false, false}}) {
    add(t.name, [t](QPainter& p) {
      arcArrow(p, {16, 16}, 11.5, t.ccw ? 300 : 240, t.ccw ? 270 : -270, kBlue, 2.6, 8);
      if (t.z)
        letterZ(p, {16, 16}, 10, kInk);
      else
        letterX(p, {16, 16}, 10, kInk);
    });
  }

  // Zoom and the saved views.
  add("zoomExtents.png", [](QPainter& p) {
    p.setPen(pen(kInk, 1.8));
    p.setBrush(Qt::NoBrush);
    for (auto [a, b, c] : std::vector<std::tuple<QPointF, QPointF, QPointF>>{{{3, 9}, {3, 3}, {9, 3}},
                                                                             {{23, 3}, {29, 3}, {29, 9}},
                                                                             {{29, 23}, {29, 29}, {23, 29}},
                                                                             {{9, 29}, {3, 29}, {3, 23}}})
      p.drawPolyline(poly({a, b, c}));
    magnifier(p, {14, 14}, 6);
  });
  add("zoomWindow.png", [](QPainter& p) {
    QPen dashed(kInk, 1.4, Qt::DashLine, Qt::FlatCap);
    dashed.setDashPattern({2.0, 1.5});
    p.setPen(dashed);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(3, 3, 20, 16));
    magnifier(p, {17, 16}, 6.5);
  });
  add("addView.png", [](QPainter& p) {
    viewFrame(p);
    badgePlus(p);
  });
  add("updateView.png", [](QPainter& p) {
    viewFrame(p);
    badgeRefresh(p);
  });
  add("deleteView.png", [](QPainter& p) {
    viewFrame(p);
    badgeCross(p);
  });

  // Layers.
  add("layers.png", [](QPainter& p) {
    fillPoly(p, sheet(17), kLightBlue, kInk, 1.5);
    fillPoly(p, sheet(10.5), kPaleOrange, kInk, 1.5);
    fillPoly(p, sheet(4), kLightGreen, kInk, 1.5);
  });
  add("layerOn.png", [](QPainter& p) {
    fillPoly(p, sheet(14), kLightBlue, kInk, 1.5);
    eye(p, {16, 9}, 9, true);
  });
  add("layerOff.png", [](QPainter& p) {
    fillPoly(p, sheet(14), kLightGrey, kGrey, 1.5);
    eye(p, {16, 9}, 9, false, kGrey);
  });
  add("layerActive.png", [](QPainter& p) {
    fillPoly(p, sheet(14), kOrange, kInk, 1.5);
    QPolygonF star;
    for (int k = 0; k < 10; ++k) {
      const double a = -kPi / 2 + k * kPi / 5;
      const double r = k % 2 ? 3.6 : 8.5;
      star << QPointF(16 + r * std::cos(a), 10 + r * std::sin(a));
    }
    fillPoly(p, star, kYellow, QColor(196, 160, 0), 1.2);
  });
  add("allLayersOn.png", [](QPainter& p) {
    fillPoly(p, sheet(15, 2, 24), kLightBlue, kInk, 1.4);
    fillPoly(p, sheet(9, 2, 24), kLightBlue, kInk, 1.4);
    fillPoly(p, sheet(3, 2, 24), kLightBlue, kInk, 1.4);
    badgeTick(p);
  });
  add("activeLayerOnly.png", [](QPainter& p) {
    QPen dashed(kGrey, 1.3, Qt::DashLine, Qt::FlatCap);
    dashed.setDashPattern({2.0, 1.5});
    p.setPen(dashed);
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(sheet(17));
    p.drawPolygon(sheet(4));
    fillPoly(p, sheet(10.5), kOrange, kInk, 1.6);
  });
  add("hideEmpty.png", [](QPainter& p) {
    QPen dashed(kInk, 1.4, Qt::DashLine, Qt::FlatCap);
    dashed.setDashPattern({2.0, 1.5});
    p.setPen(dashed);
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(sheet(16));
    eye(p, {16, 9}, 9, false);
  });
  add("selectAll.png", [](QPainter& p) {
    const bool s[3] = {true, true, true};
    rows(p, s);
  });
  add("deselectAll.png", [](QPainter& p) {
    const bool s[3] = {false, false, false};
    rows(p, s);
  });
  add("invert.png", [](QPainter& p) {
    const bool s[3] = {true, false, true};
    rows(p, s);
    badgeRefresh(p);
  });

  // File, settings and help.
  add("camera.png", [](QPainter& p) {
    p.setPen(pen(kInk, 1.6));
    p.setBrush(kGrey);
    p.drawRoundedRect(QRectF(10, 6, 10, 5), 1.5, 1.5);
    p.setBrush(QColor(85, 87, 83));
    p.drawRoundedRect(QRectF(3, 9, 26, 18), 3, 3);
    p.setBrush(kLightBlue);
    p.drawEllipse(QPointF(16, 18), 6.5, 6.5);
    p.setBrush(kBlue);
    p.drawEllipse(QPointF(16, 18), 3.2, 3.2);
    p.setPen(Qt::NoPen);
    p.setBrush(kYellow);
    p.drawRect(QRectF(23, 12, 3.5, 2.5));
  });
  add("addImage.png", [](QPainter& p) {
    p.setPen(pen(kInk, 1.6));
    p.setBrush(kPaleBlue);
    p.drawRect(QRectF(2, 4, 24, 20));
    fillPoly(p, poly({{3, 23}, {11, 12}, {17, 19}, {20, 15}, {25, 23}}), kGreen, QColor());
    p.setPen(Qt::NoPen);
    p.setBrush(kYellow);
    p.drawEllipse(QPointF(19.5, 9.5), 3, 3);
    badgePlus(p);
  });
  add("exit.png", [](QPainter& p) {
    p.setPen(pen(kInk, 1.6));
    p.setBrush(kBrown);
    p.drawRect(QRectF(4, 3, 14, 26));
    p.setBrush(kYellow);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(15, 17), 1.4, 1.4);
    arrow(p, {13, 16}, {30, 16}, kRed, 3.0, 9);
  });
  add("settings.png", [](QPainter& p) { gear(p, {16, 16}, 13); });
  add("about.png", [](QPainter& p) {
    p.setPen(pen(QColor(32, 74, 135), 1.6));
    p.setBrush(kBlue);
    p.drawEllipse(QPointF(16, 16), 13, 13);
    p.setPen(Qt::NoPen);
    p.setBrush(kWhite);
    p.drawEllipse(QPointF(16, 9.5), 2.2, 2.2);
    p.drawRoundedRect(QRectF(13.8, 13.5, 4.4, 11.5), 1.2, 1.2);
  });
  add("refresh.png", [](QPainter& p) {
    arcArrow(p, {16, 16}, 10.5, 100, 150, kGreen, 3.0, 8);
    arcArrow(p, {16, 16}, 10.5, 280, 150, kGreen, 3.0, 8);
  });
  add("reloadMessageFile.png", [](QPainter& p) {
    fillPoly(p, poly({{4, 2}, {18, 2}, {24, 8}, {24, 29}, {4, 29}}), kPaper, kInk, 1.5);
    fillPoly(p, poly({{18, 2}, {18, 8}, {24, 8}}), kLightGrey, kInk, 1.2);
    for (int k = 0; k < 4; ++k) line(p, {7.5, 11.5 + k * 3.5}, {k % 2 ? 16.0 : 20.0, 11.5 + k * 3.5}, kGrey, 1.4);
    badgeRefresh(p);
  });
  add("supported.png", [](QPainter& p) {
    p.setPen(pen(kGreen, 5.0));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(poly({{5, 17}, {12.5, 24.5}, {27, 8}}));
  });
  add("notsupported.png", [](QPainter& p) {
    line(p, {7, 7}, {25, 25}, kRed, 5.0);
    line(p, {25, 7}, {7, 25}, kRed, 5.0);
  });

  // The sun study's place list and its date and time buttons, looked up
  // as "images/...".
  add("addLoc.png", [](QPainter& p) {
    globe(p, {13, 17}, 10);
    pin(p, {13, 20}, 5.5);
    badgePlus(p);
  });
  add("delLoc.png", [](QPainter& p) {
    globe(p, {13, 17}, 10);
    pin(p, {13, 20}, 5.5);
    badgeMinus(p);
  });
  add("manageLocations.png", [](QPainter& p) {
    p.setPen(pen(kInk, 1.3));
    p.setBrush(kPaper);
    p.drawRect(QRectF(12, 5, 17, 22));
    for (int k = 0; k < 4; ++k) line(p, {15, 10 + k * 4.5}, {26, 10 + k * 4.5}, kGrey, 1.4);
    pin(p, {9, 27}, 6);
  });
  add("currentDate.png", [](QPainter& p) {
    p.setPen(pen(kInk, 1.5));
    p.setBrush(kWhite);
    p.drawRect(QRectF(4, 6, 24, 22));
    p.setBrush(kRed);
    p.drawRect(QRectF(4, 6, 24, 6));
    line(p, {10, 3}, {10, 8}, kInk, 2.0);
    line(p, {22, 3}, {22, 8}, kInk, 2.0);
    p.setPen(Qt::NoPen);
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c) {
        p.setBrush(r == 1 && c == 2 ? kOrange : kLightGrey);
        p.drawRect(QRectF(6.5 + c * 5.3, 14 + r * 4.5, 3.6, 3.2));
      }
  });
  add("currentTime.png", [](QPainter& p) {
    p.setPen(pen(kInk, 1.8));
    p.setBrush(kWhite);
    p.drawEllipse(QPointF(16, 16), 13, 13);
    for (int k = 0; k < 12; ++k) {
      const double a = k * kPi / 6;
      line(p, {16 + 10.5 * std::cos(a), 16 + 10.5 * std::sin(a)}, {16 + 11.8 * std::cos(a), 16 + 11.8 * std::sin(a)},
           kGrey, 1.2);
    }
    line(p, {16, 16}, {16, 7}, kInk, 2.2);
    line(p, {16, 16}, {22, 19}, kInk, 2.2);
    p.setPen(Qt::NoPen);
    p.setBrush(kRed);
    p.drawEllipse(QPointF(16, 16), 1.8, 1.8);
  });

  // Cursors: hot spot in the centre.
  add("pan.png", [](QPainter& p) { panCursor(p, kCursorOn); });
  add("panDisabled.png", [](QPainter& p) { panCursor(p, kCursorOff); });
  add("zoom.png", [](QPainter& p) { zoomCursor(p, kCursorOn); });
  add("zoomDisabled.png", [](QPainter& p) { zoomCursor(p, kCursorOff); });
  add("rotate.png", [](QPainter& p) { rotateCursor(p, kCursorOn); });
  add("rotateDisabled.png", [](QPainter& p) { rotateCursor(p, kCursorOff); });
  add("zoomWindowCursor.png", [](QPainter& p) { zoomWindowCursor(p, kCursorOn); });

  // The insert-picture dialog's sketch of the picture's place: its corner
  // at x, y, its width and its height.
  add(
      "bitmapGeom.png",
      [](QPainter& p) {
        p.scale(3, 3);
        p.setPen(pen(kInk, 0.8));
        p.setBrush(kPaleBlue);
        p.drawRect(QRectF(7, 4, 20, 16));
        fillPoly(p, poly({{7.4, 19.6}, {13, 11}, {18, 16}, {21, 13}, {26.6, 19.6}}), kGreen, QColor());
        p.setPen(Qt::NoPen);
        p.setBrush(kYellow);
        p.drawEllipse(QPointF(21.5, 8.5), 2, 2);
        // The corner the x and y fields place.
        p.setBrush(kRed);
        p.drawEllipse(QPointF(7, 20), 1.3, 1.3);
        // Width below, height to the right.
        line(p, {7, 23}, {27, 23}, kInk, 0.4);
        arrowHead(p, {7, 23}, kPi, kInk, 2.2);
        arrowHead(p, {27, 23}, 0, kInk, 2.2);
        line(p, {30, 4}, {30, 20}, kInk, 0.4);
        arrowHead(p, {30, 4}, -kPi / 2, kInk, 2.2);
        arrowHead(p, {30, 20}, kPi / 2, kInk, 2.2);
        line(p, {7, 21.5}, {7, 24.5}, kGrey, 0.4);
        line(p, {27, 21.5}, {27, 24.5}, kGrey, 0.4);
        line(p, {28.5, 4}, {31.5, 4}, kGrey, 0.4);
        line(p, {28.5, 20}, {31.5, 20}, kGrey, 0.4);
        // The x and y axes from the origin.
        arrow(p, {2, 29}, {10, 29}, kRed, 0.7, 2.2);
        arrow(p, {2, 29}, {2, 21}, kGreen, 0.7, 2.2);
      },
      96);
  return list;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s IMAGE_FOLDER\n", argv[0]);
    return 2;
  }
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  if (!folder.exists()) {
    std::fprintf(stderr, "no folder %s\n", argv[1]);
    return 1;
  }
  int failed = 0;
  for (const Picture& picture : pictures()) {
    QImage image(picture.size, picture.size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
      QPainter p(&image);
      p.setRenderHint(QPainter::Antialiasing, true);
      picture.draw(p);
    }
    const QString path = folder.filePath(QString::fromLatin1(picture.name));
    if (!image.save(path, "PNG")) {
      std::fprintf(stderr, "could not write %s\n", qPrintable(path));
      ++failed;
    }
  }
  return failed ? 1 : 0;
}
