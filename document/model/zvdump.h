// The model's text dump: a canonical, line-oriented form of a style sheet and a document, for tests
// and reviews (never read back, not a file format).
//
// Design note. A dump is UTF-8 text, one fact per line, two spaces of indent per level, "\n" line
// ends, a final line end. Only what differs from a default appears: sheet settings that differ from
// their defaults, and per style the properties its component stream stores (which leaves out those
// at their defaults). Names are the stored names; values are written by kind: integers in decimal,
// identifiers bare, strings in double quotes with C escapes, sets in brackets, floats with up to 15
// significant digits, binary data as upper-case hexadecimal. The same model gives the same bytes on
// every run and machine.
//
// A document is dumped through IZVDumpable, which the document container implements: it writes its
// items in order (each with its style numbers and properties) after the sheet. Golden tests compare
// dumps as files ("name.model.txt").
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vlx::componentstream {
class TStreamable;
class TStreamCollection;
}  // namespace vlx::componentstream

namespace vlx::model {

class TZVStyle;

class TZVDumpWriter {
 public:
  void Line(const QString& aText);
  void Property(const QString& aName, const QString& aValue) { Line(aName + QStringLiteral(" = ") + aValue); }
  // aHeading, then the lines up to the matching Close one level deeper.
  void Open(const QString& aHeading);
  void Close();
  // Every property the object stores in its component stream, one per line (nested objects and
  // collections as blocks).
  void Streamable(const vlx::componentstream::TStreamable& aObject);
  // aHeading with the item count, then each item as "[index] ClassName" with its properties.
  void Collection(const QString& aHeading, const vlx::componentstream::TStreamCollection& aCollection);

  // "text" in double quotes: backslash, quote, CR, LF and TAB as \\ \" \r \n \t, other characters
  // below U+0020 as \u00XX.
  static QString Quoted(const QString& aText);

  QString Text() const;
  QByteArray Utf8() const { return Text().toUtf8(); }

 private:
  QStringList FLines;
  int FLevel = 0;
};

// What a document container implements to appear in a dump.
class IZVDumpable {
 public:
  virtual ~IZVDumpable() = default;
  virtual void DumpTo(TZVDumpWriter& aWriter) const = 0;
};

// "style sheet" with its settings, text styles, paragraph styles, list styles and style templates.
void DumpStyleSheet(TZVDumpWriter& aWriter, const TZVStyle& aStyle);
// The sheet, then the document when one is given.
QString ModelDumpText(const TZVStyle& aStyle, const IZVDumpable* aDocument = nullptr);
// What the sheet's dump is made of, as bytes: its settings, and each collection's count, item
// classes and streamed properties. Two sheets with equal bytes dump the same (the converse may
// fail), for a cheap check that a sheet did not change.
QByteArray StyleSheetBytes(const TZVStyle& aStyle);

}  // namespace vlx::model
