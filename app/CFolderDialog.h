#pragma once
// A modal folder browser: the user picks a folder of the file system, and
// the chosen path is kept only when the browser was closed with OK.

#include <QFileDialog>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

class CFolderDialog : public QObject {
  Q_OBJECT
public:
  // Results of DoModal.
  enum Result { kChosen = 1, kCancelled = 2, kNoFileSystemPath = 255 };
  // Browse flags.
  static constexpr unsigned kFileSystemFoldersOnly = 0x0001;

  CFolderDialog(const QString& title, const QString& startFolder, QWidget* parent, unsigned flags);
  ~CFolderDialog() override;

  // Runs the browser modally; one of Result.
  int DoModal();
  // Opens the browser window-modally and returns at once; Finished is
  // emitted with the result when it closes.
  void Open();
  // The browser while it is open; null otherwise.
  QFileDialog* Dialog() const { return dialog_; }
  // The result of the last run; 0 before any.
  int LastResult() const { return result_; }
  // The folder chosen in the last successful run; empty before one.
  QString GetFolderPath() const { return folderPath_; }

signals:
  void Finished(int result);

private:
  void Prepare();
  int Conclude(int dialogCode);

  QString title_;
  QString startFolder_;
  QWidget* parent_;
  unsigned flags_;
  QString folderPath_;
  int result_ = 0;
  // The owner window deletes the browser with itself, so the browser may
  // go before this object.
  QPointer<QFileDialog> dialog_;
};
