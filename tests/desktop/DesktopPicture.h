#pragma once
// What the X server shows of the 3D view, read as the tests check it, and
// the small asymmetric mesh they show in it.

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QString>

class QWidget;

namespace DesktopPicture {

// The widget's native window as the X server holds it, in device pixels,
// 0xffRRGGBB.
QImage Shown(const QWidget& widget);

// The window pixel (y down) of a scene point in the frame just drawn, the
// view's context current.  GL's matrices are what the camera's own window
// transform is read from, and no twApi_ call hands that out.
QPointF Project(const double p[3]);

// Whether each channel of two colours is within `tolerance`.
bool Near(QRgb a, QRgb b, int tolerance = 2);

// The bounding rectangle of the pixels that differ from `background`
// (same size); empty when none do.
QRect Changed(const QImage& picture, const QImage& background);

// Writes an ASCII STL of a box 40 x 30 x 20 (corner at the origin) with a
// slanted spike on its top face off the middle, so that no two of the
// six axis views show the same picture; false when it cannot be written.
bool WriteSpikedBox(const QString& path);
// The fixture's bounding box (the spike's tip reaches above the box).
constexpr double kBoxMin[3] = {0, 0, 0};
constexpr double kBoxMax[3] = {40, 30, 35};
// The corners of the box under the spike, x fastest.
void BoxCorner(int index, double corner[3]);

}  // namespace DesktopPicture
