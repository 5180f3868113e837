/*
 * Encodes a picture as GIF bytes in memory. Encode starts the image library, copies the pixels
 * into a packed RGB buffer, builds a MagickCore image from it and takes the result as a blob. A
 * failure gives an empty array and fills `reason`; after a success `reason` is left as the caller
 * passed it.
 */
#include "CGifWriter.h"

#include "twMagick.h"

#include <QCoreApplication>
#include <QImage>

#include <magick/MagickCore.h>

#include <cstring>
#include <vector>

namespace {

QString ReasonOf(const ExceptionInfo* exception)
{
  QString reason = QString::fromUtf8(exception->reason ? exception->reason : "");
  if (exception->description)
    reason += QStringLiteral(" (%1)").arg(QString::fromUtf8(exception->description));
  return reason.isEmpty() ? QStringLiteral("The picture could not be encoded as GIF.") : reason;
}

}  // namespace

QByteArray CGifWriter::Encode(const QImage& image, QString& reason)
{
  // The program's folder is the plug-in root; the image module started
  // with the same folder when it came first.
  if (!twMagick::Start(QCoreApplication::applicationDirPath().toStdString())) {
    reason = QStringLiteral("The image library could not be started.");
    return {};
  }

  if (image.isNull()) {
    reason = QStringLiteral("There is no picture to save.");
    return {};
  }
  // MagickCore takes rows without padding.
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  const size_t width = static_cast<size_t>(rgb.width()), height = static_cast<size_t>(rgb.height());
  std::vector<unsigned char> pixels(width * height * 3);
  // Qt aligns scan lines to four bytes: a picture 5 pixels wide has 15 colour bytes in a 16-byte
  // row, so one copy of the whole block would skew it.
  for (size_t y = 0; y < height; ++y)
    std::memcpy(&pixels[y * width * 3], rgb.constScanLine(static_cast<int>(y)), width * 3);

  ExceptionInfo* exception = AcquireExceptionInfo();
  QByteArray bytes;
  if (Image* picture = ConstituteImage(width, height, "RGB", CharPixel, pixels.data(), exception)) {
    ImageInfo* info = AcquireImageInfo();
    CopyMagickString(info->magick, "GIF", MaxTextExtent);
    CopyMagickString(picture->magick, "GIF", MaxTextExtent);
    size_t length = 0;
    if (unsigned char* blob = static_cast<unsigned char*>(ImageToBlob(info, picture, &length, exception))) {
      bytes = QByteArray(reinterpret_cast<const char*>(blob), static_cast<qsizetype>(length));
      // QByteArray made its own copy, so the blob goes back to MagickCore's allocator, which it
      // came from.
      RelinquishMagickMemory(blob);
    }
    DestroyImageInfo(info);
    DestroyImage(picture);
  }
  // Has to precede DestroyExceptionInfo, because ReasonOf reads strings that the exception owns.
  if (bytes.isEmpty())
    reason = ReasonOf(exception);
  DestroyExceptionInfo(exception);
  return bytes;
}
