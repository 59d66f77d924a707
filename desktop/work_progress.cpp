#include "desktop/work_progress.h"

#include <QPushButton>
#include <algorithm>
#include <climits>

#include "platform/application.h"
#include "runtime/cancel.h"

namespace axo::desktop {
namespace {

// The work that runs now, innermost first; the GUI thread's own.
WorkProgress* innermost = nullptr;

}  // namespace

WorkProgress::WorkProgress(QWidget* parent, const QString& title, const QString& label, int steps,
                           int showAfterMs, bool modal)
    : progress_(label, QString(), 0, std::max(steps, 1), parent),
      cancel_(new QPushButton(QStringLiteral("Cancel"), &progress_)),
      outer_(innermost) {
  progress_.setCancelButton(cancel_);
  progress_.setWindowTitle(title);
  progress_.setWindowModality(modal ? Qt::ApplicationModal : Qt::NonModal);
  progress_.setMinimumDuration(showAfterMs < 0 ? INT_MAX : showAfterMs);
  progress_.setAutoClose(false);
  progress_.setAutoReset(false);
  progress_.setValue(0);
  innermost = this;
}

WorkProgress::~WorkProgress() {
  innermost = outer_;
}

void WorkProgress::Step() {
  progress_.setValue(std::min(progress_.value() + 1, progress_.maximum()));
  if (progress_.wasCanceled()) throw Cancelled();
}

void WorkProgress::WhileStuck(QAbstractButton* exit) {
  WorkProgress* work = innermost;
  if (work == nullptr) return platform::ProcessMessagesOnlyFor({exit});
  if (!work->progress_.isVisible()) work->progress_.show();
  platform::ProcessMessagesOnlyFor({exit, work->cancel_});
  if (work->progress_.wasCanceled()) throw Cancelled();
}

}  // namespace axo::desktop
