/*
 * Runs the life cycle of the open project and gives access to the project's own table row. New,
 * open, save and close share a pattern: a flag is held for the scope, a before event fires, the
 * login is checked, the work is done, the name and state flags are updated and an after event
 * fires. NewProject and OpenProject first close what is open. The field getters and setters find
 * the row through FProjectId, while the project title lives in the caption of the project topic.
 * TVlxProjectsEx reads and writes the same fields as one settings record.
 */
#include "data/projects/func_projects.h"

#include <unicode/uloc.h>
#include <QFileInfo>

#include "data/connection/data_connection.h"
#include "data/connection/func_server.h"
#include "data/connection/service_access.h"
#include "data/library/func_library_items.h"
#include "data/session/data_session.h"
#include "data/topics/func_topics.h"
#include "data/topics/func_topics_content.h"
#include "platform/rtl/assertion.h"
#include "platform/rtl/format.h"
#include "services/debug_logging_service.h"
#include "services/events.h"
#include "services/options/settings.h"
#include "shared/remoting/libvlx5_intf.h"
#include "shared/stringres/vlx_resstrings.h"
#include "shared/utils/vlx_charsets.h"
#include "shared/utils/vlx_execute.h"
#include "shared/utils/vlx_folders.h"

namespace vlx::data {

using dataset::TValue;

namespace {

// Sets a flag for the length of a scope, however it ends.
class TFlagScope {
 public:
  explicit TFlagScope(bool& aFlag) : FFlag(aFlag) { FFlag = true; }
  ~TFlagScope() { FFlag = false; }
  // A copy would clear the flag when it is destroyed, while the first scope is still running.
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;

