#include "desktop/control_panel.h"

#include "desktop/number_text.h"
#include "desktop/window_sweep_host.h"
#include "platform/application.h"
#include "platform/fonts.h"
#include "runtime/cancel.h"
#include "runtime/fp_fault.h"
#include "runtime/parse_real.h"
#include "scene/render_scene.h"
#include "sweep/set_y2.h"

namespace axo::desktop {
namespace {

QString Text(const char* utf8) {
  return QString::fromUtf8(utf8);
}

std::string FieldText(const Edit* edit) {
  return edit->text().toStdString();
}

// Counts a running drawing for as long as it runs, also when a fault leaves it.
class DrawingCount {
 public:
  explicit DrawingCount(int& count) : count_(count) { ++count_; }
  ~DrawingCount() { --count_; }
  DrawingCount(const DrawingCount&) = delete;
  DrawingCount& operator=(const DrawingCount&) = delete;

 private:
  int& count_;
};

}  // namespace

TControl_Panel::TControl_Panel()
    // Inside an evaluation that keeps a drawing from its next curve end, only Exit answers.
    : watchdog_([this] { ProcessMessagesOnlyFor({Exit_Button}); }) {
  // A floating-point fault that ends a handler is shown as a sentence.
  SetHandlerErrorText([](const std::exception& error) {
    QString text = QString::fromUtf8(error.what());
    if (dynamic_cast<const FpFault*>(&error) != nullptr) text += QLatin1Char('.');
    return text;
  });
  const QFont label = SansSerifFont(15);
  setFont(SansSerifFont(10));
  // Created in declaration order, which gives Qt's focus chain the designed tab order; static
  // texts never take the focus and the disabled EditY2 is skipped.
  Start_Button = new Button(this, Text("Start"), {117, 7, 40, 20});
  StaticText10 = new StaticText(this, Text("Projection"), {26, 26, 64, 20}, label);
  EditAlfa = new Edit(this, Text("30"), {117, 46, 40, 21});
  EditBeta = new Edit(this, Text("20"), {117, 72, 40, 21});
  StaticText14 = new StaticText(this, Text("Scale"), {221, 26, 39, 20}, label);
  StaticText15 = new StaticText(this, Text("x ="), {163, 46, 20, 20}, label);
  StaticText16 = new StaticText(this, Text("y ="), {163, 72, 21, 20}, label);
  EditX1 = new Edit(this, Text("-7"), {182, 46, 40, 21});
  EditX2 = new Edit(this, Text("7"), {228, 46, 39, 21});
  EditY1 = new Edit(this, Text("-4.2"), {182, 72, 40, 21});
  EditY2 = new Edit(this, Text("4.2"), {228, 72, 39, 21});
  Exit_Button = new Button(this, Text("Exit"), {169, 7, 40, 20});
  StaticText1 = new StaticText(this, Text("Parameters limits"), {169, 98, 107, 20}, label);
  EditR1 = new Edit(this, Text("0"), {182, 124, 40, 21});
  EditR2 = new Edit(this, Text("6.28"), {228, 124, 39, 21});
  EditS1 = new Edit(this, Text("3.14"), {182, 150, 40, 21});
  EditS2 = new Edit(this, Text("6.28"), {228, 150, 39, 21});
  StaticText2 = new StaticText(this, Text("r="), {163, 124, 15, 20}, label);
  StaticText3 = new StaticText(this, Text("s="), {163, 150, 18, 20}, label);
  StaticText4 = new StaticText(this, Text("x(r,s)="), {7, 98, 39, 20}, label);
  EditRovX = new Edit(this, Text("sin(r)*(4+2*cos(s))"), {52, 98, 105, 21});
  EditRovY = new Edit(this, Text("cos(r)*(4+2*cos(s))"), {52, 124, 105, 21});
  EditRovZ = new Edit(this, Text("2*sin(s)"), {52, 150, 105, 21});
  StaticText5 = new StaticText(this, Text("y(r,s)="), {7, 124, 40, 20}, label);
  StaticText6 = new StaticText(this, Text("z(r,s)="), {7, 150, 39, 20}, label);
  StaticText7 = new StaticText(this, Text("Horizont. angle"), {18, 46, 93, 20}, label);
  StaticText8 = new StaticText(this, Text("Vertical angle"), {18, 72, 86, 20}, label);
  // The two small labels in the corner: the partial-derivative sign and the program's name.
  StaticText11 = new StaticText(this, Text("∂"), {7, 7, 11, 15}, SymbolFont(9));
  StaticText12 = new StaticText(this, Text("axosurf"), {20, 7, 74, 15}, SmallFont(9));

  EditY2->setEnabled(false);  // only SetY2 writes it
  Start_Button->SetOnClick([this] { Plocha(); });
  Exit_Button->SetOnClick([this] { Exit(); });
  for (Edit* edge : {EditX1, EditX2, EditY1}) edge->SetOnExit([this] { SetY2(); });

  SetCaption(Text("Control panel"));
  move(173, 9);
  SetOuterSize(294, 212);
}

TControl_Panel::~TControl_Panel() = default;

void TControl_Panel::SetDraw3D() {
  Draw3D = CreateForm<ViewWindow>(true);
  Draw3D->SetCaption(Text("Orthographic Axonometry of Parametric Surface"));
  Draw3D->SetTop(220);
  Draw3D->SetLeft(50);
  Draw3D->SetClientWidth(kViewImageWidth);
  Draw3D->SetClientHeight(kViewImageHeight);
  Draw3D->InitImage(kViewImageWidth, kViewImageHeight);
  Draw3D->ClearImage(255, 255, 255);
  Navigation = new PictureNavigation(*this);
  Choices = new PictureChoices(*this);
  Scenes = new SceneCommands(*this);
  Exports = new ExportCommands(*this);
  Draw3D->show();
}

void TControl_Panel::SetY2() {
  const std::string text = axo::SetY2(Draw3D->Draw, FieldText(EditX1), FieldText(EditX2), FieldText(EditY1),
                                      Draw3D->ClientWidth(), Draw3D->ClientHeight());
  EditY2->SetText(QString::fromStdString(text));
}

void TControl_Panel::Exit() {
  Draw3D->hide();
  Halt();
}

FieldTexts TControl_Panel::Fields() const {
  FieldTexts fields;
  for (const FieldEdit& field : kFieldEdits) fields.*field.Text = FieldText(this->*field.Control);
  return fields;
}

void TControl_Panel::Plocha() {
  if (runningDrawings_ >= kMaxNestedDrawings) return;
  WindowSweepHost host(*Draw3D, watchdog_);
  DrawPicture(host);
}

SweepOutcome TControl_Panel::DrawPicture(SweepHost& host, bool fit, SampleCache* samples) {
  // A raster that follows the window catches up with a resize it had to let pass.
  if (runningDrawings_ == 0 && Choices->FollowsWindow()) Choices->FitRasterToWindow();
  const DrawingCount running(runningDrawings_);
  const DrawingWatchdog::Running keepExitReachable(watchdog_);
  hasDrawn_ = true;
  // A copy: the menu may change the options while this drawing yields.
  SceneOptions options = Choices->Options();
  options.Fit = fit;
  if (options.IsDefault() && samples == nullptr) return axo::Plocha(Draw3D->Draw, Fields(), host);
  FieldTexts fields = Fields();
  // Start draws as it goes; a frame of a drag or zoom draws from the kept samples.
  SceneOutcome outcome;
  if (samples == nullptr) {
    outcome = StartScene(Draw3D->Draw, fields, true, options, host);
  } else {
    RenderRequest request;
    request.Cache = samples;
    request.ReportSamples = false;
    outcome = RenderScene(Draw3D->Draw, fields, true, options, host, request);
  }
  if (fit) {
    // The fitted window, in the fields' shortest exact form: Start then draws the same.
    const std::pair<Edit*, const std::string*> edges[] = {
        {EditX1, &fields.X1}, {EditX2, &fields.X2}, {EditY1, &fields.Y1}, {EditY2, &fields.Y2}};
    for (const auto& [edit, text] : edges)
      edit->setText(QString::fromStdString(NumberText(FieldValue(*text))));
  }
  return outcome.Sweep;
}

}  // namespace axo::desktop
