#include "document/formats/docx/docxformat.h"

#include <QDateTime>
#include <QFile>

#include "document/formats/docx/docxdocparts.h"
#include "document/formats/docx/docxitemwriters.h"
#include "document/formats/docx/docxnumbering.h"
#include "document/formats/docx/docxsavingdata.h"
#include "document/formats/docx/docxwriter.h"
#include "document/formats/docx/ooxmlhelpers.h"
#include "document/formats/docx/tabledocx.h"
#include "document/formats/registry.h"
#include "document/formats/rtf/rtfformat.h"
#include "document/formats/rtf/rtfheaders.h"
#include "document/formats/rtf/rtftables.h"
#include "document/formats/rtf/rtfwriter.h"
#include "document/formats/zvf/zvfprimitives.h"
#include "document/model/zvdata.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvroot.h"
#include "document/model/zvstyle.h"
#include "platform/rtl/assertion.h"
#include "platform/rtl/streams.h"

namespace vlx::formats {

using namespace vlx::model;

namespace {

const char* const kHeaderFooterTypes[] = {"default", "default", "first", "first", "even", "even"};

bool SavesHeadersFooters(TCustomZVData& aRoot, bool aSelectionOnly) {
  const TZVDataRootProperties* props = aRoot.RootProperties();
  return props && !aSelectionOnly && props->RTFOptions.Contains(TZVRTFOption::zvrtfSaveHeaderFooter) &&
         props->HasHeaderOrFooter();
}

// One save: the packer, the saving data and the part body written next.
class TZVDocXPackageWriter {
 public:
  TZVDocXPackageWriter(TCustomZVData& aRoot, TZVZipPacker& aZip) : Root(aRoot), Zip(aZip), SavingData(&aZip) {
    SavingData.SaveSubDocument = [this](TCustomZVData& aData, vlx::rtl::TStream& aStream, bool aHidden) {
      SaveOOXMLDocumentToStream(aData, aStream, QString(), false, false, true, aHidden, clNone, SavingData);
    };
    PercentEncoded = aRoot.GetOptions().Contains(TZVOption::zvoPercentEncodedURL);
    HasLists = aRoot.GetZVStyle()->ListStyles().Count() > 0;
  }

  void Write(bool aSelectionOnly, TColor aColor);

  TCustomZVData& Root;
  TZVZipPacker& Zip;
  TZVDocXSavingData SavingData;

 private:
  // Adds the body as aName and clears it for the next part.
  void Add(const QByteArray& aName) {
    Zip.Add(aName, FBody.Bytes());
    FBody.SetSize(0);
  }
  void HeadersFootersAndNumbering(bool aSelectionOnly);
  void Numbering(const TZVRTFHeadersFooters& aHeadersFooters);
  void Relationships(TZVDocXPart aPart, const QByteArray& aName);
  void Notes(bool aFootnotes);
  TZVDocXMainRelations MainRelations() const {
    TZVDocXMainRelations r;
    r.HeadersFooters = FHeadersFooters;
    r.Footnotes = SavingData.FootnoteIndex != 0;
    r.Endnotes = SavingData.EndnoteIndex != 0;
    r.Numbering = HasLists;
    return r;
  }

