#pragma once
// The user, scripted: answers the program's questions and file dialogs from
// queues a test fills, and records every question and report.  Installed
// for its lifetime.

#include "CUserDialogs.h"

#include <QString>
#include <QStringList>

#include <deque>

class ScriptedDialogs : public CUserDialogs {
public:
  struct FileChoice {
    bool ok = true;  // false: the user cancelled
    QString path;
    int filterIndex = 1;
  };

  ScriptedDialogs() { CUserDialogs::Install(this); }
  ~ScriptedDialogs() override { CUserDialogs::Install(nullptr); }

  std::deque<Answer> answers;  // an empty queue answers No
  std::deque<FileChoice> files;  // an empty queue cancels

  QStringList questions;
  QStringList reports;
  QStringList openFilters;
  QStringList saveFilters;
  QStringList saveExtensions;  // the default extension each save dialog had

  Answer AskYesNo(QWidget*, const QString& question) override
  {
    questions << question;
    if (answers.empty())
      return No;
    const Answer answer = answers.front();
    answers.pop_front();
    return answer;
  }
  void Report(QWidget*, const QString& text) override { reports << text; }
  bool OpenFile(QWidget*, const QString& filters, QString& path, int& filterIndex) override
  {
    openFilters << filters;
    return Take(path, filterIndex);
  }
  bool SaveFile(QWidget*, const QString& filters, const QString& defaultExtension, QString& path,
                int& filterIndex) override
  {
    saveFilters << filters;
    saveExtensions << defaultExtension;
    return Take(path, filterIndex);
  }

private:
  bool Take(QString& path, int& filterIndex)
  {
    if (files.empty())
      return false;
    const FileChoice choice = files.front();
    files.pop_front();
    path = choice.path;
    filterIndex = choice.filterIndex;
    return choice.ok;
  }
};
