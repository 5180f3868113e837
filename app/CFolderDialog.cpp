#include "CFolderDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QUrl>

CFolderDialog::CFolderDialog(const QString& title, const QString& startFolder, QWidget* parent, unsigned flags)
    : title_(title), startFolder_(startFolder), parent_(parent), flags_(flags)
{
}

CFolderDialog::~CFolderDialog() { delete dialog_; }

void CFolderDialog::Prepare()
{
  delete dialog_;
  dialog_ = new QFileDialog(parent_, title_);
  dialog_->setFileMode(QFileDialog::Directory);
  dialog_->setOption(QFileDialog::ShowDirsOnly, true);
  dialog_->setAcceptMode(QFileDialog::AcceptOpen);
  if (!startFolder_.isEmpty() && QDir(startFolder_).exists())
    dialog_->setDirectory(startFolder_);
}

int CFolderDialog::Conclude(int dialogCode)
{
  result_ = kCancelled;
  // Gone with its owner window: nothing was chosen.
  if (!dialog_)
    return result_;
  if (dialogCode == QDialog::Accepted) {
    const QList<QUrl> urls = dialog_->selectedUrls();
    // A choice outside the local file system gives no path to keep.
    if (!urls.isEmpty() && urls.first().isLocalFile()) {
      folderPath_ = QDir::cleanPath(urls.first().toLocalFile());
      result_ = kChosen;
    } else {
      result_ = kNoFileSystemPath;
    }
  }
  // Still inside the browser's own signal: it goes once that returns.
  dialog_->deleteLater();
  dialog_ = nullptr;
  return result_;
}

int CFolderDialog::DoModal()
{
  Prepare();
  return Conclude(dialog_->exec());
}

void CFolderDialog::Open()
{
  Prepare();
  connect(dialog_, &QDialog::finished, this, [this](int code) { emit Finished(Conclude(code)); });
  dialog_->open();
}
