// The project controller: the project life cycle, as every run mode needs it: opening a project by file
// name with every refusal of the project server turned into one user notification, the question
// whether the current project may be closed, and saving with its messages. It works on the
// business objects of its data session. The run's session (app_session.h) holds one between the
// application run's creation and freeing of it; it subscribes to the project events it reacts to. The window's actions
// and dialogs build on it. Main thread only.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace vlx::services {
class IVlxCliServiceDebugLogging;
class IVlxCliServiceEvents;
class IVlxCliServiceUserNotification;
class TVlxEventSubscription;
}  // namespace vlx::services

namespace vlx::model {
class TZVStyle;
}
namespace vlx::formats {
class TZVOfficeConverter;
}
namespace vlx::data {
class TVlxDataSession;
}

namespace vlx::app {

class TVlxProjectController {
 public:
  explicit TVlxProjectController(data::TVlxDataSession& aSession);
  ~TVlxProjectController();
  TVlxProjectController(const TVlxProjectController&) = delete;
  TVlxProjectController& operator=(const TVlxProjectController&) = delete;

  static QString ClassName() { return QStringLiteral("TVlxProjectController"); }

  void _DoFinishLoading();

  // True when the project is open. Never raises for a refused file: the refusal is shown (in a
  // command-line run as a console line; the migration question counts as not answered).
  bool OpenProject(const QString& aFileName, bool isAlreadyClosed, bool doApplyMigrations);
  // Why the last OpenProject refused the file (the text it showed, shown or not); empty after an
  // open that succeeded or stopped at the close question.
  const QString& LastOpenRefusal() const { return FLastOpenRefusal; }
  // True unless the user cancels the question about saving a modified project.
  bool CanCloseCurrentProject();
  // Saves through the projects object; a failure is shown and answers false. A project never
  // saved needs a file name, which only the window's save-as dialog can give: false here.
  bool SaveCurrentProject();

  // The project's style templates: loaded after a project opened, stored before it is saved,
  // reset to the defaults before a new one is made.
  model::TZVStyle* ZVStyleTemplates() const { return FZVStyleTemplates.get(); }
  // The Office text converters of the program (HTML converters excluded, extensions in filters).
  formats::TZVOfficeConverter& ZVOfficeConverter() const;

  // Enables exactly the listed spelling dictionaries (decimal locale ids) after a project opened;
  // the start-up loader sets it when the dictionaries exist.
  std::function<void(const QStringList&)> EnableProjectDictionaries;

 private:
  void ShowSaveFailure(const std::exception& aError);

  data::TVlxDataSession& FSession;
  std::shared_ptr<services::IVlxCliServiceDebugLogging> FSvcDebugLogging;
  std::shared_ptr<services::IVlxCliServiceEvents> FSvcEvents;
  std::shared_ptr<services::IVlxCliServiceUserNotification> FSvcUserNotification;
  std::unique_ptr<model::TZVStyle> FZVStyleTemplates;
  std::vector<std::unique_ptr<services::TVlxEventSubscription>> FSubscriptions;
  QString FLastOpenRefusal;
};

}  // namespace vlx::app
