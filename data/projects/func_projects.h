// The project life cycle on the client (TVlxProjects, script object VlxProjects) and the project's
// settings as one record (TVlxProjectsEx), both over the API clone of "tbl_projects".
//
// Create, open, save, close, copy, move and delete go through the project service after the login
// check (EnforceLogin), fire the events hub's before/after events and keep the open project's id,
// file name and state flags. The running flags are cleared however an operation ends.
// - NewProject/OpenProject close the previous project first. OpenProject passes the service's
//   typed refusals on (the id is then empty); a failure after the server opened the file closes
//   the server's project again (releasing its lock), deactivates the tables, is logged, and the
//   result is an empty id.
// - SaveProject: when the server refuses changes, they stay pending, the project stays modified,
//   no after-save event fires and EVlxSaveFailedError reaches the caller.
// - MoveProject/DeleteProject act on the file that was open before the close and return the
//   service's own result.
// Getters of project fields read the projects row of the open project id; with no row they give
// an empty text, 1033 for the language and 0 for the charset; setters then do nothing.
#pragma once

#include <QString>
#include <memory>

#include "data/func/func_base.h"

namespace vlx::services {
class IVlxCliOptionsSettings;
class IVlxCliServiceEvents;
}  // namespace vlx::services

namespace vlx::data {

struct TVlxProjectSettings {
  QString Title, Author, DefaultTopic, Version, Copyright, Summary, Comment;
  int Language = 0;
  int Charset = 0;
};

class TVlxProjects : public TVlxFuncBase {
  VLX_CLASS_NAME(TVlxProjects)
 public:
  explicit TVlxProjects(TVlxDataSession& aSession, dataset::TMemDataTable* aDataTable);
  ~TVlxProjects() override;

  QString NewProject(const QString& aProjectName);
  QString OpenProject(const QString& aProjectName, bool doApplyMigrations);
  void SaveProject();
  void CloseProject();
  bool CopyProject(const QString& aNewProjectName, bool OpenNewOne);
  bool MoveProject(const QString& aNewProjectName);
  bool DeleteProject();
  bool VacuumProject();

  QString GetProjectId() const { return FProjectId; }
  QString GetProjectName() const { return FProjectName; }
  bool GetProjectModified() const { return FProjectModified; }
  void SetProjectModified(bool IsModified);
  bool GetProjectNeverSaved() const { return FProjectNeverSaved; }
  void SetProjectNeverSaved(bool IsProjectNeverSaved) { FProjectNeverSaved = IsProjectNeverSaved; }
  bool GetProjectCreating() const { return FProjectCreating; }
  bool GetProjectOpening() const { return FProjectOpening; }
  bool GetProjectClosing() const { return FProjectClosing; }
  bool GetProjectSaving() const { return FProjectSaving; }
  bool GetProjectBusy() const { return FProjectCreating || FProjectOpening || FProjectSaving || FProjectClosing; }
  // The designed topics table of the data connection is open.
  bool GetProjectIsOpen() const;

  QString GetProjectAuthor();
  void SetProjectAuthor(const QString& anAuthor);
  QString GetProjectSummary();
  void SetProjectSummary(const QString& aSummary);
  QString GetProjectCopyright();
  void SetProjectCopyright(const QString& aCopyrightValue);
  QString GetProjectComment();
  void SetProjectComment(const QString& aComment);
  QString GetProjectVersion();
  void SetProjectVersion(const QString& aProjectVersion);
  int GetProjectLanguage();
  void SetProjectLanguage(int aLanguage);
  int GetProjectCharset();
  void SetProjectCharset(int aCharSet);
  QString GetProjectDefaultTopic();
  void SetProjectDefaultTopic(const QString& aDefaultTopic);
  QString GetProjectTitle();
  void SetProjectTitle(const QString& aProjectTitle);

  QString GetProjectLanguageCode();
  QString GetProjectLanguageCodeAsHtml(bool ShortFormat);
  QString GetProjectCharsetAsHtml();
  QString GetProjectCssContent();

 private:
  friend class TVlxProjectsEx;
  void SetProjectName(const QString& aName);
  // Locates the open project's row on the clone; false when it is missing or closed.
  bool LocateProjectRow();
  QString GetTextField(const QString& aField);
  void SetTextField(const QString& aField, const QString& aValue);
  int GetIntField(const QString& aField, int aDefault);
  void SetIntField(const QString& aField, int aValue);
  void SetField(const QString& aField, const dataset::TValue& aValue);

  std::shared_ptr<services::IVlxCliOptionsSettings> FOptionsSettings;
  std::shared_ptr<services::IVlxCliServiceEvents> FSvcEvents;
  QString FProjectId;
  QString FProjectName;
  bool FProjectModified = false;
  bool FProjectNeverSaved = true;
  bool FProjectCreating = false;
  bool FProjectOpening = false;
  bool FProjectSaving = false;
  bool FProjectClosing = false;
};

class TVlxProjectsEx : public TVlxFuncBase {
  VLX_CLASS_NAME(TVlxProjectsEx)
 public:
  using TVlxFuncBase::TVlxFuncBase;
  // aSettings comes back unchanged when the project's row is missing.
  TVlxProjectSettings GetProjectSettings(const TVlxProjectSettings& aSettings = {});
  void SetProjectSettings(const TVlxProjectSettings& aProjectSettings);
};

}  // namespace vlx::data
