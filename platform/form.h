// A top-level form: caption, outer position, client size, visibility and a creation handler
// that runs before the form is first shown.
#pragma once

#include <QWidget>
#include <memory>
#include <utility>

#include "platform/application.h"

namespace axo::platform {

class Form : public QWidget {
 public:
  Form();

  void SetCaption(const QString& caption) { setWindowTitle(caption); }
  // Outer position of the frame on the screen.
  void SetLeft(int left) { move(left, y()); }
  void SetTop(int top) { move(x(), top); }
  void SetClientWidth(int width);
  void SetClientHeight(int height);
  int ClientWidth() const { return width(); }
  int ClientHeight() const { return height(); }
  // Outer size including the frame. The frame's size is known only once the window system has
  // framed the window, so the client size follows it as soon as it is known.
  void SetOuterSize(int width, int height);

 protected:
  // Runs once, after the form's controls exist and before it becomes visible.
  virtual void FormCreate() {}
  void moveEvent(QMoveEvent* event) override;
  void showEvent(QShowEvent* event) override;
  // Closing the main form terminates the application; any other form only hides.
  void closeEvent(QCloseEvent* event) override;

 private:
  void FitOuterSize();

  QSize outerSize_;
  bool outerSizePending_ = false;

  template <class T, class... Args>
  friend std::unique_ptr<T> CreateForm(bool visible, Args&&... args);
};

// Creates a form, runs its creation handler (a fault there is reported like any handler's) and
// shows it when its design says it is visible. The first form created becomes the main form.
template <class T, class... Args>
std::unique_ptr<T> CreateForm(bool visible, Args&&... args) {
  auto form = std::make_unique<T>(std::forward<Args>(args)...);
  Form& base = *form;
  RunHandler([&base] { base.FormCreate(); });
  if (MainForm() == nullptr) SetMainForm(form.get());
  if (visible) form->show();
  return form;
}

}  // namespace axo::platform
