/*
 * Saves a document or its selection as plain text, and turns plain text into items. The saving
 * functions all end in DoSaveTextToStreamW, which emits UTF-16; the 8-bit form collects that
 * output in memory and converts it afterwards. Loading decodes the bytes and passes the string to
 * AddTextNLW, which splits it into items and switches the document's paragraph mode on the way.
 * Errors become a false result except in LoadTextFromStream and AddTextNLW, which let them
 * through. The registered format handlers turn false back into an exception.
 */
#include "document/formats/text/textformat.h"

#include "document/formats/zvf/zvfwriter.h"
#include "document/model/zvdata.h"
#include "document/model/zvitems.h"
#include "document/model/zvnote.h"
#include "document/model/zvroot.h"
#include "document/model/zvstyle.h"
#include "document/model/zvsymbolfonts.h"
#include "document/model/zvtextstyles.h"
#include "platform/rtl/assertion.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/streams.h"

namespace vlx::formats {

using namespace vlx::model;

namespace {

// Writes the code units in the host's byte order, two bytes for each.
void WriteWide(vlx::rtl::TStream& aStream, const QString& s) {
  if (!s.isEmpty()) aStream.WriteBuffer(s.utf16(), s.size() * 2);
}

const QString kCrLf = QStringLiteral("\r\n");

bool IsSymbolFont(const QString& aFontName) {
  TZVSymbolFontKind kind;
  return GetSymbolFontKind(aFontName, kind);
}

// The text of item aItemNo between 1-based offsets (aFrom, aTo: a whole item is 1 .. length + 1).
QString ItemText(TCustomZVData& aData, int aItemNo, int aFrom, int aTo, TZVTextSavingData& aSaveData) {
  // The order of the steps matters: left-out items return first, then the default text is built,
  // then the event may replace it, and only a default text reaches the symbol font conversion.
  TCustomZVItemInfo* item = aData.GetItem(aItemNo);
  QString text;
  if (aSaveData.TextOnly && aData.IsHiddenItem(aItemNo)) return {};
  if (item->IsTextItem()) {
    const QString& all = item->ItemText;
    // The offsets are clamped to the text: for abcd, from 2 to 4 becomes mid(1, 2) and gives bc.
    // An empty or reversed range gives an empty string.
    const int from = std::max(aFrom, 1);
    const int to = std::min(aTo, static_cast<int>(all.size()) + 1);
    text = to > from ? all.mid(from - 1, to - from) : QString();
  } else {
    if (aSaveData.TextOnly && !item->GetBoolValue(TZVItemBoolProperty::zvbpAlwaysInText)) return {};
    // A non-text item is written whole or not at all. An end offset of 0 means the range stops in
    // front of it.
    if (aTo <= 0) return {};
    TZVTextItemContext context{
        .Data = aData, .ItemNo = aItemNo, .Text = item->ItemText.toUtf8(), .SavingData = &aSaveData};
    text = ItemAsText(item->StyleNo, *item, context);
  }
  // When the event handler answers true, its string is final and skips the conversion below.
  QString own;
  if (TZVDataRootEvents* events = aData.RootEvents())
    if (events->SaveItemToFile(aSaveData.Path, aData, aItemNo, TZVSaveFormat::zvsfText, own)) return own;
  if (const TZVStyle* style = aData.GetZVStyle()) {
    // An item without a valid text style number keeps its text unconverted.
    const int styleNo = item->IsTextItem() ? item->GetActualTextStyleNo(*style) : item->AssociatedTextStyleNo();
    if (styleNo >= 0 && styleNo < style->TextStyles().Count()) {
      const QString& font = style->TextStyles().Items(styleNo).FontName();
      if (IsSymbolFont(font)) text = ConvertSymbolFontText(text, aSaveData.ForANSI, font);
    }
  }
  return text;
}

// BR marks an item that begins a new line without beginning a paragraph; both cases need a line
// break in the output.
bool StartsLine(const TCustomZVItemInfo& aItem) { return !aItem.SameAsPrev() || aItem.BR(); }

}  // namespace

// Writes the items of the save range, then the endnotes of a root document by calling itself on
// each note's document. aRoot only switches progress reporting on; the calls for notes pass false,
// so they do not start a second report.
bool DoSaveTextToStreamW(TCustomZVData& aData, vlx::rtl::TStream& aStream, bool aSelectionOnly, bool aRoot,
                         TZVTextSavingData& aSaveData) {
  // Declared outside the try block so that the failure path can also close a report that was
  // started.
  bool reporting = false;
  int progress = 0;
  try {
    const TZVFSaveRange range = GetSaveRange(aData, GetZVFSaveScope(aData, aSelectionOnly));
    // Having nothing to save is a success: the stream stays untouched, without even a byte-order
    // mark.
    if (range.SelectionOwner || range.StartItemNo < 0 || range.EndItemNo < range.StartItemNo) return true;
    const int total = range.EndItemNo - range.StartItemNo + 1;
    if (aRoot) reporting = SaveProgressInit(aData, progress, total, TZVLongOperation::zvloTextWrite);
    if (aSaveData.WriteSignature) WriteWide(aStream, QString(QChar(0xFEFF)));
    if (aSelectionOnly) {
      // A selection may start in the middle of a list paragraph. Walking back to the paragraph's
      // first item finds the marker, which is written ahead of the selected text: with a marker at
      // item 3 and a selection from item 5, item 3 comes first.
      int first = range.StartItemNo;
      while (first > 0 && aData.GetItem(first)->SameAsPrev()) --first;
      if (first < range.StartItemNo && aData.GetItem(first)->StyleNo == zvsListMarker)
        WriteWide(aStream, ItemText(aData, first, 0, 1, aSaveData));
    }
    for (int i = range.StartItemNo; i <= range.EndItemNo; ++i) {
      TCustomZVItemInfo* item = aData.GetItem(i);
      // A hidden item left out of the text must not leave its line break behind, as that would
      // show as an empty line.
      if (i > range.StartItemNo && StartsLine(*item) && !(aSaveData.TextOnly && aData.IsHiddenItem(i)))
        WriteWide(aStream, kCrLf);
      // Only the first and last items can be cut by the range; those between are written whole.
      // Offsets start at 1 in text items and at 0 in others.
      const int from = i == range.StartItemNo ? range.StartOffs : (item->IsTextItem() ? 1 : 0);
      const int to = i == range.EndItemNo ? range.EndOffs : aData.GetOffsAfterItem(i);
      WriteWide(aStream, ItemText(aData, i, from, to, aSaveData));
      if (reporting)
        SaveProgressRun(aData, progress, i - range.StartItemNo + 1, total, TZVLongOperation::zvloTextWrite);
    }
    // Endnotes are collected only for a full save of the outermost document, not for a selection,
    // text-only output or a document nested in another.
    if (!aSelectionOnly && !aSaveData.TextOnly && aData.GetAbsoluteRootData() == &aData) {
      std::vector<TCustomZVData*> notes;
      for (int i = 0; i < aData.ItemCount(); ++i)
        if (auto* endnote = dynamic_cast<TZVEndnoteItemInfo*>(aData.GetItem(i))) notes.push_back(&endnote->Document());
      if (!notes.empty()) {
        WriteWide(aStream, kCrLf);
        // The separator takes a third of the line width: 80 gives 26 hyphens. Below 3 it is left
        // out, and the two line breaks around it remain.
        if (aSaveData.LineWidth >= 3) WriteWide(aStream, QString(aSaveData.LineWidth / 3, u'-'));
        WriteWide(aStream, kCrLf);
        for (std::size_t n = 0; n < notes.size(); ++n) {
          if (n > 0) WriteWide(aStream, kCrLf);
          DoSaveTextToStreamW(*notes[n], aStream, false, false, aSaveData);
        }
      }
    }
  } catch (const vlx::rtl::EAssertionFailed&) {
    // Handlers are tried in order, so this one must stay ahead of the general one, which answers
    // false instead of passing the error on.
    throw;
  } catch (const std::exception&) {
    if (reporting) SaveProgressDone(aData, TZVLongOperation::zvloTextWrite);
    return false;
  }
  if (reporting) SaveProgressDone(aData, TZVLongOperation::zvloTextWrite);
  return true;
}

bool SaveTextToStreamW(TCustomZVData& aData, const QString& aPath, vlx::rtl::TStream& aStream, int aLineWidth,
                       bool aSelectionOnly, bool aTextOnly, bool aForANSI, bool aUnicodeWriteSignature, bool aRoot) {
  TZVTextSavingData data{.LineWidth = aLineWidth,
                         .TextOnly = aTextOnly,
                         .ForANSI = aForANSI,
                         .WriteSignature = aUnicodeWriteSignature,
                         .Path = aPath};
  // The item contexts hold a pointer to data, which therefore has to live until this call returns.
  return DoSaveTextToStreamW(aData, aStream, aSelectionOnly, aRoot, data);
}

bool SaveTextToStreamA(TCustomZVData& aData, const QString& aPath, vlx::rtl::TStream& aStream, int aLineWidth,
                       bool aSelectionOnly, bool aTextOnly, TZVCodePage aCodePage, bool aRoot) {
  vlx::rtl::TBytesStream wide;
  // The last literals ask for text meant for 8-bit output and for no byte-order mark, which would
  // otherwise be converted as if it were a character.
  const bool ok = SaveTextToStreamW(aData, aPath, wide, aLineWidth, aSelectionOnly, aTextOnly, true, false, aRoot);
  const QByteArray& bytes = wide.Bytes();
  const QString text(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2);
  try {
    // The text is converted and written even when ok is false, so what was gathered before a
    // failure still reaches aStream.
    aStream.WriteBytes(UnicodeToAnsiCP(aCodePage, text));
  } catch (const vlx::rtl::EAssertionFailed&) {
    throw;
  } catch (const std::exception&) {
    return false;
  }
  return ok;
}

bool SaveText(TCustomZVData& aData, const QString& aFileName, int aLineWidth, bool aUnicode, TZVCodePage aCodePage) {
  try {
    vlx::rtl::TFileStream file(aFileName, vlx::rtl::TFileStream::TMode::fmCreate);
    // The folder keeps its final slash: /a/b.txt gives /a/. Without a slash lastIndexOf answers
    // -1, so left(0) gives an empty path.
    const QString path = aFileName.left(aFileName.lastIndexOf(u'/') + 1);
    if (aUnicode) return SaveTextToStreamW(aData, path, file, aLineWidth, false, false, false, true, true);
    return SaveTextToStreamA(aData, path, file, aLineWidth, false, false, aCodePage, true);
  } catch (const vlx::rtl::EAssertionFailed&) {
    throw;
  } catch (const std::exception&) {
    return false;
  }
}

void LoadTextFromStream(TCustomZVData& aData, vlx::rtl::TStream& aStream, std::int32_t aStyleNo, std::int32_t aParaNo,
                        bool aAsSingleParagraph, TZVCodePage aCodePage) {
  QByteArray bytes = aStream.ReadRest();
  // Empty input leaves the document as it is; passed on, an empty string could add an empty
  // paragraph.
  if (bytes.isEmpty()) return;
  bytes.replace('\0', '?');
  // Code page 0 stands for the document's default.
  if (aCodePage == 0) aCodePage = aData.GetDefaultCodePage();
  AddTextNLW(aData, AnsiToUnicodeCP(aCodePage, bytes), aStyleNo, aParaNo, aParaNo, aAsSingleParagraph, QString());
}

bool LoadText(TCustomZVData& aData, const QString& aFileName, std::int32_t aStyleNo, std::int32_t aParaNo,
              bool aAsSingleParagraph, TZVCodePage aCodePage) {
  try {
    vlx::rtl::TFileStream file(aFileName, vlx::rtl::TFileStream::TMode::fmOpenRead);
    // This call reports trouble only by raising, so the handlers below make the false result.
    // Items added before the error stay in the document.
    LoadTextFromStream(aData, file, aStyleNo, aParaNo, aAsSingleParagraph, aCodePage);
    return true;
  } catch (const vlx::rtl::EAssertionFailed&) {
    throw;
  } catch (const std::exception&) {
    return false;
  }
}

bool LoadTextFromStreamW(TCustomZVData& aData, vlx::rtl::TStream& aStream, std::int32_t aStyleNo, std::int32_t aParaNo,
                         bool aDefAsSingleParagraph) {
  try {
    const QByteArray bytes = aStream.ReadRest();
    // Raised inside the try block, so the caller just gets false; no item has been added yet.
    if (bytes.size() % 2 != 0) throw EZediVeruError(QStringLiteral("Can't perform Unicode operation"));
    // The bytes are taken in the host's order. If that is the wrong one, the byte-order mark reads
    // as 0xFFFE and AddTextNLW swaps the units.
    const QString text(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2);
    AddTextNLW(aData, text, aStyleNo, aParaNo, aParaNo, aDefAsSingleParagraph, QString());
    return true;
  } catch (const vlx::rtl::EAssertionFailed&) {
    throw;
  } catch (const std::exception&) {
    return false;
  }
}

bool LoadTextW(TCustomZVData& aData, const QString& aFileName, std::int32_t aStyleNo, std::int32_t aParaNo,
               bool aDefAsSingleParagraph) {
  try {
    vlx::rtl::TFileStream file(aFileName, vlx::rtl::TFileStream::TMode::fmOpenRead);
    return LoadTextFromStreamW(aData, file, aStyleNo, aParaNo, aDefAsSingleParagraph);
  } catch (const vlx::rtl::EAssertionFailed&) {
    throw;
  } catch (const std::exception&) {
    return false;
  }
}

// Gathers characters in segment and flushes them as an item at each tab or break. pending is the
// paragraph number for the next item: aFirstParaNo at first, aOtherParaNo after a break, and -1
// once a line has its first item, so that later items join it. With tab items on, a, TAB, b, CR, c
// gives the items a, tab and b on one line, then c on the next.
void AddTextNLW(TCustomZVData& aData, const QString& aStr, std::int32_t aStyleNo, std::int32_t aFirstParaNo,
                std::int32_t aOtherParaNo, bool aDefAsSingleParagraph, const QString& aTag) {
  // The loop below changes this mode on the document itself, so the caller's setting is put back
  // after the last segment.
  const bool savedMode = aData.AddParagraphMode();
  QString s = aStr;
  if (!s.isEmpty() && s.at(0).unicode() == 0xFEFF) {
    s.remove(0, 1);
  } else if (!s.isEmpty() && s.at(0).unicode() == 0xFFFE) {
    s.remove(0, 1);
    // Swaps the two bytes of each unit: 0x4100 becomes 0x0041, the letter A.
    for (QChar& c : s) c = QChar(static_cast<char16_t>((c.unicode() >> 8) | (c.unicode() << 8)));
  }
  if (s.isEmpty()) {
    // An empty text still makes one empty paragraph, unless -1 asks to continue the last one.
    if (aFirstParaNo != -1) aData.AddNLW(QString(), aStyleNo, aFirstParaNo, aTag, true);
    return;
  }
  const TZVStyle* style = aData.GetZVStyle();
  const bool tabItems = !style || style->SpacesInTab <= 0;
  std::int32_t pending = aFirstParaNo;
  // Set by a form feed and used up by the next item added, which then starts on a new page.
  bool pageBreak = false;
  QString segment;
  // An empty segment becomes an item only if aEvenEmpty is set and the line has no item yet. A
  // blank line is thus kept, while a line ending right after a tab item gets no empty item.
  auto addSegment = [&](bool aEvenEmpty) {
    if (segment.isEmpty() && !(aEvenEmpty && pending != -1)) return;
    aData.AddNLW(segment, aStyleNo, pending, aTag, true);
    if (pageBreak && aData.ItemCount() > 0) aData.GetItem(aData.ItemCount() - 1)->SetPageBreakBefore(true);
    pageBreak = false;
    pending = -1;
    segment.clear();
  };
  // Ends the current line, even an empty one. Cases that change the paragraph mode do so after
  // this call, because the flush may add an item that still belongs to the line before.
  auto lineBreak = [&] {
    addSegment(true);
    pending = aOtherParaNo;
  };
  const qsizetype n = s.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = s.at(i).unicode();
    switch (c) {
      case 0: segment += u'?'; break;
      case 9:
        if (!tabItems) {
          segment += u'\t';
          break;
        }
        // No empty item is made before a tab: the tab item can open the line itself, so it takes
        // over pending and the page break.
        addSegment(false);
        aData.AddTab(aStyleNo, pending);
        if (pageBreak) aData.GetItem(aData.ItemCount() - 1)->SetPageBreakBefore(true);
        pageBreak = false;
        pending = -1;
        aData.SetAddParagraphMode(!aDefAsSingleParagraph);
        break;
      case 13:
      case 10:
        lineBreak();
        aData.SetAddParagraphMode(!aDefAsSingleParagraph);
        // CR LF and LF CR count as one break, so the second character is skipped. LF LF is two
        // breaks and leaves an empty line between.
        if (i + 1 < n && s.at(i + 1).unicode() == (c == 13 ? 10 : 13)) ++i;
        break;
      case 0x0B:
      case 0x2028:
        lineBreak();
        // These characters make a new line inside the paragraph whatever aDefAsSingleParagraph
        // says; U+2029 below always asks for a new paragraph.
        aData.SetAddParagraphMode(false);
        break;
      case 0x2029:
        lineBreak();
        aData.SetAddParagraphMode(true);
        break;
      case 0x0C:
        lineBreak();
        // Where page breaks are not allowed, the form feed still ends the line. It leaves the
        // paragraph mode as it was.
        pageBreak = aData.AllowsPageBreaks();
        break;
      default: segment += QChar(c);
    }
  }
  // Flushes the rest. A text that ends with a break gets an empty last line: a, CR, LF adds a and
  // then an empty item.
  addSegment(true);
  aData.SetAddParagraphMode(savedMode);
}

}  // namespace vlx::formats

