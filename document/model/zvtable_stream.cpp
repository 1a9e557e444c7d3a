// The table's component stream: "TZVTableSW" with the table under "T", the cells list "C" of "TD"
// objects (each cell under "c", its content as a sized ZVF sub-document in "Data"), the three row
// lists, background pictures, and the layout block; also the text dump of a table.
//
// Reading is bounded: the grid is checked against the read limits and the bytes left before it is
// built, cells are made only for the entries the stream holds, nested tables count one level of
// document nesting each, and on any failure the grid is left whole (every position covered).
#include <QtEndian>
#include <algorithm>

#include "document/model/zvroot.h"
#include "document/model/zvtable.h"
#include "platform/componentstream/classbuilder.h"
#include "platform/rtl/readlimits.h"
#include "platform/rtl/streams.h"

namespace vlx::model {

using vlx::componentstream::TClassBuilder;
using vlx::componentstream::TClassInfo;
using vlx::componentstream::TFiler;
using vlx::componentstream::TIdentMap;
using vlx::componentstream::TReader;
using vlx::componentstream::TStreamable;
using vlx::componentstream::TWriter;
using vlx::rtl::EReadError;

namespace {

// Raised for each mismatch between the stored counts, the entries in the list and the grid they
// are meant for. It is marked noreturn, so callers need no return or else after it.
[[noreturn]] void WrongEnd() { throw EReadError(QStringLiteral("Wrong end of cells list")); }

// The order of the names is part of the format: a name's position is the number that the
// properties cast to the enum, so zvtbRaised is 0 and zvtbLowered is 1. The table and its cells
// share this map.
const TIdentMap& BorderStyleIdents() {
  static const TIdentMap m =
      TIdentMap::Ordinals({"zvtbRaised", "zvtbLowered", "zvtbColor", "zvtbRaisedColor", "zvtbLoweredColor"});
  return m;
}
const TIdentMap& BackgroundStyleIdents() {
  static const TIdentMap m = TIdentMap::Ordinals({"zvbsColor", "zvbsStretched", "zvbsTiled", "zvbsCentered"});
  return m;
}
// Positions here line up with the bits of TZVTableOptions, because the Options property passes the
// raw Bits() value. Inserting a name in the middle would shift the meaning of those after it.
const TIdentMap& TableOptionIdents() {
  static const TIdentMap m = TIdentMap::Ordinals(
      {"zvtoEditing", "zvtoRowSizing", "zvtoColSizing", "zvtoRowSelect", "zvtoColSelect", "zvtoNoCellSelect",
       "zvtoRTFSaveCellPixelBestWidth", "zvtoRTFAllowAutofit", "zvtoHideGridLines", "zvtoOverlappingCorners",
       "zvtoCellBelowBorders", "zvtoIgnoreContentWidth", "zvtoIgnoreContentHeight"});
  return m;
}
const TIdentMap& PrintOptionIdents() {
  static const TIdentMap m =
      TIdentMap::Ordinals({"zvtoHalftoneBorders", "zvtoRowsSplit", "zvtoWhiteBackground", "zvtoContinue"});
  return m;
}
// Used both for the VAlign property of a cell, whose default 3 is zvcVDefault, and for the row
// lines of the dump. The RowVAlign list stores the bare number instead and accepts 0 to 3.
const TIdentMap& VAlignIdents() {
  static const TIdentMap m = TIdentMap::Ordinals({"zvcTop", "zvcMiddle", "zvcBottom", "zvcVDefault"});
  return m;
}
const TIdentMap& RotationIdents() {
  static const TIdentMap m = TIdentMap::Ordinals({"zvrotNone", "zvrot90", "zvrot180", "zvrot270"});
  return m;
}
const TIdentMap& CellOptionIdents() {
  static const TIdentMap m = TIdentMap::Ordinals({"zvtcoReverseLineOrder", "zvtcoUseVerticalFonts"});
  return m;
}

// The depth of tables being read inside one another (cells holding tables).
thread_local int gTableLoadDepth = 0;

// "BackgroundImg": a 4-byte length, the class name's low bytes, the picture with a 4-byte size.
void WriteBackgroundImg(vlx::rtl::TStream& aStream, TZVGraphicHolder& aHolder) {
  // A holder without a graphic class gives an empty name, stored as length 0. The block keeps its
  // layout and the reader then has to go by the picture's content.
  const QString name = aHolder.GraphicClass() ? aHolder.GraphicClass()->Name() : QString();
  QByteArray bytes(name.size(), '\0');
  // Only the low byte of each character is kept, one byte per character. The reader turns the
  // bytes back with fromLatin1, so names within Latin-1 survive the round trip.
  for (qsizetype i = 0; i < name.size(); ++i) bytes[i] = static_cast<char>(name[i].unicode() & 0xFF);
  const std::int32_t len = qToLittleEndian(static_cast<std::int32_t>(bytes.size()));
  aStream.WriteBuffer(&len, 4);
  aStream.WriteBuffer(bytes.constData(), bytes.size());
  aHolder.SaveToStream(aStream, true);
}

// Reads a little-endian length and checks it against the bytes left after the length itself,
// before a caller allocates or reads by it. With fewer than 4 bytes left it throws without moving
// the stream.
std::int32_t ReadLength(vlx::rtl::TStream& aStream, const QString& aWhat) {
  std::int32_t len = 0;
  if (aStream.Remaining() < 4) throw EReadError(QStringLiteral("Stream read error"));
  aStream.ReadBuffer(&len, 4);
  len = qFromLittleEndian(len);
  vlx::rtl::CheckStoredCount(len, 1, aStream.Remaining(), aWhat);
  return len;
}

// The picture or nullptr; classes only from the graphic handler's registry, else by content.
std::unique_ptr<TZVGraphic> ReadBackgroundImg(vlx::rtl::TStream& aStream, TCustomZVData* aData) {
  // Both blocks are taken out of the stream before the class is looked at. The stream therefore
  // stands behind the picture whether or not the picture can be used.
  const QByteArray nameBytes = aStream.ReadBytes(ReadLength(aStream, QStringLiteral("class name bytes")));
  const QByteArray data = aStream.ReadBytes(ReadLength(aStream, QStringLiteral("picture bytes")));
  const TZVDataRootProperties* props = aData ? aData->RootProperties() : nullptr;
  // Without data or root properties the option counts as off, so the stored class name is tried
  // first.
  const bool ignoreClasses = props && props->ZVFOptions.Contains(TZVFOption::zvfoIgnoreGraphicClasses);
  TZVGraphicHandler& handler = GlobalGraphicHandler();
  std::unique_ptr<TZVGraphic> g;
  if (!ignoreClasses)
    if (const TZVGraphicClass* cls = handler.GetGraphicClass(QString::fromLatin1(nameBytes))) {
      g = TZVGraphicHandler::CreateGraphic(cls);
      // A picture that does not load as the named class is dropped, which leaves g null and lets
      // the content check below have a second try.
      if (g && !g->LoadFromBytes(data)) g.reset();
    }
  if (!g) {
    g = handler.CreateGraphicByType(TZVGraphicHandler::GetDataGraphicType(data));
    // Failure here is not an error: the function returns nullptr and the rest of the table goes on
    // loading without this picture.
    if (g && !g->LoadFromBytes(data)) g.reset();
  }
  return g;
}

// The published properties of a table, for the stream and the dump.
class TTableProps : public TStreamable {
 public:
  // Has to be set before the object is streamed or dumped, as the accessors use it unchecked. It
  // is not owned.
  TZVTableItemInfo* T = nullptr;
  // May be null, as in a dump; pictures then count as wanted.
  TZVTableStreamSaveInfo* Info = nullptr;
  bool ForDump = false;

