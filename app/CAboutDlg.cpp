#include "CAboutDlg.h"

#include "twApi.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

constexpr const char* kKernelVersion = "4060401";

}  // namespace

QString CAboutDlg::KernelLine()
{
  // The kernel's text is free-form; only a build number (a long run of
  // digits) in it replaces ours.
  const char* info = twApi_VersionInfo();
  const QRegularExpressionMatch match =
      QRegularExpression("\\b(\\d{5,})\\b").match(QString::fromUtf8(info ? info : ""));
  return "kernel " + (match.hasMatch() ? match.captured(1) : QString(kKernelVersion));
}

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
  setWindowTitle("About Corvane");
  setModal(true);

  auto* icon = new QLabel(this);
  icon->setObjectName("ProgramIcon");
  icon->setPixmap(QPixmap(":/res/Corvane.png"));
  icon->setAlignment(Qt::AlignTop);

  auto* version = new QLabel("Corvane Version 2.1", this);
  version->setObjectName("Version");
  auto* kernel = new QLabel(KernelLine(), this);
  kernel->setObjectName("KernelVersion");

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

  auto* texts = new QVBoxLayout;
  texts->addWidget(version);
  texts->addWidget(kernel);
  texts->addStretch();
  auto* row = new QHBoxLayout;
  row->addWidget(icon);
  row->addSpacing(12);
  row->addLayout(texts, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addWidget(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}
