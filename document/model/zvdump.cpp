/*
 * Turns a style sheet, and optionally a document, into indented text lines, and a style sheet into
 * a compact byte string. Objects reach the text by a detour: the component writer streams them
 * into a memory buffer, and the values are read back from there by kind, so the dump shows what
 * the stream stores. One dump writer holds the lines and the current indent level for the whole
 * run, so an opened block must be closed before its next sibling is written. The byte form streams
 * the items in the same way but skips the reading and formatting.
 */
#include "document/model/zvdump.h"

#include "document/model/zvliststyles.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvstyle.h"
#include "document/model/zvstylesettings.h"
#include "document/model/zvstyletemplates.h"
#include "document/model/zvtextstyles.h"
#include "platform/componentstream/componentstream.h"
#include "platform/rtl/assertion.h"
#include "platform/rtl/streams.h"

namespace vlx::model {

using vlx::componentstream::TBinaryReader;
using vlx::componentstream::TValueType;

namespace {

// Renders the values of a property list written by the component stream.
class TValueDumper {
 public:
  TValueDumper(TZVDumpWriter& aWriter, TBinaryReader& aReader) : FWriter(aWriter), FReader(aReader) {}

  // Name-value pairs up to the end byte.
  void Properties() {
    // The end byte stops the loop but stays in the stream until ReadListEnd takes it. For a
    // collection item this leaves the reader at the next item or at the end of the collection.
    while (!FReader.EndOfList()) {
      const QString name = FReader.ReadShortString();
      Value(name);
    }
    FReader.ReadListEnd();
  }

 private:
  // Consumes exactly one value and recurses for lists and collection items. NextValue only peeks:
  // branches that need the type byte out of the way take it with ReadValue, the others leave it
  // for the typed read.
  void Value(const QString& aName) {
    switch (FReader.NextValue()) {
      case TValueType::vaList: {
        FReader.ReadValue();
        FWriter.Open(aName + QStringLiteral(" = ("));
        // List elements have no names, so their position stands in: the integers 5 and 7 stored
        // under Tabs give "Tabs = (", then "[0] = 5" and "[1] = 7" one level deeper, then ")".
        int index = 0;
        while (!FReader.EndOfList()) Value(QStringLiteral("[%1]").arg(index++));
        FReader.ReadListEnd();
        FWriter.Close();
        FWriter.Line(QStringLiteral(")"));
        return;
      }
      case TValueType::vaCollection: {
        FReader.ReadValue();
        FWriter.Open(aName + QStringLiteral(" = <"));
        int index = 0;
        while (!FReader.EndOfList()) {
          const TValueType next = FReader.NextValue();
          // An item may carry an integer ahead of its property list. It has to be read before
          // ReadListBegin can find the list, and it is dropped: the heading shows the running
          // position instead.
          if (next == TValueType::vaInt8 || next == TValueType::vaInt16 || next == TValueType::vaInt32)
            FReader.ReadInteger();
          FReader.ReadListBegin();
          FWriter.Open(QStringLiteral("[%1]").arg(index++));
          Properties();
          FWriter.Close();
        }
        FReader.ReadListEnd();
        FWriter.Close();
        FWriter.Line(QStringLiteral(">"));
        return;
      }
      case TValueType::vaBinary: {
        const QByteArray bytes = FReader.ReadBinary();
        // The bytes 0x0A and 0xFF come out as {0AFF}.
        FWriter.Property(aName, QStringLiteral("{%1}").arg(QString::fromLatin1(bytes.toHex().toUpper())));
        return;
      }
      default: FWriter.Property(aName, Scalar());
    }
  }

  QString Scalar() {
    switch (FReader.NextValue()) {
      case TValueType::vaInt8:
      case TValueType::vaInt16:
      case TValueType::vaInt32:
      // The four widths share one 64-bit read, so the width chosen by the stream does not show in
      // the dump.
      case TValueType::vaInt64: return QString::number(FReader.ReadInt64());
      case TValueType::vaString:
      case TValueType::vaLString:
      case TValueType::vaWString:
      case TValueType::vaUTF8String: return TZVDumpWriter::Quoted(FReader.ReadString());
      case TValueType::vaIdent:
      case TValueType::vaFalse:
      case TValueType::vaTrue:
      case TValueType::vaNil:
      case TValueType::vaNull: return FReader.ReadIdent();
      case TValueType::vaSet:
        return QStringLiteral("[") + FReader.ReadSet().join(QStringLiteral(", ")) + QStringLiteral("]");
      case TValueType::vaExtended:
      case TValueType::vaDouble:
      case TValueType::vaSingle: return QString::number(FReader.ReadFloat(), 'g', 15);
      case TValueType::vaCurrency:
        // The currency value is read as a whole number of ten-thousandths: 12500 prints as 1.25.
        return QString::number(static_cast<double>(FReader.ReadCurrency()) / 10000.0, 'g', 15);
      case TValueType::vaDate: return QString::number(FReader.ReadDate(), 'g', 15);
      // An unhandled kind must still be consumed, or the next property name would be read from the
      // middle of this value.
      default: FReader.SkipValue(); return QStringLiteral("?");
    }
  }

