/*
 * Runs one import from start to finish and keeps the registry that finds an importer by file
 * extension. Import suspends the data controls and live spelling around DoImport, restores them in
 * reverse order whether it returns or throws, and then signals completion. Global fills the
 * registry on first use, and lookups compare lower-case extensions.
 */
#include "import/importers/importer_base.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "data/connection/data_connection.h"
#include "data/connection/service_access.h"
#include "data/session/data_session.h"
#include "import/common/work_folder.h"
#include "import/import_session.h"
#include "import/spelling/dictionaries.h"
#include "platform/rtl/assertion.h"
#include "services/user_notification.h"

namespace vlx::import {

namespace {

void ProcessWindowMessages() {
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

// Every control group (meta, projects, topics, keywords, library items, builds, tags, statuses).
constexpr data::TVlxDataCtrlGroups AllControlGroups = 255;

}  // namespace

TVlxImporterBase::TVlxImporterBase(const TVlxImportContext& aContext, const QString& aFileName)
    : FSvcUserNotification(data::FindService<services::IVlxCliServiceUserNotification>()),
      FContext(aContext),
      FFileName(aFileName) {}

// Defined here because the header only declares TVlxImportWorkFolder, and the unique_ptr needs the
// full type to destroy it.
TVlxImporterBase::~TVlxImporterBase() = default;

bool TVlxImporterBase::Import() {
  FActive = true;
  // FActive is cleared first, so an OnComplete handler sees the importer as inactive. It runs
  // after a failure too and is not passed the result.
  const auto complete = [this] {
    FActive = false;
    DoComplete();
  };
  bool result = false;
  try {
    DoProgress(QStringLiteral("Importing file %1").arg(FFileName), -1, -1);
    data::TmodDataConnection& connection = FContext.Project.Connection();
    TVlxDictionaries* dictionaries = FContext.Imports.VlxDictionaries;
    connection.BeginUpdateDataControls(AllControlGroups);
    try {
      if (dictionaries) dictionaries->PauseLiveSpell();
      try {
        result = DoImport();
      } catch (...) {
        if (dictionaries) dictionaries->UpdateLiveSpell();
        throw;
      }
      if (dictionaries) dictionaries->UpdateLiveSpell();
    } catch (...) {
      connection.EndUpdateDataControls(AllControlGroups);
      throw;
    }
    connection.EndUpdateDataControls(AllControlGroups);
  } catch (...) {
    complete();
    throw;
  }
  // Stands outside the try block, so an exception from an OnComplete handler does not trigger a
  // second completion.
  complete();
  return result;
}

void TVlxImporterBase::DoProgress(const QString& aText, int aPos, int aMax) {
  // Events are processed even without a wait window, so their handlers can run in the middle of an
  // import; the second pass below lets the window show the new line.
  ProcessWindowMessages();
  if (IVlxImportWaitWindow* window = FContext.Imports.ImportWaitWindow) {
    window->SetLog(aText, aPos, aMax);
    ProcessWindowMessages();
  }
}

void TVlxImporterBase::ReportError(const QString& aMessage) {
  if (FContext.Imports.ImportWaitWindow) FContext.Imports.ImportWaitWindow->ForceClose();
  if (FSvcUserNotification)
    FSvcUserNotification->NotifyUser(aMessage, services::TMsgDlgType::mtError, services::mbOK, -1);
}

void TVlxImporterBase::DoComplete() {
  if (OnComplete) OnComplete(*this);
}

QString TVlxImporterBase::WorkFolder() {
  // FOutputPath is read on the first call; a later SetOutputPath does not move a work folder that
  // already exists.
  if (!FWorkFolder) FWorkFolder = std::make_unique<TVlxImportWorkFolder>(FOutputPath);
  return FWorkFolder->Path();
}

// ---- the registry

TVlxImporterRegistry& TVlxImporterRegistry::Global() {
  // Built once and not deleted, so the registry lasts until the process ends.
  static TVlxImporterRegistry* registry = [] {
    auto* r = new TVlxImporterRegistry();
    RegisterBuiltInImporters(*r);
    return r;
  }();
  return *registry;
}

void TVlxImporterRegistry::Register(TVlxImporterKind aKind) {
  for (QString& ext : aKind.Extensions) {
    ext = ext.toLower();
    VLX_ASSERT(ext.startsWith(u'.') && !FindForFile(ext));
  }
  // Appending can move the list's elements, so a pointer from FindForFile or FindByName should not
  // be kept across a later Register.
  FKinds.append(std::move(aKind));
}

const TVlxImporterKind* TVlxImporterRegistry::FindForFile(const QString& aFileName) const {
  // The part after the last dot counts: "a.b.RTF" is looked up as ".rtf".
  const QString suffix = QFileInfo(aFileName).suffix();
  if (suffix.isEmpty()) return nullptr;
  const QString ext = u'.' + suffix.toLower();
  for (const TVlxImporterKind& kind : FKinds)
    if (kind.Extensions.contains(ext)) return &kind;
  return nullptr;
}

// Unlike the extension lookup, names are compared with their letter case.
const TVlxImporterKind* TVlxImporterRegistry::FindByName(const QString& aName) const {
  for (const TVlxImporterKind& kind : FKinds)
    if (kind.Name == aName) return &kind;
  return nullptr;
}

QStringList TVlxImporterRegistry::Extensions() const {
  QStringList result;
  for (const TVlxImporterKind& kind : FKinds) result << kind.Extensions;
  return result;
}

}  // namespace vlx::import
