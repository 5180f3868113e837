#pragma once
// Small helpers of the desktop's dialogs built from resource ids: a
// control's object name is its dialog id ("1016"), so that tests and the
// command routing find it by the number the dialog gives it.

#include <QString>

template <typename Control>
Control* Named(Control* control, const char* id)
{
  control->setObjectName(QString::fromLatin1(id));
  return control;
}

// How the dialogs show a float value: at most six significant digits.
inline QString Number(float value) { return QString::number(value, 'g', 6); }
