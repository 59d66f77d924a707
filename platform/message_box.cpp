#include "platform/message_box.h"

#include <QMessageBox>

namespace axo::platform {

void ShowErrorBox(const QString& title, const QString& text) {
  QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  // The box must not count as a main window: closing it never ends the program.
  box.setAttribute(Qt::WA_QuitOnClose, false);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

void MessageDlg(const QString& text) {
  ShowErrorBox(QStringLiteral("Error"), text);
}

}  // namespace axo::platform
