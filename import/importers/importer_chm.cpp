/*
 * Reads a compiled HTML Help file into the table of contents tree that the shared help importer
 * later turns into topics. DoImport settles the folder that holds the pages, fills FTocTree from
 * the sitemap, then adds context numbers from two optional binary tables. The work depends on
 * FPagesFolder, so unpacking has to come before the parse steps. CreateTopicForEntry and PagePath
 * are called back afterwards, while AddTocToProject walks the tree.
 */
#include "import/importers/importer_chm.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "data/session/data_session.h"
#include "data/topics/func_topics.h"
#include "data/topics/func_topics_fast.h"
#include "import/importers/chm_file.h"
#include "import/importers/importer_file.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text_encoding.h"
#include "shared/utils/vlx_links.h"

namespace vlx::import {

TVlxImporterChm::TVlxImporterChm(const TVlxImportContext& aContext, const QString& aFileName)
    : TVlxHelpImporter(aContext, aFileName, THelpLinkFlavour::Chm) {}

bool TVlxImporterChm::DoImport() {
  if (!QFileInfo(FileName()).isFile()) {
    ReportError(QString::fromUtf8(ImportInputMissingMessage));
    return false;
  }
  QString output;
  if (!UnpackChm(output)) {
    ReportError(QString::fromUtf8(ChmUnpackFailedMessage) + QStringLiteral("\r\n") + output);
    return false;
  }
  // Only the table of contents decides the result. The context numbers are an extra: #IVB is read
  // only after #STRINGS, because AssignChmHelpContexts needs both, and a missing table does not
  // make the import fail.
  const bool haveToc = ParseTocFile();
  if (ParseStringsFile()) ParseIvbFile();
  ReportWarnings();
  return haveToc;
}

bool TVlxImporterChm::UnpackChm(QString& aOutput) {
  DoProgress(QStringLiteral("Decompiling CHM file..."), -1, -1);
  if (QFileInfo(FileName()).suffix().compare(u"hhp", Qt::CaseInsensitive) == 0) {
    DoProgress(QStringLiteral("CHM file already decompiled"), -1, -1);
    // The slash matters, since the parse steps append file names straight to FPagesFolder.
    FPagesFolder = QFileInfo(FileName()).absolutePath() + u'/';
    return true;
  }
  try {
    FPagesFolder = WorkFolder();
    const TChmUnpackResult result = UnpackChmFile(FileName(), FPagesFolder);
    // Parts the unpacker refused do not fail the import; they are collected here and shown by
    // ReportWarnings.
    FWarnings << result.Refused;
    return true;
  } catch (const rtl::EInOutError& e) {
    aOutput = e.Message();
    return false;
  }
}

bool TVlxImporterChm::ParseTocFile() {
  DoProgress(QStringLiteral("Parsing table of contents file..."), -1, -1);
  // Sorting by name makes the choice repeatable when the folder holds several sitemaps: of "a.hhc"
  // and "b.hhc", "a.hhc" is read.
  const QStringList sitemaps = QDir(FPagesFolder).entryList({QStringLiteral("*.hhc")}, QDir::Files, QDir::Name);
  if (sitemaps.isEmpty()) {
    ReportError(QString::fromUtf8(ChmNoTocMessage));
    return false;
  }
  QFile file(FPagesFolder + sitemaps.first());
  if (!file.open(QIODevice::ReadOnly)) return true;
  ParseChmSitemap(rtl::DecodeTextBytes(file.readAll()), FTocTree);
  return true;
}

bool TVlxImporterChm::ParseStringsFile() {
  DoProgress(QStringLiteral("Parsing string file..."), -1, -1);
  QFile file(FPagesFolder + QStringLiteral("#STRINGS"));
  if (!file.open(QIODevice::ReadOnly)) return false;
  FStringList = ParseChmStrings(file.readAll());
  return true;
}

bool TVlxImporterChm::ParseIvbFile() {
  DoProgress(QStringLiteral("Parsing IVB file..."), -1, -1);
  QFile file(FPagesFolder + QStringLiteral("#IVB"));
  if (!file.open(QIODevice::ReadOnly)) return false;
  AssignChmHelpContexts(FTocTree, FStringList, ParseChmIvb(file.readAll()));
  return true;
}

QString TVlxImporterChm::CreateTopicForEntry(const THelpTocItem& anItem) {
  data::TVlxTopics_Fast& topics = Context().Project.TopicsFast();
  // A web address gives a topic of kind 2, which ImportPages passes over; other entries get kind 0
  // and so can receive a page, with the entry's name and context number passed along.
  if (IsUrl(anItem.sUrl)) return topics.CreateTopic_Fast(anItem.sName, 2, anItem.sUrl, QString(), -1);
  return topics.CreateTopic_Fast(anItem.sName, 0, QString(), anItem.sName, anItem.nHelpContext);
}

QString TVlxImporterChm::PagePath(const THelpTocItem& anItem) {
  // An empty path makes ImportPages leave the entry's topic without a body, as this importer takes
  // each page once.
  if (anItem.sUrl.isEmpty() || IsUrl(anItem.sUrl)) return {};
  return MaterialFile(FPagesFolder, anItem.sUrl);
}

void RegisterChmImporter(TVlxImporterRegistry& aRegistry) {
  aRegistry.Register(
      {QStringLiteral("chm"),
       {QStringLiteral(".chm"), QStringLiteral(".hhp")},
       [](const TVlxImportContext& aContext, const QString& aFileName, const TVlxImportOptions&) {
         return std::make_unique<TVlxImporterChm>(aContext, aFileName);
       },
       [](TVlxImporterBase& anImporter) {
         static_cast<TVlxImporterChm&>(anImporter)
             .AddTocToProject(anImporter.Context().Project.Topics().GetProjectTopic());
       }});
}

}  // namespace vlx::import