  static const TClassInfo& Info_();
  const TClassInfo& StreamClass() const override { return Info_(); }
  void DefineProperties(TFiler& aFiler) override {
    // A dump shows the plain properties only. The binary picture is left out here, and
    // DumpProperties prints its class and size instead.
    if (ForDump) return;
    // The write callback dereferences Background() without a check, which is valid only because
    // this condition already demands a background image.
    const bool write = T->HasBackgroundImage() && (!Info || Info->SavePictures);
    aFiler.DefineBinaryProperty(
        QStringLiteral("BackgroundImg"),
        [this](vlx::rtl::TStream& s) { T->SetBackgroundImage(ReadBackgroundImg(s, T->MainZVData()).get()); },
        [this](vlx::rtl::TStream& s) { WriteBackgroundImg(s, T->Background()->Holder); }, write);
  }
};

const TClassInfo& TTableProps::Info_() {
  // The stream carries the name of the table item, not of this adapter class, so the adapter can
  // be renamed without changing the format.
  static TClassInfo info(QStringLiteral("TZVTableItemInfo"));
  // The static flag makes the builder run once, at the first call. It must follow info in the
  // function, since the builder fills that object.
  static const bool built = [] {
    using P = TTableProps;
    TClassBuilder<P> b(info);
    // Reading a color goes through GetColor, but loading stores straight into FColors. The enum
    // value is the array index, so its order must fit that array.
    auto color = [&b](TZVTableColorProperty c) {
      b.Mapped(
          TableColorPropertyName(c), vlx::componentstream::ColorIdents(), [c](const P& o) { return o.T->GetColor(c); },
          [c](P& o, std::int64_t v) { o.T->FColors[static_cast<int>(c)] = static_cast<TColor>(v); },
          GetDefaultColorValue(c));
    };
    using C = TZVTableColorProperty;
    for (C c : {C::zvtcColor, C::zvtcBorderColor, C::zvtcBorderLightColor, C::zvtcCellBorderColor,
                C::zvtcCellBorderLightColor, C::zvtcVRuleColor, C::zvtcHRuleColor, C::zvtcHeadingRowColor,
                C::zvtcLastRowColor, C::zvtcOddRowsColor, C::zvtcEvenRowsColor, C::zvtcFirstColumnColor,
                C::zvtcLastColumnColor, C::zvtcOddColumnsColor, C::zvtcEvenColumnsColor, C::zvtcCellOverrideColor})
      color(c);
    // aIndex is the slot in FIntegerProperties and does not follow the order of the calls below:
    // HeadingRowCount uses slot 2, while RowBandSize and ColBandSize use 0 and 1.
    auto integer = [&b](const char* aName, int aIndex, std::int64_t aDefault) {
      b.Integer(
          QString::fromLatin1(aName), [aIndex](const P& o) { return o.T->FIntegerProperties[aIndex]; },
          [aIndex](P& o, std::int64_t v) { o.T->FIntegerProperties[aIndex] = static_cast<std::int32_t>(v); }, aDefault);
    };
    integer("HeadingRowCount", 2, 0);
    integer("RowBandSize", 0, 1);
    integer("ColBandSize", 1, 1);
    b.Integer(
        QStringLiteral("Opacity"), [](const P& o) { return o.T->FOpacity; },
        [](P& o, std::int64_t v) { o.T->FOpacity = static_cast<TZVOpacity>(v); }, 100000);
    // Loading uses the direct setter, which makes the background object only when the style needs
    // one.
    b.Enum(
        QStringLiteral("BackgroundStyle"), BackgroundStyleIdents(),
        [](const P& o) { return static_cast<int>(o.T->BackgroundStyle()); },
        [](P& o, std::int64_t v) { o.T->SetBackgroundStyleDirect(static_cast<TZVItemBackgroundStyle>(v)); }, 0);
    b.Set(
        QStringLiteral("Options"), TableOptionIdents(), [](const P& o) { return o.T->FOptions.Bits(); },
        [](P& o, std::int64_t v) { o.T->FOptions = TZVTableOptions::FromBits(static_cast<std::uint64_t>(v)); },
        static_cast<std::int64_t>(TZVTableItemInfo::DefaultOptions().Bits()));
    b.Set(
        QStringLiteral("PrintOptions"), PrintOptionIdents(), [](const P& o) { return o.T->FPrintOptions.Bits(); },
        [](P& o, std::int64_t v) {
          o.T->FPrintOptions = TZVTablePrintOptions::FromBits(static_cast<std::uint64_t>(v));
        },
        static_cast<std::int64_t>(TZVTableItemInfo::DefaultPrintOptions().Bits()));
    b.Integer(
        QStringLiteral("BestWidth"), [](const P& o) { return o.T->FBestWidth; },
        [](P& o, std::int64_t v) { o.T->FBestWidth = static_cast<TZVHTMLLength>(v); }, 0);
    b.String(
        QStringLiteral("TextRowSeparator"), [](const P& o) { return o.T->FTextRowSeparator; },
        [](P& o, const QString& v) { o.T->FTextRowSeparator = v; }, QString());
    b.String(
        QStringLiteral("TextColSeparator"), [](const P& o) { return o.T->FTextColSeparator; },
        [](P& o, const QString& v) { o.T->FTextColSeparator = v; }, QString());
    // Takes a pointer to member, so one pair of accessors serves all the plain length fields.
    // Values go directly into the field with no layout update; the loading methods call
    // GridChanged when they are done.
    auto length = [&b](const char* aName, TZVStyleLength TZVTableItemInfo::*aField, std::int64_t aDefault) {
      b.Integer(
          QString::fromLatin1(aName), [aField](const P& o) { return o.T->*aField; },
          [aField](P& o, std::int64_t v) { o.T->*aField = static_cast<TZVStyleLength>(v); }, aDefault);
    };
    length("BorderWidth", &TZVTableItemInfo::FBorderWidth, 0);
    b.Enum(
        QStringLiteral("BorderStyle"), BorderStyleIdents(),
        [](const P& o) { return static_cast<int>(o.T->FBorderStyle); },
        [](P& o, std::int64_t v) { o.T->FBorderStyle = static_cast<TZVTableBorderStyle>(v); }, 0);
    length("BorderVSpacing", &TZVTableItemInfo::FBorderVSpacing, 2);
    length("BorderHSpacing", &TZVTableItemInfo::FBorderHSpacing, 2);
    // With all four sides visible the getter gives nullptr and there is nothing to save. The
    // second accessor, used for loading, always gives the real object so that there is somewhere
    // to read into.
    b.Object(
        QStringLiteral("VisibleBorders"),
        [](const P& o) -> const TStreamable* {
          return o.T->VisibleBorders().IsAllEqual(true) ? nullptr : &o.T->VisibleBorders();
        },
        [](P& o) -> TStreamable* { return &o.T->VisibleBorders(); });
    // Three properties share two fields. Padding 3 and 3 stores only CellPadding; 3 and 5 stores
    // CellHPadding and CellVPadding; 3 and 1 stores CellHPadding alone, as 1 is the default; 1 and
    // 1 stores none of them.
    length("CellHPadding", &TZVTableItemInfo::FCellHPadding, 1);
    b.Stored([](const P& o) { return o.T->FCellHPadding != o.T->FCellVPadding && o.T->FCellHPadding != 1; });
    length("CellVPadding", &TZVTableItemInfo::FCellVPadding, 1);
    b.Stored([](const P& o) { return o.T->FCellHPadding != o.T->FCellVPadding && o.T->FCellVPadding != 1; });
    // The setter writes both fields, so a stream that holds this property needs neither of the two
    // above. The Stored conditions keep CellPadding and the separate values from being saved
    // together.
    b.Integer(
        QStringLiteral("CellPadding"), [](const P& o) { return o.T->CellPadding(); },
        [](P& o, std::int64_t v) { o.T->FCellHPadding = o.T->FCellVPadding = static_cast<TZVStyleLength>(v); }, 1);
    b.Stored([](const P& o) { return o.T->FCellHPadding == o.T->FCellVPadding && o.T->FCellHPadding != 1; });
    // The default is 1, zvtbLowered, unlike the table's own border, whose default is 0,
    // zvtbRaised.
    b.Enum(
        QStringLiteral("CellBorderStyle"), BorderStyleIdents(),
        [](const P& o) { return static_cast<int>(o.T->FCellBorderStyle); },
        [](P& o, std::int64_t v) { o.T->FCellBorderStyle = static_cast<TZVTableBorderStyle>(v); }, 1);
    length("CellBorderWidth", &TZVTableItemInfo::FCellBorderWidth, 0);
    length("CellVSpacing", &TZVTableItemInfo::FCellVSpacing, 2);
    length("CellHSpacing", &TZVTableItemInfo::FCellHSpacing, 2);
    length("VRuleWidth", &TZVTableItemInfo::FVRuleWidth, 0);
    length("HRuleWidth", &TZVTableItemInfo::FHRuleWidth, 0);
    b.Boolean(
        QStringLiteral("VOutermostRule"), [](const P& o) { return o.T->FVOutermostRule; },
        [](P& o, bool v) { o.T->FVOutermostRule = v; }, false);
    b.Boolean(
        QStringLiteral("HOutermostRule"), [](const P& o) { return o.T->FHOutermostRule; },
        [](P& o, bool v) { o.T->FHOutermostRule = v; }, false);
    return true;
  }();
  (void)built;
  return info;
}

// The published properties of a cell, its "Data" and its "BackgroundImg".
class TCellProps : public TStreamable {
 public:
  // Points at the cell being handled and is changed from cell to cell, because one TTD object
  // serves the whole list. It must be set before each read or write.
  TZVTableCellData* C = nullptr;
  TZVTableStreamSaveInfo* Info = nullptr;
  bool ForDump = false;

