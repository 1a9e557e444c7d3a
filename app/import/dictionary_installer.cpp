/*
 * Does the work of installing a spelling dictionary package: it sets up the file dialog, opens the
 * catalogue page and hands FileName to the session's dictionaries. Opening an address goes through
 * the replaceable OpenAddress callback, while Install looks up the dictionaries anew at each call.
 */
#include "app/import/dictionary_installer.h"

#include "app/options/project_options.h"
#include "data/connection/service_access.h"
#include "import/import_session.h"
#include "import/spelling/dictionaries.h"
#include "platform/rtl/exception.h"
#include "services/user_notification.h"
#include "services/utils.h"
#include "shared/stringres/vlx_stringres.h"

namespace vlx::app {

TVlxDictionaryInstaller::TVlxDictionaryInstaller(data::TVlxDataSession& aSession)
    : OpenAddress([](const QString& anAddress) {
        // The service is looked up at each click and not at construction; when none is found, the
        // click does nothing.
        if (const auto utils = data::TryService<services::IVlxCliServiceUtils>()) utils->OpenWebBrowser(anAddress);
      }),
      FSession(aSession) {}

TVlxFileDialogRequest TVlxDictionaryInstaller::PackageDialog() {
  TVlxFileDialogRequest request;
  request.DefaultExt = QStringLiteral("oxt");
  request.Filter = JoinDialogFilters(
      {QStringLiteral("OpenOffice.org dictionary file  (*.oxt)|*.oxt"), QStringLiteral("All Files  (*.*)|*.*")});
  request.FilterIndex = 1;
  return request;
}

void TVlxDictionaryInstaller::OpenCatalogue() {
  // An emptied callback turns the click into a no-op instead of raising std::bad_function_call.
  if (OpenAddress) OpenAddress(DictionaryCatalogueUrl());
}

bool TVlxDictionaryInstaller::Install() {
  import::TVlxDictionaries* dictionaries = import::ImportPartOf(FSession).VlxDictionaries;
  if (!dictionaries) throw rtl::Exception(QStringLiteral("The spelling dictionaries are not available."));
  if (!dictionaries->InstallOOoDictionay(FileName)) return false;
  // The message is optional: without a notification service the installation still counts as
  // successful.
  if (const auto notification = data::FindService<services::IVlxCliServiceUserNotification>())
    notification->NotifyUser(QString::fromUtf8(DictionaryInstalledMessage), services::TMsgDlgType::mtInformation,
                             services::mbOK, -1);
  return true;
}

}  // namespace vlx::app