  TZVDumpWriter& FWriter;
  TBinaryReader& FReader;
};

}  // namespace

// The indent is fixed when the line is added: at level 2 the text gets four leading spaces.
void TZVDumpWriter::Line(const QString& aText) { FLines.append(QString(2 * FLevel, u' ') + aText); }

void TZVDumpWriter::Open(const QString& aHeading) {
  Line(aHeading);
  ++FLevel;
}

void TZVDumpWriter::Close() {
  VLX_ASSERT(FLevel > 0);
  // A surplus Close leaves the level at 0, so the indent width cannot become negative.
  if (FLevel > 0) --FLevel;
}

void TZVDumpWriter::Streamable(const vlx::componentstream::TStreamable& aObject) {
  vlx::rtl::TBytesStream stream;
  vlx::componentstream::TWriter writer(stream);
  writer.WriteProperties(aObject);
  // Properties stops at this end byte, so it has to follow the properties here.
  writer.WriteListEnd();
  // Writing left the position at the end of the buffer, while the reader must start at the first
  // byte.
  stream.SetPosition(0);
  TBinaryReader reader(stream);
  TValueDumper(*this, reader).Properties();
}

void TZVDumpWriter::Collection(const QString& aHeading, const vlx::componentstream::TStreamCollection& aCollection) {
  Open(QStringLiteral("%1: %2").arg(aHeading).arg(aCollection.ItemCount()));
  for (int i = 0; i < aCollection.ItemCount(); ++i) {
    const auto& item = aCollection.ItemAt(i);
    Open(QStringLiteral("[%1] %2").arg(i).arg(item.StreamClass().Name()));
    Streamable(item);
    Close();
  }
  Close();
}

QString TZVDumpWriter::Quoted(const QString& aText) {
  QString result = QStringLiteral("\"");
  for (const QChar c : aText) {
    switch (c.unicode()) {
      case u'\\': result += QStringLiteral("\\\\"); break;
      case u'"': result += QStringLiteral("\\\""); break;
      case u'\r': result += QStringLiteral("\\r"); break;
      case u'\n': result += QStringLiteral("\\n"); break;
      case u'\t': result += QStringLiteral("\\t"); break;
      default:
        if (c.unicode() < 0x20) result += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else result += c;
    }
  }
  return result + u'"';
}

QString TZVDumpWriter::Text() const {
  QString result;
  for (const QString& line : FLines) result += line + u'\n';
  return result;
}

void DumpStyleSheet(TZVDumpWriter& aWriter, const TZVStyle& aStyle) {
  aWriter.Open(QStringLiteral("style sheet"));
  for (const TZVStyleSetting& setting : StyleSheetSettings()) {
    const int value = setting.Get(aStyle);
    if (value == setting.Default) continue;
    // Settings are held as integers. For one marked Boolean, a value other than zero prints as
    // True.
    aWriter.Property(setting.Name(), setting.Boolean ? (value ? QStringLiteral("True") : QStringLiteral("False"))
                                                     : QString::number(value));
  }
  aWriter.Collection(QStringLiteral("text styles"), aStyle.TextStyles());
  aWriter.Collection(QStringLiteral("paragraph styles"), aStyle.ParaStyles());
  aWriter.Collection(QStringLiteral("list styles"), aStyle.ListStyles());
  aWriter.Collection(QStringLiteral("style templates"), aStyle.StyleTemplates());
  aWriter.Close();
}

QByteArray StyleSheetBytes(const TZVStyle& aStyle) {
  vlx::rtl::TBytesStream stream;
  // Numbers go in with the machine's own byte order, so the bytes suit comparison between machines
  // of the same order.
  const auto number = [&stream](std::int32_t aValue) { stream.Write(&aValue, sizeof aValue); };
  // Settings are written even at their defaults and without names, so a value is identified by its
  // position alone.
  for (const TZVStyleSetting& setting : StyleSheetSettings()) number(setting.Get(aStyle));
  const auto bytes = [&](const QByteArray& aBytes) {
    // The length in front keeps neighbours apart: without it "ab" followed by "c" would equal "a"
    // followed by "bc".
    number(std::int32_t(aBytes.size()));
    stream.Write(aBytes.constData(), aBytes.size());
  };
  const auto collection = [&](const vlx::componentstream::TStreamCollection& aCollection) {
    number(aCollection.ItemCount());
    for (int i = 0; i < aCollection.ItemCount(); ++i) {
      const auto& item = aCollection.ItemAt(i);
      bytes(item.StreamClass().Name().toUtf8());
      // Each item streamed on its own, as the dump streams it.
      vlx::rtl::TBytesStream properties;
      vlx::componentstream::TWriter writer(properties);
      writer.WriteProperties(item);
      writer.WriteListEnd();
      bytes(properties.Bytes());
    }
  };
  collection(aStyle.TextStyles());
  collection(aStyle.ParaStyles());
  collection(aStyle.ListStyles());
  collection(aStyle.StyleTemplates());
  return stream.Bytes();
}

QString ModelDumpText(const TZVStyle& aStyle, const IZVDumpable* aDocument) {
  TZVDumpWriter writer;
  DumpStyleSheet(writer, aStyle);
  // The sheet's block is closed by now, so the document starts at indent level 0.
  if (aDocument) aDocument->DumpTo(writer);
  return writer.Text();
}

}  // namespace vlx::model