  static const TClassInfo& Info_();
  const TClassInfo& StreamClass() const override { return Info_(); }
  void DefineProperties(TFiler& aFiler) override {
    if (ForDump) return;
    // SkipContent is set by WriteCell for cells outside the selection. It holds back the document
    // and the picture, while the published properties are still saved.
    const bool content = !C->SkipContent;
    aFiler.DefineBinaryProperty(
        QStringLiteral("Data"), [this](vlx::rtl::TStream& s) { LoadZVFWithSizeFromStream(*C, s); },
        [this](vlx::rtl::TStream& s) {
          // When a page part supplied a printable copy of this cell, the page it shows is saved in
          // place of the whole document. Both branches write a 4-byte size first, so a reader need
          // not tell them apart.
          if (Info && Info->Part && Info->CellPtblZVData) SavePrintedPage(s);
          else SaveZVFWithSizeToStream(*C->GetZVData(), s);
        },
        content && C->GetZVData() && static_cast<TZVTableCellData*>(C)->HasData(true));
    aFiler.DefineBinaryProperty(
        QStringLiteral("BackgroundImg"),
        [this](vlx::rtl::TStream& s) {
          // The table is reached through the cell and may be absent, in which case
          // ReadBackgroundImg runs without root options. The picture belongs to a temporary, so
          // the pointer handed over is valid only during this statement.
          TZVTableItemInfo* t = C->GetTable();
          C->SetBackgroundImage(ReadBackgroundImg(s, t ? t->MainZVData() : nullptr).get());
        },
        [this](vlx::rtl::TStream& s) { WriteBackgroundImg(s, *C->BackgroundImageGraphicHolder()); },
        content && C->HasBackgroundImage() && (!Info || Info->SavePictures));
  }

