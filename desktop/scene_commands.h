// The picture as settings: what the program shows, as a scene file's settings or as the
// axosurf-render command that draws it, and scenes taken back into the program. The menu
// entries "Copy as command", "Examples", "Open scene…" and "Save scene as…".
#pragma once

#include <QMenu>
#include <QObject>
#include <QString>
#include <string>
#include <utility>
#include <vector>

#include "desktop/picture_choices.h"
#include "desktop/picture_model.h"
#include "desktop/picture_navigation.h"
#include "desktop/view_window.h"
#include "scene/settings.h"

namespace axo::desktop {

// A word for a POSIX shell: as it is when it holds only characters no shell treats specially,
// otherwise in single quotes.
std::string ShellWord(std::string_view text);

// "axosurf-render --name=value ... --output=picture.png": every setting that differs from the
// renderer's default, y2 always, flags without a value. A picture of several surfaces has its
// further surfaces written first into a scene named after the output ("picture.scene"), by a
// here-document, which the renderer then reads.
std::string RenderCommand(const Settings& settings, const std::string& output = "picture.png");

// The settings a command states: those that differ from the default, y2 when given.
std::vector<std::pair<std::string, std::string>> ChangedSettings(const Settings& settings);

// A scene of the gallery: its name for the menu and its file.
struct Example {
  QString Name;
  QString Path;
};

// The gallery's scenes, by name: from the installed share/axosurf/examples beside the program,
// else from the source tree's examples.
std::vector<Example> FindExamples();

class SceneCommands : public QObject {
 public:
  // Adds its entries to the view window's menu; the view window must outlive it.
  SceneCommands(PictureModel& model, ViewWindow& view, PictureChoices& choices,
                PictureNavigation& navigation);

  // The picture the window shows, as settings: what "Copy as command" and "Save scene as…" take.
  Settings Current() const { return model_.Shown(); }
  // Reads a scene file and takes it: fields, options, then draws. A scene that cannot be read
  // or that holds a setting that is not valid shows why in a box and changes nothing. While a
  // drawing runs, the scene is opened once it has ended.
  void OpenScene(const QString& path);
  // Returns "" or why the file was not written (an existing file is then as it was).
  [[nodiscard]] QString SaveScene(const QString& path) const;
  // Takes these settings into the fields, the options and the further surfaces, and draws.
  void Apply(const Settings& settings);

  QMenu* Examples() const { return examples_; }
  QAction* CopyAsCommand() const { return copy_; }
  QAction* OpenSceneEntry() const { return open_; }
  QAction* SaveSceneEntry() const { return save_; }

 private:
  void AskOpenScene();
  void AskSaveScene();

  PictureModel& model_;
  ViewWindow& view_;
  PictureChoices& choices_;
  PictureNavigation& navigation_;
  QString sceneAfterDrawing_;  // a scene chosen while a drawing ran
  QAction* copy_;
  QMenu* examples_;
  QAction* open_;
  QAction* save_;
};

}  // namespace axo::desktop
