/*
 * Reads XML into a tree of elements that importers can query by name. The stream reader's events
 * are turned into nested elements, with limits on count, depth and entity expansion. Too many
 * elements, malformed input or a missing root raise EImportXmlError, while excessive depth only
 * cuts the tree and sets Truncated. Callers that need the complete tree must therefore check that
 * flag.
 */
#include "import/common/xml_reader.h"

#include <QFile>
#include <QXmlStreamReader>

#include "document/formats/html/htmlentities.h"
#include "platform/rtl/format.h"

namespace vlx::import {

bool TXmlElement::HasAttribute(const QString& aName) const {
  for (const TXmlAttribute& a : Attributes)
    if (a.Name == aName) return true;
  return false;
}

// A missing attribute and an empty one both give an empty string; HasAttribute tells them apart.
QString TXmlElement::Attribute(const QString& aName) const {
  for (const TXmlAttribute& a : Attributes)
    if (a.Name == aName) return a.Value;
  return {};
}

// Searches direct children only and returns the first match. The pointer leads into this element's
// own list, so it lasts no longer than that list stays unchanged.
const TXmlElement* TXmlElement::Child(const QString& aName) const {
  for (const TXmlElement& c : Children)
    if (c.Name == aName) return &c;
  return nullptr;
}

namespace {

void AppendAllText(const TXmlElement& anElement, QString& aOut, int aDepth) {
  // Text and children are kept apart, so the order inside one element is text first; enough for
  // labels and values, which hold one or the other.
  aOut += anElement.Text;
  // Bounds the recursion: this element's text is already added, but anything nested deeper is left
  // out.
  if (aDepth > 1024) return;
  for (const TXmlElement& c : anElement.Children) AppendAllText(c, aOut, aDepth + 1);
}

// XHTML pages name HTML's entities without declaring them: they read as their characters, and
// unknown ones as nothing. Nothing is ever looked up outside the text.
class THtmlEntityResolver : public QXmlStreamEntityResolver {
 public:
  QString resolveUndeclaredEntity(const QString& aName) override {
    QString decoded;
    // The decoder takes a complete reference, so the bare name gets its ampersand and semicolon
    // back.
    if (formats::DecodeCharacterReference(QString(u'&' + aName + u';'), 0, decoded) > 0 && decoded != u"<" &&
        decoded != u"&")
      return decoded;
    return QStringLiteral("");
  }
};

[[noreturn]] void RaiseXml(const QString& aName, const QString& aReason, qint64 aLine, qint64 aColumn) {
  throw EImportXmlError(rtl::Format(QStringLiteral("The XML file \"%s\" cannot be read: %s (line %d, column %d)"),
                                    {aName, aReason, aLine, aColumn}));
}

}  // namespace

QString TXmlElement::AllText() const {
  QString out;
  AppendAllText(*this, out, 0);
  return out;
}

TXmlDocument ReadXmlDocument(const QByteArray& aBytes, const QString& aName, const TXmlReadLimits& aLimits) {
  TXmlDocument doc;
  QXmlStreamReader reader(aBytes);
  reader.setNamespaceProcessing(true);
  reader.setEntityExpansionLimit(aLimits.MaxEntityExpansion);
  THtmlEntityResolver resolver;
  reader.setEntityResolver(&resolver);
  // The open elements; the stored ones are those within MaxDepth.
  std::vector<TXmlElement*> open;
  int depth = 0;
  int elements = 0;
  bool haveRoot = false;
  while (!reader.atEnd()) {
    switch (reader.readNext()) {
      case QXmlStreamReader::DTD: doc.HasDocumentType = true; break;
      case QXmlStreamReader::StartElement: {
        // Counted before the depth test, so elements too deep to be stored use up the limit as
        // well.
        if (++elements > aLimits.MaxElements)
          RaiseXml(aName, QStringLiteral("too many elements"), reader.lineNumber(), reader.columnNumber());
        ++depth;
        // With MaxDepth 2, the c in a/b/c reaches depth 3 and is not stored, but depth still
        // counts it so that its end tag can be matched.
        if (depth > aLimits.MaxDepth) {
          doc.Truncated = true;
          break;
        }
        TXmlElement* element;
        if (open.empty()) {
          haveRoot = true;
          element = &doc.Root;
        } else {
          open.back()->Children.emplace_back();
          element = &open.back()->Children.back();
        }
        element->Name = reader.name().toString();
        element->QualifiedName = reader.qualifiedName().toString();
        for (const QXmlStreamAttribute& a : reader.attributes())
          element->Attributes.append({a.name().toString(), a.value().toString()});
        open.push_back(element);
        break;
      }
      case QXmlStreamReader::EndElement:
        // Compared before depth is lowered: the end of a skipped element must not pop its stored
        // ancestor.
        if (depth <= aLimits.MaxDepth && !open.empty()) open.pop_back();
        --depth;
        break;
      case QXmlStreamReader::Characters:
        // Text inside skipped elements is dropped instead of being credited to the nearest stored
        // ancestor.
        if (!open.empty() && depth <= aLimits.MaxDepth) open.back()->Text += reader.text();
        break;
      case QXmlStreamReader::EntityReference:
        if (!open.empty() && depth <= aLimits.MaxDepth) {
          QString decoded;
          const QString ref = u'&' + reader.name().toString() + u';';
          if (formats::DecodeCharacterReference(ref, 0, decoded) > 0) open.back()->Text += decoded;
        }
        break;
      default: break;
    }
  }
  // Malformed input also ends the loop, so the error is tested first; a partly built tree is not
  // returned.
  if (reader.hasError()) RaiseXml(aName, reader.errorString(), reader.lineNumber(), reader.columnNumber());
  if (!haveRoot) RaiseXml(aName, QStringLiteral("no document element"), reader.lineNumber(), reader.columnNumber());
  return doc;
}

TXmlDocument ReadXmlFile(const QString& aFileName, const TXmlReadLimits& aLimits) {
  QFile file(aFileName);
  // An unreadable file raises the same exception type as bad XML, so callers need to handle only
  // one.
  if (!file.open(QIODevice::ReadOnly))
    throw EImportXmlError(
        rtl::Format(QStringLiteral("The XML file \"%s\" cannot be read: %s"), {aFileName, file.errorString()}));
  return ReadXmlDocument(file.readAll(), aFileName, aLimits);
}

}  // namespace vlx::import
