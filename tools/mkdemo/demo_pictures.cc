/*
 * Paints five small scenes with QPainter and saves them as picture files. The picture functions
 * share one pattern: take a black canvas, paint from back to front in fractions of the width and
 * height, end the painter, then add grain to the pixels. DrawAll fixes the sizes and file names
 * and does the saving. The random seeds are constants, so repeated runs draw the same noise and
 * the same flowers.
 */
#include "tools/mkdemo/demo_pictures.h"

#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>

#include <cmath>

namespace orv::mkdemo {
namespace {

// Film grain, so the pictures look photographed rather than drawn.
void AddGrain(QImage& img, int strength, quint32 seed) {
  // A fixed seed gives the same grain on each run, and a different one per picture keeps the
  // patterns from matching.
  QRandomGenerator rng(seed);
  for (int y = 0; y < img.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < img.width(); ++x) {
      // With strength 6, bounded(13) yields 0 to 12, so n runs from -6 to 6. The same n goes to
      // red, green and blue, which changes brightness and hardly the hue; qBound stops values from
      // wrapping past 0 or 255.
      const int n = static_cast<int>(rng.bounded(2 * strength + 1)) - strength;
      const QRgb c = line[x];
      line[x] = qRgb(qBound(0, qRed(c) + n, 255), qBound(0, qGreen(c) + n, 255),
                     qBound(0, qBlue(c) + n, 255));
    }
  }
}

QImage Canvas(int w, int h) {
  // The 32-bit format is what allows AddGrain and DrawOldHouse to treat a scan line as an array of
  // QRgb. A new QImage has undefined content, hence the fill.
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(Qt::black);
  return img;
}

}  // namespace

QImage DrawLakeAtSunset(int w, int h) {
  QImage img = Canvas(w, h);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, h * 0.6);
  sky.setColorAt(0, QColor(40, 40, 110));
  sky.setColorAt(0.55, QColor(230, 110, 70));
  sky.setColorAt(1, QColor(255, 200, 120));
  p.fillRect(0, 0, w, h * 0.6, sky);
  QRadialGradient sun(w * 0.62, h * 0.52, h * 0.12);
  sun.setColorAt(0, QColor(255, 250, 210));
  // The outer colour has alpha 0, so the sun fades into the sky with no visible rim.
  sun.setColorAt(1, QColor(255, 170, 80, 0));
  p.setBrush(sun);
  p.setPen(Qt::NoPen);
  p.drawEllipse(QPointF(w * 0.62, h * 0.52), h * 0.12, h * 0.12);
  QPainterPath hills;
  hills.moveTo(0, h * 0.6);
  // Two sine waves of different length make the ridge uneven. The sum can dip slightly below the
  // horizon at 0.6 h, which the water painted afterwards covers, so the order of the two matters.
  for (int x = 0; x <= w; x += 8)
    hills.lineTo(
        x, h * 0.6 - h * 0.08 * (0.5 + 0.5 * std::sin(x * 0.013)) - h * 0.03 * std::sin(x * 0.051));
  // The steps of 8 may stop short of the right edge, so the outline is carried to w before it
  // closes.
  hills.lineTo(w, h * 0.6);
  hills.closeSubpath();
  p.setBrush(QColor(45, 35, 60));
  p.drawPath(hills);
  QLinearGradient water(0, h * 0.6, 0, h);
  water.setColorAt(0, QColor(200, 120, 90));
  water.setColorAt(1, QColor(30, 30, 70));
  p.fillRect(0, h * 0.6, w, h * 0.4, water);
  p.setPen(QPen(QColor(255, 220, 160, 150), 2));
  // The sun's reflection narrows towards the viewer: at width 800 the half length falls from 48
  // for the first stroke to 16.8 for the last, which lies at 0.955 h.
  for (int i = 0; i < 14; ++i) {
    const double y = h * (0.63 + i * 0.025);
    const double half = w * (0.06 - i * 0.003);
    p.drawLine(QPointF(w * 0.62 - half, y), QPointF(w * 0.62 + half, y));
  }
  // A little boat with two people.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(20, 15, 25));
  QPainterPath boat;
  boat.moveTo(w * 0.25, h * 0.72);
  boat.lineTo(w * 0.37, h * 0.72);
  boat.lineTo(w * 0.35, h * 0.75);
  boat.lineTo(w * 0.27, h * 0.75);
  boat.closeSubpath();
  p.drawPath(boat);
  p.drawEllipse(QPointF(w * 0.29, h * 0.685), h * 0.012, h * 0.012);
  p.drawRect(QRectF(w * 0.283, h * 0.695, w * 0.014, h * 0.025));
  p.drawEllipse(QPointF(w * 0.33, h * 0.69), h * 0.01, h * 0.01);
  p.drawRect(QRectF(w * 0.324, h * 0.698, w * 0.012, h * 0.022));
  // The painter must let go of the image before its pixels are changed directly.
  p.end();
  AddGrain(img, 6, 1);
  return img;
}

