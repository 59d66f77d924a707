#include "desktop/control_panel.h"

#include "desktop/window_sweep_host.h"
#include "desktop/work_progress.h"
#include "platform/application.h"
#include "platform/fonts.h"
#include "runtime/fp_fault.h"

namespace axo::desktop {
namespace {

QString Text(const char* utf8) {
  return QString::fromUtf8(utf8);
}

std::string FieldText(const Edit* edit) {
  return edit->text().toStdString();
}

}  // namespace

TControl_Panel::TControl_Panel()
    // Inside an evaluation that keeps a drawing from its next curve end, only Exit answers, and
    // the Cancel of the slow work that runs, if any.
    : watchdog_([this] { WorkProgress::WhileStuck(Exit_Button); }) {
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
  // The edits and the model hold the same texts: typed ones go to the model, and the texts the
  // program sets show in the edits from their start.
  for (const FieldEdit& field : kFieldEdits) {
    Edit* edit = this->*field.Control;
    Model.SetField(field.Text, FieldText(edit));
    connect(edit, &QLineEdit::textChanged, this,
            [this, text = field.Text](const QString& typed) { Model.SetField(text, typed.toStdString()); });
  }
  connect(&Model, &PictureModel::FieldsChanged, this, [this] {
    for (const FieldEdit& field : kFieldEdits) {
      const QString text = QString::fromStdString(Model.Fields().*field.Text);
      if ((this->*field.Control)->text() != text) (this->*field.Control)->SetText(text);
    }
  });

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
  drawing_ = std::make_unique<PictureDrawing>(Model, *Draw3D, watchdog_);
  Navigation = new PictureNavigation(Model, *Draw3D, *drawing_);
  Choices = new PictureChoices(Model, *Draw3D, *Navigation);
  Figure = new FigureChoices(Model, *Draw3D, *Choices);
  Scenes = new SceneCommands(Model, *Draw3D, *Choices, *Navigation);
  Exports = new ExportCommands(Model, *Draw3D, watchdog_);
  Draw3D->show();
}

void TControl_Panel::SetY2() {
  Model.DeriveUpperEdge(Draw3D->Draw, Draw3D->ClientWidth(), Draw3D->ClientHeight());
}

void TControl_Panel::Exit() {
  Draw3D->hide();
  Halt();
}

void TControl_Panel::Plocha() {
  if (RunningDrawings() >= kMaxNestedDrawings) return;
  WindowSweepHost host(*Draw3D, watchdog_);
  drawing_->Draw(host);
}

}  // namespace axo::desktop
