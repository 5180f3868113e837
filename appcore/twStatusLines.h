#pragma once
// The three status lines of text mode (the kernel inside a CAD host): status
// and error records are turned into short texts instead of being queued.

#include "twMsg.h"

#include <string>

class twStatusLines {
public:
  static constexpr size_t kLineBytes = 1024;

  // Writes the text of a status (class 0), notice (class 1) or error
  // (class 2) record into its line; records without a text change nothing.
  void Apply(const twMsg& msg);

  // Line 1 for 1, line 2 for 2, line 0 for anything else.
  const char* Text(int line) const;

private:
  void Write(int line, const char* format, ...) __attribute__((format(printf, 3, 4)));
  void Clear(int line) { lines_[line][0] = '\0'; }
  void ApplyStatus(const twMsg& msg);
  void ApplyError(const twMsg& msg);

  char lines_[3][kLineBytes] = {};
};
