// The benchmark documents of the format benchmarks (ZVF, RTF, DOCX, HTML): one generator, so every
// format is measured on the same content, and the same content as a pandoc JSON document for the
// peer.
//
// A document has Paragraphs paragraphs in three text styles (plain, bold, italic runs), a bulleted
// list of ListLength items every ListEvery paragraphs, a picture named "pic-<n>" every PictureEvery
// paragraphs (by name: no picture bodies), and a Rows x Columns table every TableEvery paragraphs
// when a table maker is given (the table item belongs to the model layer that builds it).
#pragma once

#include <QByteArray>
#include <functional>

namespace vlx::model {
class TCustomZVData;
class TZVStyle;
}  // namespace vlx::model

namespace vlx::bench {

struct TBenchDocOptions {
  int Paragraphs = 10000;
  int ListEvery = 100;
  int ListLength = 5;
  int PictureEvery = 50;
  int TableEvery = 500;
  int Rows = 10;
  int Columns = 10;
};

// Adds a Rows x Columns table with one short text per cell at the end of the document.
using TBenchTableMaker = std::function<void(vlx::model::TCustomZVData&, int aRows, int aColumns, int aSeed)>;

// Text styles 1 (bold) and 2 (italic) and one bulleted list style on top of the defaults.
void BuildBenchStyles(vlx::model::TZVStyle& aStyle);
void BuildBenchDocument(vlx::model::TCustomZVData& aData, const TBenchDocOptions& aOptions,
                        const TBenchTableMaker& aTableMaker = {});
// The same content for pandoc ("-f json"); tables are included when aWithTables.
QByteArray BenchDocumentPandocJson(const TBenchDocOptions& aOptions, bool aWithTables);
// A small body as the generators insert them: a heading, two paragraphs and a picture.
void BuildSmallBody(vlx::model::TCustomZVData& aData, int aSeed);

}  // namespace vlx::bench
