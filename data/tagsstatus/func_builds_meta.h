// Build meta and overrides: TVlxBuildsMeta, the key/value rows of each build (table
// "buildsmeta", item id field "idbuild"), and TVlxBuildsMetaEx over the same clone: the HTML Help
// window flags of a CHM build and the build's overrides of the project settings and of the
// project's date and time formats, read and written as whole records. The start-up loader makes
// one of each right after the builds objects and frees them; scripts see VlxBuildsMeta and
// VlxBuildsMetaEx.
//
// An override of '' (or -1 for the language and charset) is no override. TVlxBuildsMetaEx reads
// and writes through the session's VlxBuildsMeta (itself when there is none); a failure is logged
// under "TVlxBuildsMetaEx.<operation>(\"<build id>\"...)" and raised again.
#pragma once

#include <QString>

#include "data/func/func_base.h"
#include "data/projects/func_projects.h"
#include "data/projects/func_projects_meta.h"

namespace vlx::data {

class TVlxBuildsMeta : public TVlxFuncBaseMetaWithId {
  VLX_CLASS_NAME(TVlxBuildsMeta)
 public:
  using TVlxFuncBaseMetaWithId::TVlxFuncBaseMetaWithId;
  QString GetItemIdFieldName() const override { return QStringLiteral("idbuild"); }
};

class TVlxBuildsMetaEx : public TVlxBuildsMeta {
  VLX_CLASS_NAME(TVlxBuildsMetaEx)
 public:
  using TVlxBuildsMeta::TVlxBuildsMeta;

  // "0x" and upper-case hex digits; a build without the keys gives 0x304E and 0x61520.
  QString GetChmButtonVisibilityHex(const QString& aBuildId);
  QString GetChmNavigationPaneStyleHex(const QString& aBuildId);

  // With the flag: the project's settings (VlxProjectsEx) with the overrides applied; without:
  // the overrides alone ('' and -1 where there is none).
  TVlxProjectSettings GetProjectSettingsOverrides(const QString& aBuildId, bool doIncludeDefaultProjectSettings);
  void SetProjectSettingsOverrides(const QString& aBuildId, const TVlxProjectSettings& aProjectSettings);
  // Writes '' and -1; the rows stay.
  void ResetProjectSettingsOverrides(const QString& aBuildId);

  // With the flag: the project's formats (VlxProjectsMetaEx) with the overrides applied.
  TVlxProjectDateTimeFormat GetProjectDateTimeFormatOverrides(const QString& aBuildId,
                                                              bool doIncludeDefaultProjectFormat);
  void SetProjectDateTimeOverrides(const QString& aBuildId, const TVlxProjectDateTimeFormat& aDateTimeFormat);
  void ResetProjectDateTimeFormatOverrides(const QString& aBuildId);

 private:
  TVlxBuildsMeta& Meta();
  // Runs aBody; a failure is logged under aTitle and raised again.
  template <class R>
  R Logged(const QString& aTitle, const std::function<R()>& aBody);
};

}  // namespace vlx::data