 private:
  // The page of the cell's printable copy that a page part shows, as a sized block.
  void SavePrintedPage(vlx::rtl::TStream& aStream) {
    // The size is not known in advance, so a zero holds its place and is overwritten later. With
    // start 100 and a page of 250 bytes, end is 354 and the length is 354 - 100 - 4 = 250.
    const std::int64_t start = aStream.Position();
    const std::int32_t zero = 0;
    aStream.WriteBuffer(&zero, 4);
    // For a CellPage of 0 or less no page is written and the block keeps length 0.
    if (Info->CellPage > 0) Info->CellPtblZVData->SavePageToStream(aStream, Info->CellPage);
    const std::int64_t end = aStream.Position();
    const std::int32_t len = qToLittleEndian(static_cast<std::int32_t>(end - start - 4));
    aStream.SetPosition(start);
    aStream.WriteBuffer(&len, 4);
    // Back to the end, or the next property would be written over the page just saved.
    aStream.SetPosition(end);
  }
};

const TClassInfo& TCellProps::Info_() {
  static TClassInfo info(QStringLiteral("TZVTableCellData"));
  static const bool built = [] {
    using P = TCellProps;
    TClassBuilder<P> b(info);
    // All cell colors default to clNone, whereas each table color gets its own default from
    // GetDefaultColorValue.
    auto color = [&b](const char* aName, TColor TZVTableCellData::*aField) {
      b.Mapped(
          QString::fromLatin1(aName), vlx::componentstream::ColorIdents(),
          [aField](const P& o) { return o.C->*aField; },
          [aField](P& o, std::int64_t v) { o.C->*aField = static_cast<TColor>(v); }, clNone);
    };
    color("Color", &TZVTableCellData::Color);
    b.Integer(
        QStringLiteral("Opacity"), [](const P& o) { return o.C->Opacity; },
        [](P& o, std::int64_t v) { o.C->Opacity = static_cast<TZVOpacity>(v); }, 100000);
    color("BorderColor", &TZVTableCellData::BorderColor);
    color("BorderLightColor", &TZVTableCellData::BorderLightColor);
    b.Integer(
        QStringLiteral("BestWidth"), [](const P& o) { return o.C->BestWidth; },
        [](P& o, std::int64_t v) { o.C->BestWidth = static_cast<TZVHTMLLength>(v); }, 0);
    b.Integer(
        QStringLiteral("BestHeight"), [](const P& o) { return o.C->BestHeight; },
        [](P& o, std::int64_t v) { o.C->BestHeight = static_cast<TZVStyleLength>(v); }, 0);
    // Works as for the table: nothing is handed out for saving when all sides are visible, but
    // loading always gets the object.
    b.Object(
        QStringLiteral("VisibleBorders"),
        [](const P& o) -> const TStreamable* {
          return o.C->VisibleBorders().IsAllEqual(true) ? nullptr : &o.C->VisibleBorders();
        },
        [](P& o) -> TStreamable* { return &o.C->VisibleBorders(); });
    b.Enum(
        QStringLiteral("VAlign"), VAlignIdents(), [](const P& o) { return static_cast<int>(o.C->VAlign); },
        [](P& o, std::int64_t v) { o.C->VAlign = static_cast<TZVCellVAlign>(v); }, 3);
    b.Enum(
        QStringLiteral("BackgroundStyle"), BackgroundStyleIdents(),
        [](const P& o) { return static_cast<int>(o.C->BackgroundStyle()); },
        [](P& o, std::int64_t v) { o.C->SetBackgroundStyle(static_cast<TZVItemBackgroundStyle>(v)); }, 0);
    b.String(
        QStringLiteral("BackgroundImageFileName"), [](const P& o) { return o.C->BackgroundImageFileName; },
        [](P& o, const QString& v) { o.C->BackgroundImageFileName = v; }, QString());
    b.String(
        QStringLiteral("Hint"), [](const P& o) { return o.C->Hint; }, [](P& o, const QString& v) { o.C->Hint = v; },
        QString());
    b.Enum(
        QStringLiteral("Rotation"), RotationIdents(), [](const P& o) { return static_cast<int>(o.C->Rotation); },
        [](P& o, std::int64_t v) { o.C->Rotation = static_cast<TZVDocRotation>(v); }, 0);
    b.String(
        QStringLiteral("Tag"), [](const P& o) { return o.C->Tag; }, [](P& o, const QString& v) { o.C->Tag = v; },
        QString());
    b.Set(
        QStringLiteral("Options"), CellOptionIdents(), [](const P& o) { return o.C->Options.Bits(); },
        [](P& o, std::int64_t v) { o.C->Options = TZVTableCellOptions::FromBits(static_cast<std::uint64_t>(v)); }, 0);
    return true;
  }();
  (void)built;
  return info;
}

// One cell being written or read.
class TTD : public TStreamable {
 public:
  // Held by value and exposed as "c". Its cell pointer is exchanged for each entry, so no adapter
  // is made per cell.
  TCellProps Props;
  static const TClassInfo& Info_() {
    static TClassInfo info(QStringLiteral("TD"));
    static const bool built = [] {
      TClassBuilder<TTD>(info).Object(
          QStringLiteral("c"), [](const TTD& o) -> const TStreamable* { return &o.Props; },
          [](TTD& o) -> TStreamable* { return &o.Props; });
      return true;
    }();
    (void)built;
    return info;
  }
  const TClassInfo& StreamClass() const override { return Info_(); }
};

// The table's wrapper: "T", then "C" and the row lists.
class TTableSW : public TStreamable {
 public:
  TTableSW(TZVTableItemInfo& aTable, TZVTableStreamSaveInfo& aInfo) : FTable(aTable), FInfo(aInfo) {
    // The table and cell adapters share one info object with this class. What WriteCell puts into
    // it for a single cell is what TCellProps sees while that cell is written.
    FProps.T = &aTable;
    FProps.Info = &aInfo;
    FTD.Props.Info = &aInfo;
  }
  static const TClassInfo& Info_() {
    static TClassInfo info(QStringLiteral("TZVTableSW"));
    static const bool built = [] {
      TClassBuilder<TTableSW>(info).Object(
          QStringLiteral("T"), [](const TTableSW& o) -> const TStreamable* { return &o.FProps; },
          [](TTableSW& o) -> TStreamable* { return &o.FProps; });
      return true;
    }();
    (void)built;
    return info;
  }
  const TClassInfo& StreamClass() const override { return Info_(); }

  void DefineProperties(TFiler& aFiler) override {
    // "C" is declared first and always written, even for an empty table. Reading it sets
    // FInfo.RowCount, which the row lists below need to know how many entries they hold.
    aFiler.DefineProperty(
        QStringLiteral("C"), [this](TReader& r) { ReadCells(r); }, [this](TWriter& w) { WriteCells(w); }, true);
    // The row numbers collected here serve both the checks below and the write callbacks, so the
    // lists keep the same row order as the cells: heading rows first, then the part.
    WrittenRows();
    // A row list is saved only if at least one written row differs from the default: top
    // alignment, no page break, not kept together. It then holds a value for every written row,
    // since entries are matched by position.
    bool va = false, pb = false, kt = false;
    for (int r : FRowsWritten) {
      const TZVTableRow* row = FTable.Rows().Get(r);
      va = va || row->VAlign != TZVCellVAlign::zvcTop;
      pb = pb || row->PageBreakBefore;
      kt = kt || row->KeepTogether;
    }
    aFiler.DefineProperty(
        QStringLiteral("RowVAlign"),
        [this](TReader& r) {
          ReadRowList(r, [](TReader& rd, TZVTableRow& row) {
            const std::int32_t v = rd.ReadInteger();
            // The value is checked before the cast because the list stores a bare number; 3 is the
            // last position in VAlignIdents.
            if (v < 0 || v > 3) throw EReadError(QStringLiteral("Invalid property value"));
            row.VAlign = static_cast<TZVCellVAlign>(v);
          });
        },
        [this](TWriter& w) {
          w.WriteListBegin();
          for (int r : FRowsWritten) w.WriteInteger(static_cast<int>(FTable.Rows().Get(r)->VAlign));
          w.WriteListEnd();
        },
        va);
    aFiler.DefineProperty(
        QStringLiteral("RowPageBreakBefore"),
        [this](TReader& r) {
          ReadRowList(r, [](TReader& rd, TZVTableRow& row) { row.PageBreakBefore = rd.ReadBoolean(); });
        },
        [this](TWriter& w) {
          w.WriteListBegin();
          for (int r : FRowsWritten) w.WriteBoolean(FTable.Rows().Get(r)->PageBreakBefore);
          w.WriteListEnd();
        },
        pb);
    aFiler.DefineProperty(
        QStringLiteral("RowKeepTogether"),
        [this](TReader& r) {
          ReadRowList(r, [](TReader& rd, TZVTableRow& row) { row.KeepTogether = rd.ReadBoolean(); });
        },
        [this](TWriter& w) {
          w.WriteListBegin();
          for (int r : FRowsWritten) w.WriteBoolean(FTable.Rows().Get(r)->KeepTogether);
          w.WriteListEnd();
        },
        kt);
  }