  bool PercentEncoded = false;
  bool HasLists = false;
  bool FCoreProperties = false;
  QList<int> FHeadersFooters;
  vlx::rtl::TBytesStream FBody;
};

void TZVDocXPackageWriter::Numbering(const TZVRTFHeadersFooters& aHF) {
  if (!HasLists) return;
  TZVIntegerList& counts = SavingData.ListOverrideOffsetsList1;
  MakeRTFTables(Root, nullptr, &counts, true);
  TZVRTFTables tables;
  for (TCustomZVData* doc : {aHF.Header, aHF.Footer, aHF.FirstPageHeader, aHF.FirstPageFooter, aHF.EvenPagesHeader,
                             aHF.EvenPagesFooter, &Root})
    if (doc) FillRTFTables(*doc, tables, &counts);
  FBody.SetSize(0);
  SaveOOXMLListTable(Root, FBody, SavingData, aHF);
  Add("word/numbering.xml");
}

void TZVDocXPackageWriter::HeadersFootersAndNumbering(bool aSelectionOnly) {
  if (!SavesHeadersFooters(Root, aSelectionOnly)) {
    Numbering({});
    return;
  }
  TZVStyle& style = *Root.GetZVStyle();
  TZVHFSavingData hf;
  hf.StoreStylesCount(style);
  try {
    const TZVDataRootProperties& props = *Root.RootProperties();
    for (int i = 0; i < TZVHFSavingData::PlaceCount; ++i)
      hf.ProcessZVData(i, props.GetHeaderFooter(HeaderFooterTypeOfPlace(i)), Root);
    Numbering(hf.HeadersFooters());
    for (int i = 0; i < TZVHFSavingData::PlaceCount; ++i) {
      TCustomZVData* doc = nullptr;
      hf.GetZVDataByIndex(i, doc);
      if (!doc) continue;
      const auto part = static_cast<TZVDocXPart>(i + zvdocxpHeader);
      const QByteArray name = DocXPartName(part);
      FBody.SetSize(0);
      SavingData.CurPart = part;
      SaveOOXMLDocumentToStream(*doc, FBody, QString(), false, true, false, false, clNone, SavingData);
      Add("word/" + name + ".xml");
      Relationships(part, "word/_rels/" + name + ".xml.rels");
      FHeadersFooters.append(i);
      SavingData.SectProps += QByteArray("<w:") + (i % 2 == 0 ? "header" : "footer") + "Reference w:type=\"" +
                              kHeaderFooterTypes[i] + "\" r:id=\"rIdHF" + QByteArray::number(i) + "\"/>";
    }
  } catch (...) {
    hf.RestoreStylesCount(style, hf.StyleUsers(Root));
    throw;
  }
  hf.RestoreStylesCount(style, hf.StyleUsers(Root));
}

void TZVDocXPackageWriter::Relationships(TZVDocXPart aPart, const QByteArray& aName) {
  static const TZVDocXRelationCatalog kEmpty;
  const TZVDocXRelationCatalog* catalog = SavingData.CatalogIfAny(aPart);
  const QByteArray xml = DocXRelationshipsXml(aPart, catalog ? *catalog : kEmpty, MainRelations(),
                                              SavingData.ImageListRelations(), PercentEncoded);
  if (!xml.isEmpty()) Zip.Add(aName, xml);
}

void TZVDocXPackageWriter::Notes(bool aFootnotes) {
  const int count = aFootnotes ? SavingData.FootnoteIndex : SavingData.EndnoteIndex;
  if (count == 0) return;
  const QByteArray kind = aFootnotes ? "footnote" : "endnote";
  QByteArray xml = QByteArray(DocXXmlDeclaration) + "<w:" + kind + "s " +
                   OoxmlNamespaceDecls({"ve", "o", "r", "m", "v", "wp", "w10", "w", "wne"}) + ">";
  xml += "<w:" + kind +
         " w:type=\"separator\" w:id=\"-1\"><w:p><w:pPr><w:spacing w:after=\"0\" w:line=\"240\" "
         "w:lineRule=\"auto\"/></w:pPr><w:r><w:separator/></w:r></w:p></w:" +
         kind + "><w:" + kind +
         " w:type=\"continuationSeparator\" w:id=\"0\"><w:p><w:pPr><w:spacing w:after=\"0\" w:line=\"240\" "
         "w:lineRule=\"auto\"/></w:pPr><w:r><w:continuationSeparator/></w:r></w:p></w:" +
         kind + ">";
  xml += (aFootnotes ? SavingData.FootnotesStream : SavingData.EndnotesStream) + "</w:" + kind + "s>";
  Zip.Add("word/" + kind + "s.xml", xml);
  Relationships(aFootnotes ? zvdocxpFootnotes : zvdocxpEndnotes, "word/_rels/" + kind + "s.xml.rels");
}

void TZVDocXPackageWriter::Write(bool aSelectionOnly, TColor aColor) {
  if (SaveOOXMLCorePropertiesToStream(Root, FBody)) {
    Add("docProps/core.xml");
    FCoreProperties = true;
  }
  FBody.SetSize(0);
  SaveOOXMLDocumentSettingsToStream(Root, FBody, aColor != clNone && aColor != clWindow);
  Add("word/settings.xml");
  MakeRTFTables(Root, nullptr, &SavingData.ListOverrideOffsetsList1, true);
  HeadersFootersAndNumbering(aSelectionOnly);
  SavingData.CurPart = zvdocxpMain;
  SaveOOXMLDocumentToStream(Root, FBody, QString(), aSelectionOnly, true, false, false, aColor, SavingData);
  Add("word/document.xml");
  SaveOOXMLFontTableToStream(Root, FBody);
  Add("word/fontTable.xml");
  SaveOOXMLStylesToStream(Root, FBody);
  Add("word/styles.xml");
  Relationships(zvdocxpMain, "word/_rels/document.xml.rels");
  if (SavingData.HasNumPics) Relationships(zvdocxpNumbering, "word/_rels/numbering.xml.rels");
  Notes(true);
  Notes(false);
  Zip.Add("_rels/.rels", DocXPackageRelationshipsXml(FCoreProperties));
  TZVDocXContentTypes types;
  for (int p = 0; p < ZVDocXPartCount; ++p)
    if (const TZVDocXRelationCatalog* catalog = SavingData.CatalogIfAny(static_cast<TZVDocXPart>(p)))
      if (const QStringList* images = catalog->ImagesIfAny()) types.ImageNames += *images;
  if (SavingData.HasBitmaps) types.ImageListExtensions.append("bmp");
  if (SavingData.HasIcons) types.ImageListExtensions.append("ico");
  if (SavingData.HasPng) types.ImageListExtensions.append("png");
  types.Parts = MainRelations();
  types.CoreProperties = FCoreProperties;
  Zip.Add("[Content_Types].xml", DocXContentTypesXml(types));
}

// A sub-document (a table cell) as paragraphs of the save it is part of.
void SaveSubDocument(TCustomZVData& aData, vlx::rtl::TStream& aStream, const TZVDocXItemContext& aContext) {
  if (aContext.SavingData) {
    SaveOOXMLDocumentToStream(aData, aStream, QString(), false, false, true, aContext.HiddenParent, clNone,
                              *aContext.SavingData);
    return;
  }
  TZVDocXSavingData saving;
  saving.SaveSubDocument = [&saving](TCustomZVData& aSub, vlx::rtl::TStream& aOut, bool aHidden) {
    SaveOOXMLDocumentToStream(aSub, aOut, QString(), false, false, true, aHidden, clNone, saving);
  };
  SaveOOXMLDocumentToStream(aData, aStream, QString(), false, false, true, aContext.HiddenParent, clNone, saving);
}

}  // namespace

TZVDocXCellWriter& DocXCellWriter() {
  static TZVDocXCellWriter writer = SaveSubDocument;
  return writer;
}

bool SaveDocXToStream(TCustomZVData& aRoot, vlx::rtl::TStream& aStream, bool aSelectionOnly, TColor aColor,
                      const TZVZipClock& aClock) {
  if (!aRoot.GetZVStyle()) return false;
  TZVZipPacker zip(aClock);
  if (!zip.CreateZipInStream(&aStream)) return false;
  TZVDocXPackageWriter w(aRoot, zip);
  bool result = false;
  try {
    w.Write(aSelectionOnly, aColor);
    result = zip.Close();
  } catch (const vlx::rtl::EAssertionFailed&) {
    throw;
  } catch (...) {
    result = false;
  }
  if (w.SavingData.CallProgress) SaveProgressDone(aRoot, TZVLongOperation::zvloDocXWrite);
  return result;
}

bool SaveDocX(TCustomZVData& aRoot, const QString& aFileName, bool aSelectionOnly, TColor aColor,
              const TZVZipClock& aClock) {
  vlx::rtl::TBytesStream bytes;
  if (!SaveDocXToStream(aRoot, bytes, aSelectionOnly, aColor, aClock)) return false;
  QFile file(aFileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  if (file.write(bytes.Bytes()) == bytes.Bytes().size() && file.flush()) return true;
  file.close();
  file.remove();
  return false;
}

void RegisterDocXFormats(TZVFormatRegistry& aRegistry) {
  aRegistry.Register(
      {.Name = QStringLiteral("docx"),
       .Extensions = {QStringLiteral("docx")},
       .Write =
           [](vlx::rtl::TStream& aStream, const TZVDocumentRef& aDocument, const TZVWriteOptions& aOptions) {
             const auto options = ZVOptionsAs<TZVDocxWriteOptions>(aOptions);
             TZVZipClock clock;
             if (options.ZipTime) clock = [when = *options.ZipTime] { return when; };
             WithRTFOptionsOption(*aDocument.Data, options.RTFOptions, [&] {
               if (!SaveDocXToStream(*aDocument.Data, aStream, options.Selection, options.Background.value_or(clWindow),
                                     clock))
                 throw EZediVeruError(QStringLiteral("The document could not be written as DOCX"));
             });
           },
       .WriteOptions = [](const TZVFormatOptions& aText) -> TZVWriteOptions {
         TZVDocxWriteOptions options{.RTFOptions = RTFOptionsOption(aText),
                                     .Selection = aText.Bool(QStringLiteral("selection"), false)};
         if (aText.Has(QStringLiteral("zip-time")))
           options.ZipTime = QDateTime::fromSecsSinceEpoch(aText.Int(QStringLiteral("zip-time"), 0), Qt::UTC);
         return options;
       },
       .NeedsDocument = true});
}

}  // namespace vlx::formats
