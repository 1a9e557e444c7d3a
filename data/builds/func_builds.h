// The builds of the open project: TVlxBuilds (the list and the fields of each build) and
// TVlxBuildsEx (lookups by name, filtered lists, the template to use and the output file to
// write), both over the API clone of "builds". The start-up loader makes one of each after the
// projects objects and frees them at teardown; scripts see them as VlxBuilds and VlxBuildsEx.
//
// Every operation runs in the frame of TVlxFuncBase: with no project open it returns its empty
// result, and the clone's cursor, filter and sort are put back afterwards. An id that matches no
// build is not an error: readers return "", 0 or false (GetBuildEnabled: true), writers and moves
// do nothing. A failure is logged under "TVlxBuilds.<operation>(\"arg\", ...)" and raised again;
// a failed field change is cancelled first.
//
// Build order is the `order` field ascending, rows whose order is null first. Names are read as
// the builds client rule reads them: an empty stored name reads "Build <kind> documentation".
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "data/func/func_base.h"

namespace vlx::services {
class IVlxCliOptionsSettings;
class IVlxCliServiceStrings;
}  // namespace vlx::services

namespace vlx::data {

struct TVlxOrderedRows;

struct TVlxBuildInfo {
  QString Id, Kind, Name;
  bool Enabled = false;
  int Order = 0;
  QString Output, Template;
};
using TVlxBuildInfoArray = std::vector<TVlxBuildInfo>;

class TVlxBuilds : public TVlxFuncBase {
  VLX_CLASS_NAME(TVlxBuilds)
 public:
  using TVlxFuncBase::TVlxFuncBase;

  // A build named "New build" placed last (highest order plus 1, 0 in an empty table); its id.
  QString CreateBuild();
  // Only the build rows; meta, status and tag rows stay.
  void DeleteBuild(const QString& aBuildId);
  void DeleteAllBuilds();

  bool GetBuildEnabled(const QString& aBuildId);
  QString GetBuildKind(const QString& aBuildId);
  QString GetBuildName(const QString& aBuildId);
  QString GetBuildOutput(const QString& aBuildId);
  QString GetBuildTemplate(const QString& aBuildId);
  int GetBuildOrder(const QString& aBuildId);

  // Walks in build order; "" past either end or for an unknown id.
  QString GetBuildFirst();
  QString GetBuildLast();
  QString GetBuildNext(const QString& aBuildId);
  QString GetBuildPrevious(const QString& aBuildId);

  // The first build of the kind in build order (kind compared ignoring case).
  QString GetBuildFirstOfKind(const QString& aBuildKind);
  // The first build in the table's own order whose name equals aBuildName ignoring ASCII case;
  // the table's filter is switched off for the search.
  QString GetBuildWithName(const QString& aBuildName);
  TVlxBuildInfoArray GetBuildList();

  // The moves renumber: orders stay distinct, gaps are allowed. Nothing happens when the two ids
  // are equal or either is unknown.
  void MoveBuildAfter(const QString& aBuildId, const QString& aAfterBuildId);
  void MoveBuildBefore(const QString& aBuildId, const QString& aBeforeBuildId);
  void MoveBuildFirst(const QString& aBuildId);
  // Moving the last build last raises its order by one.
  void MoveBuildLast(const QString& aBuildId);

  void SetBuildEnabled(const QString& aBuildId, bool aIsEnabled);
  void SetBuildKind(const QString& aBuildId, const QString& aBuildKind);
  void SetBuildName(const QString& aBuildId, const QString& aName);
  void SetBuildOutput(const QString& aBuildId, const QString& aOutput);
  void SetBuildTemplate(const QString& aBuildId, const QString& aTemplateName);

 private:
  void _SetBuildOrder(const QString& aBuildId, int aOrder);
  void SetTextField(const QString& anOperation, const QString& aBuildId, const QString& aField, const QString& aValue);
  QString GetTextField(const QString& anOperation, const QString& aBuildId, const QString& aField);
  // Moves aBuildId next to aRefBuildId: the reference's order c, the rows from the one after
  // (aAfter) or from the reference itself renumbered from c + 2 or c + 1, then the build c + 1
  // or c.
  void MoveBuildNextTo(const QString& anOperation, const QString& aBuildId, const QString& aRefBuildId, bool aAfter);
  // The first or last build in build order; the build after or before aBuildId.
  QString BuildAtEnd(const QString& anOperation, bool aLast);
  QString BuildBeside(const QString& anOperation, const QString& aBuildId, bool aNext);
  bool LocateBuild(const QString& aBuildId);
  TVlxOrderedRows OrderedRows();
  void SortInBuildOrder();
  // The name of the current row as the client rule reads it.
  QString CurrentName();
};

class TVlxBuildsEx : public TVlxFuncBase {
  VLX_CLASS_NAME(TVlxBuildsEx)
 public:
  // Resolves the user settings and the strings service; either may be missing (tests).
  explicit TVlxBuildsEx(TVlxDataSession& aSession, dataset::TMemDataTable* aDataTable);
  ~TVlxBuildsEx() override;

  QString GetBuildByName(const QString& aBuildName);
  // GetBuildList without the builds named in none of aOnlyBuildsNamed's lines (when given and
  // not empty), then without those named in one of aExceptBuildsNamed's lines; names compared
  // ignoring ASCII case; build order kept.
  TVlxBuildInfoArray GetBuildListFilteredByName(const QStringList* aOnlyBuildsNamed,
                                                const QStringList* aExceptBuildsNamed);
  // The build's template, else the default template of its kind, else "".
  QString GetBuildTemplateOrDefault(const QString& aBuildId);
  // aBuildOutput trimmed when not blank; else DefaultBuildOutput of the user's output folder
  // (empty without settings), the build's name, the project title and the template's extension;
  // "" for an unknown build.
  QString GetValidBuildOutput(const QString& aBuildId, const QString& aBuildOutput);

 private:
  // The session's builds object when there is one, else one of this object's own over its table.
  TVlxBuilds& Builds();
  QString FilterTitle(const QString& aTitle);

  std::shared_ptr<services::IVlxCliOptionsSettings> FOptionsSettings;
  std::shared_ptr<services::IVlxCliServiceStrings> FSvcStrings;
  std::unique_ptr<TVlxBuilds> FOwnBuilds;
};

// The output file of a build when the user gave none: "<folder><name>/<title>.<extension>".
// aFolder ends with "/"; the name is trimmed (the kind when blank); its "/" and "\", and the dots
// of a name made of dots alone, become "_", so the sub-folder stays inside aFolder; the title is
// trimmed and passed through aFilterTitle.
QString DefaultBuildOutput(const QString& aFolder, const QString& aBuildName, const QString& aBuildKind,
                           const QString& aProjectTitle, const QString& anExtension,
                           const std::function<QString(const QString&)>& aFilterTitle);

// An empty stored name read as the builds client rule reads it ("Build %s documentation").
QString GeneratedBuildName(const QString& aBuildKind);

}  // namespace vlx::data