 private:
  int HeadingRows() const {
    // Limited by TopRow so that no row is saved twice. With 3 heading rows and a part starting at
    // row 2, rows 0 and 1 are added as headings and row 2 comes with the part.
    return FInfo.SaveHeadingRows ? std::min(FTable.GetRealHeadingRowCount(), FInfo.TopRow) : 0;
  }

  void WrittenRows() {
    FRowsWritten.clear();
    // In this mode heading rows are not added, and the range is cut to the rows the table has,
    // because the info may describe rows that do not exist yet.
    if (FInfo.NoReset || FReading) {
      for (int r = FInfo.TopRow; r < FInfo.TopRow + FInfo.RowCount && r < FTable.RowCount(); ++r)
        FRowsWritten.push_back(r);
      return;
    }
    for (int r = 0; r < HeadingRows(); ++r) FRowsWritten.push_back(r);
    for (int r = FInfo.TopRow; r < FInfo.TopRow + FInfo.RowCount; ++r) FRowsWritten.push_back(r);
  }

  // aRow, aCol: the cell's main position; aFirstOfPart: written at a page part's first row.
  void WriteCell(TWriter& aWriter, TZVTableCellData* aCell, int aRow, int aCol, int aColSpan, int aRowSpan,
                 bool aHeading = false, bool aFirstOfPart = false) {
    aWriter.WriteInteger(aColSpan);
    aWriter.WriteInteger(aRowSpan);
    // Only a cell in the first row of a page part can begin in the middle of its document, so only
    // there is the part asked for the page; other cells start at page 1.
    FInfo.CellPage = aFirstOfPart && FInfo.Part ? FInfo.Part->TopCutPage(aCol) : 1;
    FInfo.CellPtblZVData = FInfo.Part && !aHeading && FInfo.Part->CellCopy ? FInfo.Part->CellCopy(aRow, aCol) : nullptr;
    // An unselected cell is still written with its spans and properties. Leaving it out would
    // shift the entries after it, as the reader assigns them to positions purely by order.
    const bool skip = FInfo.SelectionOnly && !FTable.IsCellSelected(aRow, aCol);
    aCell->SkipContent = skip;
    FTD.Props.C = aCell;
    // Runs on success and on failure alike. A SkipContent left set would make a later save drop
    // the cell's content, and a stale CellPtblZVData would be used for another cell.
    auto done = [&] {
      aCell->SkipContent = false;
      FInfo.CellPage = 1;
      FInfo.CellPtblZVData = nullptr;
    };
    try {
      aWriter.WriteComponent(FTD);
    } catch (...) {
      done();
      throw;
    }
    done();
  }

  void WriteCells(TWriter& aWriter) {
    const int h = HeadingRows();
    // Heading rows are counted in, so for a reader they are simply the first rows of the stored
    // table.
    const int n = h + FInfo.RowCount;
    aWriter.WriteInteger(n);
    // With no rows the count is all there is: no column count and no list. ReadCells stops at the
    // same point.
    if (n <= 0) return;
    aWriter.WriteInteger(FInfo.ColCount);
    aWriter.WriteListBegin();
    FTable.StartExport();
    // The destructor calls EndExport, so the export started above also ends when writing a cell
    // throws.
    struct TEnd {
      TZVTableItemInfo& T;
      ~TEnd() { T.EndExport(); }
    } end{FTable};
    const int top = FInfo.TopRow, left = FInfo.LeftCol;
    const int bottom = top + FInfo.RowCount, right = left + FInfo.ColCount;
    // Spans are cut at the last heading row and the right edge. With h = 2, a cell at row 1 with
    // RowSpan 3 is stored as min(2, 4) - 1 = 1 row.
    for (int r = 0; r < h; ++r)
      for (int c = left; c < right; ++c)
        if (TZVTableCellData* cell = FTable.Cells(r, c))
          WriteCell(aWriter, cell, r, c, std::min(right, c + cell->ColSpan) - c, std::min(h, r + cell->RowSpan) - r,
                    true);
    // The first row serves as the measure for the others. If it took 800 bytes and 9 rows follow,
    // room for 800 * 9 * 9 / 8 = 8100 bytes is asked for, an eighth more than the plain estimate.
    const std::int64_t start = aWriter.Stream().Position();
    for (int r = top; r < bottom; ++r) {
      // The other rows take about what the first took: room for them at once, not by growing.
      if (r == top + 1) aWriter.Stream().Reserve((aWriter.Stream().Position() - start) * (bottom - r) * 9 / 8);
      for (int c = left; c < right; ++c) {
        // For a cell that starts here the main position is the current one. For a covered position
        // GetMainCell replaces mr and mc, which are then used for selection and page lookups.
        int mr = r, mc = c;
        TZVTableCellData* cell = FTable.Cells(r, c);
        if (!cell) {
          // A cell cut by the rectangle's top or left edge: once, at its first position inside.
          cell = FTable.Rows().GetMainCell(r, c, mr, mc);
          if (!cell || (mr >= top && mc >= left) || r != std::max(mr, top) || c != std::max(mc, left)) continue;
        }
        // Spans are measured from the position written, not from the cell's real start. With top =
        // 2, a cell at row 1 with RowSpan 3 is written at row 2 as min(bottom, 4) - 2 = 2 rows, if
        // the part is tall enough.
        WriteCell(aWriter, cell, mr, mc, std::min(right, mc + cell->ColSpan) - c,
                  std::min(bottom, mr + cell->RowSpan) - r, false, r == top);
      }
    }
    aWriter.WriteListEnd();
  }

