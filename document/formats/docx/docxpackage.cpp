/*
 * Composes the relationship parts and the content type list of the package as XML strings, without
 * writing to a stream. Relationship ids are not stored anywhere: they follow from a prefix and a
 * position in a catalog list, so code that refers to an image or link must count the same way.
 * File names come from DocXPartName in both the relationships and the content types, which keeps
 * the two in step.
 */
#include "document/formats/docx/docxpackage.h"

#include <algorithm>

#include "document/formats/docx/ooxmlhelpers.h"
#include "document/model/zvstrings.h"

namespace vlx::formats {

namespace {

// Ends in a slash because DocXRelationship appends the short type to it.
const char* const RelationshipTypes = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
const char* const WordTypes = "application/vnd.openxmlformats-officedocument.wordprocessingml.";
const char* const CoreType = "application/vnd.openxmlformats-package.core-properties+xml";

struct TNamespace {
  const char* Prefix;
  const char* Name;
};

// The prefixes mc and ve stand for the same namespace; a part declares whichever its markup uses.
const TNamespace Namespaces[] = {
    {"w", "http://schemas.openxmlformats.org/wordprocessingml/2006/main"},
    {"r", "http://schemas.openxmlformats.org/officeDocument/2006/relationships"},
    {"m", "http://schemas.openxmlformats.org/officeDocument/2006/math"},
    {"wp", "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"},
    {"mc", "http://schemas.openxmlformats.org/markup-compatibility/2006"},
    {"ve", "http://schemas.openxmlformats.org/markup-compatibility/2006"},
    {"o", "urn:schemas-microsoft-com:office:office"},
    {"v", "urn:schemas-microsoft-com:vml"},
    {"w10", "urn:schemas-microsoft-com:office:word"},
    {"w14", "http://schemas.microsoft.com/office/word/2010/wordml"},
    {"wne", "http://schemas.microsoft.com/office/word/2006/wordml"},
    {"wp14", "http://schemas.microsoft.com/office/word/2010/wordprocessingDrawing"},
    {"wps", "http://schemas.microsoft.com/office/word/2010/wordprocessingShape"},
    {"cp", "http://schemas.openxmlformats.org/package/2006/metadata/core-properties"},
    {"dc", "http://purl.org/dc/elements/1.1/"},
};

QByteArray RelationshipsOpen() {
  return QByteArray(DocXXmlDeclaration) +
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
}

// Metafiles and icons need an x- subtype. Other extensions are returned unchanged, in their own
// case.
QByteArray ImageSubtype(const QByteArray& aExtension) {
  const QByteArray lower = aExtension.toLower();
  if (lower == "emf") {
    return "x-emf";
  }
  if (lower == "wmf") {
    return "x-wmf";
  }
  if (lower == "ico") {
    return "x-icon";
  }
  return aExtension;
}

// The path is given without the leading slash and without the extension, as in word/styles.
QByteArray Override(const QByteArray& aPath, const QByteArray& aName) {
  return "<Override PartName=\"/" + aPath + ".xml\" ContentType=\"" + WordTypes + aName + "+xml\"/>";
}

}  // namespace

const char* const DocXXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";

// The names are indexed by the enum value, so their order must follow TZVDocXPart. The value is
// not checked against the range.
QByteArray DocXPartName(TZVDocXPart aPart) {
  static const char* const names[ZVDocXPartCount] = {
      "document", "numbering",       "footnotes",       "endnotes",        "header",
      "footer",   "headerFirstPage", "footerFirstPage", "headerEvenPages", "footerEvenPages"};
  return names[aPart];
}

// The list is created on first use, so code that only wants to look should call HyperlinksIfAny,
// which leaves the catalog as it is.
QStringList& TZVDocXRelationCatalog::Hyperlinks() {
  if (!FHyperlinks) {
    FHyperlinks = std::make_unique<QStringList>();
  }
  return *FHyperlinks;
}

QStringList& TZVDocXRelationCatalog::Images() {
  if (!FImages) {
    FImages = std::make_unique<QStringList>();
  }
  return *FImages;
}

// Declarations come out in the order asked for, separated by single spaces. A prefix missing from
// the table is left out without an error.
QByteArray OoxmlNamespaceDecls(const QList<QByteArray>& aPrefixes) {
  QList<QByteArray> decls;
  for (const QByteArray& prefix : aPrefixes) {
    for (const TNamespace& ns : Namespaces) {
      if (prefix == ns.Prefix) {
        decls.append("xmlns:" + prefix + "=\"" + ns.Name + "\"");
        break;
      }
    }
  }
  return decls.join(' ');
}

// The text is first cleaned and escaped for XML, then encoded as a URL. An address that is
// percent-encoded already only has its spaces encoded, so that its existing escapes are not
// encoded twice.
QByteArray OoxmlUrlAttr(const QString& aUrl, bool aPercentEncoded) {
  const QString escaped = vlx::model::EscapeXMLAttrW(vlx::model::SanitizeXMLAttrW(aUrl));
  return (aPercentEncoded ? vlx::model::EncodeURLSpaces(escaped) : vlx::model::EncodeURLUnsafe(escaped)).toUtf8();
}

// An empty target stands for the part named after the type, so styles points to styles.xml.
// Nothing is escaped here; the arguments must be ready for use in an attribute.
QByteArray DocXRelationship(const QByteArray& aId, const QByteArray& aType, const QByteArray& aTarget, bool aExternal) {
  return "<Relationship Id=\"" + aId + "\" Type=\"" + RelationshipTypes + aType + "\" Target=\"" +
         (aTarget.isEmpty() ? aType + ".xml" : aTarget) + "\"" + (aExternal ? " TargetMode=\"External\"" : "") + "/>";
}

// An empty answer means that the part has no relationships and needs no file for them. The main
// document gets one in any case, as its fonts, styles and settings are always listed.
QByteArray DocXRelationshipsXml(TZVDocXPart aPart, const TZVDocXRelationCatalog& aCatalog,
                                const TZVDocXMainRelations& aMain, const QList<TZVDocXImageListRelation>& aImageLists,
                                bool aPercentEncodedUrls) {
  const bool hasImageLists =
      std::any_of(aImageLists.begin(), aImageLists.end(),
                  [aPart](const TZVDocXImageListRelation& r) { return r.Parts.Contains(aPart); });
  if (aPart != zvdocxpMain && aCatalog.IsEmpty() && !hasImageLists) {
    return {};
  }
  QByteArray xml = RelationshipsOpen();
  if (aPart == zvdocxpMain) {
    xml += DocXRelationship("rIdFT", "fontTable", {});
    xml += DocXRelationship("rIdSt", "styles", {});
    // Headers and footers alternate, so an even index is a header and an odd one a footer: index 3
    // is footerFirstPage, with the id rIdHF3 and the type footer.
    for (int index : aMain.HeadersFooters) {
      const QByteArray name = DocXPartName(static_cast<TZVDocXPart>(index + zvdocxpHeader));
      xml += DocXRelationship("rIdHF" + QByteArray::number(index), index % 2 == 0 ? "header" : "footer", name + ".xml");
    }
    if (aMain.Footnotes) {
      xml += DocXRelationship("rIdFn", "footnotes", {});
    }
    if (aMain.Endnotes) {
      xml += DocXRelationship("rIdEn", "endnotes", {});
    }
    if (aMain.Numbering) {
      xml += DocXRelationship("rIdNm", "numbering", {});
    }
    xml += DocXRelationship("rIdSet", "settings", {});
  }
  if (const QStringList* links = aCatalog.HyperlinksIfAny()) {
    // Links are numbered from 1 in catalog order, and TargetMode marks them as lying outside the
    // package.
    for (int k = 0; k < links->size(); ++k) {
      xml += DocXRelationship("hrId" + QByteArray::number(k + 1), "hyperlink",
                              OoxmlUrlAttr(links->at(k), aPercentEncodedUrls), true);
    }
  }
  if (const QStringList* images = aCatalog.ImagesIfAny()) {
    // Must give the same ids as the writers, which take the list size right after appending: the
    // first image is prId1.
    for (int k = 0; k < images->size(); ++k) {
      xml += DocXRelationship("prId" + QByteArray::number(k + 1), "image", "media/" + OoxmlString(images->at(k)));
    }
  }
  // An image list picture is one media file that several parts may use, and each of them gets its
  // own relationship. Image 5 of list 2 has the id prId2_5 and the file name bullet2_5; the
  // underscore keeps such ids apart from the plain prId numbers.
  for (const TZVDocXImageListRelation& r : aImageLists) {
    if (r.Parts.Contains(aPart)) {
      const QByteArray suffix = QByteArray::number(r.List) + "_" + QByteArray::number(r.Image);
      xml += DocXRelationship("prId" + suffix, "image", "media/bullet" + suffix + "." + r.Extension);
    }
  }
  return xml + "</Relationships>";
}

QByteArray DocXPackageRelationshipsXml(bool aHasCoreProperties) {
  QByteArray xml = RelationshipsOpen() + DocXRelationship("rId1", "officeDocument", "word/document.xml");
  if (aHasCoreProperties) {
    // Written out in full, because this type does not begin with the base address that
    // DocXRelationship puts in front.
    xml +=
        "<Relationship Id=\"rId2\" "
        "Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties\" "
        "Target=\"docProps/core.xml\"/>";
  }
  return xml + "</Relationships>";
}

QByteArray DocXContentTypesXml(const TZVDocXContentTypes& aTypes) {
  QByteArray xml =
      QByteArray(DocXXmlDeclaration) +
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>";
  // A package may declare an extension only once, so the extensions of all images are gathered
  // before any is written. A name without a dot adds an empty one.
  QList<QByteArray> extensions;
  for (const QString& name : aTypes.ImageNames) {
    const qsizetype dot = name.lastIndexOf('.');
    extensions.append(dot < 0 ? QByteArray() : name.mid(dot + 1).toUtf8());
  }
  extensions += aTypes.ImageListExtensions;
  const auto less = [](const QByteArray& a, const QByteArray& b) { return a.compare(b, Qt::CaseInsensitive) < 0; };
  // Sorting without regard to case puts duplicates side by side for the test below, and the stable
  // sort keeps the first spelling added: PNG followed by png leaves only PNG.
  std::stable_sort(extensions.begin(), extensions.end(), less);
  for (qsizetype i = 0; i < extensions.size(); ++i) {
    if (i > 0 && extensions[i].compare(extensions[i - 1], Qt::CaseInsensitive) == 0) {
      continue;
    }
    xml += "<Default Extension=\"" + OoxmlString(QString::fromUtf8(extensions[i])) + "\" ContentType=\"image/" +
           OoxmlString(QString::fromUtf8(ImageSubtype(extensions[i]))) + "\"/>";
  }
  xml += Override("word/document", "document.main");
  if (aTypes.Parts.Footnotes) {
    xml += Override("word/footnotes", "footnotes");
  }
  if (aTypes.Parts.Endnotes) {
    xml += Override("word/endnotes", "endnotes");
  }
  xml += Override("word/styles", "styles");
  xml += Override("word/fontTable", "fontTable");
  if (aTypes.Parts.Numbering) {
    xml += Override("word/numbering", "numbering");
  }
  // Uses the same index rule as the relationships of the main document, so both name the same
  // files.
  for (int index : aTypes.Parts.HeadersFooters) {
    xml += Override("word/" + DocXPartName(static_cast<TZVDocXPart>(index + zvdocxpHeader)),
                    index % 2 == 0 ? "header" : "footer");
  }
  xml += Override("word/settings", "settings");
  if (aTypes.CoreProperties) {
    xml += "<Override PartName=\"/docProps/core.xml\" ContentType=\"" + QByteArray(CoreType) + "\"/>";
  }
  return xml + "</Types>";
}

}  // namespace vlx::formats
