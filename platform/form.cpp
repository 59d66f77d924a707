/*
 * Keeps a requested outer size in outerSize_ and lets FitOuterSize turn it into a client size. The
 * frame's thickness is known only after the window system frames the window, so show and move
 * events fit it again while outerSizePending_ holds.
 */
#include "platform/form.h"

#include <QCloseEvent>
#include <QMoveEvent>

#include "platform/application.h"

namespace axo::platform {

Form::Form() : QWidget(nullptr, Qt::Window) {}

void Form::SetClientWidth(int width) {
  // A client size set directly cancels a pending outer size, so a later show or move leaves it
  // alone.
  outerSizePending_ = false;
  resize(width, height());
}

void Form::SetClientHeight(int height) {
  outerSizePending_ = false;
  resize(width(), height);
}

void Form::SetOuterSize(int width, int height) {
  outerSize_ = QSize(width, height);
  outerSizePending_ = true;
  FitOuterSize();
}

void Form::FitOuterSize() {
  const QSize frame = frameGeometry().size() - geometry().size();
  // Example: an outer size of 800x600 with a frame measured as 10x40 gives a client size of
  // 790x560.
  resize(outerSize_ - frame);
  // Until the window is framed, frame and client coincide; fit again once the frame is known.
  if (!frame.isNull()) outerSizePending_ = false;
}

void Form::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (outerSizePending_) FitOuterSize();
}

void Form::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  if (MainForm() == this) Terminate();
}

void Form::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  if (outerSizePending_ && isVisible()) FitOuterSize();
}

}  // namespace axo::platform
