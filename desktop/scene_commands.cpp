/*
 * Builds the scene part of the view window's picture menu: copying the picture as a command line
 * for the renderer, an Examples submenu of scene files, and opening and saving scenes. A command
 * line states only the settings that differ from their defaults; the further surfaces go into a
 * scene that a here-document writes before the command. A scene opened while a drawing of the
 * window runs is held until the model signals DrawingsEnded, then opened from the event loop.
 * Applying a scene sets the further surfaces, the options without a redraw and the fields, then
 * asks the navigation for one frame, fitted when the scene asks for it.
 */
#include "desktop/scene_commands.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <algorithm>
#include <filesystem>
#include <utility>

#include "desktop/file_dialogs.h"
#include "export/scene_io.h"
#include "platform/application.h"
#include "platform/message_box.h"
#include "scene/figure_frame.h"
#include "sweep/set_y2.h"

namespace axo::desktop {
namespace {

// Characters a POSIX shell takes literally inside a word; text made only of them needs no quotes.
bool IsPlainShellCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("-_.,+=/:%@").find(c) != std::string_view::npos;
}

// The name of a scene for the menu: its first comment up to a colon or a ", ", else its file's name.
QString ExampleName(const QString& path) {
  QFile file(path);
  // A file that cannot be opened, or whose first line is no comment, is named by its file name.
  // For "# Torus: a ring" the name is "Torus"; a colon at the very start is not an end, since only
  // at > 0 truncates.
  if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    const QString first = QString::fromUtf8(file.readLine()).trimmed();
    if (first.startsWith(QLatin1Char('#'))) {
      QString name = first.mid(1).trimmed();
      for (const QString& end : {QStringLiteral(":"), QStringLiteral(", ")}) {
        if (const qsizetype at = name.indexOf(end); at > 0) name.truncate(at);
      }
      if (!name.isEmpty()) return name;
    }
  }
  return QFileInfo(path).completeBaseName();
}

}  // namespace

// Empty text is quoted as ''. Any other text is put in single quotes, each quote inside becoming
// '\'' so it closes, escapes and reopens: it's gives 'it'\''s'.
std::string ShellWord(std::string_view text) {
  if (!text.empty() && std::all_of(text.begin(), text.end(), IsPlainShellCharacter)) return std::string(text);
  std::string word = "'";
  for (const char c : text) {
    if (c == '\'') {
      word += "'\\''";
    } else {
      word += c;
    }
  }
  return word + "'";
}

std::vector<std::pair<std::string, std::string>> ChangedSettings(const Settings& settings) {
  std::vector<std::pair<std::string, std::string>> stated;
  for (const std::string_view name : SettingNames()) {
    // y2 is stated whenever the settings say it was given, even when it matches its default; a
    // setting FormatSetting gives no text for is left out.
    const bool always = name == "y2" && settings.Y2Given;
    if (!always && !SettingChanged(settings, name)) continue;
    if (const std::optional<std::string> value = FormatSetting(settings, name)) {
      stated.emplace_back(std::string(name), *value);
    }
  }
  return stated;
}

std::string RenderCommand(const Settings& settings, const std::string& output) {
  // The command line sets the picture and its first surface only: the further surfaces go into a
  // scene beside the picture, written by the shell from the lines that follow.
  std::string sections;
  // Each further surface becomes a section header followed by only its surface-scoped changed
  // settings.
  for (const Settings& surface : settings.More) {
    sections += std::string(kSurfaceSection) + "\n";
    for (const auto& [name, value] : ChangedSettings(surface)) {
      if (FindSetting(name)->Scope == SettingScope::Surface) sections += name + " = " + value + "\n";
    }
  }
  std::string command;
  // The scene sits beside the output with its extension replaced: out.png gives out.scene.
  const std::string scene = std::filesystem::path(output).replace_extension(".scene").string();
  // The quoted 'EOF' delimiter keeps the shell from expanding anything in the section lines.
  if (!settings.More.empty()) command = "cat > " + ShellWord(scene) + " <<'EOF'\n" + sections + "EOF\n";
  command += "axosurf-render";
  for (const auto& [name, value] : ChangedSettings(settings)) {
    // A flag appears as a bare --name only when true and is left out otherwise; any other setting
    // becomes one quoted word --name=value.
    if (IsFlagSetting(name)) {
      if (value == "true") command += " --" + name;
    } else {
      command += " " + ShellWord("--" + name + "=" + value);
    }
  }
  if (!settings.More.empty()) command += " " + ShellWord("--scene=" + scene);
  return command + " " + ShellWord("--output=" + output);
}

std::vector<Example> FindExamples() {
  const QStringList folders = {
      QCoreApplication::applicationDirPath() + QStringLiteral("/../share/axosurf/examples"),
      QStringLiteral(AXOSURF_SOURCE_EXAMPLES),
  };
  std::vector<Example> examples;
  // Only the first folder that holds any .scene file is used; later folders are not read.
  for (const QString& folder : folders) {
    const QDir dir(folder);
    const QStringList files = dir.entryList({QStringLiteral("*.scene")}, QDir::Files, QDir::Name);
    if (files.isEmpty()) continue;
    for (const QString& file : files)
      examples.push_back({ExampleName(dir.filePath(file)), dir.filePath(file)});
    break;
  }
  std::sort(examples.begin(), examples.end(),
            [](const Example& a, const Example& b) { return a.Name.localeAwareCompare(b.Name) < 0; });
  return examples;
}

