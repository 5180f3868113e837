/*
 * Turns a widget's window into an image, compares such images pixel by pixel, and finds where a
 * scene point lands in them. It also writes the spiked box as text STL, taking the box corners
 * from the same function callers use, so a corner they project is a vertex of the file. Nothing is
 * kept between calls; Project reads the matrices and viewport of the current GL context.
 */
#include "DesktopPicture.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTextStream>
#include <QWidget>

#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace DesktopPicture {

QImage Shown(const QWidget& widget)
{
  QScreen* screen = widget.screen() ? widget.screen() : QGuiApplication::primaryScreen();
  return screen->grabWindow(widget.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

QPointF Project(const double p[3])
{
  GLdouble model[16], projection[16];
  GLint viewport[4];
  glGetDoublev(GL_MODELVIEW_MATRIX, model);
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  glGetIntegerv(GL_VIEWPORT, viewport);
  GLdouble x = 0, y = 0, z = 0;
  gluProject(p[0], p[1], p[2], model, projection, viewport, &x, &y, &z);
  // GL counts y up from the bottom: with a height of 600, y 590 becomes 10. Only the height
  // enters, so the viewport must start at y 0.
  return {x, viewport[3] - y};
}

bool Near(QRgb a, QRgb b, int tolerance)
{
  return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

QRect Changed(const QImage& picture, const QImage& background)
{
  // A null rectangle gives way to the first one united with it: pixels (3,4) and (7,2) end as x 3
  // to 7, y 2 to 4.
  QRect changed;
  if (picture.size() != background.size())
    return QRect(QPoint(0, 0), picture.size());
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      if (picture.pixel(x, y) != background.pixel(x, y))
        changed |= QRect(x, y, 1, 1);
  return changed;
}

void BoxCorner(int index, double corner[3])
{
  // Index 5 is binary 101, which gives (40, 0, 20).
  corner[0] = index & 1 ? 40 : 0;
  corner[1] = index & 2 ? 30 : 0;
  corner[2] = index & 4 ? 20 : 0;
}

bool WriteSpikedBox(const QString& path)
{
  using Point = std::array<double, 3>;
  std::vector<std::array<Point, 3>> facets;
  std::array<Point, 8> c;
  for (int i = 0; i < 8; ++i)
    BoxCorner(i, c[i].data());
  // Each face as two triangles, wound outwards.
  const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (const auto& f : faces) {
    facets.push_back({c[f[0]], c[f[1]], c[f[2]]});
    facets.push_back({c[f[0]], c[f[2]], c[f[3]]});
  }
  // The spike stands on the top face towards one corner and leans further.
  const Point a{24, 14, 20}, b{36, 14, 20}, d{28, 26, 20}, apex{36, 24, 35};
  // The base is wound to face down into the box (normal z is -144), which closes the spike as a
  // shell of its own.
  facets.push_back({a, d, b});
  facets.push_back({a, b, apex});
  facets.push_back({b, d, apex});
  facets.push_back({d, a, apex});

  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    return false;
  QTextStream out(&file);
  out << "solid spiked\n";
  for (const auto& t : facets) {
    Point u, v, n;
    for (int k = 0; k < 3; ++k) {
      u[k] = t[1][k] - t[0][k];
      v[k] = t[2][k] - t[0][k];
    }
    n = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    // A facet without area would make this zero and the division below meaningless.
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    out << "facet normal " << n[0] / length << ' ' << n[1] / length << ' ' << n[2] / length << "\n outer loop\n";
    for (const Point& p : t)
      out << "  vertex " << p[0] << ' ' << p[1] << ' ' << p[2] << '\n';
    out << " endloop\nendfacet\n";
  }
  out << "endsolid spiked\n";
  return out.status() == QTextStream::Ok;
}

}  // namespace DesktopPicture
