// Slow work of the program's own that the user may cancel: an export, or a frame of turning and
// zooming that takes long. Its progress dialog, with Cancel, shows once the work has taken a
// while, or as soon as the watchdog finds it stuck in one long evaluation; a cancel ends the
// work with axo::Cancelled at its next step, or at the evaluation's next cancellation point.
#pragma once

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <memory>

namespace axo::desktop {

class WorkProgress {
 public:
  // steps: the steps of the whole work. showAfterMs: how long the work goes before the dialog
  // shows by itself; negative: only when stuck. modal: the dialog takes every input of the
  // program; otherwise it stands beside the windows, whose input the work does not handle.
  // The dialog is made only when it shows: quick work costs nothing.
  WorkProgress(QWidget* parent, const QString& title, const QString& label, int steps, int showAfterMs,
               bool modal);
  ~WorkProgress();
  WorkProgress(const WorkProgress&) = delete;
  WorkProgress& operator=(const WorkProgress&) = delete;

  // One step done: the dialog moves on (a modal one handles pending events, so that Cancel
  // works). Raises axo::Cancelled when the user has cancelled.
  void Step();

  // The watchdog's work while a computation is stuck in a long evaluation: shows the dialog of
  // the innermost work, if any, and handles events with only Exit and that dialog's Cancel
  // answering. Raises axo::Cancelled when the user has cancelled the work.
  static void WhileStuck(QAbstractButton* exit);

 private:
  void Show();
  bool Cancelled() const { return dialog_ != nullptr && dialog_->wasCanceled(); }

  QWidget* parent_;
  QString title_, label_;
  int steps_;
  int done_ = 0;
  int showAfterMs_;
  bool modal_;
  QElapsedTimer clock_;
  std::unique_ptr<QProgressDialog> dialog_;
  QPushButton* cancel_ = nullptr;
  WorkProgress* outer_;
};

}  // namespace axo::desktop
