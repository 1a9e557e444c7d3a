/*
 * Keeps the links between builds and statuses and decides from them whether a topic belongs to a
 * build. The link class checks both ids before adding a row, deletes rows by filter and lists one
 * side of the links for the other. The second class has no table: it asks the session's link and
 * topic objects, and its watch turns edits and row counts of five tables into a version number, by
 * which a caller can tell that an earlier answer may be out of date.
 */
#include "data/tagsstatus/func_builds_status.h"

#include <array>

#include "data/builds/func_builds.h"
#include "data/func/func_edit_p.h"
#include "data/func/func_links_p.h"
#include "data/session/data_session.h"
#include "data/tagsstatus/func_status.h"
#include "data/tagsstatus/func_tags.h"
#include "data/topics/func_topics.h"
#include "data/topics/func_topics_ex.h"
#include "platform/rtl/strings.h"

namespace vlx::data {

using dataset::foCaseInsensitive;
using dataset::loCaseInsensitive;
using dataset::TFilter;
using dataset::TMemDataTable;
using dataset::TValue;

namespace {

// The link table's column is idbuild, while AssociateBuildWithStatus looks in the builds table
// under idbuilds; the two names are not interchangeable.
const QString kBuildField = QStringLiteral("idbuild");
const QString kStatusField = QStringLiteral("idstatus");

}  // namespace

// ---- TVlxBuildsStatus ----

bool TVlxBuildsStatus::AreBuildAndStatusAssociated(const QString& aBuildId, const QString& aStatusId) {
  return Frame<bool>(Title(QStringLiteral("AreBuildAndStatusAssociated"), {aBuildId, aStatusId}), false, [&] {
    return FDataTable->Locate(kBuildField + u';' + kStatusField, {TValue(aBuildId), TValue(aStatusId)},
                              loCaseInsensitive);
  });
}

bool TVlxBuildsStatus::AssociateBuildWithStatus(const QString& aBuildId, const QString& aStatusId) {
  return Frame<bool>(Title(QStringLiteral("AssociateBuildWithStatus"), {aBuildId, aStatusId}), false, [&] {
    if (!RowExists(Session().VlxBuilds ? Session().VlxBuilds->DataTable() : nullptr, QStringLiteral("idbuilds"),
                   aBuildId))
      return false;
    TMemDataTable* status = Session().VlxStatus ? Session().VlxStatus->DataTable() : nullptr;
    // The status is found ignoring case, but the link row below stores the id as the caller
    // spelled it, so links may differ in case from the status row.
    if (!status || !status->Active() ||
        status->Lookup(kStatusField, {TValue(aStatusId)}, kStatusField, loCaseInsensitive).isEmpty())
      return false;
    TMemDataTable& table = *FDataTable;
    // Looked up before Append, so a pair already linked, in whatever case, gives true and no
    // second row.
    if (table.Locate(kBuildField + u';' + kStatusField, {TValue(aBuildId), TValue(aStatusId)}, loCaseInsensitive))
      return true;
    table.Append();
    PostOrCancel(table, [&] {
      table.FieldByName(kBuildField).SetAsString(aBuildId);
      table.FieldByName(kStatusField).SetAsString(aStatusId);
    });
    return true;
  });
}

void TVlxBuildsStatus::DeleteWhere(const QString& aTitle, const TFilter& aFilter) {
  FrameVoid(aTitle, [&] { DeleteFiltered(*FDataTable, aFilter); });
}

bool TVlxBuildsStatus::DissociateBuildFromStatus(const QString& aBuildId, const QString& aStatusId) {
  // Tested here because DeleteWhere reports nothing back: without an open table the answer is
  // false, otherwise true, however many rows matched.
  if (!FDataTable || !FDataTable->Active()) return false;
  DeleteWhere(Title(QStringLiteral("DissociateBuildFromStatus"), {aBuildId, aStatusId}),
              TFilter::Equal(kBuildField, TValue(aBuildId)) && TFilter::Equal(kStatusField, TValue(aStatusId)));
  return true;
}

void TVlxBuildsStatus::DissociateAllForBuild(const QString& aBuildId) {
  DeleteWhere(Title(QStringLiteral("DissociateAllForBuild"), {aBuildId}),
              TFilter::Equal(kBuildField, TValue(aBuildId)));
}

void TVlxBuildsStatus::DissociateAllForStatus(const QString& aStatusId) {
  DeleteWhere(Title(QStringLiteral("DissociateAllForStatus"), {aStatusId}),
              TFilter::Equal(kStatusField, TValue(aStatusId)));
}

// TVlxStatus calls this after deleting a status. Ignoring case matters because a link may hold the
// id in another spelling than the status row.
void TVlxBuildsStatus::DeleteLinksOfStatus(const QString& aStatusId) {
  DeleteWhere(Title(QStringLiteral("DeleteLinksOfStatus"), {aStatusId}),
              TFilter::Equal(kStatusField, TValue(aStatusId), foCaseInsensitive));
}

QStringList TVlxBuildsStatus::ValuesWhere(const QString& anOperation, const QString& aField, const QString& aValue,
                                          const QString& aResultField) {
  return Frame<QStringList>(Title(anOperation, {aValue}), QStringList(),
                            [&] { return FilteredValues(*FDataTable, aField, aValue, aResultField); });
}

QStringList TVlxBuildsStatus::GetStatusAssociatedWithBuild(const QString& aBuildId) {
  return ValuesWhere(QStringLiteral("GetStatusAssociatedWithBuild"), kBuildField, aBuildId, kStatusField);
}

QStringList TVlxBuildsStatus::GetBuildsAssociatedWithStatus(const QString& aStatusId) {
  return ValuesWhere(QStringLiteral("GetBuildsAssociatedWithStatus"), kStatusField, aStatusId, kBuildField);
}

// ---- TVlxBuildsStatusEx ----

// One clone per watched table: field edits through any table of its rows count up Edits (the
// handlers are shared by the rows' tables), and the row count shows deletions. The version moves
// on whenever the edits or one of the counts differ from the last call.
struct TVlxBuildsStatusEx::TWatch {
  static constexpr size_t Tables = 5;
  struct TTable {
    TMemDataTable* Source = nullptr;
    std::unique_ptr<TMemDataTable> Clone;
  };
  std::array<TTable, Tables> Watched;
  // Held by a shared pointer so that the change handlers can refer to it weakly.
  std::shared_ptr<std::uint64_t> Edits = std::make_shared<std::uint64_t>(0);
  // The five row counts in the order of Sources, then the edit count in the last place.
  std::array<long long, Tables + 1> Seen{};
  std::uint64_t Version = 0;

