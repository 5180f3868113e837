#pragma once
// GIF encoding of a picture through MagickCore (Qt writes no GIF).  The
// picture is encoded in memory, so that no file name reaches MagickCore:
// it would read "[...]" or "%d" in a name as frame selections.

#include <QByteArray>
#include <QString>

class QImage;

class CGifWriter {
public:
  // The GIF file's bytes; empty, with the reason in `reason`, when the
  // picture could not be encoded.
  static QByteArray Encode(const QImage& image, QString& reason);
};
