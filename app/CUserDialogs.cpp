#include "CUserDialogs.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QStringList>

namespace {
CUserDialogs theQtDialogs;
CUserDialogs* theDialogs = &theQtDialogs;

const char* const kCaption = "Ostrel Corvane";

// "TWF Files (*.twf)|*.twf|STL Files (*.stl)|*.stl||" -> the names, which
// carry their patterns in brackets as Qt wants them.
QStringList QtFilters(const QString& filters)
{
  QStringList names;
  const QStringList parts = filters.split('|');
  for (int i = 0; i + 1 < parts.size(); i += 2)
    if (!parts[i].isEmpty())
      names << parts[i];
  return names;
}
}  // namespace

CUserDialogs& CUserDialogs::Current() { return *theDialogs; }
void CUserDialogs::Install(CUserDialogs* dialogs) { theDialogs = dialogs ? dialogs : &theQtDialogs; }

namespace {

// A question that only Yes or No answers.  Qt takes No for Escape and for
// closing the box; then "Do you want to save the current model?" would
// throw the model away on a key meant to back out.  The platform the
// program comes from lets Escape do nothing in a Yes/No question, and so
// does this box: it stays until a button is pressed.
class YesNoBox : public QMessageBox {
public:
  YesNoBox(QWidget* parent, const QString& question)
      : QMessageBox(QMessageBox::Question, kCaption, question, QMessageBox::Yes | QMessageBox::No, parent)
  {
    setDefaultButton(QMessageBox::Yes);
  }

  void reject() override {}

protected:
  void keyPressEvent(QKeyEvent* event) override
  {
    if (event->matches(QKeySequence::Cancel)) {
      event->accept();
      return;
    }
    QMessageBox::keyPressEvent(event);
  }
  void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

}  // namespace

CUserDialogs::Answer CUserDialogs::AskYesNo(QWidget* parent, const QString& question)
{
  YesNoBox box(parent, question);
  box.exec();
  return box.clickedButton() == box.button(QMessageBox::Yes) ? Yes : No;
}

void CUserDialogs::Report(QWidget* parent, const QString& text) { QMessageBox::warning(parent, kCaption, text); }

bool CUserDialogs::OpenFile(QWidget* parent, const QString& filters, QString& path, int& filterIndex)
{
  const QStringList names = QtFilters(filters);
  QFileDialog dialog(parent);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters(names);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return false;
  path = dialog.selectedFiles().first();
  filterIndex = static_cast<int>(names.indexOf(dialog.selectedNameFilter())) + 1;
  return true;
}

bool CUserDialogs::SaveFile(QWidget* parent, const QString& filters, const QString& defaultExtension, QString& path,
                            int& filterIndex)
{
  const QStringList names = QtFilters(filters);
  QFileDialog dialog(parent);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters(names);
  // No default suffix: the export names the file by the chosen filter, and
  // a suffix added here would not follow a change of filter.
  for (const QString& name : names)
    if (name.contains("(*." + defaultExtension + ")", Qt::CaseInsensitive))
      dialog.selectNameFilter(name);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return false;
  path = dialog.selectedFiles().first();
  filterIndex = static_cast<int>(names.indexOf(dialog.selectedNameFilter())) + 1;
  return true;
}
