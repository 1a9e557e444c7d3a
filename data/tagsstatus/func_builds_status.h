// Build statuses: TVlxBuildsStatus over the API clone of "builds_status" (the statuses a build is
// limited to; a build without such a row includes topics of every status) and TVlxBuildsStatusEx
// (no table), which answers whether a build includes a topic by its status. The start-up loader
// makes one of each right after the build meta objects and frees them; neither is a script object.
//
// TVlxBuildsStatus runs every operation in the frame of TVlxFuncBase (no project open: the empty
// result; the state put back; a failure logged under "TVlxBuildsStatus.<operation>(...)" and
// raised again). A topic without status counts as the default status "Complete".
//
// The data session gives the generated-topics rule (func_topics_ex.h) the tag answer of
// VlxBuildsTagsEx and the status answer of VlxBuildsStatusEx (each true while its object is
// missing), versioned by VlxBuildsStatusEx->RulesVersion().
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

#include "data/func/func_base.h"

namespace vlx::data {

class TVlxBuildsStatus : public TVlxFuncBase {
  VLX_CLASS_NAME(TVlxBuildsStatus)
 public:
  using TVlxFuncBase::TVlxFuncBase;

  // Ids compared ignoring case.
  bool AreBuildAndStatusAssociated(const QString& aBuildId, const QString& aStatusId);
  // True when the build (VlxBuilds' table, exact) and the status (VlxStatus' table, ignoring
  // case) exist; then they are linked (once).
  bool AssociateBuildWithStatus(const QString& aBuildId, const QString& aStatusId);
  // True also when there was no such link.
  bool DissociateBuildFromStatus(const QString& aBuildId, const QString& aStatusId);
  void DissociateAllForBuild(const QString& aBuildId);
  void DissociateAllForStatus(const QString& aStatusId);
  // Deletes every link whose status id equals aStatusId ignoring case (a deleted status).
  void DeleteLinksOfStatus(const QString& aStatusId);
  QStringList GetStatusAssociatedWithBuild(const QString& aBuildId);
  QStringList GetBuildsAssociatedWithStatus(const QString& aStatusId);

 private:
  void DeleteWhere(const QString& aTitle, const dataset::TFilter& aFilter);
  QStringList ValuesWhere(const QString& anOperation, const QString& aField, const QString& aValue,
                          const QString& aResultField);
};

class TVlxBuildsStatusEx {
 public:
  static QString StaticClassName() { return QStringLiteral("TVlxBuildsStatusEx"); }
  explicit TVlxBuildsStatusEx(TVlxDataSession& aSession);
  virtual ~TVlxBuildsStatusEx();
  TVlxDataSession& Session() const { return FSession; }
  TVlxBuildsStatusEx(const TVlxBuildsStatusEx&) = delete;
  TVlxBuildsStatusEx& operator=(const TVlxBuildsStatusEx&) = delete;
  virtual QString ClassName() const { return StaticClassName(); }

  // Through VlxBuildsStatus and VlxTopics; a missing object counts as no link and no status.
  bool IsTopicIncludedInBuild(const QString& aTopicId, const QString& aBuildId);

  // A number that changes whenever a row of the topic tags, build tags, build statuses, builds or
  // topics (through the session's objects' tables) was added, changed or deleted since the last call.
  std::uint64_t RulesVersion();

 private:
  struct TWatch;
  TVlxDataSession& FSession;
  std::unique_ptr<TWatch> FWatch;
};

}  // namespace vlx::data
