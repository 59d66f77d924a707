/*
 * Adds the Axes submenu, "Title…", "Axis labels…" and "Colour bar" to the view window's picture
 * menu, and turns each click into a changed copy of the picture's options handed to
 * PictureChoices::SetOptions. The menu's checks come only from the model's options, through
 * ShowOptions, which runs once at construction and again on every OptionsChanged signal. The two
 * text entries go through AskTexts, a dialog that does not block; its accepted texts reach a
 * callback that reads the options afresh before changing them.
 */
#include "desktop/figure_choices.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/application.h"

namespace axo::desktop {
namespace {

// A window-modal dialog of text fields, so that a running drawing goes on; accepted, it hands
// the fields' texts to done.
void AskTexts(QWidget* parent, const QString& title,
              const std::vector<std::pair<QString, std::string>>& fields,
              std::function<void(const std::vector<std::string>&)> done) {
  // With WA_DeleteOnClose and open(), the dialog frees itself when closed and this function
  // returns at once.
  auto* dialog = new QDialog(parent);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(title);
  dialog->setWindowModality(Qt::WindowModal);
  auto* layout = new QFormLayout(dialog);
  std::vector<QLineEdit*> edits;
  // The edits are pushed in the order of fields, so done receives its texts in that same order;
  // the callbacks read texts[0], texts[1] and texts[2] by that position.
  for (const auto& [label, text] : fields) {
    auto* edit = new QLineEdit(QString::fromStdString(text), dialog);
    edit->setObjectName(label);
    edit->setMinimumWidth(240);
    layout->addRow(label + QStringLiteral(":"), edit);
    edits.push_back(edit);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  layout->addRow(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  // The dialog is the connection's context, so the lambda can only run while the dialog and its
  // child edits still exist.
  QObject::connect(dialog, &QDialog::accepted, dialog, [edits, done = std::move(done)] {
    std::vector<std::string> texts;
    for (const QLineEdit* edit : edits) texts.push_back(edit->text().toStdString());
    RunHandler([&] { done(texts); });
  });
  dialog->open();
}

}  // namespace

// Parented to the view window, so the view window destroys it.
FigureChoices::FigureChoices(PictureModel& model, ViewWindow& view, PictureChoices& choices)
    : QObject(&view), model_(model), view_(view), choices_(choices) {
  QMenu* menu = view.PictureMenu();
  axesMenu_ = menu->addMenu(QStringLiteral("Axes"));
  // Entry k stands for the Axes value k, so the order of kAxesNames is the order of the options'
  // axes styles.
  for (size_t k = 0; k < kAxesNames.size(); ++k) {
    axes_[k] = axesMenu_->addAction(QString::fromUtf8(kAxesNames[k].data(), kAxesNames[k].size()));
    axes_[k]->setCheckable(true);
    connect(axes_[k], &QAction::triggered, this, [this, k] {
      RunHandler([this, k] {
        SceneOptions options = choices_.Options();
        options.Axes = static_cast<int>(k);
        choices_.SetOptions(options);
        ShowOptions();  // an entry's own check follows the click; the menu shows the picture's
      });
    });
  }
  title_ = menu->addAction(QStringLiteral("Title…"));
  labels_ = menu->addAction(QStringLiteral("Axis labels…"));
  colourBar_ = menu->addAction(QStringLiteral("Colour bar"));
  colourBar_->setCheckable(true);
  // triggered, not toggled: only the user's choice changes the options.
  connect(title_, &QAction::triggered, this, [this] { RunHandler([this] { AskTitle(); }); });
  connect(labels_, &QAction::triggered, this, [this] { RunHandler([this] { AskAxisLabels(); }); });
  // on is the check state that the click produced.
  connect(colourBar_, &QAction::triggered, this, [this](bool on) {
    RunHandler([this, on] {
      SceneOptions options = choices_.Options();
      options.Colorbar = on;
      choices_.SetOptions(options);
    });
  });
  // Options can change from anywhere, not just from these entries, and the checks follow each
  // change.
  connect(&model, &PictureModel::OptionsChanged, this, [this] { ShowOptions(); });
  ShowOptions();
}

void FigureChoices::ShowOptions() {
  const SceneOptions& options = model_.Options();
  // Exactly one axes entry is checked when Axes lies in [0, kAxesNames.size()); a value outside
  // that range checks none.
  for (size_t k = 0; k < axes_.size(); ++k) axes_[k]->setChecked(options.Axes == static_cast<int>(k));
  colourBar_->setChecked(options.Colorbar);
}

void FigureChoices::AskTitle() {
  AskTexts(&view_, QStringLiteral("Title"), {{QStringLiteral("Title"), choices_.Options().Title}},
           [this](const std::vector<std::string>& texts) {
             // The options are read again when the dialog is accepted, so changes made while it
             // was open are kept.
             SceneOptions options = choices_.Options();
             options.Title = texts[0];
             choices_.SetOptions(options);
           });
}

// now is used only to fill the fields before the dialog opens; the callback reads the options
// afresh.
void FigureChoices::AskAxisLabels() {
  const SceneOptions& now = choices_.Options();
  AskTexts(&view_, QStringLiteral("Axis labels"),
           {{QStringLiteral("x"), now.XLabel},
            {QStringLiteral("y"), now.YLabel},
            {QStringLiteral("z"), now.ZLabel}},
           [this](const std::vector<std::string>& texts) {
             SceneOptions options = choices_.Options();
             options.XLabel = texts[0];
             options.YLabel = texts[1];
             options.ZLabel = texts[2];
             choices_.SetOptions(options);
           });
}

}  // namespace axo::desktop
