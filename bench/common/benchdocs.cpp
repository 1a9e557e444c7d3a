/*
 * Generates one synthetic document from paragraph indexes alone, either as items of the document
 * model or as pandoc's JSON tree. Both builders walk the same indexes and ask the same helpers for
 * the run texts and for the places of lists, pictures and tables, so the two stay in step; a
 * change of layout belongs in those helpers. Nothing is random, so equal options give equal
 * paragraphs. The model items refer to text styles by number, so the styles have to be built for
 * the document's style object as well.
 */
#include "bench/common/benchdocs.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include "document/model/zvdata.h"
#include "document/model/zvgraphics.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvstyle.h"
#include "document/model/zvtextstyles.h"

namespace vlx::bench {

using namespace vlx::model;

namespace {

const QStringList kWords = {QStringLiteral("lorem"),      QStringLiteral("ipsum"), QStringLiteral("dolor"),
                            QStringLiteral("sit"),        QStringLiteral("amet"),  QStringLiteral("consectetur"),
                            QStringLiteral("adipiscing"), QStringLiteral("elit"),  QStringLiteral("sed"),
                            QStringLiteral("do")};

// Steps through the ten words by 3, which shares no factor with 10, so a word returns only after
// ten picks. Seed 1 with count 3 takes indexes 7, 0 and 3: "elit lorem sit". Seeds that differ by
// 10 give the same text.
QString Words(int aSeed, int aCount) {
  QStringList words;
  for (int i = 0; i < aCount; ++i) words << kWords[(aSeed * 7 + i * 3) % kWords.size()];
  return words.join(u' ');
}

// The three runs of paragraph aIndex: plain, bold, italic.
struct TRuns {
  QString Plain, Bold, Italic;
};
TRuns RunsOf(int aIndex) {
  return {QStringLiteral("Paragraph %1: ").arg(aIndex) + Words(aIndex, 8) + u' ', Words(aIndex + 1, 3) + u' ',
          Words(aIndex + 2, 4) + u'.'};
}

// With the defaults (100 and 5) paragraphs 100 to 104, 200 to 204 and so on are list items; the
// last condition keeps 0 to 4 out. A ListEvery of 0 turns lists off before the modulo could divide
// by zero.
bool InList(const TBenchDocOptions& o, int i) {
  return o.ListEvery > 0 && i % o.ListEvery < o.ListLength && i >= o.ListEvery;
}
// The half-period offset puts pictures at 25, 75, 125 and so on for a period of 50, away from the
// default lists and tables.
bool HasPicture(const TBenchDocOptions& o, int i) {
  return o.PictureEvery > 0 && i % o.PictureEvery == o.PictureEvery / 2;
}
bool HasTable(const TBenchDocOptions& o, int i) { return o.TableEvery > 0 && i > 0 && i % o.TableEvery == 0; }

}  // namespace

// Deletes from the end until style 0 is left, so that Bold becomes 1 and Italic 2, the numbers the
// document builders pass. Adding them in another order would swap the looks of the runs.
void BuildBenchStyles(TZVStyle& aStyle) {
  TFontInfos& text = aStyle.TextStyles();
  while (text.Count() > 1) text.Delete(text.Count() - 1);
  TFontInfo& bold = text.Add();
  bold.SetStyleName(QStringLiteral("Bold"));
  bold.SetStyle({TFontStyle::fsBold});
  TFontInfo& italic = text.Add();
  italic.SetStyleName(QStringLiteral("Italic"));
  italic.SetStyle({TFontStyle::fsItalic});
  TZVListInfo& list = aStyle.ListStyles().Add();
  list.SetStyleName(QStringLiteral("Bullets"));
  list.Levels().AddItem();
}

// A table goes in ahead of its paragraph's first run, because the runs added with -1 continue the
// paragraph before them. An empty table maker leaves the tables out.
void BuildBenchDocument(TCustomZVData& aData, const TBenchDocOptions& aOptions, const TBenchTableMaker& aTableMaker) {
  for (int i = 0; i < aOptions.Paragraphs; ++i) {
    if (HasTable(aOptions, i) && aTableMaker) aTableMaker(aData, aOptions.Rows, aOptions.Columns, i);
    const TRuns runs = RunsOf(i);
    if (InList(aOptions, i)) {
      aData.AddNLW(runs.Plain, 0, 0, {}, false);
      // Must come before the bold and italic runs are added: until then the last item is this
      // paragraph's first run.
      aData.SetListMarkerInfo(aData.ItemCount() - 1, 0, 0, 1, 0, false);
    } else {
      aData.AddNLW(runs.Plain, 0, 0, {}, false);
    }
    aData.AddNLW(runs.Bold, 1, -1, {}, false);
    aData.AddNLW(runs.Italic, 2, -1, {}, false);
    if (HasPicture(aOptions, i))
      aData.AddPicture(QStringLiteral("pic-%1").arg(i), nullptr, -1, TZVVAlign::zvvaBaseline);
  }
}

namespace {

// Splitting keeps empty parts, so a trailing space survives: "a b " gives Str, Space, Str, Space.
QJsonArray Inlines(const QString& aText) {
  QJsonArray inlines;
  const QStringList words = aText.split(u' ');
  for (qsizetype i = 0; i < words.size(); ++i) {
    if (i > 0) inlines.append(QJsonObject{{"t", "Space"}});
    if (!words[i].isEmpty()) inlines.append(QJsonObject{{"t", "Str"}, {"c", words[i]}});
  }
  return inlines;
}

QJsonObject Wrap(const char* aType, const QJsonValue& aContent) { return QJsonObject{{"t", aType}, {"c", aContent}}; }

QJsonArray EmptyAttr() { return QJsonArray{QString(), QJsonArray(), QJsonArray()}; }

QJsonArray ParagraphInlines(int aIndex, bool aPicture) {
  const TRuns runs = RunsOf(aIndex);
  QJsonArray inlines = Inlines(runs.Plain);
  inlines.append(Wrap("Strong", Inlines(runs.Bold)));
  inlines.append(Wrap("Emph", Inlines(runs.Italic)));
  if (aPicture)
    inlines.append(Wrap(
        "Image", QJsonArray{EmptyAttr(), QJsonArray(), QJsonArray{QStringLiteral("pic-%1").arg(aIndex), QString()}}));
  return inlines;
}

// Cell seeds run on row by row: for seed 500 and 10 columns, row 2, column 3 gets 523.
QJsonObject Table(int aRows, int aColumns, int aSeed) {
  QJsonArray specs, rows;
  for (int c = 0; c < aColumns; ++c)
    specs.append(QJsonArray{QJsonObject{{"t", "AlignDefault"}}, QJsonObject{{"t", "ColWidthDefault"}}});
  for (int r = 0; r < aRows; ++r) {
    QJsonArray cells;
    for (int c = 0; c < aColumns; ++c)
      cells.append(QJsonArray{EmptyAttr(), QJsonObject{{"t", "AlignDefault"}}, 1, 1,
                              QJsonArray{Wrap("Plain", Inlines(Words(aSeed + r * aColumns + c, 2)))}});
    rows.append(QJsonArray{EmptyAttr(), cells});
  }
  return Wrap(
      "Table",
      QJsonArray{EmptyAttr(), QJsonArray{QJsonValue(), QJsonArray()}, specs, QJsonArray{EmptyAttr(), QJsonArray()},
                 QJsonArray{QJsonArray{EmptyAttr(), 0, QJsonArray(), rows}}, QJsonArray{EmptyAttr(), QJsonArray()}});
}

}  // namespace

QByteArray BenchDocumentPandocJson(const TBenchDocOptions& aOptions, bool aWithTables) {
  QJsonArray blocks;
  QJsonArray items;
  // Closes the pending list as one BulletList block. It has to run before any other block is
  // appended, or the list would land after it; with no items it adds nothing.
  auto flushList = [&] {
    if (items.isEmpty()) return;
    blocks.append(Wrap("BulletList", items));
    items = QJsonArray();
  };
  for (int i = 0; i < aOptions.Paragraphs; ++i) {
    if (HasTable(aOptions, i) && aWithTables) {
      flushList();
      blocks.append(Table(aOptions.Rows, aOptions.Columns, i));
    }
    const QJsonArray inlines = ParagraphInlines(i, HasPicture(aOptions, i));
    if (InList(aOptions, i)) {
      // Plain rather than Para makes pandoc treat the list as tight.
      items.append(QJsonArray{Wrap("Plain", inlines)});
    } else {
      flushList();
      blocks.append(Wrap("Para", inlines));
    }
  }
  // A document may end inside a list: with 103 paragraphs, items 100 to 102 are still pending
  // here.
  flushList();
  const QJsonObject doc{{"pandoc-api-version", QJsonArray{1, 22, 1}}, {"meta", QJsonObject()}, {"blocks", blocks}};
  return QJsonDocument(doc).toJson(QJsonDocument::Compact);
}

// Adds five items in three paragraphs, as -1 joins the italic run and the picture to the text
// before them.
void BuildSmallBody(TCustomZVData& aData, int aSeed) {
  aData.AddNLW(QStringLiteral("Topic %1").arg(aSeed), 1, 0, {}, false);
  aData.AddNLW(RunsOf(aSeed).Plain, 0, 0, {}, false);
  aData.AddNLW(RunsOf(aSeed + 1).Italic, 2, -1, {}, false);
  aData.AddNLW(RunsOf(aSeed + 2).Plain, 0, 0, {}, false);
  aData.AddPicture(QStringLiteral("pic-%1").arg(aSeed), nullptr, -1, TZVVAlign::zvvaBaseline);
}

}  // namespace vlx::bench
