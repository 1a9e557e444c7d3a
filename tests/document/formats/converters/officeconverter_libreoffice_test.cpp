// The Office text converters with LibreOffice itself: a Word 2007 document made by python3-docx
// (paragraphs.docx, remade by make.sh) imports its paragraphs, and a document exported to
// OpenDocument Text imports back to our text. Skips without soffice.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "document/formats/converters/officeconverter.h"
#include "document/formats/text/textformat.h"
#include "document/model/zvroot.h"
#include "document/model/zvstyle.h"
#include "platform/rtl/warnings.h"
#include "tests/document/golden/golden.h"
#include "tests/support/programs.h"

using namespace vlx::formats;
using namespace vlx::model;

namespace {

// The search is linear and exact, and gives the position of the first entry with this name, or -1.
// The import and export lists number their entries separately, so a position found in one must not
// be used with the other.
int IndexOf(TZVOfficeCnvList& aList, const char* aName) {
  for (int i = 0; i < aList.Count(); ++i)
    if (aList[i].Name == QLatin1String(aName)) return i;
  return -1;
}

// Splits at "\r\n", trims each line and drops the empty ones, so blank paragraphs or outer spaces
// added by LibreOffice do not fail a comparison. The order and number of the paragraphs with text
// still count.
QStringList Paragraphs(TZVRootData& aData) {
  QStringList lines = GetDocumentText(aData, false).split(QStringLiteral("\r\n"));
  for (QString& line : lines) line = line.trimmed();
  lines.removeAll(QString());
  return lines;
}

}  // namespace

TEST(OfficeConverterWithLibreOffice, ImportsWordAndRoundTripsOpenDocument) {
  VLX_REQUIRE_PROGRAM(soffice, "soffice", "libreoffice-writer-nogui");
  TZVOfficeConverter& converter = ProgramOfficeConverter();
  const QString docx = vlx::testing::GoldenPath(QStringLiteral("converters"), QStringLiteral("paragraphs.docx"));
  const int word2007 = IndexOf(converter.ImportConverters(), "Word 2007");
  // Stops here when the converter is absent, as -1 would only make the import below fail with a
  // less clear message.
  ASSERT_GE(word2007, 0);
  EXPECT_TRUE(converter.IsValidImporter(docx, word2007));
  const QStringList expected{
      QStringLiteral("Converted heading"), QStringLiteral("The first paragraph of the document."),
      QString::fromUtf8("A second paragraph with bold words and ümläuts."), QStringLiteral("The last paragraph.")};
  {
    // The sheet comes before the data that points to it, so it is destroyed after it.
    TZVStyle sheet;
    TZVRootData data(&sheet);
    vlx::rtl::TReadWarnings warnings;
    ASSERT_TRUE(converter.ImportZV(docx, data, word2007, warnings)) << converter.ErrorCode();
    EXPECT_EQ(Paragraphs(data), expected);
  }

  QTemporaryDir dir;
  const QString odt = dir.filePath(QStringLiteral("round trip.odt"));
  {
    TZVStyle sheet;
    TZVRootData data(&sheet);
    // Paragraph style 0 starts a new paragraph for each line, so four strings give four
    // paragraphs.
    for (const QString& line : expected) data.AddNL(line, 0, 0);
    const int exportOdt = IndexOf(converter.ExportConverters(), "OpenDocument Text");
    ASSERT_TRUE(converter.ExportZV(odt, data, exportOdt)) << converter.ErrorCode();
  }
  const int importOdt = IndexOf(converter.ImportConverters(), "OpenDocument Text");
  EXPECT_TRUE(converter.IsValidImporter(odt, importOdt));
  // A new sheet and an empty document: the text compared below can only have come from the
  // exported file.
  TZVStyle sheet;
  TZVRootData back(&sheet);
  vlx::rtl::TReadWarnings warnings;
  ASSERT_TRUE(converter.ImportZV(odt, back, importOdt, warnings)) << converter.ErrorCode();
  EXPECT_EQ(Paragraphs(back), expected);
}
