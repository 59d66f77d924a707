#include "platform/controls.h"

#include <QFocusEvent>
#include <limits>

#include "platform/application.h"

namespace axo::platform {
namespace {

void Place(QWidget* control, ControlRect rect) {
  control->setGeometry(rect.Left, rect.Top, rect.Width, rect.Height);
}

}  // namespace

Button::Button(QWidget* parent, const QString& caption, ControlRect rect) : QPushButton(parent) {
  // Captions are set as plain text: an "&" would otherwise become an accelerator.
  setText(QString(caption).replace(QLatin1Char('&'), QStringLiteral("&&")));
  setAutoDefault(false);
  setDefault(false);
  Place(this, rect);
}

void Button::SetOnClick(std::function<void()> handler) {
  connect(this, &QPushButton::clicked, this, [handler = std::move(handler)] { RunHandler(handler); });
}

Edit::Edit(QWidget* parent, const QString& text, ControlRect rect) : QLineEdit(parent) {
  // Qt would cut a longer paste at 32,767 characters without a word; the formulas and numbers
  // have limits of their own that say so.
  setMaxLength(std::numeric_limits<int>::max());
  SetText(text);
  Place(this, rect);
}

void Edit::SetText(const QString& text) {
  setText(text);
  setCursorPosition(0);
}

void Edit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  const Qt::FocusReason reason = event->reason();
  if (onExit_ && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) RunHandler(onExit_);
}

StaticText::StaticText(QWidget* parent, const QString& caption, ControlRect rect, const QFont& font)
    : QLabel(caption, parent) {
  setTextFormat(Qt::PlainText);
  setFocusPolicy(Qt::NoFocus);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setFont(font);
  Place(this, rect);
}

FramePanel::FramePanel(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  setLineWidth(1);
}

}  // namespace axo::platform
