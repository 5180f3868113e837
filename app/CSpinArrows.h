#pragma once
// The up and down arrows of a spin control without a number of its own:
// the edit beside it holds the value, and each click only tells the page
// which way to step.

#include <QWidget>

class QToolButton;

class CSpinArrows : public QWidget {
  Q_OBJECT
public:
  explicit CSpinArrows(QWidget* parent = nullptr);

  QToolButton* Up() const { return up_; }
  QToolButton* Down() const { return down_; }

signals:
  // +1 for the up arrow, -1 for the down arrow.
  void Stepped(int delta);

private:
  QToolButton* up_ = nullptr;
  QToolButton* down_ = nullptr;
};
