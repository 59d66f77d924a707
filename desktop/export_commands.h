// The menu's Export entries: the picture shown as SVG or PDF lines, a turntable of it as an
// animated GIF, its surfaces as an OBJ, STL or PLY mesh, through the renderer's writers. Each
// export draws afresh from the shown picture's settings, off the screen, under the watchdog;
// one that takes longer than half a second shows a progress dialog that can cancel it, also
// inside a long evaluation. Only a complete drawing makes a file.
#pragma once

#include <QMenu>
#include <QObject>
#include <QString>

#include "desktop/drawing_watchdog.h"
#include "desktop/picture_model.h"
#include "desktop/view_window.h"

namespace axo::desktop {

enum class ExportKind { Svg, Pdf, Gif, Obj, Stl, Ply };

// The most frames an animation may have: each is a whole raster held until the file is written.
inline constexpr int kMaxGifFrames = 180;

class ExportCommands : public QObject {
 public:
  // Adds the Export submenu to the view window's menu; the view window must outlive this.
  ExportCommands(PictureModel& model, ViewWindow& view, DrawingWatchdog& watchdog);

  // Writes the file: "" when written, otherwise why not (a message of the formulas, a fault, a
  // drawing that would never end, a cancel, or the writer's error). An existing file is
  // replaced only by a complete one.
  // frames: for the GIF, the number of views of one whole turn.
  [[nodiscard]] QString Export(ExportKind kind, const QString& path, int frames = 36);

  QMenu* Menu() const { return menu_; }
  QAction* Entry(ExportKind kind) const;

 private:
  void AskFile(ExportKind kind, int frames);
  void AskFrames();

  PictureModel& model_;
  ViewWindow& view_;
  DrawingWatchdog& watchdog_;
  QMenu* menu_;
};

}  // namespace axo::desktop
