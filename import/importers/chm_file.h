// The parts of a compiled help file the CHM importer reads: the file unpacked in-process with
// chmlib into a work folder, the table of contents sitemap (".hhc") as a tree of entries, and the
// context numbers of "#STRINGS" and "#IVB".
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "import/importers/help_toc.h"
#include "platform/rtl/exception.h"

namespace vlx::import {

// The help file cannot be opened or unpacked; the message is the reason.
VLX_DECLARE_EXCEPTION(EChmUnpackError, vlx::rtl::EInOutError)

struct TChmUnpackLimits {
  std::int64_t MaxObjects = 100000;
  std::int64_t MaxUnpackedBytes = std::int64_t(1) << 30;
};

struct TChmUnpackResult {
  int FilesWritten = 0;
  QStringList Refused;  // one line per object left out, naming it and why
};

// Writes every file object of aChmFile (pages, sitemaps, "#STRINGS", "#IVB"; not the storage
// objects "::DataSpace/...") below aTargetFolder, which must exist. Names that would leave the
// folder are refused and listed; past a limit, or when the file is no readable compiled help file,
// raises EChmUnpackError.
TChmUnpackResult UnpackChmFile(const QString& aChmFile, const QString& aTargetFolder,
                               const TChmUnpackLimits& aLimits = {});

using TChmTOCItem = THelpTocItem;
using TChmTocTree = THelpTocTree;

// Reads a sitemap's text into aTree (cleared first): the OBJECT, PARAM and UL tags through the
// program's HTML tokenizer. Entries nested deeper than aMaxDepth are added beside their parent at
// the deepest level. False, with an empty tree, when the text has no UL.
bool ParseChmSitemap(const QString& aText, TChmTocTree& aTree, int aMaxDepth = 64);

// "#STRINGS": zero-terminated 8-bit texts by the byte offset of their first byte, in the system's
// ANSI code page.
QHash<int, QString> ParseChmStrings(const QByteArray& aBytes);
// "#IVB": after a 4-byte header, pairs of 32-bit little-endian integers (context number, offset of
// the page's text in "#STRINGS"); a trailing partial record is ignored.
QList<QPair<int, int>> ParseChmIvb(const QByteArray& aBytes);
// Gives each context number of aIvb to the first entry in pre-order whose page equals its text
// exactly.
void AssignChmHelpContexts(TChmTocTree& aTree, const QHash<int, QString>& aStrings, const QList<QPair<int, int>>& aIvb);

}  // namespace vlx::import
