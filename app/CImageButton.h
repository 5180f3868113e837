#pragma once
// A push button that shows a picture, and optionally its text beside or
// below it.  Each picture is read with one colour made transparent; a
// disabled button shows its own disabled picture.

#include <QColor>
#include <QPixmap>
#include <QPushButton>
#include <QRect>

class CImageButton : public QPushButton {
  Q_OBJECT
public:
  // Layout style bits.
  enum Style {
    kTextRect = 0x01,        // a text rectangle beside or below the picture
    kImageRight = 0x02,      // picture at the right edge
    kImageVCentre = 0x04,    // picture centred vertically
    kImageBottom = 0x08,     // picture at the bottom edge
    kImageHCentre = 0x10,    // picture centred horizontally
    kFocusAroundImage = 0x20 // the focus rectangle surrounds the picture
  };
  static constexpr int kDefaultStyle = kImageHCentre | kImageVCentre;

  explicit CImageButton(QWidget* parent = nullptr);
  CImageButton(const QString& text, QWidget* parent = nullptr);

  // `file` is a picture file or resource; pixels of `transparent` are not
  // drawn.  False when the picture cannot be read.
  bool SetImage(const QString& file, const QColor& transparent);
  bool SetDisabledImage(const QString& file, const QColor& transparent);
  void SetStyle(int style);
  int GetStyle() const { return style_; }
  void SetTextColor(const QColor& color);

  // The rectangles of the current size and style (before the pressed
  // shift); the text rectangle is empty without kTextRect.
  QRect ImageRect() const;
  QRect TextRect() const;

  QSize sizeHint() const override;

  // A copy of `file` with every pixel of `transparent` made transparent.
  static QPixmap KeyedPixmap(const QString& file, const QColor& transparent);

protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  // The rectangles follow the size, the picture and the style, so they
  // are worked out whenever they are needed.
  void ComputeRects(QRect& image, QRect& text) const;

  QPixmap image_;
  QPixmap disabledImage_;
  int style_ = kDefaultStyle;
  // Invalid: the window-text colour of the moment.
  QColor textColor_;
};
