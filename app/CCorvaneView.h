#pragma once
// The one 3D view: a native X11 child window on which the kernel opens its
// display.  It owns no scene; it forwards drawing, sizing, mouse, wheel and
// keys to the kernel, ticks it every 25 ms and turns the navigation, view,
// display-mode and tool commands into tool switches, flags and task
// commands.  Nothing reaches the kernel before the display is open.

#include "CCommandTarget.h"

#include <QCursor>
#include <QTimer>
#include <QWidget>

#include <map>
#include <set>

class CKernelCalls;
class QImage;
class QKeyEvent;

class CCorvaneView : public QWidget, public CCommandTarget {
  Q_OBJECT
public:
  explicit CCorvaneView(CKernelCalls& kernel, QWidget* parent = nullptr);
  ~CCorvaneView() override;

  // Opens the kernel display on this window, sets the camera mode and
  // starts the 25 ms tick; false when the kernel made no context.
  bool OpenKernelDisplay(int viewId, int cameraMode);
  // Stops the tick and closes the kernel display; the view is deaf again.
  // The window's destruction does it too.
  void CloseKernelDisplay();
  bool IsDisplayOpen() const { return displayOpen_; }
  int ViewId() const { return viewId_; }

  // Asks the kernel to draw the view now (the draw entry).
  void Redraw();

  // CCommandTarget
  bool HandlesCommand(int id) const override;
  bool OnCommand(int id) override;
  void OnUpdateCommand(int id, CCommandState& state) override;

  // What the 25 ms timer does: the pending screen shot, else the kernel's
  // tick.
  void Tick();
  // Takes the pending screen shot now, as the next tick would: the picture
  // is drawn and read at once, its name asked for and the file written
  // from the event loop.
  void TakeScreenShot();

  // Makes the view's rendering context current: before every kernel call
  // that may draw.  Nothing while the display is closed.
  void Activate();

  QPaintEngine* paintEngine() const override { return nullptr; }

  // Alt, Shift and Control for the kernel before the menu bar sees them:
  // the view installs itself on the application when its display opens.
  bool eventFilter(QObject* watched, QEvent* event) override;

protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

private:
  void SendKey(const QKeyEvent& event);
  bool MouseButton(QMouseEvent* event, int action);
  void SetNavigationTool(int command, int tool, int cursorKind);
  void SetSceneTool(int command, int tool, const char* failure);
  // Reports a picture that could not be read, else asks for the name and
  // saves.
  void AskAndSaveScreenShot(const QImage& picture);
  // Writes the picture as the screen-shot naming chooses; false after the
  // user was told why nothing was written.
  bool SaveScreenShot(const QImage& picture, const QString& chosen, int filterIndex);

  CKernelCalls& kernel_;
  bool displayOpen_ = false;
  void* display_ = nullptr;  // the X11 Display* the kernel draws through
  int viewId_ = 0;
  int cameraMode_ = 2;
  int navigationTool_ = 0;
  // The colour mode the mosaic colours replaced, given back when they go.
  int colourModeBeforeMosaic_ = 2;
  // Cursors by the kernel's cursor kind; nothing fills it, so the window's
  // own cursor shows throughout.
  std::map<int, QCursor> cursors_;
  // Keys whose press was an accelerator's: their release stays with the
  // window too, whatever modifiers are left by then.
  std::set<int> acceleratorKeys_;
  QTimer timer_;
};
