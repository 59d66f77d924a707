/*
 * Builds the picture menu's drawing choices and the Style, Colour by, Colour map and Light
 * submenus. Each entry changes a copy of the options and hands it to SetOptions, either directly
 * or through ChangeSurfaces when more than one surface can be involved. SetOptions rebuilds the
 * raster when the size changes and redraws once something has been drawn. ShowOptions rebuilds
 * every check and the window caption from the model whenever OptionsChanged fires, so a check
 * always shows the picture's state and not the click that was just made. While "Picture follows
 * window" is checked, the raster follows resizes of the window. A resize that comes during a
 * drawing waits for DrawingsEnded.
 */
#include "desktop/picture_choices.h"

#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QMenu>
#include <QSpinBox>
#include <QStringList>
#include <algorithm>

#include "platform/application.h"

namespace axo::desktop {
namespace {

QColor ToQColor(const Rgb& c) {
  return QColor(c.R, c.G, c.B);
}

Rgb ToRgb(const QColor& c) {
  // QColor's components lie in 0..255, so the narrowing casts keep their values.
  return Rgb{static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()), static_cast<uint8_t>(c.blue())};
}

QAction* AddCheckable(QMenu* menu, const QString& text) {
  QAction* action = menu->addAction(text);
  action->setCheckable(true);
  return action;
}

// The light of the Light menu's "From upper left": to the left of the direction of view and up.
constexpr Lighting kUpperLeftLight{Lighting::Kind::Direction, -45, 30};

// What a filled surface that is given no colour of its own is filled with first.
constexpr SurfaceFill kFirstFill{SurfaceFill::Kind::Z, {}};
// The colour the dialog of "One colour…" offers to a surface filled otherwise.
constexpr Rgb kFirstFillColour{176, 196, 222};

}  // namespace

// Surfaces without a fill are ignored. One filled surface is enough to make the style shaded, and
// it is ShadedWithCurves if any filled surface has Lines. For example, a first surface with Fill
// None and a second filled by Z with Lines gives ShadedWithCurves. Only when no surface is filled
// does the first surface's Hidden choose between HiddenLines and Wireframe. Index 0 reads
// picture.Options, and index k > 0 reads More[k - 1].
PictureStyle StyleOf(const Settings& picture) {
  bool filled = false, curves = false;
  for (size_t k = 0; k < SurfaceCount(picture); ++k) {
    const SceneOptions& options = k == 0 ? picture.Options : picture.More[k - 1].Options;
    if (options.Fill.What == SurfaceFill::Kind::None) continue;
    filled = true;
    curves = curves || options.Lines;
  }
  if (filled) return curves ? PictureStyle::ShadedWithCurves : PictureStyle::Shaded;
  return picture.Options.Hidden ? PictureStyle::HiddenLines : PictureStyle::Wireframe;
}

// Each part names one choice that differs from a default-constructed SceneOptions, read mostly
// from the first surface. With no parts the result is an empty QString; otherwise it is " — "
// followed by the parts joined with commas, such as " — 2 surfaces, hidden".
QString CaptionSuffix(const Settings& picture) {
  const SceneOptions& options = picture.Options;
  const SceneOptions standard;
  QStringList parts;
  if (SurfaceCount(picture) > 1) parts << QStringLiteral("%1 surfaces").arg(SurfaceCount(picture));
  const PictureStyle style = StyleOf(picture);
  if (style == PictureStyle::Shaded || style == PictureStyle::ShadedWithCurves) {
    parts << (style == PictureStyle::Shaded ? QStringLiteral("shaded")
                                            : QStringLiteral("shaded with curves"));
    // Smoothness and light are named only for the shaded styles.
    if (options.Shading == 1) parts << QStringLiteral("smooth");
    // The upper-left light is tested first, so it gets its own words instead of the generic form
    // below.
    if (options.Light == kUpperLeftLight) {
      parts << QStringLiteral("light from upper left");
    } else if (options.Light.What == Lighting::Kind::None) {
      parts << QStringLiteral("no light");
    } else if (options.Light != standard.Light) {
      // Any other light that differs from the default is written as the "light" setting's text, or
      // as nothing if FormatSetting gives no value.
      parts << QStringLiteral("light ") +
                   QString::fromStdString(FormatSetting(picture, "light").value_or(""));
    }
  }
  if (options.Hidden)
    parts << (options.HiddenColor ? QStringLiteral("hidden dimmed") : QStringLiteral("hidden"));
  if (options.CurvesR != standard.CurvesR || options.CurvesS != standard.CurvesS)
    parts << QStringLiteral("%1×%2 curves").arg(options.CurvesR).arg(options.CurvesS);
  if (options.Color != standard.Color || options.Background != standard.Background)
    parts << QStringLiteral("colours");
  // Axes indexes kAxesNames, so it must lie within that array.
  if (options.Axes != standard.Axes)
    parts << QStringLiteral("axes ") +
                 QString::fromUtf8(kAxesNames[static_cast<size_t>(options.Axes)].data());
  if (options.Colorbar) parts << QStringLiteral("colour bar");
  if (options.BothEnds) parts << QStringLiteral("both ends");
  if (options.Fit) parts << QStringLiteral("fit");
  if (options.Width != standard.Width || options.Height != standard.Height)
    parts << QStringLiteral("%1×%2").arg(options.Width).arg(options.Height);
  return parts.isEmpty() ? QString() : QStringLiteral(" — ") + parts.join(QStringLiteral(", "));
}

