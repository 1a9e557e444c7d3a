#include "app/project_controller.h"

#include <QFileInfo>

#include "data/connection/data_connection.h"
#include "data/connection/service_access.h"
#include "data/projects/func_projects.h"
#include "data/projects/func_projects_meta.h"
#include "data/session/data_session.h"
#include "data/styles/func_styles.h"
#include "document/formats/converters/officeconverter.h"
#include "document/model/zvstyle.h"
#include "platform/rtl/format.h"
#include "services/debug_logging_service.h"
#include "services/events.h"
#include "services/user_notification.h"
#include "shared/remoting/libvlx5_types.h"
#include "shared/stringres/vlx_resstrings.h"

namespace vlx::app {

using services::TMsgDlgType;
using namespace vlx::libvlx5;

namespace {
QString BoolText(bool aValue) { return aValue ? QStringLiteral("True") : QStringLiteral("False"); }

}  // namespace

TVlxProjectController::TVlxProjectController(data::TVlxDataSession& aSession)
    : FSession(aSession), FZVStyleTemplates(std::make_unique<model::TZVStyle>()) {
  FSvcDebugLogging = data::FindService<services::IVlxCliServiceDebugLogging>();
  FSvcEvents = data::TryService<services::IVlxCliServiceEvents>();
  FSvcUserNotification = data::TryService<services::IVlxCliServiceUserNotification>();
  if (FSvcEvents) {
    // After a project opened or was made: every library cache entry and the status list refresh.
    auto refresh = [this] {
      FSvcEvents->OnLibraryItemCacheInvalidationNeeded().Invoke(QStringList());
      FSvcEvents->OnStatusListChanged().Invoke();
    };
    auto subscribe = [this](services::TVlxEventSubscription aSubscription) {
      FSubscriptions.push_back(std::make_unique<services::TVlxEventSubscription>(std::move(aSubscription)));
    };
    subscribe(FSvcEvents->OnAfterProjectOpen().Subscribe([this, refresh] {
      refresh();
      if (FSession.VlxStyles) FSession.VlxStyles->_LoadFromProject(FZVStyleTemplates.get());
      // Exactly the project's spelling dictionaries.
      if (EnableProjectDictionaries && FSession.VlxProjectsMeta && FSession.VlxProjects) {
        const QStringList ids = FSession.VlxProjectsMeta->GetItemMetaListValue(
            FSession.VlxProjects->GetProjectId(), QStringLiteral("ActiveDictionaryList"), nullptr);
        EnableProjectDictionaries(ids);
      }
    }));
    subscribe(FSvcEvents->OnBeforeProjectSave().Subscribe([this] {
      if (FSession.VlxStyles) FSession.VlxStyles->_SaveToProject(FZVStyleTemplates.get());
    }));
    subscribe(FSvcEvents->OnBeforeProjectNew().Subscribe([this] {
      if (FSession.VlxStyles) FSession.VlxStyles->_ResetStyleTemplates(FZVStyleTemplates.get(), true);
    }));
    FSubscriptions.push_back(
        std::make_unique<services::TVlxEventSubscription>(FSvcEvents->OnAfterProjectNew().Subscribe(refresh)));
  }
}

TVlxProjectController::~TVlxProjectController() = default;

formats::TZVOfficeConverter& TVlxProjectController::ZVOfficeConverter() const { return formats::ProgramOfficeConverter(); }

void TVlxProjectController::_DoFinishLoading() {
  try {
    if (FSession.VlxStyles) FSession.VlxStyles->_ResetStyleTemplates(FZVStyleTemplates.get(), false);
  } catch (...) {
    if (FSvcDebugLogging) FSvcDebugLogging->LogException(QStringLiteral("TVlxProjectController._DoFinishLoading"));
    throw;
  }
}

bool TVlxProjectController::CanCloseCurrentProject() {
  if (!FSession.VlxProjects || !FSession.VlxProjects->GetProjectModified()) return true;
  const int answer = FSvcUserNotification
                         ? FSvcUserNotification->NotifyUser(
                               QStringLiteral("The current project has been modified. Do you want to save it first ?"),
                               TMsgDlgType::mtInformation, services::mbYes | services::mbNo | services::mbCancel, -1)
                         : -1;
  constexpr int mrCancel = 2, mrYes = 6;
  if (answer == mrCancel) return false;
  if (answer == mrYes) SaveCurrentProject();
  return true;
}

bool TVlxProjectController::OpenProject(const QString& aFileName, bool isAlreadyClosed, bool doApplyMigrations) {
  FLastOpenRefusal.clear();
  if (!isAlreadyClosed && !CanCloseCurrentProject()) return false;
  const QString outer = QStringLiteral("Vellarix hasn't been able to open \"%s\". Error message: %s");
  auto notify = [this](const QString& aText, TMsgDlgType aType, services::TMsgDlgButtons aButtons, int aHelpCtx) {
    FLastOpenRefusal = aText;
    return FSvcUserNotification ? FSvcUserNotification->NotifyUser(aText, aType, aButtons, aHelpCtx) : -1;
  };
  try {
    if (!FSession.VlxProjects) throw rtl::Exception(QStringLiteral("The projects object does not exist"));
    if (!FSession.VlxProjects->OpenProject(aFileName, doApplyMigrations).isEmpty()) return true;
    notify(rtl::Format(QStringLiteral(
                           "Vellarix hasn't been able to open \"%s\". This may be due to a non-existant or corrupted "
                           "file, an invalid file or a file produced by a newer version of Vellarix."),
                       {aFileName}),
           TMsgDlgType::mtError, services::mbOK, -1);
    return false;
  } catch (const std::exception& e) {
    if (FSvcDebugLogging)
      FSvcDebugLogging->LogException(e,
                                     rtl::Format(QStringLiteral("TVlxProjectController.OpenProject(\"%s\", %s, %s)"),
                                                 {aFileName, BoolText(isAlreadyClosed), BoolText(doApplyMigrations)}));
    const QString message = rtl::ExceptionMessage(e);
    if (dynamic_cast<const EVlxProjectNeedsMigrationException*>(&e)) {
      // Only a window can reopen the file with migrations; elsewhere the answer changes nothing.
      notify(
          rtl::Format(QStringLiteral("%s %s"),
                      {QStringLiteral("This project can't be opened because it needs a migration first."),
                       QStringLiteral(
                           "Migrate this project to the newer Vellarix file format ? This action can't be undone.")}),
          TMsgDlgType::mtConfirmation, services::mbYes | services::mbNo, -1);
      FLastOpenRefusal = QStringLiteral("This project can't be opened because it needs a migration first.");
    } else if (dynamic_cast<const EVlxProjectIsTooNewException*>(&e)) {
      notify(rtl::Format(outer,
                         {aFileName,
                          QStringLiteral("This project can't be opened as it has been edited with a newer version "
                                         "of Vellarix. Please use a newer version of Vellarix to open this project.")}),
             TMsgDlgType::mtError, services::mbOK, -1);
    } else if (const auto* old = dynamic_cast<const EVlxProjectIsTooOldException*>(&e)) {
      notify(
          rtl::Format(outer, {aFileName,
                              rtl::Format(QStringLiteral("This project is too old to be opened with this version of "
                                                         "Vellarix. Please open it and save it using Vellarix version "
                                                         "%d.9 to convert it first."),
                                          {old->VersionToUseToMigrate()})}),
          TMsgDlgType::mtError, services::mbOK | services::mbHelp, 159);
    } else if (dynamic_cast<const EVlxProjectIsLockedException*>(&e)) {
      notify(rtl::Format(outer, {aFileName, SProjectIsLocked()}), TMsgDlgType::mtError,
             services::mbOK | services::mbHelp, 158);
    } else if (dynamic_cast<const EVlxProjectFileDoesntExistException*>(&e) && QFileInfo(aFileName).isDir()) {
      notify(rtl::Format(outer, {aFileName, QStringLiteral("This is a folder, not a Vellarix project file.")}),
             TMsgDlgType::mtError, services::mbOK, -1);
    } else {
      notify(rtl::Format(outer, {aFileName, message}), TMsgDlgType::mtError, services::mbOK, -1);
    }
    return false;
  }
}

void TVlxProjectController::ShowSaveFailure(const std::exception& aError) {
  if (!FSvcUserNotification) return;
  const QString outer = QStringLiteral("Vellarix hasn't been able to save the project. Error message: %s");
  if (dynamic_cast<const EVlxProjectIsLockedException*>(&aError))
    FSvcUserNotification->NotifyUser(rtl::Format(outer, {SProjectIsLocked()}), TMsgDlgType::mtError,
                                     services::mbOK | services::mbHelp, 158);
  else
    FSvcUserNotification->NotifyUser(rtl::Format(outer, {rtl::ExceptionMessage(aError)}), TMsgDlgType::mtError,
                                     services::mbOK, -1);
}

bool TVlxProjectController::SaveCurrentProject() {
  if (!FSession.VlxProjects || !FSession.modDataConnection) return false;
  FSession.modDataConnection->BeginUpdateDataControls(data::dcgAll);
  struct TEnd {
    data::TVlxDataSession& Session;
    ~TEnd() { Session.modDataConnection->EndUpdateDataControls(data::dcgAll); }
  } end{FSession};
  if (FSession.VlxProjects->GetProjectNeverSaved()) return false;
  try {
    FSession.VlxProjects->SaveProject();
    return true;
  } catch (const std::exception& e) {
    ShowSaveFailure(e);
    return false;
  }
}

}  // namespace vlx::app
