/*
 * Corrects or refuses changes to the project's tables before they are processed. Each
 * BeforeProcessChange first adjusts the field values of the change, then hands it to its generated
 * base class, which therefore sees the corrected values. Except for vlxmeta, the rules overwrite
 * the project id with that of the current session, so a session value must be present whenever
 * changes are processed. A deletion is refused by clearing aProcessChange.
 * RegisterServerBusinessRules ties the classes to their rule ids and has to run before they can
 * take effect.
 */
#include "server/rules/svr_biz_rules.h"

#include <mutex>

#include "platform/dataset/processor.h"
#include "platform/rtl/datetime.h"
#include "server/migrations/svr_migrations.h"
#include "server/server_version.h"
#include "server/svr_session.h"

namespace vlx::server {

using dataset::ctDelete;
using dataset::ctInsert;
using dataset::ctUpdate;

namespace {

constexpr int KindBuiltInVariable = 4;

QString SessionProjectId() { return CurrentSessionValue(SessionProjectID); }

// Finds the fixed caption of a built-in variable by exact id; an unknown id gives an empty string.
QString BuiltInCaption(const QString& aId) {
  for (const TVlxBuiltInVariable& v : VlxBuiltInVariables())
    if (v.Id == aId) return QString(v.Caption);
  return QString();
}

}  // namespace

void TBizVlxMetaServerRules::BeforeProcessChange(dataset::TBusinessProcessor& aProcessor,
                                                 dataset::TChangeType aChangeType, dataset::TDeltaChange& aChange,
                                                 bool& aProcessChange) {
  const QString versionKey = QStringLiteral("VlxVersion");
  // Whatever version a change carries is replaced by the server's own. The key is compared with
  // exact case.
  if ((aChangeType == ctInsert || aChangeType == ctUpdate) && GetkeyValue() == versionKey)
    SetvalueValue(ServerVersionString());
  // The deletion test looks at the old key, which identifies the stored row. The refusal is
  // silent: no exception is raised here.
  if (aChangeType == ctDelete && GetOldkeyValue() == versionKey) aProcessChange = false;
  TvlxmetaBusinessProcessorRules::BeforeProcessChange(aProcessor, aChangeType, aChange, aProcessChange);
}

void TBizBuildsServerRules::BeforeProcessChange(dataset::TBusinessProcessor& aProcessor,
                                                dataset::TChangeType aChangeType, dataset::TDeltaChange& aChange,
                                                bool& aProcessChange) {
  // Done for every change type, deletions included, so the project id sent with a change never
  // counts.
  SetidprojectValue(SessionProjectId());
  TbuildsBusinessProcessorRules::BeforeProcessChange(aProcessor, aChangeType, aChange, aProcessChange);
}

void TBizBuildsMetaServerRules::BeforeProcessChange(dataset::TBusinessProcessor& aProcessor,
                                                    dataset::TChangeType aChangeType, dataset::TDeltaChange& aChange,
                                                    bool& aProcessChange) {
  SetidprojectValue(SessionProjectId());
  TbuildsmetaBusinessProcessorRules::BeforeProcessChange(aProcessor, aChangeType, aChange, aProcessChange);
}

void TBizStatusServerRules::BeforeProcessChange(dataset::TBusinessProcessor& aProcessor,
                                                dataset::TChangeType aChangeType, dataset::TDeltaChange& aChange,
                                                bool& aProcessChange) {
  SetidprojectValue(SessionProjectId());
  TstatusBusinessProcessorRules::BeforeProcessChange(aProcessor, aChangeType, aChange, aProcessChange);
}

void TBizKeywordsServerRules::BeforeProcessChange(dataset::TBusinessProcessor& aProcessor,
                                                  dataset::TChangeType aChangeType, dataset::TDeltaChange& aChange,
                                                  bool& aProcessChange) {
  SetidprojectValue(SessionProjectId());
  const QString rootCaption = QStringLiteral("Project keywords");
  // The root keyword keeps its fixed caption: a change that renames it is not refused, only its
  // caption is put back.
  if ((aChangeType == ctInsert || aChangeType == ctUpdate) && GetidkeywordsValue() == VlxIdRootKeyword &&
      GetcaptionValue() != rootCaption)
    SetcaptionValue(rootCaption);
  TkeywordsBusinessProcessorRules::BeforeProcessChange(aProcessor, aChangeType, aChange, aProcessChange);
}

void TBizLibraryItemsServerRules::BeforeProcessChange(dataset::TBusinessProcessor& aProcessor,
                                                      dataset::TChangeType aChangeType, dataset::TDeltaChange& aChange,
                                                      bool& aProcessChange) {
  SetidprojectValue(SessionProjectId());
  const bool storing = aChangeType == ctInsert || aChangeType == ctUpdate;
  // Normalises the extension to lower case without its leading dot: ".PNG" becomes "png". Only one
  // dot is removed, so "..x" becomes ".x". NULL and empty values are left alone.
  if (storing && !GetextensionIsNull() && !GetextensionValue().isEmpty()) {
    QString extension = GetextensionValue().toLower();
    if (extension.startsWith(u'.')) extension.remove(0, 1);
    SetextensionValue(extension);
  }
  // A kind that is not set is no built-in variable (and reading it as a number would fail).
  if (storing && !GetkindIsNull() && GetkindValue() == KindBuiltInVariable) {
    const QString caption = BuiltInCaption(GetidlibraryitemsValue());
    // The separate null test matters when the looked-up caption is empty, because a NULL caption
    // could otherwise compare as equal and stay NULL.
    if (GetcaptionValue() != caption || GetcaptionIsNull()) SetcaptionValue(caption);
    if (GetsourceIsNull() || GetsourceValue() != 1) SetsourceValue(1);
  }
  // Tests the old kind, so the stored row decides whether it may be deleted. The null test must
  // come first, as in the check above.
  if (aChangeType == ctDelete && !GetOldkindIsNull() && GetOldkindValue() == KindBuiltInVariable)
    aProcessChange = false;
  TlibraryitemsBusinessProcessorRules::BeforeProcessChange(aProcessor, aChangeType, aChange, aProcessChange);
}

void TBizTopicsServerRules::BeforeProcessChange(dataset::TBusinessProcessor& aProcessor,
                                                dataset::TChangeType aChangeType, dataset::TDeltaChange& aChange,
                                                bool& aProcessChange) {
  SetidprojectValue(SessionProjectId());
  // Only NULL is replaced; an empty caption is kept.
  if (GetcaptionIsNull()) SetcaptionValue(QStringLiteral("New topic"));
  if (GetkindIsNull()) SetkindValue(0);
  // Values below -1 are raised to -1, so -5 becomes -1 while 0 and above pass unchanged.
  if (GeticonindexIsNull() || GeticonindexValue() < -1) SeticonindexValue(-1);
  if (GetidtopicsValue() == VlxIdRootTopic) SetvisibilityValue(0);
  // An insert sets only the creation date and an update only the modification date, in both cases
  // over any value sent.
  if (aChangeType == ctInsert) SetdatecreatedValue(rtl::Now());
  else if (aChangeType == ctUpdate) SetdatemodifiedValue(rtl::Now());
  TtopicsBusinessProcessorRules::BeforeProcessChange(aProcessor, aChangeType, aChange, aProcessChange);
}

void RegisterServerBusinessRules() {
  static std::once_flag once;
  // Further calls do nothing, and concurrent callers wait until the first has finished. If
  // registration throws, the flag stays unset and the next call runs the whole block again.
  std::call_once(once, [] {
    schema::RegisterTypedBusinessProcessorRules();
    dataset::RegisterBusinessProcessorRulesClass<TBizVlxMetaServerRules>(QLatin1String(RulesIdVlxMeta));
    dataset::RegisterBusinessProcessorRulesClass<TBizBuildsServerRules>(QLatin1String(RulesIdBuilds));
    dataset::RegisterBusinessProcessorRulesClass<TBizBuildsMetaServerRules>(QLatin1String(RulesIdBuildsMeta));
    dataset::RegisterBusinessProcessorRulesClass<TBizKeywordsServerRules>(QLatin1String(RulesIdKeywords));
    dataset::RegisterBusinessProcessorRulesClass<TBizLibraryItemsServerRules>(QLatin1String(RulesIdLibraryItems));
    dataset::RegisterBusinessProcessorRulesClass<TBizStatusServerRules>(QLatin1String(RulesIdStatus));
    dataset::RegisterBusinessProcessorRulesClass<TBizTopicsServerRules>(QLatin1String(RulesIdTopics));
  });
}

}  // namespace vlx::server
