// The controls the forms are built from: buttons, edits, static texts and a panel, each placed
// at a fixed pixel rectangle of its parent. Every handler runs through RunHandler.
#pragma once

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

namespace axo::platform {

// Left, top, width and height in pixels within the parent's client area.
struct ControlRect {
  int Left, Top, Width, Height;
};

// A push button that is never a default button and has no accelerator.
class Button : public QPushButton {
 public:
  Button(QWidget* parent, const QString& caption, ControlRect rect);
  void SetOnClick(std::function<void()> handler);
};

// A one-line edit of any length. OnExit runs when the focus moves from it to another control
// of the same window, not when the window loses activation or a popup opens.
class Edit : public QLineEdit {
 public:
  Edit(QWidget* parent, const QString& text, ControlRect rect);
  void SetOnExit(std::function<void()> handler) { onExit_ = std::move(handler); }
  // Replaces the text and shows its start, also in a disabled edit that cannot be scrolled.
  void SetText(const QString& text);

 protected:
  void focusOutEvent(QFocusEvent* event) override;

 private:
  std::function<void()> onExit_;
};

// A plain text that never takes the focus.
class StaticText : public QLabel {
 public:
  StaticText(QWidget* parent, const QString& caption, ControlRect rect, const QFont& font);
};

// A container with a one-pixel raised frame inside its edge.
class FramePanel : public QFrame {
 public:
  explicit FramePanel(QWidget* parent);
};

}  // namespace axo::platform
