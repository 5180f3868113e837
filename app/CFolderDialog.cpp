#include "CFolderDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QUrl>

CFolderDialog::CFolderDialog(const QString& title, const QString& startFolder, QWidget* parent, unsigned flags)
    : title_(title), startFolder_(startFolder), parent_(parent), flags_(flags)
{
}

CFolderDialog::~CFolderDialog() = default;

void CFolderDialog::Prepare()
{
  dialog_ = std::make_unique<QFileDialog>(parent_, title_);
  dialog_->setFileMode(QFileDialog::Directory);
  dialog_->setOption(QFileDialog::ShowDirsOnly, true);
  dialog_->setAcceptMode(QFileDialog::AcceptOpen);
  if (!startFolder_.isEmpty() && QDir(startFolder_).exists())
    dialog_->setDirectory(startFolder_);
}

int CFolderDialog::Conclude(int dialogCode)
{
  result_ = kCancelled;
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
  dialog_.release()->deleteLater();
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
  connect(dialog_.get(), &QDialog::finished, this, [this](int code) { emit Finished(Conclude(code)); });
  dialog_->open();
}
