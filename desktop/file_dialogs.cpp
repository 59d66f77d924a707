/*
 * Builds the program's window-modal save dialog and shows a file error as a sentence.
 */
#include "desktop/file_dialogs.h"

#include "platform/message_box.h"

namespace axo::desktop {

QFileDialog* NewSaveDialog(QWidget* parent, const QString& title, const QString& filter,
                           const QString& suffix) {
  auto* dialog = new QFileDialog(parent, title, QString(), filter);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setDefaultSuffix(suffix);
  dialog->setWindowModality(Qt::WindowModal);
  return dialog;
}

void ShowFileError(const QString& title, QString error) {
  // An empty error is passed to the box unchanged.
  if (!error.isEmpty()) error[0] = error[0].toUpper();
  platform::ShowErrorBox(title, error);
}

}  // namespace axo::desktop
