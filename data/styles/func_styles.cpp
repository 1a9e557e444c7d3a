/*
 * Fills a style sheet's templates from the open project, writes them back, and supplies defaults
 * when the project has none. Loading reads INI lines from the project's meta list; if no template
 * comes out, _ResetStyleTemplates takes the user file, else the system file, else the standard
 * set. Both ways of filling the collection work between BeginUpdate and EndUpdate, and listeners
 * hear of the change through the events service when there is one. Saving sends no notification.
 */
#include "data/styles/func_styles.h"

#include <QFileInfo>
#include <exception>

#include "data/connection/service_access.h"
#include "data/projects/func_projects_meta.h"
#include "data/session/data_session.h"
#include "document/formats/registry.h"
#include "document/model/zvstdtemplates.h"
#include "document/model/zvstyle.h"
#include "document/model/zvstyletemplates.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/warnings.h"
#include "services/events.h"
#include "services/options/settings.h"

namespace vlx::data {

namespace {

// Loading and saving share this section and the key below. Projects already stored can be read
// back only while both stay the same.
const QString kStylesSection = QStringLiteral("Styles");
const QString kStyleTemplatesKey = QStringLiteral("StyleTemplates");

// The folder must end with its separator, because none is added: "styles/" gives
// "styles/default.vxs", but "styles" would give "stylesdefault.vxs".
QString StyleFile(const QString& aFolder) {
  return aFolder.isEmpty() ? QString() : aFolder + QStringLiteral("default") + u'.' + QStringLiteral("vxs");
}

// A directory of that name does not count, and the empty name that StyleFile gives for an empty
// folder answers false.
bool FileExists(const QString& aName) { return !aName.isEmpty() && QFileInfo(aName).isFile(); }

// The sheet's style templates as the project stores them: INI lines of one section.
formats::TZVIniOptions ProjectTemplates() { return {.Section = kStylesSection, .Templates = true}; }

// A style template file into the sheet's templates, sizes in pixels; a file that cannot be read
// leaves what was loaded.
void LoadTemplateFile(model::TZVStyle& aSheet, const QString& aFileName) {
  // Assertion failures go on to the caller, so their handler has to stand before the general one,
  // which ends other standard exceptions here.
  try {
    rtl::TFileStream file(aFileName, rtl::TFileStream::TMode::fmOpenRead);
    rtl::TReadWarnings warnings;
    formats::TZVFormatRegistry::Global().Read(
        file, {&aSheet}, formats::TZVZvstOptions{.Units = model::TZVStyleUnits::zvstuPixels}, warnings);
  } catch (const rtl::EAssertionFailed&) {
    throw;
  } catch (const std::exception&) {
    // What was read before the failure stays.
  }
}

// Closes the template collection's update bracket however the batch ends.
struct TUpdateBracket {
  model::TZVStyleTemplateCollection& Templates;
  explicit TUpdateBracket(model::TZVStyleTemplateCollection& aTemplates) : Templates(aTemplates) {
    Templates.BeginUpdate();
  }
  ~TUpdateBracket() { Templates.EndUpdate(); }
};

}  // namespace

// Either service may be absent, so the methods test for null before use. Without the options both
// file names are empty, which leads a reset to the standard templates.
TVlxStyles::TVlxStyles(TVlxDataSession& aSession)
    : FSession(aSession),
      FOptionsSettings(TryService<services::IVlxCliOptionsSettings>()),
      FSvcEvents(TryService<services::IVlxCliServiceEvents>()) {}

// Fixed paths replace the options even when they are empty; an empty path just rules out that
// source.
TVlxStyles::TVlxStyles(TVlxDataSession& aSession, const QString& aStylesUserPath, const QString& aStylesSystemPath)
    : FSession(aSession),
      FSvcEvents(TryService<services::IVlxCliServiceEvents>()),
      FFixedPaths(true),
      FStylesUserPath(aStylesUserPath),
      FStylesSystemPath(aStylesSystemPath) {}

QString TVlxStyles::UserStyleFileName() const {
  if (FFixedPaths) return StyleFile(FStylesUserPath);
  return FOptionsSettings ? StyleFile(FOptionsSettings->GetStylesUserPath()) : QString();
}

QString TVlxStyles::SystemStyleFileName() const {
  if (FFixedPaths) return StyleFile(FStylesSystemPath);
  return FOptionsSettings ? StyleFile(FOptionsSettings->GetStylesSystemPath()) : QString();
}

void TVlxStyles::_LoadFromProject(model::TZVStyle* aZVStyle) {
  if (!aZVStyle) return;
  QStringList lines;
  // Without the meta object the list stays empty and the reader gets an empty stream.
  if (Session().VlxProjectsMeta)
    lines = Session().VlxProjectsMeta->GetItemMetaListValue(Session().CurrentProjectId(), kStyleTemplatesKey, nullptr);
  rtl::TBytesStream in(lines.join(u'\n').toUtf8());
  model::TZVStyleTemplateCollection& templates = aZVStyle->StyleTemplates();
  {
    TUpdateBracket bracket(templates);
    // Cleared before the read so that former templates do not mix with the project's, and so that
    // the count below reflects only what was read.
    templates.Clear();
    rtl::TReadWarnings warnings;
    formats::TZVFormatRegistry::Global().Read(in, {aZVStyle}, ProjectTemplates(), warnings);
    // The reset opens its own update, so the collection's update calls are nested here.
    if (templates.Count() == 0) _ResetStyleTemplates(aZVStyle, true);
  }
  // Runs after the bracket has closed, so listeners see the finished collection. An exception from
  // the read skips this call, while the bracket still ends the update.
  _NotifyStyleTemplatesChange(nullptr);
}

void TVlxStyles::_SaveToProject(model::TZVStyle* aZVStyle) {
  if (!aZVStyle || !Session().VlxProjectsMeta) return;
  const QString projectId = Session().CurrentProjectId();
  if (projectId.isEmpty()) return;
  rtl::TBytesStream out;
  formats::TZVFormatRegistry::Global().Write(out, {aZVStyle}, ProjectTemplates());
  // Lines are stored without their ends: "a\r\nb\r\n" splits into "a", "b" and an empty string,
  // which the loop below removes. Loading joins them again with a single "\n".
  QStringList lines = QString::fromUtf8(out.Bytes()).split(QStringLiteral("\r\n"));
  while (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
  Session().VlxProjectsMeta->SetItemMetaListValue(projectId, kStyleTemplatesKey, &lines);
}

void TVlxStyles::_ResetStyleTemplates(model::TZVStyle* aZVStyle, bool doNotify) {
  if (!aZVStyle) return;
  const QString userFile = UserStyleFileName();
  const QString systemFile = SystemStyleFileName();
  model::TZVStyleTemplateCollection& templates = aZVStyle->StyleTemplates();
  // No TUpdateBracket is used here, because the name counter, EndUpdate and the notification must
  // follow in this order before a held failure is thrown again.
  templates.BeginUpdate();
  std::exception_ptr failure;
  try {
    templates.Clear();
    // A style file that exists but cannot be read leaves what was loaded; the next source is not tried.
    if (FileExists(userFile)) LoadTemplateFile(*aZVStyle, userFile);
    else if (FileExists(systemFile)) LoadTemplateFile(*aZVStyle, systemFile);
    else model::AddStandardStyleTemplates(templates, aZVStyle);
  } catch (...) {
    failure = std::current_exception();
  }
  templates.ResetNameCounter();
  templates.EndUpdate();
  // Also sent after a failure, since the collection may have been cleared or partly filled by
  // then.
  if (doNotify) _NotifyStyleTemplatesChange(nullptr);
  if (failure) std::rethrow_exception(failure);
}

void TVlxStyles::_NotifyStyleTemplatesChange(QObject*) {
  if (FSvcEvents) FSvcEvents->OnStyleTemplatesChanged().Invoke();
}

}  // namespace vlx::data