// Each channel moves 70% of the way from the line toward the background, with integer division
// truncating toward zero. A line of 0 on a background of 255 gives 0 + 255*7/10 = 178. A line of
// 200 on 0 gives 200 - 140 = 60.
Rgb HiddenTint(const Rgb& line, const Rgb& background) {
  const auto mix = [](uint8_t from, uint8_t to) { return static_cast<uint8_t>(from + (to - from) * 7 / 10); };
  return Rgb{mix(line.R, background.R), mix(line.G, background.G), mix(line.B, background.B)};
}

// caption_ keeps the window title at construction, and every caption is this text plus
// CaptionSuffix.
PictureChoices::PictureChoices(PictureModel& model, ViewWindow& view, PictureNavigation& navigation)
    : QObject(&view), model_(model), view_(view), navigation_(navigation), caption_(view.windowTitle()) {
  // The options take the raster's current size. Because they go straight to the model, the raster
  // is not rebuilt and nothing is drawn.
  SceneOptions sized = model.Options();
  sized.Width = view.Draw.ImageWidth();
  sized.Height = view.Draw.ImageHeight();
  model.SetOptions(sized);
  QMenu* menu = view.PictureMenu();
  menu->addSeparator();
  hidden_ = AddCheckable(menu, QStringLiteral("Hidden lines"));
  dimmed_ = AddCheckable(menu, QStringLiteral("Hidden lines dimmed"));
  bothEnds_ = AddCheckable(menu, QStringLiteral("Both ends"));
  curves_ = menu->addAction(QStringLiteral("Curves…"));
  colours_ = menu->addAction(QStringLiteral("Colours…"));
  fit_ = menu->addAction(QStringLiteral("Fit to surface"));
  follows_ = AddCheckable(menu, QStringLiteral("Picture follows window"));
  AddShadingMenus(menu);

  // triggered, not toggled: only the user's choice changes the options.
  connect(hidden_, &QAction::triggered, this, [this](bool on) {
    RunHandler([this, on] {
      SceneOptions options = Options();
      options.Hidden = on;
      if (!on) options.HiddenColor.reset();
      SetOptions(options);
    });
  });
  // Dimming turns hidden lines on and takes its tint from the current colours. Undimming keeps
  // hidden lines on.
  connect(dimmed_, &QAction::triggered, this, [this](bool on) {
    RunHandler([this, on] {
      SceneOptions options = Options();
      if (on) {
        options.Hidden = true;
        options.HiddenColor = HiddenTint(options.Color, options.Background);
      } else {
        options.HiddenColor.reset();
      }
      SetOptions(options);
    });
  });
  connect(bothEnds_, &QAction::triggered, this, [this](bool on) {
    RunHandler([this, on] {
      SceneOptions options = Options();
      options.BothEnds = on;
      SetOptions(options);
    });
  });
  connect(curves_, &QAction::triggered, this, [this] { RunHandler([this] { AskCurves(); }); });
  connect(colours_, &QAction::triggered, this, [this] { RunHandler([this] { AskColours(); }); });
  connect(fit_, &QAction::triggered, this, [this] { RunHandler([this] { navigation_.DrawFrame(true); }); });
  connect(follows_, &QAction::triggered, this, [this](bool follows) {
    // Turned off, the raster keeps the size it has.
    if (follows) RunHandler([this] { FitRasterToWindow(); });
  });
  // The filter sees the view window's resizes; see eventFilter.
  view.installEventFilter(this);
  connect(&model, &PictureModel::OptionsChanged, this, [this] { ShowOptions(); });
  // A resize that a drawing had to let pass.
  connect(&model, &PictureModel::DrawingsEnded, this, [this] {
    if (!FollowsWindow()) return;
    // Queued, so the fit runs from the event loop after the DrawingsEnded handlers have returned.
    QMetaObject::invokeMethod(
        this, [this] { RunHandler([this] { FitRasterToWindow(); }); }, Qt::QueuedConnection);
  });
  ShowOptions();
}

