/*
 * Each WorkProgress makes itself the innermost work when it is built and puts the outer one back
 * when it is destroyed, so the works form a stack through outer_ on the GUI thread. Step counts
 * progress, creates the dialog once showAfterMs has passed, and checks for a cancel. WhileStuck
 * reaches the innermost work through the shared pointer.
 */
#include "desktop/work_progress.h"

#include <algorithm>

#include "platform/application.h"
#include "runtime/cancel.h"

namespace axo::desktop {
namespace {

// The work that runs now, the innermost one; the GUI thread's own.
WorkProgress* innermost = nullptr;

}  // namespace

WorkProgress::WorkProgress(QWidget* parent, const QString& title, const QString& label, int steps,
                           int showAfterMs, bool modal)
    : parent_(parent),
      title_(title),
      label_(label),
      steps_(std::max(steps, 1)),
      showAfterMs_(showAfterMs),
      modal_(modal),
      outer_(innermost) {
  clock_.start();
  // Works must end in the reverse order they began, because the destructor restores outer_ rather
  // than searching for itself.
  innermost = this;
}

WorkProgress::~WorkProgress() {
  innermost = outer_;
}

void WorkProgress::Show() {
  dialog_ = std::make_unique<QProgressDialog>(label_, QString(), 0, steps_, parent_);
  cancel_ = new QPushButton(QStringLiteral("Cancel"), dialog_.get());
  dialog_->setCancelButton(cancel_);
  dialog_->setWindowTitle(title_);
  dialog_->setWindowModality(modal_ ? Qt::ApplicationModal : Qt::NonModal);
  dialog_->setMinimumDuration(0);
  dialog_->setAutoClose(false);
  dialog_->setAutoReset(false);
  // Capped so that extra steps leave the bar full: with 10 steps and done_ at 12, the dialog shows
  // 10.
  dialog_->setValue(std::min(done_, steps_));
  dialog_->show();
}

void WorkProgress::Step() {
  ++done_;
  // A negative showAfterMs never passes this test, so only WhileStuck shows that dialog.
  if (dialog_ == nullptr && showAfterMs_ >= 0 && clock_.elapsed() >= showAfterMs_) Show();
  if (dialog_ != nullptr) dialog_->setValue(std::min(done_, steps_));
  if (Cancelled()) throw axo::Cancelled();
}

void WorkProgress::WhileStuck(QAbstractButton* exit) {
  WorkProgress* work = innermost;
  // With no work running, Exit is the only button that answers.
  if (work == nullptr) return platform::ProcessMessagesOnlyFor({exit});
  if (work->dialog_ == nullptr) work->Show();
  platform::ProcessMessagesOnlyFor({exit, work->cancel_});
  if (work->Cancelled()) throw axo::Cancelled();
}

}  // namespace axo::desktop