QImage DrawPortrait(int w, int h) {
  QImage img = Canvas(w, h);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QRadialGradient wall(w * 0.5, h * 0.35, h * 0.8);
  wall.setColorAt(0, QColor(180, 160, 130));
  wall.setColorAt(1, QColor(70, 55, 45));
  p.fillRect(img.rect(), wall);
  p.setPen(Qt::NoPen);
  // Shoulders and head of a person in a dark coat.
  p.setBrush(QColor(40, 50, 70));
  // The ellipse reaches down to 1.22 h; the image edge cuts it, leaving just the shoulders.
  p.drawEllipse(QRectF(w * 0.12, h * 0.62, w * 0.76, h * 0.6));
  p.setBrush(QColor(225, 185, 155));
  // The neck comes before the face, whose lower edge at 0.54 h then overlaps its top at 0.5 h.
  p.drawRect(QRectF(w * 0.44, h * 0.5, w * 0.12, h * 0.14));
  QRadialGradient face(w * 0.47, h * 0.38, w * 0.22);
  face.setColorAt(0, QColor(245, 210, 180));
  face.setColorAt(1, QColor(200, 150, 120));
  p.setBrush(face);
  p.drawEllipse(QRectF(w * 0.34, h * 0.24, w * 0.32, h * 0.3));
  p.setBrush(QColor(90, 60, 40));
  // Qt measures angles in sixteenths of a degree, counter-clockwise from three o'clock, so this
  // fills the upper half of the ellipse as hair over the face.
  p.drawChord(QRectF(w * 0.32, h * 0.2, w * 0.36, h * 0.22), 0, 180 * 16);
  p.setBrush(QColor(60, 40, 30));
  p.drawEllipse(QPointF(w * 0.44, h * 0.38), w * 0.018, h * 0.01);
  p.drawEllipse(QPointF(w * 0.56, h * 0.38), w * 0.018, h * 0.01);
  p.setPen(QPen(QColor(150, 80, 70), 2));
  // From 200 degrees over a span of 140 to 340: the lower part of the ellipse, which reads as a
  // smile.
  p.drawArc(QRectF(w * 0.45, h * 0.43, w * 0.1, h * 0.04), 200 * 16, 140 * 16);
  // White collar.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(235, 235, 230));
  QPainterPath collar;
  collar.moveTo(w * 0.4, h * 0.62);
  collar.lineTo(w * 0.5, h * 0.72);
  collar.lineTo(w * 0.6, h * 0.62);
  collar.lineTo(w * 0.55, h * 0.6);
  collar.lineTo(w * 0.5, h * 0.66);
  collar.lineTo(w * 0.45, h * 0.6);
  collar.closeSubpath();
  p.drawPath(collar);
  p.end();
  AddGrain(img, 8, 2);
  return img;
}

QImage DrawBeach(int w, int h) {
  QImage img = Canvas(w, h);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, h * 0.45);
  sky.setColorAt(0, QColor(70, 140, 220));
  sky.setColorAt(1, QColor(190, 225, 250));
  // Sky, sea and sand take 0.45, 0.2 and 0.35 of the height, which together fill the canvas.
  p.fillRect(0, 0, w, h * 0.45, sky);
  QLinearGradient sea(0, h * 0.45, 0, h * 0.65);
  sea.setColorAt(0, QColor(20, 90, 150));
  sea.setColorAt(1, QColor(60, 170, 190));
  p.fillRect(0, h * 0.45, w, h * 0.2, sea);
  QLinearGradient sand(0, h * 0.65, 0, h);
  sand.setColorAt(0, QColor(235, 215, 170));
  sand.setColorAt(1, QColor(200, 170, 120));
  p.fillRect(0, h * 0.65, w, h * 0.35, sand);
  p.setPen(QPen(QColor(255, 255, 255, 200), 3));
  // A row of upper half arcs, 40 pixels apart and 40 wide, forms a continuous line of surf at the
  // water's edge; a width of 640 takes 16 of them.
  for (int x = 0; x < w; x += 40) p.drawArc(QRectF(x, h * 0.63, 40, 10), 0, 180 * 16);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(250, 250, 250, 230));
  for (int i = 0; i < 3; ++i)
    p.drawEllipse(QRectF(w * (0.1 + i * 0.3), h * (0.08 + 0.04 * i), w * 0.18, h * 0.07));
  // A red and white parasol and a ball.
  p.setBrush(QColor(200, 40, 40));
  p.drawPie(QRectF(w * 0.55, h * 0.55, w * 0.26, h * 0.2), 0, 180 * 16);
  p.setBrush(QColor(245, 245, 245));
  // The white wedge from 60 to 120 degrees is laid over the red half disc, leaving red on both
  // sides.
  p.drawPie(QRectF(w * 0.55, h * 0.55, w * 0.26, h * 0.2), 60 * 16, 60 * 16);
  p.setPen(QPen(QColor(90, 70, 50), 4));
  // The pole starts at the centre of the parasol's ellipse: 0.55 + 0.13 across and 0.55 + 0.1
  // down.
  p.drawLine(QPointF(w * 0.68, h * 0.65), QPointF(w * 0.68, h * 0.86));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(250, 200, 40));
  p.drawEllipse(QPointF(w * 0.3, h * 0.85), h * 0.04, h * 0.04);
  p.end();
  AddGrain(img, 5, 3);
  return img;
}

