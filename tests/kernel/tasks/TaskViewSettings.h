#pragma once
// The fixed front camera of the task tests' view module: orthographic,
// looking down -z with +y up, a model point (x, y, z) at screen column
// originX + pixelsPerUnit * x and row originY + pixelsPerUnit * y.  The
// module exports the one instance (GetTaskViewSettings); a test sets it
// before it draws a pick picture or runs a task.

struct TaskViewSettings {
  double pixelsPerUnit = 1.0;
  double originX = 0.0;
  double originY = 0.0;
};
