/*
 * Holds what is shown for one build and writes each edit to the project session straight away.
 * UpdateBuildSettings resets the shown state, reads kind, template and output, decides which tabs
 * apply, then refills tags and statuses. The status list is built from FStatusCache, so
 * UpdateCaches has to run first or the list stays empty. Tag and status edits change the list in
 * memory and then rewrite the build's links from it. FTemplates may be null, and the methods that
 * use it test for that.
 */
#include "app/generation/build_settings.h"

#include <QDir>
#include <QFileInfo>

#include "data/builds/func_builds.h"
#include "data/session/data_session.h"
#include "data/tagsstatus/func_builds_status.h"
#include "data/tagsstatus/func_status.h"
#include "data/tagsstatus/func_tags.h"
#include "generation/templates.h"
#include "platform/rtl/format.h"
#include "platform/rtl/strings.h"

namespace vlx::app {

namespace {

// Half-way to black for a light colour, half-way to white for a dark one.
int RingColor(int aColor) {
  // Red is in the low byte. Pure red, 0x0000FF, has brightness 76 and counts as dark: red stays
  // 255 while green and blue rise to 127, giving 0x7F7FFF. White has 255, is light and becomes
  // 0x7F7F7F.
  const int r = aColor & 0xFF, g = (aColor >> 8) & 0xFF, b = (aColor >> 16) & 0xFF;
  const bool light = (r * 299 + g * 587 + b * 114) / 1000 >= 128;
  const auto shift = [light](int c) { return light ? c / 2 : c + (255 - c) / 2; };
  return shift(r) | (shift(g) << 8) | (shift(b) << 16);
}

}  // namespace

QString SettingsTabCaption(int aTab) {
  static const char* const captions[stCount] = {"Template settings",   "Conditional generation", "Options overrides",
                                                "Variables overrides", "CHM settings",           "PDF settings"};
  // An index outside the tabs, such as the -1 of ActiveTabAfterRefresh, gives an empty caption.
  return aTab >= 0 && aTab < stCount ? QString::fromLatin1(captions[aTab]) : QString();
}

TVlxBuildSettings::TVlxBuildSettings(data::TVlxDataSession& aSession, generation::TVlxTemplates* aTemplates)
    : FSession(aSession), FTemplates(aTemplates), FMetaTabs(aSession, aTemplates) {}

// Refreshes the cache alone; FStatuses keeps its old items until ReloadStatuses runs.
void TVlxBuildSettings::UpdateCaches() {
  FStatusCache.clear();
  if (!FSession.VlxStatus) return;
  for (const data::TVlxStatusInfo& status : FSession.VlxStatus->GetStatusList())
    FStatusCache.push_back({status.Id, status.Caption, status.Color});
}

void TVlxBuildSettings::UpdateBuildSettings(const QString& anId) {
  // ChooseTemplate passes FBuild itself as anId, so this assignment must stay ahead of anything
  // that would clear FBuild.
  FBuild = anId;
  for (bool& visible : FTabVisible) visible = false;
  FTags.clear();
  FStatuses.clear();
  FKind.clear();
  FOutput.clear();
  FTemplateName.clear();
  // Called without a build too, with an empty id, so that the rows of the build shown before don't
  // stay in the meta tabs.
  FMetaTabs.Load(FBuild.isEmpty() || !FSession.VlxBuilds ? QString() : FBuild);
  if (FBuild.isEmpty() || !FSession.VlxBuilds) return;
  data::TVlxBuilds& builds = *FSession.VlxBuilds;
  FKind = builds.GetBuildKind(FBuild);
  FTemplateName = FSession.VlxBuildsEx->GetBuildTemplateOrDefault(FBuild);
  // The default template depends on the kind, so FKind must already be read here.
  if (FTemplateName.isEmpty() && FTemplates) FTemplateName = FTemplates->GetDefaultTemplateFor(FKind).name;
  FOutput = FSession.VlxBuildsEx->GetValidBuildOutput(FBuild, builds.GetBuildOutput(FBuild));
  const generation::TVlxTemplateInfo info =
      FTemplates ? FTemplates->GetTemplateFromName(FTemplateName, FKind) : generation::TVlxTemplateInfo();
  // A template without variables has nothing to set, so its tab is hidden.
  FTabVisible[stTemplateSettings] = !info.variables.isEmpty();
  FTabVisible[stConditional] = true;
  FTabVisible[stOptionsOverrides] = true;
  FTabVisible[stVariablesOverrides] = true;
  FTabVisible[stChm] = FKind == QStringLiteral("chm");
  FTabVisible[stPdf] = FKind == QStringLiteral("pdf");
  ReloadTags();
  ReloadStatuses();
}

void TVlxBuildSettings::SetOutput(const QString& anOutput) {
  FOutput = anOutput;
  // The text is stored as given; the next UpdateBuildSettings passes it through
  // GetValidBuildOutput, so the output shown then can differ from what was typed.
  if (!FBuild.isEmpty()) FSession.VlxBuilds->SetBuildOutput(FBuild, anOutput);
}

QString TVlxBuildSettings::OutputWarning(const QString& anOutput) {
  // Drops the file name: "C:/docs/help.chm" is checked as "C:/docs". A bare file name gives ".",
  // the current directory.
  const QString folder = QFileInfo(anOutput).path();
  if (anOutput.trimmed().isEmpty()) return QString();
  const QFileInfo info(folder);
  if (!info.exists())
    return QStringLiteral(
        "This directory doesn't exist. Vellarix will try to create it: make sure that the path is correct and "
        "writable.");
  if (!info.isDir() || !info.isWritable())
    return QStringLiteral(
        "Vellarix can't write in this directory: make sure that the path is correct and that you have write access "
        "or the generation might fail.");
  return QString();
}

QString TVlxBuildSettings::OutputFilter() const {
  const generation::TVlxTemplateInfo info =
      FTemplates ? FTemplates->GetTemplateFromName(FTemplateName, FKind) : generation::TVlxTemplateInfo();
  // The extension fills two places: category "CHM" with extension "chm" gives "CHM file
  // (*.chm)|*.chm|All Files  (*.*)|*.*".
  return rtl::Format(
      QStringLiteral("%s file  (*.%s)|*.%s") + QStringLiteral("|") + QStringLiteral("All Files  (*.*)|*.*"),
      {info.category, info.extension, info.extension});
}

QString TVlxBuildSettings::OutputExtension() const {
  return FTemplates ? FTemplates->GetTemplateFromName(FTemplateName, FKind).extension : QString();
}

QStringList TVlxBuildSettings::TemplateChoices() const {
  QStringList names;
  if (!FTemplates) return names;
  for (const generation::TVlxTemplateInfo& info : FTemplates->GetTemplateList())
    if (info.kind == FKind) names << info.name;
  return names;
}

void TVlxBuildSettings::ChooseTemplate(const QString& aName) {
  if (FBuild.isEmpty()) return;
  FSession.VlxBuilds->SetBuildTemplate(FBuild, aName);
  // A full reload, because the template decides the settings rows and whether their tab is
  // visible.
  UpdateBuildSettings(FBuild);
}

bool TVlxBuildSettings::CanEditTemplate() const {
  if (!FTemplates || FBuild.isEmpty()) return false;
  const generation::TVlxTemplateInfo info = FTemplates->GetTemplateFromName(FTemplateName, FKind);
  // A template that names no kind is judged by the build's kind; letter case doesn't matter.
  return !rtl::SameText(info.kind.isEmpty() ? FKind : info.kind, QStringLiteral("code"));
}

bool TVlxBuildSettings::AnyTabVisible() const {
  for (bool visible : FTabVisible)
    if (visible) return true;
  return false;
}

// Going from a PDF build to a CHM build with stPdf active gives tab 0 if the template has
// variables, otherwise tab 1.
int TVlxBuildSettings::ActiveTabAfterRefresh(int aPrevious) const {
  if (TabVisible(aPrevious)) return aPrevious;
  for (int tab = 0; tab < stCount; ++tab)
    if (FTabVisible[tab]) return tab;
  return -1;
}

void TVlxBuildSettings::ReloadTags() {
  FTags.clear();
  if (FBuild.isEmpty()) return;
  // The build's own kind comes first as a checked, disabled item, so SetTagChecked refuses index 0
  // and never stores the kind as a tag link.
  FTags.push_back({FKind, QString(), true, false, QString()});
  if (!FSession.VlxTags || !FSession.VlxBuildsTags) return;
  const QStringList linked = FSession.VlxBuildsTags->GetTagsAssociatedWithBuild(FBuild);
  for (const QString& tag : FSession.VlxTags->GetTagListCustom())
    FTags.push_back({tag, QString(), linked.contains(tag, Qt::CaseInsensitive), true, QString()});
}

void TVlxBuildSettings::SetTagChecked(int anIndex, bool isChecked) {
  if (anIndex < 0 || anIndex >= static_cast<int>(FTags.size()) || !FTags[anIndex].Enabled) return;
  FTags[anIndex].Checked = isChecked;
  // The links are replaced as a whole from FTags, so the list must be up to date for FBuild: a
  // link to a tag that isn't in it is not put back.
  FSession.VlxBuildsTags->DissociateAllForBuild(FBuild);
  for (const TVlxCheckItem& item : FTags)
    if (item.Enabled && item.Checked) FSession.VlxBuildsTags->AssociateBuildWithTag(FBuild, item.Caption);
}

void TVlxBuildSettings::ReloadStatuses() {
  FStatuses.clear();
  if (FBuild.isEmpty() || !FSession.VlxBuildsStatus) return;
  const QStringList linked = FSession.VlxBuildsStatus->GetStatusAssociatedWithBuild(FBuild);
  // No link at all means every status is included.
  for (const TStatus& status : FStatusCache)
    FStatuses.push_back(
        {status.Caption, status.Id, linked.isEmpty() || linked.contains(status.Id), true,
         data::StatusIconSvg(data::StatusColorToHex(status.Color), data::StatusColorToHex(RingColor(status.Color)))});
}

void TVlxBuildSettings::SetStatusChecked(int anIndex, bool isChecked) {
  if (anIndex < 0 || anIndex >= static_cast<int>(FStatuses.size())) return;
  FStatuses[anIndex].Checked = isChecked;
  FSession.VlxBuildsStatus->DissociateAllForBuild(FBuild);
  // With three statuses and no links, each shows as checked; unchecking the second writes links
  // for the first and third, which turns "every status" into an explicit choice.
  for (const TVlxCheckItem& item : FStatuses)
    if (item.Checked) FSession.VlxBuildsStatus->AssociateBuildWithStatus(FBuild, item.Id);
}

}  // namespace vlx::app