 private:
  bool& FFlag;
};

QString BoolText(bool aValue) { return aValue ? QStringLiteral("True") : QStringLiteral("False"); }

// Throws when the session has no data connection, so callers can use the result without a check.
libvlx5::Iu_Svr_SvcVlx5& Service(TVlxDataSession& aSession) {
  if (!aSession.modDataConnection) throw rtl::Exception(QStringLiteral("The data connection module does not exist"));
  return aSession.modDataConnection->ServiceVlx5();
}

}  // namespace

TVlxProjects::TVlxProjects(TVlxDataSession& aSession, dataset::TMemDataTable* aDataTable)
    : TVlxFuncBase(aSession, aDataTable) {
  // Both services are optional. Each use below tests the pointer first, so projects also work
  // without recent lists or events.
  FOptionsSettings = TryService<services::IVlxCliOptionsSettings>();
  FSvcEvents = TryService<services::IVlxCliServiceEvents>();
}

TVlxProjects::~TVlxProjects() = default;

// Does nothing without an event hub. The expansion is an open if, so an else placed after it would
// bind to that if.
#define VLX_FIRE(Name) \
  if (FSvcEvents) FSvcEvents->Name().Invoke()

void TVlxProjects::SetProjectName(const QString& aName) {
  // Setting the same name again fires no event, unlike SetProjectModified, which fires on each
  // call even if the flag does not change.
  if (aName == FProjectName) return;
  FProjectName = aName;
  VLX_FIRE(OnProjectNameChanged);
}

void TVlxProjects::SetProjectModified(bool IsModified) {
  FProjectModified = IsModified;
  VLX_FIRE(OnProjectModificationChanged);
}

// Open is judged by the topics table being active, not by the project id or name.
bool TVlxProjects::GetProjectIsOpen() const {
  if (!Session().modDataConnection) return false;
  dataset::TMemDataTable* topics = Session().modDataConnection->GetTable(QStringLiteral("tbl_topics"));
  return topics && topics->Active();
}

// Returns the id of the new project, or an empty string when the login is refused or the service
// creates none. A failure after the service has created it is cleaned up, logged and thrown on.
QString TVlxProjects::NewProject(const QString& aProjectName) {
  TFlagScope creating(FProjectCreating);
  FProjectId.clear();
  VLX_FIRE(OnBeforeProjectNew);
  if (!EnforceLogin(Session())) return FProjectId;
  CloseProject();
  FProjectId = Service(Session()).NewProject(aProjectName);
  if (FProjectId.isEmpty()) return FProjectId;
  try {
    SetProjectName(aProjectName);
    // A new project counts as modified and never saved from the start, even though nothing has
    // been edited.
    SetProjectModified(true);
    FProjectNeverSaved = true;
    Session().modDataConnection->ActivateTables(true);
    Session().modDataConnection->ForceDataControlsActivation(dcgAll);
  } catch (...) {
    LogException(Title(QStringLiteral("NewProject"), {aProjectName}));
    // Give the file back: the server's session closes it and releases its lock.
    try {
      Session().modDataConnection->ActivateTables(false);
      Service(Session()).CloseProject();
    } catch (...) {
      // A failure of the clean-up is only logged, so that it does not replace the failure that led
      // to it.
      LogException(Title(QStringLiteral("NewProject"), {aProjectName}));
    }
    FProjectId.clear();
    SetProjectName(QString());
    // Set directly, so no modification event fires for a project that never became usable.
    // OpenProject does the same.
    FProjectModified = false;
    // The inner handler has ended by now, so this throws the first exception again.
    throw;
  }
  VLX_FIRE(OnAfterProjectNew);
  return FProjectId;
}

// Returns the id, or an empty string when the project could not be opened. Unlike NewProject, a
// failure while the tables are being activated reaches the caller as an empty id, unless it is a
// failed assertion.
QString TVlxProjects::OpenProject(const QString& aProjectName, bool doApplyMigrations) {
  TFlagScope opening(FProjectOpening);
  FProjectId.clear();
  VLX_FIRE(OnBeforeProjectOpen);
  if (!EnforceLogin(Session())) return FProjectId;
  CloseProject();
  FProjectId = Service(Session()).OpenProject(aProjectName, doApplyMigrations);  // a refusal leaves it empty
  if (FProjectId.isEmpty()) return FProjectId;
  // The file must not stay locked by a project the client does not show.
  const auto giveBack = [&] {
    LogException(rtl::Format(QStringLiteral("TVlxProjects.OpenProject(\"%s\", %s)"),
                             {aProjectName, BoolText(doApplyMigrations)}));
    try {
      Session().modDataConnection->ActivateTables(false);
      Service(Session()).CloseProject();
    } catch (const rtl::EAssertionFailed&) {
      throw;
    } catch (...) {
      LogException(QStringLiteral("TVlxProjects.OpenProject.CloseAfterFailure"));
    }
    FProjectId.clear();
    SetProjectName(QString());
    FProjectModified = false;
    FProjectNeverSaved = true;
  };
  try {
    // Only a name that is a file on this machine goes into the recent lists.
    if (QFileInfo(aProjectName).isFile() && FOptionsSettings) {
      FOptionsSettings->AddRecentPlace(aProjectName);
      FOptionsSettings->AddRecentProject(aProjectName);
    }
    Session().modDataConnection->ActivateTables(true);
    SetProjectName(aProjectName);
    SetProjectModified(false);
    FProjectNeverSaved = false;
    Session().modDataConnection->ForceDataControlsActivation(dcgAll);
    // Fired inside the try, so an exception that leaves a handler of this event also closes the
    // project again.
    VLX_FIRE(OnAfterProjectOpen);
  } catch (const rtl::EAssertionFailed&) {
    giveBack();
    throw;
  } catch (...) {
    // Not thrown again: giveBack has cleared FProjectId, and the empty result is what tells the
    // caller.
    giveBack();
  }
  return FProjectId;
}

void TVlxProjects::SaveProject() {
  if (!GetProjectIsOpen()) throw rtl::Exception(SNoProjectIsOpen());
  // An unnamed project lives in a temporary file: saving there would store nothing lasting.
  if (FProjectName.isEmpty())
    throw rtl::Exception(VlxTranslate("The project has no file name yet: it can only be saved once it has one"));
  // Placed after the two checks, so a save refused by them sets no flag and fires no event.
  TFlagScope saving(FProjectSaving);
  VLX_FIRE(OnBeforeProjectSave);
  if (!EnforceLogin(Session())) return;
  // If this throws, the lines below are skipped and the project still counts as modified.
  Session().modDataConnection->ApplyUpdates();
  if (!FProjectName.isEmpty() && FOptionsSettings) {
    FOptionsSettings->AddRecentPlace(FProjectName);
    FOptionsSettings->AddRecentProject(FProjectName);
  }
  FProjectNeverSaved = false;
  SetProjectModified(false);
  VLX_FIRE(OnAfterProjectSave);
}

void TVlxProjects::CloseProject() {
  TFlagScope closing(FProjectClosing);
  VLX_FIRE(OnBeforeProjectClose);
  // Drops pending changes of library items and topic contents on each way out, including a refused
  // login and an exception. It is declared after the flag scope and so destroyed before it:
  // FProjectClosing is still true while the changes are cancelled. On the normal path this happens
  // after OnAfterProjectClose.
  struct TDiscardPending {
    TVlxDataSession& Session;
    ~TDiscardPending() {
      if (Session.VlxLibraryItems) Session.VlxLibraryItems->_CancelUpdates();
      if (Session.VlxTopicsContent) Session.VlxTopicsContent->_CancelUpdates();
    }
  } discard{Session()};
  if (!EnforceLogin(Session())) return;
  Session().modDataConnection->ActivateTables(false);
  Session().modDataConnection->ForceDataControlsDeactivation(dcgAll);
  Service(Session()).CloseProject();
  SetProjectName(QString());
  SetProjectModified(false);
  FProjectNeverSaved = true;
  VLX_FIRE(OnAfterProjectClose);
}

bool TVlxProjects::CopyProject(const QString& aNewProjectName, bool OpenNewOne) {
  if (!EnforceLogin(Session())) return false;
  const bool result = Service(Session()).CopyProject(aNewProjectName, OpenNewOne);
  // Only when the session goes over to the copy do the name and flags follow it. A copy made on
  // the side, or a failed one, leaves the state of the open project alone.
  if (OpenNewOne && result) {
    SetProjectName(aNewProjectName);
    SetProjectModified(false);
    FProjectNeverSaved = false;
  }
  return result;
}

bool TVlxProjects::MoveProject(const QString& aNewProjectName) {
  if (!EnforceLogin(Session())) return false;
  // The service moves the session's open file and opens the copy; the tables stay open, and
  // changes not saved yet stay pending for the moved file.
  const bool result = Service(Session()).MoveProject(aNewProjectName);
  // FProjectModified is left as it is, because changes that were pending before the move are still
  // pending after it.
  if (result) {
    SetProjectName(aNewProjectName);
    FProjectNeverSaved = false;
  }
  return result;
}

bool TVlxProjects::DeleteProject() {
  if (!EnforceLogin(Session())) return false;
  // The file that is open now; an empty name makes the service take its session's file.
  const QString fileName = FProjectName;
  const bool result = Service(Session()).DeleteProject(fileName);
  // Closes the project whether or not the service could delete the file, so a result of false also
  // leaves the client without an open project.
  CloseProject();
  // Repeats the resets of CloseProject, which returns before reaching them if its own login check
  // is refused.
  if (result) {
    SetProjectName(QString());
    SetProjectModified(false);
    FProjectNeverSaved = true;
  }
  return result;
}

// A failure is logged here and still reaches the caller.
bool TVlxProjects::VacuumProject() {
  try {
    return Service(Session()).VacuumProject();
  } catch (...) {
    LogException(QStringLiteral("TVlxProjects.VacuumProject"));
    throw;
  }
}

// ---- the project's row ----

bool TVlxProjects::LocateProjectRow() {
  // Without an active table or a project id there is no row to find. On success the table's cursor
  // stands on the project's row, and the callers read or edit it there.
  if (!FDataTable || !FDataTable->Active() || FProjectId.isEmpty()) return false;
  return FDataTable->Locate(QStringLiteral("idproject"), {TValue(FProjectId)});
}

QString TVlxProjects::GetTextField(const QString& aField) {
  if (!LocateProjectRow()) return QString();
  return FDataTable->AsString(FDataTable->FieldIndex(aField));
}

// The default stands in both for a missing row and for a null field, so a caller cannot tell the
// two apart.
int TVlxProjects::GetIntField(const QString& aField, int aDefault) {
  if (!LocateProjectRow()) return aDefault;
  const int field = FDataTable->FieldIndex(aField);
  return FDataTable->IsNull(field) ? aDefault : FDataTable->Value(field).Int();
}

void TVlxProjects::SetField(const QString& aField, const TValue& aValue) {
  // Without a row the value is dropped silently; the single-field setters below inherit this.
  if (!LocateProjectRow()) return;
  try {
    FDataTable->Edit();
    FDataTable->SetValue(FDataTable->FieldIndex(aField), aValue);
    FDataTable->Post();
  } catch (...) {
    // Takes the table out of edit mode, so that a failed post leaves no half-made change on the
    // row.
    FDataTable->Cancel();
    throw;
  }
}

void TVlxProjects::SetTextField(const QString& aField, const QString& aValue) { SetField(aField, TValue(aValue)); }
void TVlxProjects::SetIntField(const QString& aField, int aValue) { SetField(aField, TValue(aValue)); }

QString TVlxProjects::GetProjectAuthor() { return GetTextField(QStringLiteral("author")); }
void TVlxProjects::SetProjectAuthor(const QString& anAuthor) { SetTextField(QStringLiteral("author"), anAuthor); }
QString TVlxProjects::GetProjectSummary() { return GetTextField(QStringLiteral("summary")); }
void TVlxProjects::SetProjectSummary(const QString& aSummary) { SetTextField(QStringLiteral("summary"), aSummary); }
QString TVlxProjects::GetProjectCopyright() { return GetTextField(QStringLiteral("copyright")); }
void TVlxProjects::SetProjectCopyright(const QString& aCopyrightValue) {
  SetTextField(QStringLiteral("copyright"), aCopyrightValue);
}
QString TVlxProjects::GetProjectComment() { return GetTextField(QStringLiteral("comment")); }
void TVlxProjects::SetProjectComment(const QString& aComment) { SetTextField(QStringLiteral("comment"), aComment); }
QString TVlxProjects::GetProjectVersion() { return GetTextField(QStringLiteral("version")); }
void TVlxProjects::SetProjectVersion(const QString& aProjectVersion) {
  SetTextField(QStringLiteral("version"), aProjectVersion);
}
// 1033 is the Windows language id of US English, in line with the "en-us" that
// GetProjectLanguageCode falls back to.
int TVlxProjects::GetProjectLanguage() { return GetIntField(QStringLiteral("language"), 1033); }
void TVlxProjects::SetProjectLanguage(int aLanguage) { SetIntField(QStringLiteral("language"), aLanguage); }
int TVlxProjects::GetProjectCharset() { return GetIntField(QStringLiteral("charset"), 0); }
void TVlxProjects::SetProjectCharset(int aCharSet) { SetIntField(QStringLiteral("charset"), aCharSet); }
QString TVlxProjects::GetProjectDefaultTopic() { return GetTextField(QStringLiteral("iddefaulttopic")); }

// Differs from the other field setters in that a failure is also logged before it is thrown on.
void TVlxProjects::SetProjectDefaultTopic(const QString& aDefaultTopic) {
  try {
    SetTextField(QStringLiteral("iddefaulttopic"), aDefaultTopic);
  } catch (...) {
    LogException(rtl::Format(QStringLiteral("TVlxProjects.SetProjectDefaultTopic(\"%s\")"), {aDefaultTopic}));
    throw;
  }
}

QString TVlxProjects::GetProjectTitle() {
  if (!Session().VlxTopics) return QString();
  const QString root = Session().VlxTopics->GetProjectTopic();
  // No project topic gives an empty title here, while SetProjectTitle throws in the same case.
  return root.isEmpty() ? QString() : Session().VlxTopics->GetTopicCaption(root);
}

void TVlxProjects::SetProjectTitle(const QString& aProjectTitle) {
  if (!Session().VlxTopics) return;
  const QString root = Session().VlxTopics->GetProjectTopic();
  if (root.isEmpty()) throw rtl::Exception(SNoProjectIsOpen());
  Session().VlxTopics->SetTopicCaption(root, aProjectTitle);
}

// Looks the language id up in the program's own locale list; an id that is not in it gives
// "en-us".
QString TVlxProjects::GetProjectLanguageCode() {
  const quint32 language = quint32(GetProjectLanguage());
  for (const TVlxLocaleInfo& l : VlxLocales())
    if (l.Lcid == language) return l.Name;
  return QStringLiteral("en-us");
}

QString TVlxProjects::GetProjectLanguageCodeAsHtml(bool ShortFormat) {
  // The locale name of the language id, from the system's locale data.
  char name[ULOC_FULLNAME_CAPACITY] = {};
  UErrorCode status = U_ZERO_ERROR;
  // The id is turned into a locale name and that into a language tag: 1031 gives "de_DE", then
  // "de-DE", and lower case makes it "de-de".
  const int32_t length = uloc_getLocaleForLCID(quint32(GetProjectLanguage()), name, sizeof(name), &status);
  QString code;
  if (U_SUCCESS(status) && length > 0) {
    char tag[ULOC_FULLNAME_CAPACITY] = {};
    UErrorCode tagStatus = U_ZERO_ERROR;
    uloc_toLanguageTag(name, tag, sizeof(tag), false, &tagStatus);
    if (U_SUCCESS(tagStatus)) code = QString::fromLatin1(tag).toLower();
  }
  // "und" is the standard tag for an undetermined language, so it is treated like a failed
  // conversion.
  if (code.isEmpty() || code == QStringLiteral("und")) return QStringLiteral("en");
  // The short form keeps what stands before the first hyphen: "de-de" becomes "de".
  return ShortFormat ? code.section(u'-', 0, 0) : code;
}

QString TVlxProjects::GetProjectCharsetAsHtml() {
  const int charset = GetProjectCharset();
  for (const TVlxCharsetEntry& c : VlxCharsets())
    if (c.Charset == charset) return c.HtmlCharset;
  // Used for a charset number that is not in the list.
  return QStringLiteral("windows-1252");
}

QString TVlxProjects::GetProjectCssContent() {
  // The style sheet comes from the generator's "_Style" topic part, so it exists only while an
  // HTML script generator runs. Otherwise the answer is a CSS comment, which can still be placed
  // in a style sheet without effect.
  if (IVlxRunningGenerator* generator = Session().RunningGenerator(); generator && generator->IsHtmlScriptGenerator())
    return generator->GetHtmlPieceFromTopicPart(QStringLiteral("_Style"));
  return rtl::Format(
      QStringLiteral("/* %s */"),
      {QStringLiteral("This HTML content is not available yet: it is only available when generating an HTML "
                      "related documentation.")});
}

// ---- TVlxProjectsEx ----

TVlxProjectSettings TVlxProjectsEx::GetProjectSettings(const TVlxProjectSettings& aSettings) {
  // Starts from the caller's settings, so each early return hands them back unchanged when there
  // is no project row.
  TVlxProjectSettings result = aSettings;
  if (!Session().VlxProjects || !FDataTable || !FDataTable->Active()) return result;
  const QString id = Session().VlxProjects->GetProjectId();
  if (id.isEmpty() || !FDataTable->Locate(QStringLiteral("idproject"), {TValue(id)})) return result;
  auto text = [this](const char* aField) {
    return FDataTable->AsString(FDataTable->FieldIndex(QLatin1String(aField)));
  };
  auto number = [this](const char* aField) {
    return FDataTable->Value(FDataTable->FieldIndex(QLatin1String(aField))).Int();
  };
  result.Author = text("author");
  result.DefaultTopic = text("iddefaulttopic");
  result.Version = text("version");
  result.Copyright = text("copyright");
  result.Summary = text("summary");
  result.Comment = text("comment");
  result.Language = number("language");
  result.Charset = number("charset");
  // The title comes from the project topic and not from this row.
  result.Title = Session().VlxProjects->GetProjectTitle();
  return result;
}

void TVlxProjectsEx::SetProjectSettings(const TVlxProjectSettings& aProjectSettings) {
  if (!Session().VlxProjects || !FDataTable || !FDataTable->Active()) return;
  const QString id = Session().VlxProjects->GetProjectId();
  if (id.isEmpty() || !FDataTable->Locate(QStringLiteral("idproject"), {TValue(id)})) return;
  try {
    // All fields go into one edit and one post, so a value that fails cancels the others with it
    // instead of leaving the row partly updated.
    FDataTable->Edit();
    auto set = [this](const char* aField, const TValue& aValue) {
      FDataTable->SetValue(FDataTable->FieldIndex(QLatin1String(aField)), aValue);
    };
    set("author", aProjectSettings.Author);
    set("iddefaulttopic", aProjectSettings.DefaultTopic);
    set("version", aProjectSettings.Version);
    set("copyright", aProjectSettings.Copyright);
    set("summary", aProjectSettings.Summary);
    set("comment", aProjectSettings.Comment);
    set("language", aProjectSettings.Language);
    set("charset", aProjectSettings.Charset);
    FDataTable->Post();
    // Set after the post, because the title is written to the project topic and is not part of
    // this row's edit.
    Session().VlxProjects->SetProjectTitle(aProjectSettings.Title);
  } catch (...) {
    FDataTable->Cancel();
    throw;
  }
}

}  // namespace vlx::data
