// The application: start-up settings, processing of pending events, the standard error box
// for faults raised in event handlers, and program halt.
#pragma once

#include <QAbstractButton>
#include <QString>
#include <QWidget>
#include <exception>
#include <functional>
#include <vector>

namespace axo::platform {

// The application's title: the caption of its standard error box.
inline constexpr char kApplicationTitle[] = "axosurf";

// Settings every run needs before the first form.
void InitializeApplication();

// The main window is the first form whose creation completes; closing it terminates the
// application. Other forms only hide when closed.
void SetMainForm(QWidget* form);
QWidget* MainForm();

// Runs the event loop until the application is terminated, then returns 0. Only this loop
// ends: a handler in progress (a drawing) first runs to its end, and modal boxes still work.
int RunEventLoop();
// Asks the event loop to end once control is back in it; before it runs, it returns at once.
void Terminate();

// Every event handler is entered through here, so no exception crosses Qt's event loop: an
// exception abandons the handler and its text is shown in the standard error box; the
// program keeps running.
void RunHandler(const std::function<void()>& handler);

// How RunHandler words an exception for the box; by default its what() as it stands.
void SetHandlerErrorText(std::function<QString(const std::exception&)> text);

// The standard error box: error icon, the application's title, the text, one OK button.
void ShowApplicationError(const QString& text);

// Handles every pending event, then returns; clicks delivered here run their handlers nested.
void ProcessMessages();

// Handles pending events while a handler is busy with a long computation: windows repaint,
// move and resize and timers run, but of the user's input only a click on one of the given
// buttons (with the mouse, or with the space bar while it has the focus) is handled, which runs
// its handler; every other input is dropped, so that no other handler runs inside the
// computation. Null buttons are left out.
void ProcessMessagesOnlyFor(std::vector<QAbstractButton*> buttons);

// Ends the program at once with status 0: no further event is handled.
[[noreturn]] void Halt();

}  // namespace axo::platform
