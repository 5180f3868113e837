/*
 * Turns a kernel message about a file into a notice that owns its data, and words that notice in
 * English for the user and for standard error. FromMessage unpacks the message, where the notice
 * number in word 0 decides what the later words mean. Sentence then chooses the wording by that
 * number, taking its nouns from the path's extension or from the object counts, and Line puts the
 * path in front.
 */
#include "CFileNotice.h"

#include <QFileInfo>
#include <QLocale>
#include <QStringList>

namespace {

// Counts with thousands separators whatever the user's locale: the same
// text goes to standard error, where logs are compared across machines.
QString Count(int64_t n, const char* one, const char* many)
{
  // Just 1 takes the singular: 1 gives "1 point", 0 gives "0 points" and 1234567 gives "1,234,567
  // points".
  return QLocale(QLocale::English).toString(qlonglong(n)) + " " + (n == 1 ? one : many);
}

struct Nouns {
  const char* element;
  const char* elements;
  const char* entry;
  const char* entries;
};

// The notice counts "elements" and "entries"; the user knows them as the
// points and lines of a point-cloud text, the facets of an STL.
Nouns NounsOf(const QString& path)
{
  // The suffix is what follows the last dot, in lower case, so "Scan.XYZ" is worded as points and
  // lines; a path without a suffix gets the neutral nouns.
  const QString ext = QFileInfo(path).suffix().toLower();
  if (ext == "stl")
    return {"facet", "facets", "facet entry", "facet entries"};
  if (ext == "xyz" || ext == "txt" || ext == "asc" || ext == "pts" || ext == "ptx" || ext == "ptr")
    return {"point", "points", "line", "lines"};
  return {"element", "elements", "entry", "entries"};
}

}  // namespace

CFileNotice::CFileNotice(int number, const QString& path, const twFileNotice::PartialRead& read)
    : number_(number), path_(path), read_(read)
{
}

CFileNotice CFileNotice::FromMessage(const twMsg& msg)
{
  const int number = msg.GetInt(0);
  QString path;
  // kFileIOMissing carries no pointer: word 1 is not a text there.
  if (number != twFileNotice::kFileIOMissing)
    if (const auto* text = static_cast<const wchar_t*>(msg.GetPointer(1)))
      path = QString::fromWCharArray(text);
  twFileNotice::PartialRead read;
  if (number == twFileNotice::kReadInPart) {
    read.loaded = msg.GetInt(2);
    read.nonFinite = msg.GetInt(3);
    read.malformed = msg.GetInt(4);
    read.promised = msg.GetInt(5);
  }
  CFileNotice notice(number, path, read);
  // Words 2 to 4 are object counts here but point or facet tallies for kReadInPart, so each set is
  // read under its own numbers and otherwise keeps its defaults.
  if (number == twFileNotice::kNotCarried || number == twFileNotice::kLeftOut) {
    notice.pointClouds_ = msg.GetInt(2);
    notice.meshes_ = msg.GetInt(3);
    notice.analyticSurfaces_ = msg.GetInt(4);
  }
  return notice;
}

bool CFileNotice::IsFailure() const
{
  // A number unknown to Sentence counts as a failure too, which makes CFileOperation::TakeNotices
  // return false.
  return number_ != twFileNotice::kReadInPart && number_ != twFileNotice::kLeftOut;
}

QString CFileNotice::Sentence(bool writing) const
{
  switch (number_) {
    case twFileNotice::kFileIOMissing:
      return writing ? "No installed module writes this type of file." : "No installed module reads this type of file.";
    case twFileNotice::kCannotOpen: return "The file cannot be opened.";
    case twFileNotice::kMalformed:
      return "The file is damaged: what came before the damage was read, nothing after it.";
    case twFileNotice::kWriteFailed:
      return "The file cannot be written; any file already at that path is kept unchanged.";
    case twFileNotice::kImportFailed: return "Nothing in it could be used: the file is not valid.";
    case twFileNotice::kNotCarried:
      return "Nothing was written: this type of file cannot hold " + Held() +
             ", which is all the model holds; any file already at that path is kept unchanged.";
    case twFileNotice::kLeftOut: return "The file does not hold " + Held() + ": this type of file cannot hold it.";
    case twFileNotice::kReadInPart: {
      const Nouns nouns = NounsOf(path_);
      QStringList parts;
      parts << Count(read_.loaded, nouns.element, nouns.elements) + " loaded";
      if (read_.nonFinite > 0)
        parts << Count(read_.nonFinite, nouns.element, nouns.elements) +
                     " dropped for a coordinate that is not a finite number";
      if (read_.malformed > 0)
        parts << Count(read_.malformed, nouns.entry, nouns.entries) + " skipped as unreadable";
      // Zero is a real promise and is reported; a negative value leaves the clause out.
      if (read_.promised >= 0)
        parts << "the file's header promised " + Count(read_.promised, nouns.element, nouns.elements);
      // For "a.xyz" with 1200 loaded, 1 non-finite, 0 malformed and 1500 promised, the parts read
      // "1,200 points loaded; 1 point dropped for a coordinate that is not a finite number; the
      // file's header promised 1,500 points".
      return "Only part of the file was read: " + parts.join("; ") + ".";
    }
    default: return QString("The kernel reported problem %1 with the file.").arg(number_);
  }
}

QString CFileNotice::Held() const
{
  QStringList held;
  if (pointClouds_ > 0)
    held << (pointClouds_ == 1 ? QString("the point cloud") : "the " + Count(pointClouds_, "point cloud", "point clouds"));
  if (meshes_ > 0)
    held << (meshes_ == 1 ? QString("the mesh") : "the " + Count(meshes_, "mesh", "meshes"));
  if (analyticSurfaces_ > 0)
    held << (analyticSurfaces_ == 1 ? QString("the analytic surface")
                                    : "the " + Count(analyticSurfaces_, "analytic surface", "analytic surfaces"));
  // One cloud and three meshes give "the point cloud and the 3 meshes"; the fallback keeps the
  // sentence whole when no count is positive.
  return held.isEmpty() ? QString("what the model holds") : held.join(" and ");
}

QString CFileNotice::Line(bool writing) const
{
  // Both values go into one arg call, so a "%2" within the path stays as it is instead of being
  // replaced by the sentence.
  return path_.isEmpty() ? Sentence(writing) : QString("\"%1\": %2").arg(path_, Sentence(writing));
}
