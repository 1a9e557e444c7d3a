/*
 * Extracts an ePub book into the work folder and reads its package file and table of contents
 * through TEPubBook. DoImport goes strictly forward, from extraction to package file to contents,
 * and leaves through Fail at the first step that does not work. The finished tree is handed to
 * FTocTree for the shared help importer, while FBook stays alive because PagePath still asks it
 * where each page lies.
 */
#include "import/importers/importer_epub.h"

#include <QFileInfo>

#include "data/session/data_session.h"
#include "data/topics/func_topics.h"
#include "import/common/zip_extract.h"
#include "import/importers/importer_file.h"
#include "platform/rtl/format.h"
#include "shared/utils/vlx_links.h"

namespace vlx::import {

TVlxImporterEPub::TVlxImporterEPub(const TVlxImportContext& aContext, const QString& aFileName)
    : TVlxHelpImporter(aContext, aFileName, THelpLinkFlavour::EPub) {}

TVlxImporterEPub::~TVlxImporterEPub() = default;

// Reports the reason together with the warnings gathered so far, and returns false so that a
// caller can return its result directly. FBook is still null when extraction itself failed.
bool TVlxImporterEPub::Fail(const QString& aReason) {
  ReportError(rtl::Format(QStringLiteral("Error importing ePub file: %s"), {aReason}));
  if (FBook) FWarnings << FBook->TakeWarnings();
  ReportWarnings();
  return false;
}

bool TVlxImporterEPub::DoImport() {
  if (!QFileInfo(FileName()).isFile()) {
    ReportError(QString::fromUtf8(ImportInputMissingMessage));
    return false;
  }
  FTocTree.Clear();
  try {
    const QString folder = WorkFolder();
    const TZipExtractResult extracted = ExtractZipFile(FileName(), folder);
    FWarnings << extracted.Refused;
    // The book is built on the folder only after extraction has filled it. An EInOutError from any
    // step in this block ends in the handler below.
    FBook = std::make_unique<TEPubBook>(folder);
  } catch (const rtl::EInOutError& e) {
    return Fail(QStringLiteral("Can't decompile the ePub file\r\n") + e.Message());
  }
  DoProgress(QStringLiteral("Looking for content.opf file..."), -1, -1);
  if (!FBook->FindContentFile()) return Fail(QStringLiteral("Can't find the content.opf file"));
  DoProgress(QStringLiteral("Processing content.opf file..."), -1, -1);
  bool malformed = false;
  // A malformed package file gives two error messages: the specific one here, then the general one
  // from Fail.
  if (!FBook->ParseContentFile(malformed)) {
    if (malformed)
      ReportError(rtl::Format(QStringLiteral("Error importing ePub file: %s"),
                              {QStringLiteral("Content.opf file is malformed")}));
    return Fail(QStringLiteral("Can't process the content.opf file"));
  }
  DoProgress(QStringLiteral("Processing content.opf file..."), -1, -1);
  if (!FBook->ParseTocFile()) return Fail(QStringLiteral("Can't process the table of contents file"));
  FTocTree = FBook->TocTree();
  // Warnings are moved over and shown now; those that page lookups raise later are reported at the
  // end of AddTocToProject.
  FWarnings << FBook->TakeWarnings();
  ReportWarnings();
  return true;
}

QString TVlxImporterEPub::CreateTopicForEntry(const THelpTocItem& anItem) {
  data::TVlxTopics& topics = Context().Project.Topics();
  const QString topic = topics.CreateTopic();
  topics.SetTopicCaption(topic, anItem.sName);
  // A web address makes a topic of kind 2, which gets no page. Other entries keep the kind
  // CreateTopic gave them and use their name as help id.
  if (IsUrl(anItem.sUrl)) {
    topics.SetTopicKind(topic, 2);
    topics.SetTopicUrlLink(topic, anItem.sUrl);
  } else {
    topics.SetTopicHelpId(topic, anItem.sName);
  }
  return topic;
}

QString TVlxImporterEPub::PagePath(const THelpTocItem& anItem) {
  if (!FBook || IsUrl(anItem.sUrl)) return {};
  const QString page = FBook->PagePath(anItem.sUrl);
  // Each lookup may add warnings to the book, so they are collected right away, including when no
  // page was found.
  FWarnings << FBook->TakeWarnings();
  return page;
}

void RegisterEPubImporter(TVlxImporterRegistry& aRegistry) {
  aRegistry.Register(
      {QStringLiteral("epub"),
       {QStringLiteral(".epub")},
       [](const TVlxImportContext& aContext, const QString& aFileName, const TVlxImportOptions&) {
         return std::make_unique<TVlxImporterEPub>(aContext, aFileName);
       },
       [](TVlxImporterBase& anImporter) {
         static_cast<TVlxImporterEPub&>(anImporter)
             .AddTocToProject(anImporter.Context().Project.Topics().GetProjectTopic());
       }});
}

}  // namespace vlx::import
