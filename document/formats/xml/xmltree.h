// The element tree of the XML form of documents: a tolerant scanner over the raw bytes (start, end
// and empty tags, comments, CDATA, processing instructions of which only the declaration counts; it
// never fails, it stops where a construct does not close) and a writer of one element a line,
// optionally indented with tabs, in UTF-8 or in ASCII with numeric references.
//
// Names are bytes as they stand in the file; values are text. Reading is linear in the input: each
// search starts where the previous one ended, and the search for "=" inside a tag stops at the next
// ">". Elements nest at most MaxXMLDepth deep: reading stops there, keeping what was read.
//
// Text decoding: line breaks and tabs become spaces; "&lt;", "&gt;", "&quot;", "&apos;", "&nbsp;"
// and numeric references ("&#65;", "&#x42;") are decoded, "&amp;" last. A reference to 0, to a
// surrogate or beyond U+10FFFF gives nothing. Writing escapes "&", "<", ">", U+00A0 (and quotes in
// attributes) and writes every control character below 32 as a numeric reference (NUL is dropped),
// so that line breaks and tabs survive a round trip.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <memory>
#include <vector>

namespace vlx::rtl {
class TStream;
}

namespace vlx::formats::xml {

inline constexpr int MaxXMLDepth = 256;

enum class TXMLValueType { vtText, vtCDATA };

class TXMLTree;
class TXMLTag;

struct TXMLAttr {
  QByteArray Name;
  QString Value;
};

class TXMLAttrList {
 public:
  TXMLAttr& AddAttr(const QByteArray& aName, const QString& aValue);
  // First attribute of that name, ignoring ASCII case; nullptr when none.
  TXMLAttr* FindAttrOfName(const QByteArray& aName);
  const TXMLAttr* FindAttrOfName(const QByteArray& aName) const;
  int Count() const { return static_cast<int>(FItems.size()); }
  TXMLAttr& Get(int aIndex) { return FItems[static_cast<std::size_t>(aIndex)]; }
  const TXMLAttr& Get(int aIndex) const { return FItems[static_cast<std::size_t>(aIndex)]; }
  void Clear() { FItems.clear(); }
  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

 private:
  std::vector<TXMLAttr> FItems;
};

// The writer's line buffer: lines joined by CR LF, none after the last.
class TZVXMLUniStringList {
 public:
  void Add(QByteArray aLine) { FItems.push_back(std::move(aLine)); }
  void Clear() { FItems.clear(); }
  int Count() const { return static_cast<int>(FItems.size()); }
  const QByteArray& Get(int aIndex) const { return FItems[static_cast<std::size_t>(aIndex)]; }
  QByteArray Joined() const;
  void SaveToStream(vlx::rtl::TStream& aStream) const;

 private:
  std::vector<QByteArray> FItems;
};

class TXMLTagList {
 public:
  explicit TXMLTagList(TXMLTag* aOwner) : FOwner(aOwner) {}
  // A tag from start-tag text ("item" gives a bare element named item) appended to the owner.
  TXMLTag* AddTag(QByteArrayView aText, bool aUTF8 = true);
  TXMLTag* InsertTag(int aIndex, QByteArrayView aText, bool aUTF8 = true);
  // Takes a tag made elsewhere (its parent and level are set).
  TXMLTag* Append(std::unique_ptr<TXMLTag> aTag);
  std::unique_ptr<TXMLTag> Take(int aIndex);
  // First child of that name ignoring ASCII case; nullptr when none.
  TXMLTag* FindTagOfName(const QByteArray& aName) const;
  int IndexOf(const TXMLTag* aTag) const;
  int Count() const { return static_cast<int>(FItems.size()); }
  TXMLTag* Get(int aIndex) const { return FItems[static_cast<std::size_t>(aIndex)].get(); }
  void Clear();
  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

 private:
  TXMLTag* FOwner;
  std::vector<std::unique_ptr<TXMLTag>> FItems;
};

class TXMLTag {
 public:
  // A tag from the inside of a start tag: name, then attributes (values decoded as UTF-8 or, with
  // aUTF8 off, Latin-1).
  TXMLTag(QByteArrayView aText, bool aUTF8, TXMLTree* aRoot, TXMLTag* aParent);
  virtual ~TXMLTag();
  TXMLTag(const TXMLTag&) = delete;
  TXMLTag& operator=(const TXMLTag&) = delete;

  QByteArray Name;
  QString Value;
  // The text before the first child (Value keeps the text after the last one).
  QString LeadingText;
  int Level = -1;
  TXMLValueType ValueType = TXMLValueType::vtText;
  TXMLTagList Items{this};
  TXMLAttrList Attr;
  TXMLTag* Parent = nullptr;
  TXMLTree* Root = nullptr;

  // The encoded lines of the tag and its subtree.
  void GetDocument(TZVXMLUniStringList& aLines, bool aTabs, bool aUTF8) const;
  TXMLTag* NextSibling() const;
  void Clear();
  // Children and attributes moved from aSource (which is left empty), with levels and roots fixed.
  void TakeContentFrom(TXMLTag& aSource);

  // Convenience for writers and readers.
  TXMLTag* AddChild(const QByteArray& aName) { return Items.AddTag(aName); }
  void SetAttr(const QByteArray& aName, const QString& aValue) { Attr.AddAttr(aName, aValue); }
  const TXMLAttr* FindAttr(const QByteArray& aName) const { return Attr.FindAttrOfName(aName); }
  TXMLTag* FindChild(const QByteArray& aName) const { return Items.FindTagOfName(aName); }
  // Level of this tag and its subtree set from aLevel down.
  void SetLevelDeep(int aLevel);
  void SetRootDeep(TXMLTree* aRoot);
};

class TXMLTree : public TXMLTag {
 public:
  explicit TXMLTree(const QString& aEncoding = QStringLiteral("UTF-8"));

  QString Encoding;
  // Folder with a trailing separator against which picture file names are resolved.
  QString BaseFilePath;

  bool IsUTF8() const { return Encoding.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0; }
  void Parse(const QByteArray& aText);
  void LoadFromStream(vlx::rtl::TStream& aStream);
  void LoadFromFile(const QString& aFileName);
  void SaveToStream(vlx::rtl::TStream& aStream, bool aTabs) const;
  QByteArray SaveToBytes(bool aTabs) const;
  void SaveToFile(const QString& aFileName, bool aTabs) const;
  // The lines of the first top-level element only.
  void GetDocument(TZVXMLUniStringList& aLines, bool aTabs) const;
  void ExtractBaseFilePath(const QString& aFileName);
};

// The text decoding of the reader over raw bytes (exposed for tests).
QString XMLDecodeText(QByteArrayView aRaw, bool aUTF8);
// The writer's escaping of a value.
QByteArray XMLEncodeText(const QString& aValue, bool aUTF8, bool aAttribute);
// ASCII lower-casing of bytes.
QByteArray XMLLower(const QByteArray& aName);

}  // namespace vlx::formats::xml
