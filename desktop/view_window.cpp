#include "desktop/view_window.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPalette>

#include "desktop/file_dialogs.h"
#include "export/picture_file.h"
#include "platform/application.h"
#include "platform/fonts.h"

namespace axo::desktop {

ViewWindow::ViewWindow()
    : Panel(new FramePanel(this)),
      Image(new ImageControl(Panel)),
      MemoryImage(new ImageControl(Panel)),
      pictureMenu_(new QMenu(this)) {
  SetCaption(QStringLiteral("3-D View Window "));
  move(311, 91);
  SetOuterSize(508, 527);
  setFont(SansSerifFont(10));
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);
  setAutoFillBackground(true);

  Image->SetPicture([this] {
    return RasterView{Draw.Bits(), Draw.ImageWidth(), Draw.ImageHeight(), Draw.BytesPerLine()};
  });
  MemoryImage->hide();
  AlignControls();

  // Shown with popup(), not exec(): a running drawing goes on while the menu is open.
  Image->setContextMenuPolicy(Qt::CustomContextMenu);
  pictureMenu_->addAction(QStringLiteral("Save picture as…"), this,
                          [this] { RunHandler([this] { AskSavePicture(); }); });
  pictureMenu_->addAction(QStringLiteral("Copy picture"), this,
                          [this] { RunHandler([this] { CopyPicture(); }); });
  // The window may still show an older picture than the raster (a drawing that ended with a
  // message cleared it): what is saved or copied must be what the user sees.
  connect(Image, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    Image->Repaint();
    pictureMenu_->popup(Image->mapToGlobal(at));
  });
}

void ViewWindow::AlignControls() {
  Panel->setGeometry(rect());
  const QRect inside = Panel->rect().adjusted(1, 1, -1, -1);
  Image->setGeometry(inside);
  MemoryImage->setGeometry(inside);
}

void ViewWindow::resizeEvent(QResizeEvent* event) {
  Form::resizeEvent(event);
  if (aligned_) AlignControls();
}

void ViewWindow::InitImage(int32_t width, int32_t height) {
  aligned_ = false;
  Panel->setGeometry(0, 0, width, height);
  // Image keeps its place at (1, 1) in the panel; its last row and column lie outside it.
  Draw.InitImage(width, height);
  Image->setGeometry(Image->x(), Image->y(), width, height);
  Image->show();
}

QString ViewWindow::SavePicture(const QString& path) const {
  return QString::fromStdString(WritePictureFile(Draw, path.toStdString()));
}

void ViewWindow::CopyPicture() const {
  // The clipboard keeps its own copy: the raster changes with the next drawing.
  QGuiApplication::clipboard()->setImage(Image->Picture().convertToFormat(QImage::Format_RGB32));
}

void ViewWindow::AskSavePicture() {
  // Window-modal and opened with open(): a running drawing goes on while the dialog is up, and
  // the picture is taken when the user confirms.
  QFileDialog* dialog = NewSaveDialog(
      this, QStringLiteral("Save picture as"),
      QStringLiteral("PNG picture (*.png);;BMP picture (*.bmp);;PPM picture (*.ppm)"), QStringLiteral("png"));
  connect(dialog, &QFileDialog::filterSelected, dialog, [dialog](const QString& filter) {
    dialog->setDefaultSuffix(filter.section(QLatin1String("*."), 1).left(3));
  });
  connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& path) {
    RunHandler([this, path] {
      const QString error = SavePicture(path);
      if (!error.isEmpty()) ShowFileError(QStringLiteral("Save picture"), error);
    });
  });
  dialog->open();
}

}  // namespace axo::desktop
