#include "platform/message_box.h"

#include <QMessageBox>

namespace axo::platform {

namespace {

void ShowBox(QMessageBox::Icon icon, const QString& title, const QString& text) {
  QMessageBox box(icon, title, text, QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  // The box must not count as a main window: closing it never ends the program.
  box.setAttribute(Qt::WA_QuitOnClose, false);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

}  // namespace

void ShowErrorBox(const QString& title, const QString& text) {
  ShowBox(QMessageBox::Critical, title, text);
}

void ShowInformationBox(const QString& title, const QString& text) {
  ShowBox(QMessageBox::Information, title, text);
}

void MessageDlg(const QString& text) {
  ShowErrorBox(QStringLiteral("Error"), text);
}

}  // namespace axo::platform
