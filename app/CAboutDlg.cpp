/*
 * Builds a small modal box with the icon beside two lines of text and an OK button below that
 * closes it.
 */
#include "CAboutDlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace {

// The kernel this program is built for.
constexpr const char* kKernelLine = "kernel 4060401";

}  // namespace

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
  auto* kernel = new QLabel(kKernelLine, this);
  kernel->setObjectName("KernelVersion");

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

  // texts and row start without a parent; addLayout() hands each to the layout that takes it, so
  // the dialog ends up owning them.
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
  // Holds the dialog at its size hint, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}