#include "document/formats/registry.h"

namespace vlx::formats {

void RegisterTextFormats(TZVFormatRegistry& aRegistry) {
  aRegistry.Register(
      {.Name = QStringLiteral("txt"),
       .Extensions = {QStringLiteral("txt")},
       .Read =
           [](vlx::rtl::TStream& aStream, const TZVDocumentRef& aDocument, const TZVReadOptions& aOptions,
              vlx::rtl::TReadWarnings&) {
             const auto options = ZVOptionsAs<TZVTextReadOptions>(aOptions);
             TCustomZVData& data = *aDocument.Data;
             // All the data is read first, so its first two bytes can be examined without stepping
             // back in aStream; the loaders then read from the copy in memory.
             const QByteArray bytes = aStream.ReadRest();
             vlx::rtl::TBytesStream stream(bytes);
             if (bytes.size() >= 2 &&
                 ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF'))) {
               // This loader reports failure as false, so the exception is made here; the 8-bit
               // loader below raises by itself.
               if (!LoadTextFromStreamW(data, stream, 0, 0, options.Single))
                 throw vlx::rtl::EReadError(QStringLiteral("The text cannot be read"));
               return;
             }
             LoadTextFromStream(data, stream, 0, 0, options.Single, options.CodePage);
           },
       .Write =
           [](vlx::rtl::TStream& aStream, const TZVDocumentRef& aDocument, const TZVWriteOptions& aOptions) {
             const auto options = ZVOptionsAs<TZVTextWriteOptions>(aOptions);
             TCustomZVData& data = *aDocument.Data;
             // The path is empty because a stream has no folder, and the final true makes this the
             // outermost save, which reports progress.
             const bool ok = options.Unicode ? SaveTextToStreamW(data, QString(), aStream, options.LineWidth, false,
                                                                 false, false, options.Signature, true)
                                             : SaveTextToStreamA(data, QString(), aStream, options.LineWidth, false,
                                                                 false, options.CodePage, true);
             if (!ok) throw vlx::rtl::EWriteError(QStringLiteral("The text cannot be written"));
           },
       .ReadOptions = [](const TZVFormatOptions& aText) -> TZVReadOptions {
         return TZVTextReadOptions{.Single = aText.Bool(QStringLiteral("single"), false),
                                   .CodePage = aText.Int(QStringLiteral("codepage"), 0)};
       },
       .WriteOptions = [](const TZVFormatOptions& aText) -> TZVWriteOptions {
         // LineWidth and Signature have no text key, so options given as text leave them at their
         // defaults.
         return TZVTextWriteOptions{.Unicode = aText.Bool(QStringLiteral("unicode"), true),
                                    .CodePage = aText.Int(QStringLiteral("codepage"), 0)};
       },
       .NeedsDocument = true});
}

}  // namespace vlx::formats
