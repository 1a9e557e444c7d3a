/*
 * Stores a project's builds as rows of one table, addressed by id, and derives what a build needs
 * when a field is blank: a display name, a template and an output path. An operation typically
 * locates the row, which moves the table's cursor, then reads the fields there or edits and posts
 * them. Ordering is delegated to shared row helpers, which get the table and callbacks through
 * OrderedRows. TVlxBuildsEx sits on top and works through the session's TVlxBuilds, or through one
 * of its own when the session has none. Since the cursor and the sort order belong to the table, a
 * call can leave both changed for the next one.
 */
#include "data/builds/func_builds.h"

#include "data/func/func_ordered_p.h"

#include "data/connection/service_access.h"
#include "data/func/func_edit_p.h"
#include "data/projects/func_projects.h"
#include "data/session/data_session.h"
#include "platform/dataset/rules.h"
#include "platform/rtl/format.h"
#include "platform/rtl/ids.h"
#include "platform/rtl/strings.h"
#include "services/options/settings.h"
#include "services/strings.h"
#include "shared/schema/table_rules.h"
#include "shared/stringres/vlx_resstrings.h"

namespace vlx::data {

using dataset::loCaseInsensitive;
using dataset::TMemDataTable;
using dataset::TValue;

namespace {

const QString kIdField = QStringLiteral("idbuilds");
const QString kOrderField = QStringLiteral("order");
const QString kNameField = QStringLiteral("name");
const QString kKindField = QStringLiteral("kind");
const QString kEnabledField = QStringLiteral("enabled");
const QString kOutputField = QStringLiteral("output");
const QString kTemplateField = QStringLiteral("template");

QString BoolText(bool aValue) { return aValue ? QStringLiteral("True") : QStringLiteral("False"); }

// A folder name that stays one level below its parent.
QString SafeFolderName(const QString& aName) {
  // Separators become underscores, so "a/b" gives the single folder "a_b". A name made of dots
  // alone would mean the current or parent folder, so ".." becomes "__", while "v1.2" keeps its
  // dot.
  QString name = aName;
  name.replace(u'/', u'_').replace(u'\\', u'_');
  bool dotsOnly = true;
  for (QChar c : name)
    if (c != u'.') {
      dotsOnly = false;
      break;
    }
  if (dotsOnly) name.replace(u'.', u'_');
  return name;
}

}  // namespace

// The name shown for a build that has none stored. It is built from the translated pattern at each
// call, so it is not a stable key.
QString GeneratedBuildName(const QString& aBuildKind) {
  return rtl::Format(VlxTranslate("Build %s documentation"), {aBuildKind});
}

// With folder "out/", name "Help", title "Guide" and extension "html" the result is
// "out/Help/Guide.html". The pattern puts no separator between folder and name, so aFolder must
// end with its own. A name that is blank after trimming is replaced by the kind. Only the title
// passes through aFilterTitle; the name gets the lighter SafeFolderName treatment.
QString DefaultBuildOutput(const QString& aFolder, const QString& aBuildName, const QString& aBuildKind,
                           const QString& aProjectTitle, const QString& anExtension,
                           const std::function<QString(const QString&)>& aFilterTitle) {
  QString name = rtl::Trim(aBuildName);
  if (name.isEmpty()) name = aBuildKind;
  const QString title = aFilterTitle(rtl::Trim(aProjectTitle));
  return rtl::Format(QStringLiteral("%s%s/%s.%s"), {aFolder, SafeFolderName(name), title, anExtension});
}

// ---- TVlxBuilds ----

bool TVlxBuilds::LocateBuild(const QString& aBuildId) { return FDataTable->Locate(kIdField, {TValue(aBuildId)}); }

// Sorts the shared table itself, not a copy, so callers run it before they position the cursor or
// start a walk.
void TVlxBuilds::SortInBuildOrder() { FDataTable->Sort({kOrderField}, {dataset::sdAscending}); }

// Works on the row under the cursor, so the caller must have located or stepped to it first. The
// table's typed rules are asked first, then the stored field, and a name generated from the kind
// comes last.
QString TVlxBuilds::CurrentName() {
  if (schema::Ibuilds* rules = dataset::TypedRules<schema::Ibuilds>(*FDataTable)) {
    const QString name = rules->GetnameValue();
    if (!name.isEmpty()) return name;
  }
  const QString name = FDataTable->AsString(FDataTable->FieldIndex(kNameField));
  return name.isEmpty() ? GeneratedBuildName(FDataTable->AsString(FDataTable->FieldIndex(kKindField))) : name;
}

// The id is made up front because it is needed after the post, both to place the new row and as
// the result. Only the id and a starting name are written here; kind, output and template are left
// for the setters.
QString TVlxBuilds::CreateBuild() {
  return Frame<QString>(Title(QStringLiteral("CreateBuild")), QString(), [&] {
    TMemDataTable& table = *FDataTable;
    const QString id = rtl::CreateNewId();
    table.Append();
    PostOrCancel(table, [&] {
      table.FieldByName(kIdField).SetAsString(id);
      table.FieldByName(kNameField).SetAsString(QStringLiteral("New build"));
    });
    // Comes after the post because the move finds the row by its id and writes the order as a
    // separate edit.
    MoveBuildLast(id);
    return id;
  });
}

// An unknown id is not an error: nothing is deleted.
void TVlxBuilds::DeleteBuild(const QString& aBuildId) {
  FrameVoid(Title(QStringLiteral("DeleteBuild"), {aBuildId}), [&] {
    if (LocateBuild(aBuildId)) FDataTable->Delete();
  });
}

void TVlxBuilds::DeleteAllBuilds() {
  FrameVoid(Title(QStringLiteral("DeleteAllBuilds")), [&] {
    TMemDataTable& table = *FDataTable;
    // Each delete removes a row of the view or raises, so the loop ends.
    table.First();
    while (!table.IsEmpty()) table.Delete();
  });
}

// A build that cannot be found counts as enabled, the same value that is handed to Frame. Any
// nonzero number reads as enabled, which covers the -1 that SetBuildEnabled writes.
bool TVlxBuilds::GetBuildEnabled(const QString& aBuildId) {
  return Frame<bool>(Title(QStringLiteral("GetBuildEnabled"), {aBuildId}), true, [&] {
    if (!LocateBuild(aBuildId)) return true;
    return FDataTable->AsInteger(FDataTable->FieldIndex(kEnabledField)) != 0;
  });
}

// Shared by the getters of plain text fields; anOperation only names the caller in the frame's
// title. An unknown build and an empty field both give an empty string, so callers cannot tell
// them apart.
QString TVlxBuilds::GetTextField(const QString& anOperation, const QString& aBuildId, const QString& aField) {
  return Frame<QString>(Title(anOperation, {aBuildId}), QString(), [&] {
    if (!LocateBuild(aBuildId)) return QString();
    return FDataTable->AsString(FDataTable->FieldIndex(aField));
  });
}

QString TVlxBuilds::GetBuildKind(const QString& aBuildId) {
  return GetTextField(QStringLiteral("GetBuildKind"), aBuildId, kKindField);
}

// Does not use GetTextField, because a build with an empty name field must still answer with its
// generated name. Only an unknown id gives an empty string on purpose.
QString TVlxBuilds::GetBuildName(const QString& aBuildId) {
  return Frame<QString>(Title(QStringLiteral("GetBuildName"), {aBuildId}), QString(), [&] {
    if (!LocateBuild(aBuildId)) return QString();
    return CurrentName();
  });
}

QString TVlxBuilds::GetBuildOutput(const QString& aBuildId) {
  return GetTextField(QStringLiteral("GetBuildOutput"), aBuildId, kOutputField);
}

QString TVlxBuilds::GetBuildTemplate(const QString& aBuildId) {
  return GetTextField(QStringLiteral("GetBuildTemplate"), aBuildId, kTemplateField);
}

// A missing build gives 0, which is also an order that MoveBuildFirst can assign, so 0 does not
// prove that the build is absent.
int TVlxBuilds::GetBuildOrder(const QString& aBuildId) {
  return Frame<int>(Title(QStringLiteral("GetBuildOrder"), {aBuildId}), 0, [&] {
    if (!LocateBuild(aBuildId)) return 0;
    return int(FDataTable->AsInteger(FDataTable->FieldIndex(kOrderField)));
  });
}

QString TVlxBuilds::BuildAtEnd(const QString& anOperation, bool aLast) {
  return Frame<QString>(Title(anOperation), QString(), [&] { return OrderedRowAtEnd(OrderedRows(), aLast); });
}

QString TVlxBuilds::GetBuildFirst() { return BuildAtEnd(QStringLiteral("GetBuildFirst"), false); }
QString TVlxBuilds::GetBuildLast() { return BuildAtEnd(QStringLiteral("GetBuildLast"), true); }

QString TVlxBuilds::BuildBeside(const QString& anOperation, const QString& aBuildId, bool aNext) {
  return Frame<QString>(Title(anOperation, {aBuildId}), QString(),
                        [&] { return OrderedRowBeside(OrderedRows(), aBuildId, aNext); });
}

QString TVlxBuilds::GetBuildNext(const QString& aBuildId) {
  return BuildBeside(QStringLiteral("GetBuildNext"), aBuildId, true);
}

QString TVlxBuilds::GetBuildPrevious(const QString& aBuildId) {
  return BuildBeside(QStringLiteral("GetBuildPrevious"), aBuildId, false);
}

// Several builds may share a kind. The sort comes before the search so that the match is the
// earliest in build order, not the earliest in whatever order the table had. The kind is compared
// without regard to case.
QString TVlxBuilds::GetBuildFirstOfKind(const QString& aBuildKind) {
  return Frame<QString>(Title(QStringLiteral("GetBuildFirstOfKind"), {aBuildKind}), QString(), [&] {
    TMemDataTable& table = *FDataTable;
    if (table.IsEmpty()) return QString();
    SortInBuildOrder();
    if (!table.Locate(kKindField, {TValue(aBuildKind)}, loCaseInsensitive)) return QString();
    return table.AsString(table.FieldIndex(kIdField));
  });
}

// Walks the rows instead of locating on the name field, because CurrentName can yield a name that
// is not stored: a nameless build is found by its generated name. There is no sort here, so among
// equal names the first in the table's present order wins. The filter is not switched back on
// afterwards.
QString TVlxBuilds::GetBuildWithName(const QString& aBuildName) {
  return Frame<QString>(Title(QStringLiteral("GetBuildWithName"), {aBuildName}), QString(), [&] {
    TMemDataTable& table = *FDataTable;
    // Off before the emptiness test: a caller's filter must not hide the builds from the search.
    table.SetFiltered(false);
    if (table.IsEmpty()) return QString();
    for (table.First(); !table.Eof(); table.Next())
      if (rtl::SameText(CurrentName(), aBuildName)) return table.AsString(table.FieldIndex(kIdField));
    return QString();
  });
}

TVlxBuildInfoArray TVlxBuilds::GetBuildList() {
  return Frame<TVlxBuildInfoArray>(Title(QStringLiteral("GetBuildList")), {}, [&] {
    TMemDataTable& table = *FDataTable;
    TVlxBuildInfoArray list;
    if (table.IsEmpty()) return list;
    SortInBuildOrder();
    list.reserve(size_t(table.RecordCount()));
    // The field positions are looked up once here, so the loop does not search by field name for
    // each of these columns in every row.
    const int id = table.FieldIndex(kIdField), kind = table.FieldIndex(kKindField),
              enabled = table.FieldIndex(kEnabledField), order = table.FieldIndex(kOrderField),
              output = table.FieldIndex(kOutputField), templ = table.FieldIndex(kTemplateField);
    // The values are given by position, so their order must match the members of TVlxBuildInfo.
    // The name comes from CurrentName, which reads the same cursor row as the other columns and
    // must not move it.
    for (table.First(); !table.Eof(); table.Next())
      list.push_back({table.AsString(id), table.AsString(kind), CurrentName(), table.AsInteger(enabled) != 0,
                      int(table.AsInteger(order)), table.AsString(output), table.AsString(templ)});
    return list;
  });
}

// Writes one row's number and leaves the others alone, so keeping the sequence consistent is up to
// the caller. It is the write callback that OrderedRows hands to the ordering helpers.
void TVlxBuilds::_SetBuildOrder(const QString& aBuildId, int aOrder) {
  const QString title = ClassName() + QStringLiteral("._SetBuildOrder(\"") + aBuildId + QStringLiteral("\", ") +
                        QString::number(aOrder) + u')';
  FrameVoid(title, [&] {
    if (!LocateBuild(aBuildId)) return;
    TMemDataTable& table = *FDataTable;
    table.Edit();
    PostOrCancel(table, [&] { table.FieldByName(kOrderField).SetAsInteger(aOrder); });
  });
}

void TVlxBuilds::MoveBuildLast(const QString& aBuildId) {
  FrameVoid(Title(QStringLiteral("MoveBuildLast"), {aBuildId}), [&] { MoveOrderedRowLast(OrderedRows(), aBuildId); });
}

// A build that is already first returns without a write. Otherwise it is moved in front of the
// current first one; when no first build is reported there is nothing to be placed before, and the
// order is simply set to 0.
void TVlxBuilds::MoveBuildFirst(const QString& aBuildId) {
  FrameVoid(Title(QStringLiteral("MoveBuildFirst"), {aBuildId}), [&] {
    const QString first = GetBuildFirst();
    if (first == aBuildId) return;
    if (!first.isEmpty()) MoveBuildBefore(aBuildId, first);
    else _SetBuildOrder(aBuildId, 0);
  });
}

void TVlxBuilds::MoveBuildNextTo(const QString& anOperation, const QString& aBuildId, const QString& aRefBuildId,
                                 bool aAfter) {
  FrameVoid(Title(anOperation, {aBuildId, aRefBuildId}),
            [&] { MoveOrderedRowNextTo(OrderedRows(), aBuildId, aRefBuildId, aAfter); });
}

// Bundles what the ordering helpers need to work on this table without knowing the class. The
// callbacks capture this, so the bundle must not outlive the object; here it is built afresh for
// each call and passed straight on.
TVlxOrderedRows TVlxBuilds::OrderedRows() {
  return {*FDataTable,
          kIdField,
          kOrderField,
          [this](const QString& anId) { return LocateBuild(anId); },
          [this] { SortInBuildOrder(); },
          [this](const QString& anId, int anOrder) { _SetBuildOrder(anId, anOrder); }};
}

void TVlxBuilds::MoveBuildAfter(const QString& aBuildId, const QString& aAfterBuildId) {
  MoveBuildNextTo(QStringLiteral("MoveBuildAfter"), aBuildId, aAfterBuildId, true);
}

void TVlxBuilds::MoveBuildBefore(const QString& aBuildId, const QString& aBeforeBuildId) {
  MoveBuildNextTo(QStringLiteral("MoveBuildBefore"), aBuildId, aBeforeBuildId, false);
}

// True is stored as -1 and false as 0. Code that reads the field should test for nonzero, as
// GetBuildEnabled does, and not compare with 1.
void TVlxBuilds::SetBuildEnabled(const QString& aBuildId, bool aIsEnabled) {
  const QString title = ClassName() + QStringLiteral(".SetBuildEnabled(\"") + aBuildId + QStringLiteral("\", ") +
                        BoolText(aIsEnabled) + u')';
  FrameVoid(title, [&] {
    if (!LocateBuild(aBuildId)) return;
    TMemDataTable& table = *FDataTable;
    table.Edit();
    PostOrCancel(table, [&] { table.FieldByName(kEnabledField).SetAsInteger(aIsEnabled ? -1 : 0); });
  });
}

// Counterpart of GetTextField for writing. An unknown id is ignored silently, so a caller that
// must know whether the value was stored has to check that the build exists. The value is written
// as given, without trimming.
void TVlxBuilds::SetTextField(const QString& anOperation, const QString& aBuildId, const QString& aField,
                              const QString& aValue) {
  FrameVoid(Title(anOperation, {aBuildId, aValue}), [&] {
    if (!LocateBuild(aBuildId)) return;
    TMemDataTable& table = *FDataTable;
    table.Edit();
    PostOrCancel(table, [&] { table.FieldByName(aField).SetAsString(aValue); });
  });
}

void TVlxBuilds::SetBuildKind(const QString& aBuildId, const QString& aBuildKind) {
  SetTextField(QStringLiteral("SetBuildKind"), aBuildId, kKindField, aBuildKind);
}

// An empty name is accepted and stored; CurrentName then has no stored text to return and can fall
// back to the generated one.
void TVlxBuilds::SetBuildName(const QString& aBuildId, const QString& aName) {
  SetTextField(QStringLiteral("SetBuildName"), aBuildId, kNameField, aName);
}

void TVlxBuilds::SetBuildOutput(const QString& aBuildId, const QString& aOutput) {
  SetTextField(QStringLiteral("SetBuildOutput"), aBuildId, kOutputField, aOutput);
}

void TVlxBuilds::SetBuildTemplate(const QString& aBuildId, const QString& aTemplateName) {
  SetTextField(QStringLiteral("SetBuildTemplate"), aBuildId, kTemplateField, aTemplateName);
}

// ---- TVlxBuildsEx ----

TVlxBuildsEx::TVlxBuildsEx(TVlxDataSession& aSession, TMemDataTable* aDataTable)
    : TVlxFuncBase(aSession, aDataTable),
      FOptionsSettings(TryService<services::IVlxCliOptionsSettings>()),
      FSvcStrings(TryService<services::IVlxCliServiceStrings>()) {}

TVlxBuildsEx::~TVlxBuildsEx() = default;

// The session's object is looked for at each call, so it takes over as soon as the session has
// one. Until then a private one over this object's table is created on first use and kept for
// later calls.
TVlxBuilds& TVlxBuildsEx::Builds() {
  if (Session().VlxBuilds) return *Session().VlxBuilds;
  if (!FOwnBuilds) FOwnBuilds = std::make_unique<TVlxBuilds>(Session(), FDataTable);
  return *FOwnBuilds;
}

// Uses the registered string service when there is one, and otherwise a temporary instance with
// the same flags, so a title is filtered even where no services are set up.
QString TVlxBuildsEx::FilterTitle(const QString& aTitle) {
  if (FSvcStrings) return FSvcStrings->FilterAlphaNumericString(aTitle, true, true, true);
  services::TVlxCliServiceStrings strings;
  return strings.FilterAlphaNumericString(aTitle, true, true, true);
}

QString TVlxBuildsEx::GetBuildByName(const QString& aBuildName) {
  return Frame<QString>(Title(QStringLiteral("GetBuildByName"), {aBuildName}), QString(),
                        [&] { return Builds().GetBuildWithName(aBuildName); });
}

// A null list and an empty one both mean no restriction. The exclusion runs second and so wins
// over the inclusion: from builds A, B and C, with only A and B wanted and B excepted, just A
// remains. Build order is kept, and listed names that match no build are ignored. The comparison
// uses the display names from GetBuildList, generated ones included.
TVlxBuildInfoArray TVlxBuildsEx::GetBuildListFilteredByName(const QStringList* aOnlyBuildsNamed,
                                                            const QStringList* aExceptBuildsNamed) {
  return Frame<TVlxBuildInfoArray>(Title(QStringLiteral("GetBuildListFilteredByName")), {}, [&] {
    auto named = [](const QStringList& aNames, const QString& aName) {
      for (const QString& name : aNames)
        if (rtl::SameText(name, aName)) return true;
      return false;
    };
    TVlxBuildInfoArray list = Builds().GetBuildList();
    if (aOnlyBuildsNamed && !aOnlyBuildsNamed->isEmpty())
      std::erase_if(list, [&](const TVlxBuildInfo& b) { return !named(*aOnlyBuildsNamed, b.Name); });
    if (aExceptBuildsNamed && !aExceptBuildsNamed->isEmpty())
      std::erase_if(list, [&](const TVlxBuildInfo& b) { return named(*aExceptBuildsNamed, b.Name); });
    return list;
  });
}

// The build's own template wins; otherwise the session's lookup is asked for the default of its
// kind. An unknown build has neither template nor kind and ends as an empty string.
QString TVlxBuildsEx::GetBuildTemplateOrDefault(const QString& aBuildId) {
  return Frame<QString>(Title(QStringLiteral("GetBuildTemplateOrDefault"), {aBuildId}), QString(), [&] {
    const QString templ = Builds().GetBuildTemplate(aBuildId);
    if (!templ.isEmpty()) return templ;
    const QString kind = Builds().GetBuildKind(aBuildId);
    // The lookup is an optional callback, so it is tested before the call below.
    if (kind.isEmpty() || !Session().VlxBuildTemplateLookup.DefaultTemplateName) return QString();
    return Session().VlxBuildTemplateLookup.DefaultTemplateName(kind);
  });
}

// Text passed in wins, trimmed, and is returned even when the build id is unknown. The output
// stored in the row is not read here, so a caller who wants it respected must pass it in. Only a
// blank argument leads to a path assembled from the build, the project and the template.
QString TVlxBuildsEx::GetValidBuildOutput(const QString& aBuildId, const QString& aBuildOutput) {
  return Frame<QString>(Title(QStringLiteral("GetValidBuildOutput"), {aBuildId, aBuildOutput}), QString(), [&] {
    const QString given = rtl::Trim(aBuildOutput);
    if (!given.isEmpty()) return given;
    // Without this check an unknown id would still yield a path, put together from the output
    // folder and the project title with an empty build name and kind.
    if (!FDataTable->Locate(kIdField, {TValue(aBuildId)})) return QString();
    const QString folder = FOptionsSettings ? FOptionsSettings->GetOutputUserPath() : QString();
    const QString kind = Builds().GetBuildKind(aBuildId);
    const QString title = Session().VlxProjects ? Session().VlxProjects->GetProjectTitle() : QString();
    // Resolved before the extension, which depends on the template actually in effect, whether
    // stored or the default for the kind.
    const QString templ = GetBuildTemplateOrDefault(aBuildId);
    const QString extension = Session().VlxBuildTemplateLookup.TemplateExtension
                                  ? Session().VlxBuildTemplateLookup.TemplateExtension(templ, kind)
                                  : QString();
    return DefaultBuildOutput(folder, Builds().GetBuildName(aBuildId), kind, title, extension,
                              [&](const QString& aTitle) { return FilterTitle(aTitle); });
  });
}

}  // namespace vlx::data