  void ReadCells(TReader& aReader) {
    FReading = true;
    // The edited cell and the layout refer to the old grid, so they are dropped before its cells
    // are replaced or refilled.
    FTable.EditedRow = FTable.EditedCol = -1;
    FTable.Fmt.Clear();
    FTable.Fmt.FWidth = FTable.Fmt.FHeight = 0;
    const std::int32_t n = aReader.ReadInteger();
    // Any target other than the top left corner, or NoReset, means loading into the existing grid,
    // which is then never resized. Otherwise the grid is built anew from the stored size.
    const bool fill = FInfo.TopRow != 0 || FInfo.LeftCol != 0 || FInfo.NoReset;
    if (n < 0) WrongEnd();
    if (n == 0) {
      // A stored table without rows empties the target when it may be reset. When filling, the
      // existing cells stay as they are.
      if (!fill) FTable.Rows().Reset(0, 0);
      FInfo.RowCount = FInfo.ColCount = 0;
      return;
    }
    const std::int32_t m = aReader.ReadInteger();
    if (m < 0) WrongEnd();
    if (fill) {
      // The stored block has to fit in full; it is neither cut nor does the table grow. Filling 3
      // rows from row 4 needs at least 7 rows.
      if (FTable.ColCount() < FInfo.LeftCol + m || FTable.RowCount() < FInfo.TopRow + n) WrongEnd();
    } else {
      vlx::rtl::CheckGridSize(n, m);
      // Each cell entry takes bytes, and a merged entry covers at most so many positions.
      const std::int64_t left = aReader.Stream().Remaining();
      // At most 64 positions are allowed per byte left, so 100 bytes can announce up to 6400
      // cells. The product is taken in 64 bits, as two 32-bit counts could overflow.
      if (std::int64_t(n) * m > 64 * left)
        throw EReadError(QStringLiteral("Stored count %1 of table cells exceeds the data").arg(std::int64_t(n) * m));
    }
    // From here on the counts describe what was read. ReadRowList relies on this RowCount.
    FInfo.RowCount = n;
    FInfo.ColCount = m;
    aReader.ReadListBegin();
    if (fill) FillCells(aReader, n, m);
    else BuildCells(aReader, n, m);
    // More entries than the grid has room for is an error too, not only too few.
    if (!aReader.EndOfList()) WrongEnd();
    aReader.ReadListEnd();
  }

  void ReadOne(TReader& aReader, TZVTableCellData* aCell) {
    try {
      // Values equal to their defaults can be missing from the stream, so the cell is reset first;
      // otherwise a refilled cell would keep its old settings.
      aCell->ResetProperties();
      FTD.Props.C = aCell;
      aReader.ReadComponent(FTD);
    } catch (...) {
      // Records the failure in the shared info as well as passing the exception on.
      FInfo.LoadResult = false;
      throw;
    }
  }

  void FillCells(TReader& aReader, int n, int m) {
    for (int r = FInfo.TopRow; r < FInfo.TopRow + n; ++r)
      for (int c = FInfo.LeftCol; c < FInfo.LeftCol + m; ++c) {
        // Positions without a cell are covered by another cell's span and have no entry, so
        // nothing may be read for them.
        if (!FTable.Cells(r, c)) continue;
        if (aReader.EndOfList()) WrongEnd();
        const std::int32_t cs = aReader.ReadInteger();
        const std::int32_t rs = aReader.ReadInteger();
        // The merge comes before the content and before the next position is looked at, because
        // the check above depends on which positions still hold a cell. The cell is then fetched
        // from the grid again.
        FTable.Rows().MergeCells(r, c, cs, rs, true, true);
        ReadOne(aReader, FTable.Cells(r, c));
      }
  }

  // A new grid: cells are made for the entries read; positions a stored span covers stay empty.
  void BuildCells(TReader& aReader, int n, int m) {
    TZVTableRows& rows = FTable.Rows();
    rows.Reset(0, 0);
    // The rows start with m empty positions each and no cells. A large announced grid thus costs
    // cells only as far as entries are really read.
    for (int r = 0; r < n; ++r) rows.Add(0)->InsertEmpty(0, m);
    // Row by row, index r * m + c. A set position either has its own cell or lies under a span,
    // and gets no further entry. With a 2 x 2 span at the start of a 2 x 3 grid, three entries
    // fill all six positions.
    std::vector<bool> covered(static_cast<std::size_t>(n) * static_cast<std::size_t>(m), false);
    auto at = [&](int r, int c) { return covered[static_cast<std::size_t>(r) * static_cast<std::size_t>(m) + c]; };
    auto mark = [&](int r, int c) { covered[static_cast<std::size_t>(r) * static_cast<std::size_t>(m) + c] = true; };
    int r = 0, c = 0;
    try {
      for (r = 0; r < n; ++r)
        for (c = 0; c < m; ++c) {
          if (at(r, c)) continue;
          if (aReader.EndOfList()) WrongEnd();
          std::int32_t cs = aReader.ReadInteger();
          std::int32_t rs = aReader.ReadInteger();
          TZVTableRow* row = rows.Get(r);
          row->Put(c, std::make_unique<TZVTableCellData>(row));
          // The cell's own position is marked before its spans are checked and its content is
          // read, so a failure in either leaves it as a normal single cell.
          mark(r, c);
          // Spans reaching over the edge are shortened rather than refused. In a grid of 3 rows,
          // RowSpan 4 at row 2 becomes 1. This also keeps the index arithmetic of the marking
          // loops inside the grid.
          rs = std::min(rs, n - r);
          cs = std::min(cs, m - c);
          if (rs > 1 || cs > 1) {
            // Reached only if one span exceeds 1 and the other is zero or negative. If both are 1
            // or less, the cell is taken as a single one.
            if (rs <= 0 || cs <= 0) throw EZediVeruError(QStringLiteral("Parameters for cell merging are not correct"));
            // A span may not reach into positions already taken. If (0,1) spans two rows, an entry
            // at (1,0) with ColSpan 2 meets the covered (1,1), stays a single cell and still has
            // its content read.
            bool free = true;
            for (int k = r; k < r + rs && free; ++k)
              for (int l = c; l < c + cs && free; ++l)
                if ((k != r || l != c) && at(k, l)) free = false;
            if (free) {
              for (int k = r; k < r + rs; ++k)
                for (int l = c; l < c + cs; ++l) mark(k, l);
              row->Get(c)->RowSpan = rs;
              row->Get(c)->ColSpan = cs;
            } else {
              FTable.Beep();
            }
          }
          ReadOne(aReader, row->Get(c));
        }
    } catch (...) {
      // Keep the grid whole: every position not covered yet gets a fresh cell.
      for (int k = 0; k < n; ++k)
        for (int l = 0; l < m; ++l)
          if (!at(k, l) && !rows.Get(k)->Get(l)) rows.Get(k)->Put(l, std::make_unique<TZVTableCellData>(rows.Get(k)));
      throw;
    }
  }

  // Reads one value per row of the block "C" described, starting at TopRow, and hands each row to
  // aReadOne. A list longer or shorter than that count does not fit, as the list end is expected
  // right after the last value.
  template <class F>
  void ReadRowList(TReader& aReader, F aReadOne) {
    aReader.ReadListBegin();
    for (int i = 0; i < FInfo.RowCount; ++i) {
      const int r = FInfo.TopRow + i;
      if (r >= FTable.RowCount()) WrongEnd();
      aReadOne(aReader, *FTable.Rows().Get(r));
    }
    aReader.ReadListEnd();
  }

