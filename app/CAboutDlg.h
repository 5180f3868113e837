#pragma once
// The About box: program icon, version and the kernel's version, OK.

#include <QDialog>

class CAboutDlg : public QDialog {
  Q_OBJECT
public:
  explicit CAboutDlg(QWidget* parent = nullptr);
};
