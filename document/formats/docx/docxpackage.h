// The DOCX package layout: the parts, their relationship catalogs, namespace declarations, and the
// relationship and content-type parts built from them.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>

namespace vlx::formats {

enum TZVDocXPart : std::uint8_t {
  zvdocxpMain,
  zvdocxpNumbering,
  zvdocxpFootnotes,
  zvdocxpEndnotes,
  zvdocxpHeader,
  zvdocxpFooter,
  zvdocxpHeader1,
  zvdocxpFooter1,
  zvdocxpHeaderEven,
  zvdocxpFooterEven,
};
inline constexpr int ZVDocXPartCount = 10;

// A set of parts in 16 bits.
class TZVDocXParts {
 public:
  constexpr TZVDocXParts() = default;
  constexpr explicit TZVDocXParts(std::uint16_t aBits) : FBits(aBits) {}
  bool Contains(TZVDocXPart aPart) const { return (FBits >> aPart) & 1u; }
  void Include(TZVDocXPart aPart) { FBits = static_cast<std::uint16_t>(FBits | (1u << aPart)); }
  bool IsEmpty() const { return FBits == 0; }
  std::uint16_t Bits() const { return FBits; }

 private:
  std::uint16_t FBits = 0;
};

// The part's file name without folder and extension ("document", "headerFirstPage", ...).
QByteArray DocXPartName(TZVDocXPart aPart);

// The hyperlinks and images one part refers to; ids are "hrId"k and "prId"k counting from 1.
class TZVDocXRelationCatalog {
 public:
  QStringList& Hyperlinks();
  QStringList& Images();
  bool IsEmpty() const { return !FHyperlinks && !FImages; }
  const QStringList* HyperlinksIfAny() const { return FHyperlinks.get(); }
  const QStringList* ImagesIfAny() const { return FImages.get(); }

 private:
  std::unique_ptr<QStringList> FHyperlinks;
  std::unique_ptr<QStringList> FImages;
};

// "xmlns:p=\"namespace\"" for each known prefix, separated by single spaces.
QByteArray OoxmlNamespaceDecls(const QList<QByteArray>& aPrefixes);
// A hyperlink target or anchor as an attribute value.
QByteArray OoxmlUrlAttr(const QString& aUrl, bool aPercentEncoded);

// The first line of every XML part, with CR LF.
extern const char* const DocXXmlDeclaration;

// A relationship element; the type is the name under the Office document relationship types.
QByteArray DocXRelationship(const QByteArray& aId, const QByteArray& aType, const QByteArray& aTarget,
                            bool aExternal = false);

// What the main document's relationship part names besides its catalog.
struct TZVDocXMainRelations {
  // Header and footer indices 0-5 that were written.
  QList<int> HeadersFooters;
  bool Footnotes = false;
  bool Endnotes = false;
  bool Numbering = false;
};

// An image of an image list that parts refer to, as "prId"L_I and "media/bulletL_I.ext".
struct TZVDocXImageListRelation {
  int List = 0;
  int Image = 0;
  QByteArray Extension;
  TZVDocXParts Parts;
};

// The relationship part of one part; aMain is used for the main part only.
QByteArray DocXRelationshipsXml(TZVDocXPart aPart, const TZVDocXRelationCatalog& aCatalog,
                                const TZVDocXMainRelations& aMain, const QList<TZVDocXImageListRelation>& aImageLists,
                                bool aPercentEncodedUrls);
// "_rels/.rels".
QByteArray DocXPackageRelationshipsXml(bool aHasCoreProperties);

struct TZVDocXContentTypes {
  // Media file names of all parts and the extensions of saved image-list images.
  QStringList ImageNames;
  QList<QByteArray> ImageListExtensions;
  TZVDocXMainRelations Parts;
  bool CoreProperties = false;
};
// "[Content_Types].xml".
QByteArray DocXContentTypesXml(const TZVDocXContentTypes& aTypes);

}  // namespace vlx::formats
