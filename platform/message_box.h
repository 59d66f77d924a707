// Modal error boxes: the expression language's messages ("Error") and the application's own.
#pragma once

#include <QString>

namespace axo::platform {

// A modal box with the error icon, the given title and text and one "OK" button; returns when
// the user has closed it. While it is open no other window of the program takes input.
void ShowErrorBox(const QString& title, const QString& text);

// The same with the information icon, for what the user should know but is no error.
void ShowInformationBox(const QString& title, const QString& text);

// The message box of the expression language: error icon, title "Error", one "OK" button.
void MessageDlg(const QString& text);

}  // namespace axo::platform
