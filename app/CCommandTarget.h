#pragma once
// One object of the command routing: the active view first, then the
// application object.  A command no target handles is shown disabled and
// does nothing.

struct CCommandState {
  bool enabled = true;
  bool checked = false;
};

class CCommandTarget {
public:
  virtual ~CCommandTarget() = default;

  // True when this target has a handler for the command.
  virtual bool HandlesCommand(int id) const = 0;
  // Runs the command; false when this target has no handler for it.
  virtual bool OnCommand(int id) = 0;
  // Fills the command's state when this target has a state handler for
  // it; a handled command without one stays enabled and unchecked.
  virtual void OnUpdateCommand(int id, CCommandState& state) = 0;
};