void PictureChoices::AddShadingMenus(QMenu* menu) {
  styleMenu_ = menu->addMenu(QStringLiteral("Style"));
  const QString styleNames[] = {QStringLiteral("Wireframe"), QStringLiteral("Hidden lines"),
                                QStringLiteral("Shaded"), QStringLiteral("Shaded with curves")};
  // Entry k is cast to PictureStyle k, so these names must follow the enum's order: Wireframe,
  // HiddenLines, Shaded, ShadedWithCurves.
  for (int k = 0; k < 4; ++k) styles_[k] = AddCheckable(styleMenu_, styleNames[k]);
  // The style is the picture's: it applies to every surface. A surface keeps the fill it has.
  const auto unfilled = [](SceneOptions& o) { o.Fill = SurfaceFill{}; };
  const auto filled = [](bool lines) {
    return [lines](SceneOptions& o) {
      // A surface that already has a fill keeps its kind; only an unfilled one gets kFirstFill.
      if (o.Fill.What == SurfaceFill::Kind::None) o.Fill = kFirstFill;
      o.Lines = lines;
    };
  };
  // These changes reach every surface, because ChangeSurfaces is called with every = true. The
  // second lambda touches only the first surface's options: Wireframe clears Hidden and
  // HiddenColor, HiddenLines sets Hidden, and the shaded styles leave Hidden as it is.
  const std::function<void(SceneOptions&)> styleChanges[] = {unfilled, unfilled, filled(false), filled(true)};
  for (int k = 0; k < 4; ++k) {
    connect(styles_[k], &QAction::triggered, this, [this, k, change = styleChanges[k]] {
      RunHandler([this, k, change] {
        const auto style = static_cast<PictureStyle>(k);
        ChangeSurfaces(true, change, [style](SceneOptions& o) {
          if (style == PictureStyle::Wireframe) o.HiddenColor.reset();
          if (style == PictureStyle::Wireframe || style == PictureStyle::HiddenLines)
            o.Hidden = style == PictureStyle::HiddenLines;
        });
      });
    });
  }

  // The colours are the first surface's, as the panel's fields are; the others keep theirs.
  colourByMenu_ = menu->addMenu(QStringLiteral("Colour by"));
  const std::pair<SurfaceFill::Kind, QString> colourings[] = {
      {SurfaceFill::Kind::Colour, QStringLiteral("One colour…")},
      {SurfaceFill::Kind::Z, QStringLiteral("Height")},
      {SurfaceFill::Kind::R, QStringLiteral("r")},
      {SurfaceFill::Kind::S, QStringLiteral("s")}};
  for (const auto& [kind, text] : colourings) {
    QAction* entry = AddCheckable(colourByMenu_, text);
    // colourBy_ is indexed by the fill kind's value. Kind None has no entry here, which is why
    // ShowOptions tests each slot for null.
    colourBy_[static_cast<int>(kind)] = entry;
    connect(entry, &QAction::triggered, this, [this, kind] {
      RunHandler([this, kind] {
        if (kind == SurfaceFill::Kind::Colour) {
          ShowOptions();  // checked once a colour is chosen
          // "One colour…" changes nothing until a colour is chosen in the dialog.
          return AskFillColour();
        }
        // Only the first surface's fill changes; the other surfaces keep theirs.
        ChangeSurfaces(false, [kind](SceneOptions& o) { o.Fill = SurfaceFill{kind, {}}; });
      });
    });
  }

  mapMenu_ = menu->addMenu(QStringLiteral("Colour map"));
  for (size_t k = 0; k < kColormapNames.size(); ++k) {
    maps_[k] = AddCheckable(mapMenu_, QString::fromUtf8(kColormapNames[k].data(), kColormapNames[k].size()));
    connect(maps_[k], &QAction::triggered, this, [this, k] {
      RunHandler([this, k] {
        ChangeSurfaces(false, [k](SceneOptions& o) {
          o.Colormap = static_cast<int>(k);
          // A map shows only on a surface filled by one.
          if (o.Fill.What == SurfaceFill::Kind::None || o.Fill.What == SurfaceFill::Kind::Colour)
            o.Fill = kFirstFill;
        });
      });
    });
  }

  lightMenu_ = menu->addMenu(QStringLiteral("Light"));
  const std::pair<Lighting, QString> lights[] = {{Lighting{}, QStringLiteral("Headlight")},
                                                 {kUpperLeftLight, QStringLiteral("From upper left")},
                                                 {Lighting{Lighting::Kind::None}, QStringLiteral("None")}};
  for (const auto& [light, text] : lights) {
    QAction* entry = AddCheckable(lightMenu_, text);
    // lights_ is indexed by each light's What, so every entry in lights needs a different kind.
    lights_[static_cast<int>(light.What)] = entry;
    connect(entry, &QAction::triggered, this, [this, light] {
      // With no change given, ChangeSurfaces applies only the picture lambda, so only the first
      // surface's light changes.
      RunHandler([this, light] { ChangeSurfaces(false, {}, [light](SceneOptions& o) { o.Light = light; }); });
    });
  }

  smooth_ = AddCheckable(menu, QStringLiteral("Smooth shading"));
  connect(smooth_, &QAction::triggered, this, [this](bool on) {
    RunHandler([this, on] { ChangeSurfaces(false, {}, [on](SceneOptions& o) { o.Shading = on ? 1 : 0; }); });
  });
}

