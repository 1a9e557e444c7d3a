// The window's clipboard: the topic clipboard service over the system clipboard (QClipboard, the
// topics under the service's MIME type "application/x-cf_vlx3topic"), and the project commands'
// view of the focused text control and the input box. Main thread only; needs a widget
// application.
#pragma once

#include <QStringList>
#include <optional>

#include "app/commands/project_commands.h"

#include <functional>

class QDialog;
class QWidget;

namespace vlx::services {
class IVlxCliServiceTopicClipboard;
}

namespace vlx::ui {

// Puts the service's bytes on the system clipboard and reads them from it (whatever program put
// them there); nothing of another MIME type counts. The service keeps the back end until it is
// given another (SetBackend({}): in-process again).
void InstallSystemTopicClipboard(services::IVlxCliServiceTopicClipboard& aService);

// The focused control of the application: a line edit, an editable combo box, a text edit or a
// plain text edit.
class TVlxCommandsView : public app::IVlxCommandsView {
 public:
  // anOwner: the parent of the input box.
  explicit TVlxCommandsView(QWidget* anOwner) : FOwner(anOwner) {}
  bool TextControlCan(app::TVlxEditCommand aCommand) const override;
  void TextControlRun(app::TVlxEditCommand aCommand) override;
  std::optional<QString> InputQuery(const QString& aTitle, const QString& aPrompt, const QString& aDefault) override;

 private:
  QWidget* FOwner;
};

// "Paste Special": the clipboard's forms (MIME types, the editor's order) by name, the first
// selected; the chosen one, nullopt on Cancel. aRun, when given, answers instead of the modal loop.
std::optional<QString> ChoosePasteForm(const QStringList& aForms, QWidget* aParent,
                                       const std::function<int(QDialog&)>& aRun = {});
// A form's name in that list ("Unformatted text" for text/plain).
QString PasteFormName(const QString& aMimeType);

}  // namespace vlx::ui
