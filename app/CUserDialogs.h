#pragma once
// The questions, reports and file choices the program puts to the user.
// The base class shows Qt's dialogs; a test installs a scripted one, since a
// modal dialog cannot be answered from the test's own thread without a timer.

#include <QString>

class QWidget;

class CUserDialogs {
public:
  enum Answer { Yes, No, Cancel };

  virtual ~CUserDialogs() = default;

  // The dialogs in use; never null.
  static CUserDialogs& Current();
  // Installs `dialogs` (not owned) in place of Qt's; null restores Qt's.
  static void Install(CUserDialogs* dialogs);

  // A Yes/No question under the program's caption.
  virtual Answer AskYesNo(QWidget* parent, const QString& question);
  // An error or warning with its reason; returns when the user has read it.
  virtual void Report(QWidget* parent, const QString& text);
  // Filters in the "Name (*.ext)|*.ext|...||" form of the command tables.
  // On OK: true, the chosen path and the 1-based filter index.
  virtual bool OpenFile(QWidget* parent, const QString& filters, QString& path, int& filterIndex);
  // `defaultExtension` without the dot.  An existing file is asked about
  // before it is chosen.
  virtual bool SaveFile(QWidget* parent, const QString& filters, const QString& defaultExtension, QString& path,
                        int& filterIndex);
};
