// The menu's Export entries: the current picture as SVG or PDF lines, a turntable as an
// animated GIF, the surface as an OBJ, STL or PLY mesh, through the renderer's writers. Each
// export draws afresh from the fields and options, off the screen; one that takes longer than
// half a second shows a progress dialog that can cancel it.
#pragma once

#include <QMenu>
#include <QObject>
#include <QString>

namespace axo::desktop {

class TControl_Panel;

enum class ExportKind { Svg, Pdf, Gif, Obj, Stl, Ply };

// The most frames an animation may have: each is a whole raster held until the file is written.
inline constexpr int kMaxGifFrames = 180;

class ExportCommands : public QObject {
 public:
  // Adds the Export submenu to the view window's menu; the view window must outlive this.
  explicit ExportCommands(TControl_Panel& panel);

  // Writes the file: "" when written or cancelled, otherwise why not (a message of the formulas,
  // a fault, or the writer's error). An existing file is replaced only by a complete one.
  // frames: for the GIF, the number of views of one whole turn.
  [[nodiscard]] QString Export(ExportKind kind, const QString& path, int frames = 36);

  QMenu* Menu() const { return menu_; }
  QAction* Entry(ExportKind kind) const;

 private:
  void AskFile(ExportKind kind, int frames);
  void AskFrames();

  TControl_Panel& panel_;
  QMenu* menu_;
};

}  // namespace axo::desktop