  TZVTableItemInfo& FTable;
  TZVTableStreamSaveInfo& FInfo;
  TTableProps FProps;
  TTD FTD;
  std::vector<int> FRowsWritten;
  bool FReading = false;
};

// Keeps one save or load of a table at a time; restores the previous info afterwards.
class TStreamScope {
 public:
  // A non-null FStreamSaveInfo is also the busy sign that SaveRectangleToStream and
  // LoadFromStreamEx test. The info is a caller's object, so the pointer must not outlive the
  // scope.
  TStreamScope(TZVTableItemInfo& aTable, TZVTableStreamSaveInfo& aInfo) : FTable(aTable), FOld(aTable.FStreamSaveInfo) {
    aTable.FStreamSaveInfo = &aInfo;
  }
  ~TStreamScope() { FTable.FStreamSaveInfo = FOld; }
  TStreamScope(const TStreamScope&) = delete;
  TStreamScope& operator=(const TStreamScope&) = delete;

 private:
  TZVTableItemInfo& FTable;
  TZVTableStreamSaveInfo* FOld;
};

// Without data or root properties there is no option to ask, and pictures are saved.
bool SavesPictures(TCustomZVData* aData) {
  const TZVDataRootProperties* p = aData ? aData->RootProperties() : nullptr;
  return !p || p->ZVFOptions.Contains(TZVFOption::zvfoSavePicturesBody);
}

}  // namespace

void SaveZVFWithSizeToStream(TCustomZVData& aData, vlx::rtl::TStream& aStream) {
  const std::int64_t start = aStream.Position();
  const std::int32_t zero = 0;
  aStream.WriteBuffer(&zero, 4);
  TZVDataRootProperties* p = aData.RootProperties();
  // The option lives in the root properties, not in the sub-document, so it is switched off only
  // while this document is written and put back on both ways out. An option that was already off
  // is left alone.
  const bool back = p && p->ZVFOptions.Contains(TZVFOption::zvfoSaveBack);
  if (back) p->ZVFOptions.Exclude(TZVFOption::zvfoSaveBack);
  try {
    aData.SaveAsZVF(aStream);
  } catch (...) {
    if (back) p->ZVFOptions.Include(TZVFOption::zvfoSaveBack);
    throw;
  }
  if (back) p->ZVFOptions.Include(TZVFOption::zvfoSaveBack);
  const std::int64_t end = aStream.Position();
  // The size leaves out its own 4 bytes, which is what ReadLength expects to find before the data.
  const std::int32_t len = qToLittleEndian(static_cast<std::int32_t>(end - start - 4));
  aStream.SetPosition(start);
  aStream.WriteBuffer(&len, 4);
  aStream.SetPosition(end);
}

void LoadZVFWithSizeFromStream(TCustomZVData& aData, vlx::rtl::TStream& aStream) {
  const std::int32_t len = ReadLength(aStream, QStringLiteral("sub-document bytes"));
  // The block gets a stream of its own, so the sub-document cannot read into the data after it,
  // and the outer stream stands behind the block however much of it is used. This happens before
  // the flags are set, so a short stream leaves the state untouched.
  vlx::rtl::TBytesStream block(aStream.ReadBytes(len));
  // Both flags must be cleared again on every way out, including an exception from Clear or
  // AppendZVF.
  aData.State.Include(TZVState::zvstLoadingAsPartOfItem).Include(TZVState::zvstLoadingAsSubDoc);
  bool ok = false;
  try {
    // AppendZVF adds to what is there, so the old content has to go first.
    aData.Clear();
    ok = aData.AppendZVF(block);
  } catch (...) {
    aData.State.Exclude(TZVState::zvstLoadingAsPartOfItem).Exclude(TZVState::zvstLoadingAsSubDoc);
    throw;
  }
  aData.State.Exclude(TZVState::zvstLoadingAsPartOfItem).Exclude(TZVState::zvstLoadingAsSubDoc);
  // Turns a false result into an exception, which is how a bad cell document ends the loading of
  // the table around it.
  if (!ok) throw EReadError(QStringLiteral("Error in reading ZVF subdocument"));
}

void TZVTableItemInfo::SetBackgroundStyleDirect(TZVItemBackgroundStyle aStyle) {
  if (!FBackground) {
    // The plain color style is what a table without a background object stands for, so no object
    // is made for it.
    if (aStyle == TZVItemBackgroundStyle::zvbsColor) return;
    FBackground = std::make_unique<TZVBackground>(RootCache());
  }
  FBackground->Style = aStyle;
  // Setting the style back may leave an object with nothing worth keeping. FBackground can
  // therefore be null after this call and must be checked again before use.
  FreeBackgroundIfEmpty();
}

void TZVTableItemInfo::WriteComponentStream(vlx::rtl::TStream& aStream, TZVTableStreamSaveInfo& aInfo) {
  // Declared first and so destroyed last: the info stays registered until the writer and the
  // wrapper are gone.
  TStreamScope scope(*this, aInfo);
  TTableSW sw(*this, aInfo);
  TWriter writer(aStream);
  writer.WriteRootComponent(sw);
}

void TZVTableItemInfo::ReadComponentStream(vlx::rtl::TStream& aStream, TZVTableStreamSaveInfo& aInfo) {
  TStreamScope scope(*this, aInfo);
  // The counter is per thread and goes up once for each table being read inside another, since
  // cell documents can hold tables. Going beyond the limit stops the read before this table is
  // touched.
  vlx::rtl::TNestingGuard depth(gTableLoadDepth, vlx::rtl::ReadLimits().MaxDocumentNesting);
  TTableSW sw(*this, aInfo);
  TReader reader(aStream);
  reader.ReadRootComponent(sw);
}

void TZVTableItemInfo::SaveRectangleToStream(vlx::rtl::TStream& aStream, int aTopRow, int aLeftCol, int aRowCount,
                                             int aColCount, bool aSelectionOnly, bool aFragmentOnly) {
  // A table that is already being saved or loaded refuses a second run, which would otherwise
  // share its state.
  if (FStreamSaveInfo) throw EZediVeruError(QStringLiteral("ZediVeru Error"));
  TZVTableStreamSaveInfo info;
  info.SavePictures = SavesPictures(MainZVData());
  // The start is clamped first because the count depends on it. In a table of 5 rows, top 3 with
  // count 10 gives 2 rows, and top 9 becomes 5 with none.
  info.TopRow = std::clamp(aTopRow, 0, RowCount());
  info.LeftCol = std::clamp(aLeftCol, 0, ColCount());
  info.RowCount = std::clamp(aRowCount, 0, RowCount() - info.TopRow);
  info.ColCount = std::clamp(aColCount, 0, ColCount() - info.LeftCol);
  info.SelectionOnly = aSelectionOnly;
  const bool fragment = aFragmentOnly;
  // The flag is only for the time of writing and is removed on failure as well.
  if (fragment) FState.Include(TZVTableState::zvtsSavingFragment);
  try {
    WriteComponentStream(aStream, info);
  } catch (...) {
    if (fragment) FState.Exclude(TZVTableState::zvtsSavingFragment);
    throw;
  }
  if (fragment) FState.Exclude(TZVTableState::zvtsSavingFragment);
}

void TZVTableItemInfo::LoadFromStreamEx(vlx::rtl::TStream& aStream, int aStartRow, int aStartCol, bool aAllowReset) {
  if (FStreamSaveInfo) throw EZediVeruError(QStringLiteral("ZediVeru Error"));
  TZVTableStreamSaveInfo info;
  // The start is passed on as given; ReadCells compares it and the stored size with the grid.
  info.TopRow = aStartRow;
  info.LeftCol = aStartCol;
  info.NoReset = !aAllowReset;
  TCustomZVData* d = MainZVData();
  // Set on the main document while the table loads and removed on both ways out.
  if (d) d->State.Include(TZVState::zvstZVFUsesUnits);
  try {
    ReadComponentStream(aStream, info);
  } catch (...) {
    if (d) d->State.Exclude(TZVState::zvstZVFUsesUnits);
    // Called after a failure too, because by then the old grid may already have been replaced in
    // part or in full.
    GridChanged();
    throw;
  }
  if (d) d->State.Exclude(TZVState::zvstZVFUsesUnits);
  GridChanged();
  // Checked last, so the flag is cleared and the grid change announced before the caller sees the
  // error.
  if (!info.LoadResult) throw EReadError(QStringLiteral("Error in reading ZVF subdocument"));
}

// --- the layout block ---

namespace {

void WriteInt(vlx::rtl::TStream& aStream, std::int32_t aValue) {
  const std::int32_t v = qToLittleEndian(aValue);
  aStream.WriteBuffer(&v, 4);
}

std::int32_t ReadInt(vlx::rtl::TStream& aStream) {
  // Checking first means a short block gives a read error rather than a half-filled number.
  if (aStream.Remaining() < 4) throw EReadError(QStringLiteral("Stream read error"));
  std::int32_t v = 0;
  aStream.ReadBuffer(&v, 4);
  return qFromLittleEndian(v);
}

}  // namespace

void TZVTableItemInfo::SaveFormattingToStream(vlx::rtl::TStream& aStream) {
  // LoadFormattingFromStream begins with the column widths, so whoever calls it must have read
  // this leading number already.
  WriteInt(aStream, -1);
  Fmt.ColWidths.SaveToStream(aStream);
  Fmt.RowHeights.SaveToStream(aStream);
  Fmt.ColStarts.SaveToStream(aStream);
  Fmt.RowStarts.SaveToStream(aStream);
  WriteInt(aStream, Fmt.FWidth);
  WriteInt(aStream, Fmt.FHeight);
  // Neither a cell count nor positions are stored. The rectangles match only by the order of
  // CellList(), so the block fits just the grid it was saved from.
  for (TZVTableCellData* cell : CellList())
    for (int v : {cell->Left, cell->Top, cell->Width, cell->Height}) WriteInt(aStream, v);
}

void TZVTableItemInfo::LoadFormattingFromStream(vlx::rtl::TStream& aStream) {
  Fmt.ColWidths.LoadFromStream(aStream);
  Fmt.RowHeights.LoadFromStream(aStream);
  Fmt.ColStarts.LoadFromStream(aStream);
  Fmt.RowStarts.LoadFromStream(aStream);
  Fmt.FWidth = ReadInt(aStream);
  Fmt.FHeight = ReadInt(aStream);
  // The cells must be loaded before this block, with the same spans as when it was saved;
  // otherwise the four numbers per cell would go to the wrong cells.
  for (TZVTableCellData* cell : CellList()) {
    cell->Left = ReadInt(aStream);
    cell->Top = ReadInt(aStream);
    cell->Width = ReadInt(aStream);
    cell->Height = ReadInt(aStream);
  }
}

// --- the text dump ---

void TZVTableItemInfo::DumpProperties(TZVDumpWriter& aWriter) const {
  TZVFullLineItemInfo::DumpProperties(aWriter);
  aWriter.Property(QStringLiteral("Grid"), QStringLiteral("%1 x %2").arg(RowCount()).arg(ColCount()));
  TTableProps props;
  // The adapter also serves loading and so needs a non-const pointer. A dump only goes through the
  // reading accessors, and ForDump keeps out the binary part.
  props.T = const_cast<TZVTableItemInfo*>(this);
  props.ForDump = true;
  aWriter.Streamable(props);
  if (!FBackgroundImageFileName.isEmpty())
    aWriter.Property(QStringLiteral("ImageFileName"), TZVDumpWriter::Quoted(FBackgroundImageFileName));
  auto picture = [&aWriter](const TZVGraphicHolder* h) {
    // The holder may be null, empty or without a class; in each of these cases the dump has no
    // picture line.
    if (h && !h->IsEmpty() && h->GraphicClass())
      aWriter.Property(QStringLiteral("BackgroundImage"),
                       QStringLiteral("%1 %2x%3").arg(h->GraphicClass()->Name()).arg(h->Width()).arg(h->Height()));
  };
  picture(FBackground ? &FBackground->Holder : nullptr);
  // Counts real cells across all rows, so covered positions do not use up a number. In a 2 x 2
  // table whose top row is merged, the first cell of row 1 is number 1 at [1,0].
  int index = 0;
  for (int r = 0; r < RowCount(); ++r) {
    const TZVTableRow* row = FRows->Get(r);
    QStringList rowProps;
    if (row->VAlign != TZVCellVAlign::zvcTop) {
      QString name;
      VAlignIdents().IntToIdent(static_cast<int>(row->VAlign), name);
      rowProps << QStringLiteral("VAlign = ") + name;
    }
    if (row->PageBreakBefore) rowProps << QStringLiteral("PageBreakBefore");
    if (row->KeepTogether) rowProps << QStringLiteral("KeepTogether");
    // Rows with default settings get no line, which keeps the dump of a plain table to its cells.
    if (!rowProps.isEmpty()) aWriter.Line(QStringLiteral("row %1: %2").arg(r).arg(rowProps.join(QStringLiteral(", "))));
    for (int c = 0; c < row->Count(); ++c) {
      TZVTableCellData* cell = row->Get(c);
      if (!cell) continue;
      QString heading = QStringLiteral("cell %1 [%2,%3]").arg(index++).arg(r).arg(c);
      if (cell->RowSpan != 1 || cell->ColSpan != 1)
        heading += QStringLiteral(" spans %1 x %2").arg(cell->RowSpan).arg(cell->ColSpan);
      aWriter.Open(heading);
      // A fresh adapter per cell, with Info left null and ForDump set, so the cell's document is
      // not written as binary data here.
      TCellProps cp;
      cp.C = cell;
      cp.ForDump = true;
      aWriter.Streamable(cp);
      picture(cell->BackgroundImageGraphicHolder());
      aWriter.Close();
    }
  }
}

}  // namespace vlx::model