SceneCommands::SceneCommands(PictureModel& model, ViewWindow& view, PictureChoices& choices,
                             PictureNavigation& navigation)
    : QObject(&view), model_(model), view_(view), choices_(choices), navigation_(navigation) {
  QMenu* menu = view.PictureMenu();
  // Beside the other copy, before the choices.
  copy_ = new QAction(QStringLiteral("Copy as command"), menu);
  QAction* firstChoice = nullptr;
  // The copy entry goes before the first separator; with none, firstChoice stays null and Qt
  // appends it at the end.
  for (QAction* entry : menu->actions()) {
    if (entry->isSeparator()) {
      firstChoice = entry;
      break;
    }
  }
  menu->insertAction(firstChoice, copy_);
  connect(copy_, &QAction::triggered, this, [this] {
    RunHandler(
        [this] { QGuiApplication::clipboard()->setText(QString::fromStdString(RenderCommand(Current()))); });
  });
  menu->addSeparator();
  examples_ = menu->addMenu(QStringLiteral("Examples"));
  for (const Example& example : FindExamples()) {
    QAction* entry = examples_->addAction(example.Name);
    entry->setToolTip(example.Path);
    connect(entry, &QAction::triggered, this,
            [this, path = example.Path] { RunHandler([this, path] { OpenScene(path); }); });
  }
  // With no example found, the submenu stays but cannot be opened.
  examples_->setEnabled(!examples_->isEmpty());
  open_ = menu->addAction(QStringLiteral("Open scene…"));
  connect(open_, &QAction::triggered, this, [this] { RunHandler([this] { AskOpenScene(); }); });
  save_ = menu->addAction(QStringLiteral("Save scene as…"));
  connect(save_, &QAction::triggered, this, [this] { RunHandler([this] { AskSaveScene(); }); });
  // The waiting path is taken and cleared in one step, and opened from the event loop, outside the
  // drawing that ends.
  connect(&model, &PictureModel::DrawingsEnded, this, [this] {
    if (sceneAfterDrawing_.isEmpty()) return;
    QMetaObject::invokeMethod(
        this, [this] { RunHandler([this] { OpenScene(std::exchange(sceneAfterDrawing_, QString())); }); },
        Qt::QueuedConnection);
  });
}

void SceneCommands::OpenScene(const QString& path) {
  // A scene changes the raster and the fields that a running drawing uses: it waits for its end.
  if (model_.RunningDrawings() > 0) {
    // A later scene asked for during the same drawing replaces this one.
    sceneAfterDrawing_ = path;
    return;
  }
  Settings settings;
  std::string error = LoadScene(path.toStdString(), settings);
  // A figure's font that cannot be used is known before anything changes, as the renderer knows it.
  if (error.empty() && HasFigure(settings.Options)) error = FigureFont(settings.Options).Error;
  if (!error.empty()) return ShowFileError(QStringLiteral("Open scene"), QString::fromStdString(error));
  Apply(settings);
}

void SceneCommands::Apply(const Settings& settings) {
  SceneOptions options = settings.Options;
  const bool fit = options.Fit;
  options.Fit = false;  // the fitted window goes into the fields, once
  FieldTexts fields = settings.Fields;
  // A fitted scene gets all four edges from the fitting; otherwise a missing y2 is derived for the
  // scene's raster size. A fault leaves by exception before the model is touched.
  if (!settings.Y2Given && !fit) {
    // As the renderer derives it: for the picture's size. A fault here changes nothing.
    TDraw3D scratch;
    fields.Y2 = SetY2(scratch, fields.X1, fields.X2, fields.Y1, options.Width, options.Height);
  }
  // The order matters: options are set without a redraw, so that the single frame below draws the
  // surfaces, options and fields together.
  model_.SetMore(settings.More);
  choices_.SetOptions(options, false);
  model_.SetFields(fields);
  navigation_.DrawFrame(fit);
}

// Gives the save's error text, empty when it succeeded.
QString SceneCommands::SaveScene(const QString& path) const {
  return QString::fromStdString(axo::SaveScene(Current(), path.toStdString()));
}

void SceneCommands::AskOpenScene() {
  auto* dialog = new QFileDialog(&view_, QStringLiteral("Open scene"), QString(),
                                 QStringLiteral("Scene (*.scene);;All files (*)"));
  // The dialog deletes itself on close; open() returns at once, and the chosen path arrives
  // through fileSelected.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setWindowModality(Qt::WindowModal);
  connect(dialog, &QFileDialog::fileSelected, this,
          [this](const QString& path) { RunHandler([this, path] { OpenScene(path); }); });
  dialog->open();
}

void SceneCommands::AskSaveScene() {
  QFileDialog* dialog = NewSaveDialog(&view_, QStringLiteral("Save scene as"),
                                      QStringLiteral("Scene (*.scene)"), QStringLiteral("scene"));
  connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& path) {
    RunHandler([this, path] {
      // Saves the picture as it stands now, not as it stood when the dialog opened.
      const QString error = SaveScene(path);
      if (!error.isEmpty()) ShowFileError(QStringLiteral("Save scene"), error);
    });
  });
  dialog->open();
}

}  // namespace axo::desktop