QAction* PictureChoices::ColourBy(SurfaceFill::Kind kind) const {
  return colourBy_[static_cast<int>(kind)];
}

// change is applied to the first surface's options and, when every is set, to each of More, which
// is then replaced as a whole. More is stored before SetOptions so that the redraw it may start
// sees every surface changed. picture runs after change and only on the first surface's options.
void PictureChoices::ChangeSurfaces(bool every, const std::function<void(SceneOptions&)>& change,
                                    const std::function<void(SceneOptions&)>& picture) {
  SceneOptions options = Options();
  if (change) {
    change(options);
    if (every && !model_.More().empty()) {
      std::vector<Settings> more = model_.More();
      for (Settings& surface : more) change(surface.Options);
      model_.SetMore(std::move(more));
    }
  }
  if (picture) picture(options);
  SetOptions(options);
  // An entry's own check follows the click; the menu shows what the picture has.
  ShowOptions();
}

// The sizes are compared before the model takes the new options. The raster is rebuilt and cleared
// to the new background only when the width or height really differs.
void PictureChoices::SetOptions(const SceneOptions& options, bool redraw) {
  if (options.Width != Options().Width || options.Height != Options().Height) {
    view_.InitImage(options.Width, options.Height);
    view_.ClearImage(options.Background.R, options.Background.G, options.Background.B);
  }
  model_.SetOptions(options);
  // Nothing is drawn until a first drawing has happened.
  if (redraw && model_.HasDrawn()) navigation_.DrawFrame();
}

void PictureChoices::SetPictureSize(int32_t width, int32_t height) {
  SceneOptions options = Options();
  options.Width = width;
  options.Height = height;
  SetOptions(options);
}

void PictureChoices::ShowOptions() {
  const SceneOptions& options = Options();
  hidden_->setChecked(options.Hidden);
  dimmed_->setChecked(options.Hidden && options.HiddenColor.has_value());
  bothEnds_->setChecked(options.BothEnds);
  // The style is taken from all surfaces of the current picture, while the other checks read only
  // the first surface's options.
  const Settings picture = model_.Current();
  const PictureStyle style = StyleOf(picture);
  for (int k = 0; k < 4; ++k) styles_[k]->setChecked(static_cast<int>(style) == k);
  for (size_t k = 0; k < colourBy_.size(); ++k) {
    if (colourBy_[k] != nullptr)
      colourBy_[k]->setChecked(static_cast<int>(options.Fill.What) == static_cast<int>(k));
  }
  for (size_t k = 0; k < maps_.size(); ++k) maps_[k]->setChecked(options.Colormap == static_cast<int>(k));
  // "Headlight" is checked only when the light equals a default-constructed Lighting, and "From
  // upper left" only for exactly kUpperLeftLight. Any other direction checks neither entry.
  Light(Lighting::Kind::Headlight)->setChecked(options.Light == Lighting{});
  Light(Lighting::Kind::Direction)->setChecked(options.Light == kUpperLeftLight);
  Light(Lighting::Kind::None)->setChecked(options.Light.What == Lighting::Kind::None);
  smooth_->setChecked(options.Shading == 1);
  view_.SetCaption(caption_ + CaptionSuffix(picture));
}