  static std::array<TMemDataTable*, Tables> Sources(const TVlxDataSession& aSession) {
    auto of = [](const TVlxFuncBase* anObject) { return anObject ? anObject->DataTable() : nullptr; };
    return {of(aSession.VlxTopicsTags), of(aSession.VlxBuildsTags), of(aSession.VlxBuildsStatus),
            of(aSession.VlxBuilds), of(aSession.VlxTopics)};
  }

  long long Count(TTable& aTable, TMemDataTable* aSource) {
    // A different source table makes the old clone useless, so it is dropped and made anew below.
    if (aTable.Source != aSource) {
      aTable.Source = aSource;
      aTable.Clone.reset();
    }
    // -1 for a missing or unbound table keeps it apart from an empty one, which counts 0, so
    // opening an empty table also moves the version.
    if (!aSource || !aSource->IsBound()) return -1;
    if (!aTable.Clone) {
      aTable.Clone = std::make_unique<TMemDataTable>(QStringLiteral("build_rules_watch"));
      aTable.Clone->CloneCursor(*aSource);
      // A handler can outlive this watch on the shared rows; the weak pointer then no longer locks
      // and the handler does nothing.
      std::weak_ptr<std::uint64_t> weak = Edits;
      for (int f = 0; f < aTable.Clone->FieldCount(); ++f)
        aTable.Clone->AddFieldChangeHandler(f, [weak](TMemDataTable&, int, const TValue&, const TValue&) {
          if (auto edits = weak.lock()) ++*edits;
        });
    }
    return aTable.Clone->Active() ? aTable.Clone->RecordCount() : -1;
  }

  // Counts alone would miss one row deleted and one added between two calls (10 before, 10 after),
  // but setting the new row's fields raises Edits. With no tables at all the first call sees five
  // times -1 against the initial zeros and returns 1; a second call without changes returns 1
  // again.
  std::uint64_t Next(const TVlxDataSession& aSession) {
    const std::array<TMemDataTable*, Tables> sources = Sources(aSession);
    std::array<long long, Tables + 1> now{};
    for (size_t i = 0; i < Tables; ++i) now[i] = Count(Watched[i], sources[i]);
    now[Tables] = static_cast<long long>(*Edits);
    if (now != Seen) {
      Seen = now;
      ++Version;
    }
    return Version;
  }
};

TVlxBuildsStatusEx::TVlxBuildsStatusEx(TVlxDataSession& aSession)
    : FSession(aSession), FWatch(std::make_unique<TWatch>()) {}

// Defined here because the unique_ptr can destroy TWatch only where that type is complete.
TVlxBuildsStatusEx::~TVlxBuildsStatusEx() = default;

std::uint64_t TVlxBuildsStatusEx::RulesVersion() { return FWatch->Next(Session()); }

bool TVlxBuildsStatusEx::IsTopicIncludedInBuild(const QString& aTopicId, const QString& aBuildId) {
  // The root topic belongs to every build, whatever statuses the build is limited to.
  if (aTopicId == QString::fromUtf16(RootTopicId)) return true;
  const QStringList statuses =
      Session().VlxBuildsStatus ? Session().VlxBuildsStatus->GetStatusAssociatedWithBuild(aBuildId) : QStringList();
  // A build without statuses takes every topic: the topic's status is not read.
  if (statuses.isEmpty()) return true;
  QString status = Session().VlxTopics ? Session().VlxTopics->GetTopicStatusId(aTopicId) : QString();
  // Thus a topic without a status is included only if the build is linked with the default status.
  if (status.isEmpty()) status = QString::fromUtf16(DefaultStatusId);
  for (const QString& s : statuses)
    if (rtl::SameText(s, status)) return true;
  return false;
}

}  // namespace vlx::data