QImage DrawOldHouse(int w, int h) {
  QImage img = Canvas(w, h);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(img.rect(), QColor(200, 185, 150));
  p.fillRect(QRectF(0, h * 0.7, w, h * 0.3), QColor(120, 110, 80));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(160, 130, 100));
  p.drawRect(QRectF(w * 0.25, h * 0.38, w * 0.5, h * 0.34));
  p.setBrush(QColor(90, 60, 45));
  QPainterPath roof;
  roof.moveTo(w * 0.2, h * 0.4);
  roof.lineTo(w * 0.5, h * 0.15);
  roof.lineTo(w * 0.8, h * 0.4);
  roof.closeSubpath();
  p.drawPath(roof);
  p.setBrush(QColor(70, 60, 50));
  p.drawRect(QRectF(w * 0.46, h * 0.52, w * 0.08, h * 0.2));
  p.setBrush(QColor(230, 220, 180));
  for (double x : {0.31, 0.6}) p.drawRect(QRectF(w * x, h * 0.46, w * 0.09, h * 0.09));
  p.setBrush(QColor(60, 80, 50));
  p.drawEllipse(QRectF(w * 0.02, h * 0.3, w * 0.2, h * 0.45));
  p.drawEllipse(QRectF(w * 0.8, h * 0.35, w * 0.17, h * 0.4));
  p.end();
  // Sepia and a vignette: an old print.
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const int g = qGray(line[x]);
      const double dx = (x - w / 2.0) / w, dy = (y - h / 2.0) / h;
      // The factor is 1 in the middle and 0.4 in the corners, where dx and dy are both 0.5 in
      // size. A grey of 100 thus becomes 140, 120, 100 at the centre and 56, 48, 40 in a corner.
      const double v = 1.0 - 1.2 * (dx * dx + dy * dy);
      line[x] = qRgb(qBound(0, int((g + 40) * v), 255), qBound(0, int((g + 20) * v), 255),
                     qBound(0, int(g * v), 255));
    }
  }
  // Grain goes on after the toning, so it is neither tinted nor darkened with the picture.
  AddGrain(img, 10, 4);
  return img;
}

QImage DrawFlowers(int w, int h) {
  QImage img = Canvas(w, h);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient grass(0, 0, 0, h);
  grass.setColorAt(0, QColor(90, 150, 70));
  grass.setColorAt(1, QColor(30, 80, 30));
  p.fillRect(img.rect(), grass);
  QRandomGenerator rng(5);
  const QColor colours[] = {QColor(230, 60, 90), QColor(250, 200, 40), QColor(240, 240, 250),
                            QColor(160, 90, 200)};
  p.setPen(Qt::NoPen);
  for (int i = 0; i < 40; ++i) {
    const double x = rng.bounded(w), y = rng.bounded(h);
    // Radii run from 4 to 13 pixels whatever the canvas size, so a larger picture would show
    // sparser flowers.
    const double r = 4 + rng.bounded(10);
    p.setBrush(colours[i % 4]);
    for (int k = 0; k < 5; ++k) {
      // Five petals stand 72 degrees apart. For r = 10 they have radius 7 and centres 10 pixels
      // out, so neighbours overlap and the disc of radius 5 covers the middle.
      const double a = k * 2 * M_PI / 5;
      p.drawEllipse(QPointF(x + r * std::cos(a), y + r * std::sin(a)), r * 0.7, r * 0.7);
    }
    p.setBrush(QColor(250, 220, 80));
    p.drawEllipse(QPointF(x, y), r * 0.5, r * 0.5);
  }
  p.end();
  AddGrain(img, 6, 6);
  return img;
}

bool DrawAll(const QString& folder) {
  // The result is not looked at here; a folder that could not be made shows up as a failed save
  // below.
  QDir().mkpath(folder);
  struct Picture {
    const char* name;
    QImage image;
  } pictures[] = {
      {"lake.jpg", DrawLakeAtSunset(800, 533)},  // landscape
      {"portrait.jpg", DrawPortrait(400, 600)},  // portrait
      {"beach.jpg", DrawBeach(640, 480)},       {"house.jpg", DrawOldHouse(500, 400)},
      {"flowers.png", DrawFlowers(240, 160)},  // small: enlargement limit
  };
  for (const Picture& pic : pictures) {
    const bool png = QString(pic.name).endsWith(".png");
    // Quality -1 asks Qt for its default. The first failure ends the loop, and files already
    // written stay in the folder.
    if (!pic.image.save(folder + "/" + pic.name, png ? "PNG" : "JPG", png ? -1 : 78)) return false;
  }
  return true;
}

}  // namespace orv::mkdemo