void PictureChoices::AskCurves() {
  auto* dialog = new QDialog(&view_);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(QStringLiteral("Curves"));
  dialog->setWindowModality(Qt::WindowModal);
  auto* layout = new QFormLayout(dialog);
  auto* acrossR = new QSpinBox(dialog);
  auto* acrossS = new QSpinBox(dialog);
  // Both counts are kept within 1..kMaxCurves.
  for (QSpinBox* box : {acrossR, acrossS}) box->setRange(1, kMaxCurves);
  acrossR->setValue(Options().CurvesR);
  acrossS->setValue(Options().CurvesS);
  acrossR->setObjectName(QStringLiteral("N"));
  acrossS->setObjectName(QStringLiteral("M"));
  layout->addRow(QStringLiteral("Steps across r (N):"), acrossR);
  layout->addRow(QStringLiteral("Steps across s (M):"), acrossS);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  layout->addRow(buttons);
  connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  connect(dialog, &QDialog::accepted, this, [this, acrossR, acrossS] {
    // The spin boxes are read while the accepted signal runs, and the lambda keeps copies of their
    // values.
    RunHandler([this, n = acrossR->value(), m = acrossS->value()] {
      SceneOptions options = Options();
      options.CurvesR = n;
      options.CurvesS = m;
      SetOptions(options);
    });
  });
  dialog->open();
}

QColorDialog* PictureChoices::OpenColourDialog(const QString& title, const Rgb& initial) {
  auto* dialog = new QColorDialog(ToQColor(initial), &view_);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(title);
  dialog->setWindowModality(Qt::WindowModal);
  // The dialog is already open when it is returned, and the caller connects to colorSelected
  // afterwards. This works because the selection can only come later, from the event loop.
  dialog->open();
  return dialog;
}

void PictureChoices::AskColours() {
  // The line colour first, then the background; cancelling either changes nothing.
  QColorDialog* line = OpenColourDialog(QStringLiteral("Line colour"), Options().Color);
  connect(line, &QColorDialog::colorSelected, this, [this](const QColor& lineColour) {
    RunHandler([this, lineColour] {
      // The background dialog opens only after a line colour has been chosen, so cancelling either
      // dialog leaves the options untouched.
      QColorDialog* background = OpenColourDialog(QStringLiteral("Background colour"), Options().Background);
      connect(background, &QColorDialog::colorSelected, this, [this, lineColour](const QColor& backColour) {
        RunHandler([this, lineColour, backColour] {
          SceneOptions options = Options();
          options.Color = ToRgb(lineColour);
          options.Background = ToRgb(backColour);
          // An existing dimmed colour is recomputed from the new pair; an unset one stays unset.
          if (options.HiddenColor) options.HiddenColor = HiddenTint(options.Color, options.Background);
          SetOptions(options);
        });
      });
    });
  });
}

void PictureChoices::AskFillColour() {
  const SurfaceFill& fill = Options().Fill;
  QColorDialog* dialog = OpenColourDialog(
      QStringLiteral("Fill colour"), fill.What == SurfaceFill::Kind::Colour ? fill.Colour : kFirstFillColour);
  connect(dialog, &QColorDialog::colorSelected, this, [this](const QColor& colour) {
    RunHandler([this, colour] {
      // As with "Colour by", only the first surface gets the colour.
      ChangeSurfaces(false, [colour](SceneOptions& o) {
        o.Fill = SurfaceFill{SurfaceFill::Kind::Colour, ToRgb(colour)};
      });
    });
  });
}

bool PictureChoices::eventFilter(QObject* watched, QEvent* event) {
  // The event is not consumed, so the view window still handles its resize.
  if (event->type() == QEvent::Resize && FollowsWindow()) RunHandler([this] { FitRasterToWindow(); });
  return QObject::eventFilter(watched, event);
}

void PictureChoices::FitRasterToWindow() {
  // Both sides are clamped to [kMinPictureSide, kMaxPictureSide] before being compared with the
  // raster.
  const int width = std::clamp(view_.ClientWidth(), kMinPictureSide, kMaxPictureSide);
  const int height = std::clamp(view_.ClientHeight(), kMinPictureSide, kMaxPictureSide);
  if (width == view_.Draw.ImageWidth() && height == view_.Draw.ImageHeight()) return;
  // A resize during a drawing waits for its end: the drawing's raster must stay put.
  if (model_.RunningDrawings() > 0) return;
  SceneOptions options = Options();
  options.Width = width;
  options.Height = height;
  view_.InitImage(width, height);
  view_.ClearImage(options.Background.R, options.Background.G, options.Background.B);
  // The model is set directly instead of through SetOptions, because the raster has just been
  // rebuilt here. The next frame is requested rather than drawn at once.
  model_.SetOptions(options);
  // The window's proportions change, and the upper edge with them.
  model_.DeriveUpperEdge(view_.Draw, view_.ClientWidth(), view_.ClientHeight());
  // Only a picture that has been drawn asks for a new frame.
  if (model_.HasDrawn()) navigation_.RequestFrame();
}

}  // namespace axo::desktop
