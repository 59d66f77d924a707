// The program's file dialogs and the box that says why a file was not read or written.
#pragma once

#include <QFileDialog>
#include <QString>
#include <QWidget>

namespace axo::desktop {

// A dialog that asks where to save, with the given filter and default suffix: window-modal and
// deleted when closed, so that a running drawing goes on while it is up. The caller connects
// to its fileSelected and opens it with open().
QFileDialog* NewSaveDialog(QWidget* parent, const QString& title, const QString& filter,
                           const QString& suffix);

// The error box of a file that was not read or written: the reason as a sentence, with a
// capital letter whatever writer or reader gave it.
void ShowFileError(const QString& title, QString error);

}  // namespace axo::desktop
