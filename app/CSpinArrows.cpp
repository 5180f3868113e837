/*
 * Stacks two arrow buttons and turns the clicks of both into one Stepped signal carrying +1 or -1,
 * so the owner needs a single connection.
 */
#include "CSpinArrows.h"

#include <QToolButton>
#include <QVBoxLayout>

CSpinArrows::CSpinArrows(QWidget* parent) : QWidget(parent)
{
  auto arrow = [this](Qt::ArrowType type, const char* name, int delta) {
    auto* button = new QToolButton(this);
    button->setObjectName(QString::fromLatin1(name));
    button->setArrowType(type);
    button->setAutoRaise(false);
    // Holding an arrow down emits clicked repeatedly, so a long press keeps stepping.
    button->setAutoRepeat(true);
    // A click leaves the keyboard focus where it was, for instance in an edit beside the arrows.
    button->setFocusPolicy(Qt::NoFocus);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    connect(button, &QToolButton::clicked, this, [this, delta] { emit Stepped(delta); });
    return button;
  };
  up_ = arrow(Qt::UpArrow, "up", 1);
  down_ = arrow(Qt::DownArrow, "down", -1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(up_);
  layout->addWidget(down_);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}
