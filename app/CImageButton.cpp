/*
 * Draws a push button entirely by itself: background, frames, a colour-keyed picture and optional
 * text. The setters store a picture, the style or a colour and ask for a repaint. ComputeRects is
 * the one place that turns size, picture and style into rectangles; paintEvent and the two
 * rectangle getters all use it, so what is reported matches what is drawn. sizeHint does its own
 * sum with the same margin, so a change to the layout has to be made in both.
 */
#include "CImageButton.h"

#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QStyleOptionFocusRect>

#include <algorithm>

namespace {

// Distance of the picture and the text from the button's edges.
constexpr int kMargin = 6;
// The least distance of a centred picture from the top or left edge.
constexpr int kCentredMinimum = 4;

}  // namespace

CImageButton::CImageButton(QWidget* parent) : CImageButton(QString(), parent) {}

CImageButton::CImageButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {}

QPixmap CImageButton::KeyedPixmap(const QString& file, const QColor& transparent)
{
  QImage image(file);
  if (image.isNull())
    return {};
  // ARGB32 gives one 32-bit QRgb per pixel with the colour not multiplied by alpha, which the cast
  // and the comparison below rely on.
  image = image.convertToFormat(QImage::Format_ARGB32);
  // The top byte is alpha and is left out on both sides, so a pixel matches by colour alone. The
  // match is exact: with the key 0xFF00FF, a pixel of 0xFE00FF stays visible.
  const QRgb key = transparent.rgb() & 0xFFFFFF;
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x)
      if ((line[x] & 0xFFFFFF) == key)
        line[x] = 0;
  }
  return QPixmap::fromImage(image);
}

bool CImageButton::SetImage(const QString& file, const QColor& transparent)
{
  // An unreadable file replaces the earlier picture with a null one, after which the button is
  // drawn and measured without a picture.
  image_ = KeyedPixmap(file, transparent);
  update();
  return !image_.isNull();
}

bool CImageButton::SetDisabledImage(const QString& file, const QColor& transparent)
{
  disabledImage_ = KeyedPixmap(file, transparent);
  update();
  return !disabledImage_.isNull();
}

void CImageButton::SetStyle(int style)
{
  // Replaces all the bits. To add text to the default layout, pass kDefaultStyle together with
  // kTextRect.
  style_ = style;
  update();
}

void CImageButton::SetTextColor(const QColor& color)
{
  textColor_ = color;
  update();
}

QSize CImageButton::sizeHint() const
{
  QSize picture = image_.isNull() ? QSize(0, 0) : image_.deviceIndependentSize().toSize();
  QSize size(picture.width() + 2 * kMargin, picture.height() + 2 * kMargin);
  // Text under a centred picture adds to the height, text beside it to the width. A 32 by 32
  // picture gives 44 by 44; with 40 by 16 text below, that becomes 52 by 66. With the picture at
  // the top margin, ComputeRects then gives the text rows 44 to 59, exactly its 16.
  if (style_ & kTextRect) {
    const QSize text = fontMetrics().size(Qt::TextShowMnemonic, this->text());
    if (style_ & kImageHCentre)
      size = QSize(std::max(size.width(), text.width() + 2 * kMargin), size.height() + text.height() + kMargin);
    else
      size = QSize(size.width() + text.width() + kMargin, std::max(size.height(), text.height() + 2 * kMargin));
  }
  return size;
}

QRect CImageButton::ImageRect() const
{
  QRect image, text;
  ComputeRects(image, text);
  return image;
}

QRect CImageButton::TextRect() const
{
  QRect image, text;
  ComputeRects(image, text);
  return text;
}

