#pragma once
// One notice of the kernel or a file-format module about a file it read or
// wrote ({1, 56, number, pooled path, counts}), as the desktop keeps it: the
// path copied out of the kernel's string ring, which comes round again
// long before a dialog is closed, and the words in plain sentences.

#include "twFileNotices.h"
#include "twMsg.h"

#include <QString>

class CFileNotice {
public:
  CFileNotice() = default;
  CFileNotice(int number, const QString& path, const twFileNotice::PartialRead& read = {});
  // The message as the pump takes it from the kernel; its path is copied.
  static CFileNotice FromMessage(const twMsg& msg);

  int Number() const { return number_; }
  // Empty for kFileIOMissing, which names no file.
  const QString& Path() const { return path_; }
  const twFileNotice::PartialRead& Read() const { return read_; }

  // Whether the file was not read or not written; a file read in part is
  // a warning, not a failure.
  bool IsFailure() const;

  // What happened to the file, in a sentence, without the file's name;
  // `writing` tells a missing writer from a missing reader.
  QString Sentence(bool writing) const;
  // The sentence after the file's name, for standard error and for a
  // notice about a file other than the operation's own.
  QString Line(bool writing) const;

private:
  // The objects a kNotCarried or kLeftOut notice counts, in words.
  QString Held() const;

  int number_ = 0;
  QString path_;
  twFileNotice::PartialRead read_;
  // What a kNotCarried or kLeftOut notice counts.
  int64_t pointClouds_ = 0;
  int64_t meshes_ = 0;
  int64_t analyticSurfaces_ = 0;
};
