#pragma once
// The About box: program icon, version and the kernel's version, OK.

#include <QDialog>
#include <QString>

class CAboutDlg : public QDialog {
  Q_OBJECT
public:
  explicit CAboutDlg(QWidget* parent = nullptr);

  // The second line: the kernel's version number when the kernel states
  // one, else the number this program was built against.
  static QString KernelLine();
};