void CImageButton::ComputeRects(QRect& image, QRect& text) const
{
  const QSize picture = image_.isNull() ? QSize(0, 0) : image_.deviceIndependentSize().toSize();
  const int w = width();
  const int h = height();

  // Starts at the top left, and later tests override earlier ones: kImageHCentre wins over
  // kImageRight, and kImageBottom over kImageVCentre. The lower limits keep a picture larger than
  // the button from starting at a negative position in the centred and bottom cases.
  int x = kMargin;
  int y = kMargin;
  if (style_ & kImageRight)
    x = w - kMargin - picture.width();
  if (style_ & kImageHCentre)
    x = std::max(kCentredMinimum, (w - picture.width()) / 2);
  if (style_ & kImageVCentre)
    y = std::max(kCentredMinimum, (h - picture.height()) / 2);
  if (style_ & kImageBottom)
    y = std::max(kMargin, h - kMargin - picture.height());
  image = QRect(QPoint(x, y), picture);

  text = QRect();
  if (!(style_ & kTextRect))
    return;
  if (style_ & kImageHCentre) {
    // The picture spans the middle: the text goes below it, or above it
    // when the picture sits at the bottom.
    if (style_ & kImageBottom)
      text = QRect(QPoint(kMargin, kMargin), QPoint(w - 1 - kMargin, image.top() - 1 - kMargin));
    else
      text = QRect(QPoint(kMargin, image.bottom() + 1 + kMargin), QPoint(w - 1 - kMargin, h - 1 - kMargin));
  } else if (style_ & kImageRight) {
    text = QRect(QPoint(kMargin, kMargin), QPoint(image.left() - 1 - kMargin, h - 1 - kMargin));
  } else {
    // QRect::right() is the last column inside the rectangle, hence the added 1. Without a picture
    // the width is 0 and the text starts at column 12, the two margins that sizeHint also counts.
    text = QRect(QPoint(image.right() + 1 + kMargin, kMargin), QPoint(w - 1 - kMargin, h - 1 - kMargin));
  }
  // A button too small for the text gives crossed edges; the empty rectangle makes paintEvent
  // leave the text out.
  if (!text.isValid())
    text = QRect();
}

void CImageButton::changeEvent(QEvent* event)
{
  QPushButton::changeEvent(event);
  if (event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange ||
      event->type() == QEvent::StyleChange)
    update();
}

void CImageButton::paintEvent(QPaintEvent*)
{
  QPainter painter(this);
  const QRect whole = rect();
  painter.fillRect(whole, palette().color(QPalette::Button));

  const bool enabled = isEnabled();
  // A disabled button never counts as pressed, so its contents are not shifted.
  const bool pressed = enabled && isDown();
  if (enabled) {
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    if (hasFocus())
      painter.drawRect(whole.adjusted(1, 1, -2, -2));
    // drawRect with a one-pixel pen covers one pixel more than the rectangle's size, so the width
    // and height are reduced by 1 to keep the right and bottom lines inside the widget.
    if (pressed)
      painter.drawRect(whole.adjusted(0, 0, -1, -1));
  }
  // The pressed button moves its contents, as a sunken face would.
  const QPoint shift = pressed ? QPoint(1, 1) : QPoint(0, 0);
  QRect imageRect, textRect;
  ComputeRects(imageRect, textRect);

  if (hasFocus()) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = (style_ & kFocusAroundImage) ? imageRect.adjusted(-2, -2, 2, 2) : whole.adjusted(4, 4, -4, -4);
    focus.backgroundColor = palette().color(QPalette::Button);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
  }

  // A disabled button without a picture of its own falls back to the normal one. The layout
  // measures image_ only, so a disabled picture is placed by the normal picture's rectangle.
  const QPixmap& picture = enabled || disabledImage_.isNull() ? image_ : disabledImage_;
  if (!picture.isNull())
    painter.drawPixmap(imageRect.topLeft() + shift, picture);

  if (!textRect.isEmpty() && !text().isEmpty()) {
    const int flags = Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextWordWrap;
    if (enabled) {
      painter.setPen(textColor_.isValid() ? textColor_ : palette().color(QPalette::Active, QPalette::WindowText));
      painter.drawText(textRect.translated(shift), flags, text());
    } else {
      // Embossed: a light copy one pixel down and right under the grey text.
      painter.setPen(palette().color(QPalette::Active, QPalette::Base));
      painter.drawText(textRect.translated(1, 1), flags, text());
      painter.setPen(palette().color(QPalette::Disabled, QPalette::WindowText));
      painter.drawText(textRect, flags, text());
    }
  }
}
