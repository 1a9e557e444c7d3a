/*
 * Turns a document of the model into RTF on a stream, either complete with header and tables or as
 * a fragment inside a larger save. SaveRTFToStream picks the item range, fills the shared saving
 * data (font, colour, style and list tables, bookmark names), writes the header and hands the
 * range to TZVRTFWriter. The tables have to be filled before the first item, because words such as
 * \f, \s and \cs carry numbers that refer to them. The writer remembers the paragraph style, text
 * style, list level and direction it wrote last and skips what is still current, so a step that
 * closes a group or writes \plain by itself resets FLastTextStyle to -1. SaveRTF runs the same
 * path into memory and then writes the file.
 */
#include "document/formats/rtf/rtfwriter.h"

#include <QFileInfo>

#include "document/formats/rtf/markerrtf.h"
#include "document/formats/rtf/rtfescape.h"
#include "document/formats/rtf/rtfwriter_p.h"
#include "document/formats/rtf/stylertf.h"
#include "document/formats/zvf/zvfencoding.h"
#include "document/formats/zvf/zvfprimitives.h"
#include "document/model/zvcolors.h"
#include "document/model/zvitems.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvstrings.h"
#include "document/model/zvstyle.h"
#include "document/model/zvstyletemplates.h"
#include "document/model/zvtextstyles.h"
#include "platform/rtl/assertion.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/scope_exit.h"
#include "platform/rtl/streams.h"

namespace vlx::formats {

using namespace vlx::model;

namespace {

// Used when a document has no root properties. The header states the same four options as the
// number 0x1E, so the two have to change together.
constexpr TZVRTFOptions kNewRootOptions{TZVRTFOption::zvrtfDuplicateUnicode, TZVRTFOption::zvrtfSaveEMFAsWMF,
                                        TZVRTFOption::zvrtfSaveJpegAsJpeg, TZVRTFOption::zvrtfSavePngAsPng};

// Progress of one long write: only for more than 1000 items, only with a handler, only when the
// whole percentage changes.
class TProgress {
 public:
  // A null FEvents is the off switch the other methods test. Since a count of 1000 or less, zero
  // included, switches it off, Run can divide by FCount without a check.
  TProgress(TCustomZVData& aData, int aCount) : FEvents(aData.RootEvents()), FCount(aCount) {
    if (!FEvents || !FEvents->IsOnProgressAssigned() || aCount <= 1000) FEvents = nullptr;
    if (FEvents) FEvents->DoProgress(TZVLongOperation::zvloRTFWrite, TZVProgressStage::zvpstgStarting, 0);
  }
  void Run(int aDone) {
    if (!FEvents) return;
    // The product is taken in 64 bits because an int would overflow beyond about 21 million items.
    // With 2000 items, item 500 gives 25; the first running report comes at item 20, as FPercent
    // starts at 0.
    const int percent = static_cast<int>(static_cast<long long>(aDone) * 100 / FCount);
    if (percent == FPercent) return;
    FPercent = percent;
    FEvents->DoProgress(TZVLongOperation::zvloRTFWrite, TZVProgressStage::zvpstgRunning, percent);
  }
  void Done() {
    if (FEvents) FEvents->DoProgress(TZVLongOperation::zvloRTFWrite, TZVProgressStage::zvpstgEnding, 100);
    // Dropping the pointer makes later calls of Run or Done do nothing, so the ending stage is
    // reported once.
    FEvents = nullptr;
  }

 private:
  TZVDataRootEvents* FEvents;
  int FCount;
  int FPercent = 0;
};

// The header's language: the text style 0 charset's language for the charsets that have their own,
// 0 for the ANSI, default, Arabic, Baltic and East European charsets, 1024 for any other.
unsigned DefLanguage(TFontCharset aCharset) {
  switch (aCharset) {
    case 0:
    case 1:
    case 178:
    case 186:
    case 238: return 0;
    case 128:
    case 129:
    case 130:
    case 134:
    case 136:
    case 161:
    case 162:
    case 163:
    case 177:
    case 204:
    case 222: return LanguageOfCharset(aCharset);
    default: return 1024;
  }
}

// Answers whether an item with this style number exists. The lambda looks the item up in aDoc, the
// document it is handed, since the item number belongs to that one, and the first hit ends the
// enumeration.
bool ContainsItemOfStyle(TCustomZVData& aData, std::int32_t aStyleNo) {
  bool found = false;
  aData.EnumItems([&](TCustomZVData& aDoc, int aItemNo, bool& aContinue) {
    if (aDoc.GetItem(aItemNo)->StyleNo == aStyleNo) {
      found = true;
      aContinue = false;
    }
  });
  return found;
}

// The page background is a filled rectangle without a line, marked by fBackground, and \viewbksp1
// asks the reader to show it. ColorToRGB comes first because a system colour constant is no RGB
// number; the result goes out in decimal.
QByteArray BackgroundShape(TColor aColor) {
  return "\\viewbksp1{\\*\\background {\\shp{\\*\\shpinst\\shpleft0\\shptop0\\shpright0\\shpbottom0\\shpfhdr0"
         "\\shpbxmargin\\shpbxignore\\shpbymargin\\shpbyignore\\shpwr0\\shpwrk0\\shpfblwtxt1\\shpz0"
         "{\\sp{\\sn shapeType}{\\sv 1}}{\\sp{\\sn fFlipH}{\\sv 0}}{\\sp{\\sn fFlipV}{\\sv 0}}{\\sp{\\sn "
         "fillColor}{\\sv " +
         QByteArray::number(ColorToRGB(aColor)) +
         "}}{\\sp{\\sn fFilled}{\\sv 1}}{\\sp{\\sn lineWidth}{\\sv 0}}{\\sp{\\sn fLine}{\\sv 0}}"
         "{\\sp{\\sn bWMode}{\\sv 9}}{\\sp{\\sn fBackground}{\\sv 1}}{\\sp{\\sn fLayoutInCell}{\\sv 1}}}}}\r\n";
}

// The six documents in the order their tables are filled and their groups written.
std::array<std::pair<const char*, TCustomZVData*>, 6> HeaderFooterGroups(const TZVRTFHeadersFooters& aHF) {
  // The names are the RTF destination words themselves: \headerf and \footerf are for the first
  // page, \headerl and \footerl for left-hand pages. An absent document keeps its slot as a null
  // pointer, so loops over the result have to test it.
  return {{{"header", aHF.Header},
           {"footer", aHF.Footer},
           {"headerf", aHF.FirstPageHeader},
           {"footerf", aHF.FirstPageFooter},
           {"headerl", aHF.EvenPagesHeader},
           {"footerl", aHF.EvenPagesFooter}}};
}

// The returned style numbers are dropped; the calls are made for the styles they may add. The
// condition is the one WriteItem uses before it asks for a text style, so the same kinds of item
// are resolved ahead of time.
void ResolveTextStyles(TCustomZVData& aData) {
  aData.EnumItems([](TCustomZVData& aDoc, int aItemNo, bool&) {
    TCustomZVItemInfo* item = aDoc.GetItem(aItemNo);
    if (item->IsTextItem() || item->AssociatedTextStyleNo() >= 0) aDoc.GetActualTextStyle(item);
  });
}

bool TextStyleFitsFormat(TCustomZVData& aData, int aStyleNo, TZVTextOptions aOwn) {
  const TZVStyle* style = aData.GetZVStyle();
  // Without a style object, or with a number outside the text styles, there is no code option to
  // object to, so the style counts as fitting.
  if (!style || aStyleNo < 0 || aStyleNo >= style->TextStyles().Count()) return true;
  const TZVTextOptions code{TZVTextOption::zvteoHTMLCode, TZVTextOption::zvteoRTFCode, TZVTextOption::zvteoDocXCode,
                            TZVTextOption::zvteoDocXInRunCode};
  const TZVTextOptions used = style->TextStyles()[aStyleNo].Options() * code;
  // The comparison is exact. With aOwn holding the RTF code option, a style with no code option
  // fits and so does one with just RTF code, but a style marked as both RTF and HTML code does
  // not.
  return used.Empty() || used == aOwn;
}

// Letters of the scripts word processors set with the complex-script font: Hebrew, Arabic,
// Syriac, Thaana, the Indic scripts, Thai and Lao, and the Hebrew and Arabic presentation forms.
bool HasComplexScript(const QString& aText) {
  for (const QChar c : aText) {
    // The test works on single UTF-16 units. A character outside the basic plane arrives as two
    // surrogates (0xD800 to 0xDFFF), which lie in none of the ranges and so do not count.
    const char16_t u = c.unicode();
    if ((u >= 0x0590 && u <= 0x08FF) || (u >= 0x0900 && u <= 0x0EFF) || (u >= 0xFB1D && u <= 0xFDFF) ||
        (u >= 0xFE70 && u <= 0xFEFF))
      return true;
  }
  return false;
}

}  // namespace

TZVRTFOptions RTFOptionsOf(TCustomZVData& aData) {
  const TZVDataRootProperties* props = aData.RootProperties();
  return props ? props->RTFOptions : kNewRootOptions;
}

unsigned RTFOptionsToInt(TZVRTFOptions aOptions) { return static_cast<unsigned>(aOptions.Bits()); }
// Bits above the low 16 are dropped: 0x1001E comes back as 0x1E.
TZVRTFOptions RTFOptionsFromInt(unsigned aValue) { return TZVRTFOptions::FromBits(aValue & 0xFFFFu); }

bool TextStyleFitsRTF(TCustomZVData& aData, int aStyleNo) {
  return TextStyleFitsFormat(aData, aStyleNo, {TZVTextOption::zvteoRTFCode});
}

bool TextStyleFitsDocX(TCustomZVData& aData, int aStyleNo) {
  // Two separate tests are needed because the match is exact: either DOCX option alone fits, while
  // one call with both options in aOwn would accept just the styles that carry both.
  return TextStyleFitsFormat(aData, aStyleNo, {TZVTextOption::zvteoDocXCode}) ||
         TextStyleFitsFormat(aData, aStyleNo, {TZVTextOption::zvteoDocXInRunCode});
}

void SaveDocParametersToRTF(const TZVDocParameters& aParameters, vlx::rtl::TStream& aStream, bool aSaveAnsi) {
  // RTF measures pages in twips, 1440 to the inch, so lengths are converted from the unit of the
  // parameters before they are written.
  const auto twips = [&](TZVLength aValue) { return QByteArray::number(aParameters.ToTwips(aValue)); };
  QByteArray out;
  if (aParameters.Orientation == TZVPrinterOrientation::poLandscape) out += "\\landscape";
  out += "\\paperw" + twips(aParameters.PageWidth) + "\\paperh" + twips(aParameters.PageHeight) + "\\margl" +
         twips(aParameters.LeftMargin) + "\\margr" + twips(aParameters.RightMargin) + "\\margt" +
         twips(aParameters.TopMargin) + "\\margb" + twips(aParameters.BottomMargin);
  const QList<QByteArray> stored = aParameters.ZVFLines();
  // The stored parameters are lines of the form name=value. Including the equals sign keeps a
  // longer name with the same beginning from matching. The header and footer distances are written
  // when such a line exists; otherwise the reader applies its own default.
  const auto isStored = [&](const QByteArray& aName) {
    for (const QByteArray& line : stored)
      if (line.startsWith(aName + '=')) return true;
    return false;
  };
  if (isStored("HeaderY")) out += "\\headery" + twips(aParameters.HeaderY);
  if (isStored("FooterY")) out += "\\footery" + twips(aParameters.FooterY);
  switch (aParameters.ZoomMode) {
    case TZVZoomMode::zvzmFullPage: out += "\\viewzk1"; break;
    case TZVZoomMode::zvzmPageWidth: out += "\\viewzk2"; break;
    case TZVZoomMode::zvzmCustom:
      out += "\\viewscale" + QByteArray::number(aParameters.ZoomPercent) + "\\viewzk0";
      break;
  }
  if (aParameters.FacingPages) out += "\\facingp";
  if (aParameters.TitlePage) out += "\\titlepg";
  if (aParameters.MirrorMargins) out += "\\margmirror";
  if (!aParameters.Author.isEmpty() || !aParameters.Title.isEmpty() || !aParameters.Comments.isEmpty()) {
    out += "{\\info";
    const auto entry = [&](const char* aName, QString aText) {
      if (aText.isEmpty()) return;
      bool wide = false;
      for (QChar c : aText) wide = wide || c.unicode() > 0x7F;
      if (!wide) {
        out += QByteArray("{\\") + aName + ' ' + MakeRtfStrEx(aText, 0, false, false, false, false) + '}';
        return;
      }
      out += QByteArray("{\\upr{\\") + aName + ' ' +
             RtfEscapeStr(UnicodeToAnsiCP(0, aText), false, false, false, false) + "}{\\*\\ud\\" + aName + ' ' +
             MakeRtfStrEx(aText, 0, aSaveAnsi, false, false, false) + "}}";
    };
    entry("author", aParameters.Author);
    entry("title", aParameters.Title);
    QString comments = aParameters.Comments;
    // Line ends are first reduced to a single \n and then widened to \r\n, so "a\r\nb\rc" becomes
    // "a\r\nb\r\nc". Without the first step an existing \r\n would turn into \r\r\n.
    comments.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    comments.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    entry("doccomm", comments);
    out += '}';
  }
  out += "\r\n";
  WriteStrToStream(aStream, out);
}

// ---- the writer ----

TZVRTFWriter::TZVRTFWriter(TCustomZVData& aData, vlx::rtl::TStream& aStream, int aLevel, TZVRTFSavingData& aSavingData,
                           TZVRTFDocType aDocType, bool aHiddenParent)
    : Data(aData),
      Stream(aStream),
      Style(aData.GetZVStyle()),
      Options(RTFOptionsOf(aData)),
      Level(aLevel),
      SavingData(aSavingData),
      DocType(aDocType),
      HiddenParent(aHiddenParent) {
  // The writer cannot work without a style object. SaveRTFToStream answers false for such a
  // document before it gets here, so a failure of this assertion means another path built the
  // writer.
  VLX_ASSERT(Style);
  const TZVDataRootProperties* props = aData.RootProperties();
  UseStyleTemplates = props && props->UseStyleTemplates;
  DefCodePage = ResolveCodePage(Style->DefCodePage);
}

void TZVRTFWriter::Write(const QByteArray& s) { WriteStrToStream(Stream, s); }

// Maps a template id to its style sheet number through a cache of one entry for paragraphs and one
// for text. The two references point at the members, so the assignments at the end refill the
// cache. The answer is -1 for an id of 0 or less, an unknown template or one without a style sheet
// entry, and that answer is cached too.
int TZVRTFWriter::StyleSheetNoOfTemplate(int aTemplateId, bool aCharStyle) {
  int& cachedId = aCharStyle ? FTextTemplateId : FParaTemplateId;
  int& cachedNo = aCharStyle ? FTextTemplateNo : FParaTemplateNo;
  if (aTemplateId == cachedId) return cachedNo;
  int no = -1;
  if (aTemplateId > 0) {
    const int index = Style->StyleTemplates().FindById(aTemplateId);
    if (index >= 0) no = SavingData.RTFTables->GetStyleSheetIndex(index, aCharStyle);
  }
  cachedId = aTemplateId;
  cachedNo = no;
  return no;
}

// Writes a paragraph's properties after the \pard the calling method has written. An explicit
// aParaStyle replaces the numbered style; otherwise a number out of range falls back to style 0.
// With aInStyleSheet set, the style reference, the table level words and the remembered style are
// left alone.
void TZVRTFWriter::WriteParaFormatting(int aParaNo, bool aInStyleSheet, const TCustomZVParaInfo* aParaStyle,
                                       const TCustomZVItemInfo* aMarker) {
  int number = aParaNo;
  if (number < 0 || number >= Style->ParaStyles().Count()) number = 0;
  const TCustomZVParaInfo& para = aParaStyle ? *aParaStyle : Style->ParaStyles()[number];
  if (!aInStyleSheet) {
    if (UseStyleTemplates) {
      const int no = StyleSheetNoOfTemplate(para.StyleTemplateId(), false);
      if (no >= 0) Write("\\s" + RtfInt(no));
    } else if (Options.Contains(TZVRTFOption::zvrtfSaveStyleSheet) && para.Standard()) {
      Write("\\s" + RtfInt(number));
    }
    // The number is kept as given, before the fallback to 0, because WriteItem compares it with
    // the ParaNo of the next item. Keeping the corrected number would make an item with an
    // out-of-range number look changed each time.
    FLastParaStyle = aParaNo;
  }
  const TZVListLevel* level = nullptr;
  if (aMarker && aMarker->StyleNo == zvsListMarker)
    level = static_cast<const TZVMarkerItemInfo*>(aMarker)->Marker.GetLevelInfo(*Style);
  // Null for a paragraph outside a list, which is how WriteItem notices that a list begins, ends
  // or changes level even when the paragraph style stays the same.
  FCurListLevel = level;
  QByteArray indents;
  TZVStyleLength minTab = 0;
  if (level) {
    // \fi counts from \li, hence the subtraction. With LeftIndent 720, MarkerIndent 360 and
    // FirstIndent 0 in twips this gives \li720\fi-360 and a tab at 720: the marker hangs at 360
    // and the text starts at 720.
    indents = "\\li" + RtfInt(Style->GetAsTwips(level->LeftIndent)) + "\\fi" +
              RtfInt(Style->GetAsTwips(level->MarkerIndent - level->LeftIndent)) + "\\jclisttab\\tx" +
              RtfInt(Style->GetAsTwips(level->FirstIndent + level->LeftIndent));
    minTab = level->FirstIndent + level->LeftIndent;
  }
  SaveRTFToStream(para, Stream, *SavingData.RTFTables, minTab, indents, *Style);
  if (!aInStyleSheet) {
    // Level 1 is an ordinary table cell. Other levels state their depth: \itap0 for page-level
    // text, \itap2 for a table inside a cell.
    Write(Level == 1 ? QByteArray("\\intbl") : "\\itap" + RtfInt(Level));
    if (SavingData.SavePageBreakBeforePara) {
      Write("\\pagebb");
      // The request serves one paragraph, so it is cleared as soon as it has been written.
      SavingData.SavePageBreakBeforePara = false;
    }
  }
  // The space ends the last control word and is swallowed by the reader. Without it, letters or
  // digits that follow would be read as part of the word.
  Write(" ");
}

// Writes the character properties of a text style, or of aTextStyle when one is given. It does not
// reset earlier formatting: WriteItem writes \plain first. A number past the end falls back to
// style 0, and a negative one also takes style 0 when no explicit style is given.
void TZVRTFWriter::WriteTextFormatting(int aStyleNo, bool aInStyleSheet, const TCustomZVFontInfo* aTextStyle,
                                       bool aInherited) {
  int number = aStyleNo;
  if (number >= Style->TextStyles().Count()) number = 0;
  const TCustomZVFontInfo& text = aTextStyle ? *aTextStyle : Style->TextStyles()[std::max(number, 0)];
  if (!aInStyleSheet) {
    if (UseStyleTemplates) {
      const int no = StyleSheetNoOfTemplate(text.StyleTemplateId(), true);
      if (no >= 0) Write("\\cs" + RtfInt(no));
    } else if (Options.Contains(TZVRTFOption::zvrtfSaveStyleSheet) && text.Standard()) {
      // Paragraph and character styles share one numbering, with the character styles after the
      // paragraph styles: with 5 paragraph styles, text style 2 is \cs7.
      Write("\\cs" + RtfInt(number + Style->ParaStyles().Count()));
    }
    FLastTextStyle = aStyleNo;
  }
  // A negative number has no entry in the style-to-font list, so no \f is written here for it.
  if (number >= 0 && number < SavingData.StyleToFont.Count()) Write("\\f" + RtfInt(SavingData.StyleToFont[number]));
  SaveRTFToStream(text, Stream, &SavingData.StyleToFont, *SavingData.RTFTables, *Style, aInherited);
  // The word alone: the closing space below ends it (a second space would be text).
  if (HiddenParent && !text.Options().Contains(TZVTextOption::zvteoHidden)) Write("\\v");
  Write(" ");
}

void TZVRTFWriter::WriteBookmark(const TZVCPInfo* aCheckpoint) {
  if (!aCheckpoint || aCheckpoint->Name.isEmpty()) return;
  // The name comes from the map that WriteHyperlinkStart also asks, which is what makes local
  // links and bookmarks agree. Start and end are written side by side, since a checkpoint marks a
  // point and not a stretch of text.
  const QByteArray name = MakeRtfStr(SavingData.BookmarkNames->Get(aCheckpoint->Name), DefCodePage,
                                     Options.Contains(TZVRTFOption::zvrtfDuplicateUnicode));
  if (name.isEmpty()) return;
  Write("{\\*\\bkmkstart " + name + "}{\\*\\bkmkend " + name + "}");
}

// Opens a field and leaves it inside its result group. True means that two groups are open and
// have to be closed with "}}" after the item; false means nothing was written, for instance when
// the handler gave no target.
bool TZVRTFWriter::WriteHyperlinkStart(int aItemNo) {
  TCustomZVItemInfo* item = Data.GetItem(aItemNo);
  if (!item->GetBoolValueEx(TZVItemBoolPropertyEx::zvbpJump, *Style)) return false;
  TZVDataRootEvents* events = Data.RootEvents();
  if (!events) return false;
  QString target, extras;
  events->WriteHyperlink(item->JumpID + Data.FirstJumpNo(), Data, aItemNo, TZVSaveFormat::zvsfRTF, target, extras);
  // Tells whether the document keeps its addresses percent-encoded already. If so, a local
  // bookmark is decoded before the lookup, as the map works with checkpoint names as they stand in
  // the document. If not, an outside address is encoded here; doing so in both cases would encode
  // it twice.
  const bool encoded = Data.GetOptions().Contains(TZVOption::zvoPercentEncodedURL);
  QString address, bookmark;
  SplitURLBookmark(target, address, bookmark);
  if (address.isEmpty() && !bookmark.isEmpty()) {
    // A place in this document: the bookmark its checkpoint got.
    bookmark = SavingData.BookmarkNames->Get(encoded ? DecodeURLPercent(bookmark, false) : bookmark);
  } else if (!encoded) {
    address = EncodeURLUnsafe(address);
    bookmark = EncodeURLUnsafe(bookmark);
  }
  const bool dup = Options.Contains(TZVRTFOption::zvrtfDuplicateUnicode);
  QByteArray t = MakeRtfFieldStr(address, DefCodePage, dup);
  const QByteArray b = MakeRtfFieldStr(bookmark, DefCodePage, dup);
  // An address a.htm with the bookmark top becomes "a.htm" \\l "top". The backslash of the \l
  // switch is doubled because the field instruction is itself RTF text.
  if (!t.isEmpty()) t = '"' + t + '"';
  if (!b.isEmpty()) t += (t.isEmpty() ? "" : " ") + QByteArray("\\\\l \"") + b + '"';
  if (t.isEmpty()) return false;
  const QByteArray x = MakeRtfStrEx(extras, DefCodePage, false, false, false, false);
  if (!x.isEmpty()) t += ' ' + x;
  Write("{\\field{\\*\\fldinst HYPERLINK " + t + "}{\\fldrslt ");
  // Forgetting the style makes the item state its full formatting again inside the result group.
  FLastTextStyle = -1;
  return true;
}

// Decides whether an item at the edge of the range contributes nothing. Offsets in text count from
// 1, so a range starting at 4 in "abc" has nothing left of it. Empty text items at an edge are
// kept. The call can also write a \par, so it has to be made once per item and in document order.
bool TZVRTFWriter::LeftOut(int aItemNo) {
  const TZVFSaveRange& r = *FRange;
  const TCustomZVItemInfo* item = Data.GetItem(aItemNo);
  const bool first = aItemNo == r.StartItemNo, last = aItemNo == r.EndItemNo;
  // A range that ends before a paragraph's first item holds the end of the paragraph before it.
  const auto endsBefore = [&] {
    // No \par is due when the item continues the paragraph or follows a line break, nor while the
    // skip flag is still set, which means no paragraph has been started yet.
    if (FSelection && !item->SameAsPrev() && !item->BR() && !Data.State.Contains(TZVState::zvstRTFSkipPar))
      Write("\\par ");
    return true;
  };
  if (!item->IsTextItem()) {
    if (first && r.StartOffs >= 1) return true;
    if (last && r.EndOffs <= 0) return endsBefore();
  }
  // A range inside a single text item is not left out even when it is empty; WriteItem then cuts
  // the text down to the selected part.
  if (first && last && item->IsTextItem()) return false;
  if (first && r.StartOffs >= Data.GetOffsAfterItem(aItemNo) && !item->ItemText.isEmpty()) return true;
  if (last && r.EndOffs <= Data.GetOffsBeforeItem(aItemNo) && !item->ItemText.isEmpty()) return endsBefore();
  return false;
}

void TZVRTFWriter::WriteItemItself(int aItemNo) {
  // The saving data is passed by address, so documents nested in the item use the same tables,
  // bookmark names and list offsets as this one.
  TZVRTFItemContext context{.Stream = Stream,
                            .Data = Data,
                            .ItemNo = aItemNo,
                            .Level = Level,
                            .SavingData = &SavingData,
                            .DocType = DocType,
                            .HiddenParent = HiddenParent};
  TCustomZVItemInfo* item = Data.GetItem(aItemNo);
  SaveItemToRTF(item->StyleNo, *item, context);
}

// Writes one item in a fixed order: the break from the item before, the paragraph formatting, the
// bookmark, the start of a link, the text formatting, the content and the end of the link.
// aFirstWritten is true until an item of the range has been written.
void TZVRTFWriter::WriteItem(int aItemNo, int aFirst, bool aFirstWritten) {
  TCustomZVItemInfo* item = Data.GetItem(aItemNo);
  // A selection that starts inside a paragraph got its formatting before the items.
  const bool continues = item->SameAsPrev() || (aFirstWritten && FSelection && aItemNo > 0 && item->BR());
  if (!continues) {
    Write("\r\n");
    const bool fullWidth = item->GetBoolValue(TZVItemBoolProperty::zvbpFullWidth);
    const bool pageBreak = Data.GetPageBreaksBeforeItems(aItemNo);
    if (fullWidth && pageBreak) {
      // Inside a list paragraph the break would start a second, bulleted one: it gets a plain
      // paragraph of its own.
      if (FCurListLevel && !Data.State.Contains(TZVState::zvstRTFSkipPar)) Write("\\par \\pard\\plain ");
      Write("\\page ");
    }
    // Two tables in a row would join into one.
    if (item->StyleNo == zvsTable && aItemNo > aFirst && Data.GetItem(aItemNo - 1)->StyleNo == zvsTable)
      Write("\\par ");
    if (item->BR()) {
      Write("\\line ");
    } else {
      // This \par ends the paragraph before, not the new one. The first paragraph therefore gets
      // none, and the last one is ended by SaveRTFToStream or by the code that wrote the
      // surrounding group.
      if (!Data.State.Contains(TZVState::zvstRTFSkipPar)) Write("\\par ");
      // After a list paragraph the character formatting is reset, so that nothing set for its
      // marker carries over, and the text style has to be stated again.
      if (aItemNo > 0 && Data.GetItem(Data.GetFirstParaItem(aItemNo - 1))->StyleNo == zvsListMarker) {
        Write("\\plain");
        FLastTextStyle = -1;
      }
      const TZVListLevel* level = nullptr;
      if (item->StyleNo == zvsListMarker) level = static_cast<TZVMarkerItemInfo*>(item)->Marker.GetLevelInfo(*Style);
      // The formatting comes before the page break: a break written while the list paragraph's
      // formatting is current gives readers a stray list paragraph.
      if (item->ParaNo != FLastParaStyle || level != FCurListLevel) {
        // RTF carries paragraph properties over a \par, so nothing is written while style and list
        // level stay the same. On a change \pard clears the old ones first; otherwise list indents
        // would stay on the paragraph after the list.
        Write("\\pard");
        WriteParaFormatting(item->ParaNo, false, nullptr, item);
      }
      if (!fullWidth && pageBreak) Write("\\page ");
    }
  }
  // Cleared after the first item written, also when that item continues a paragraph, so that the
  // next paragraph gets its \par.
  Data.State.Exclude(TZVState::zvstRTFSkipPar);
  WriteBookmark(item->Checkpoint);
  const bool link = WriteHyperlinkStart(aItemNo);

  // Stays -1 for an item that is neither text nor tied to a text style; such an item takes the
  // branch without character formatting.
  int textStyle = -1;
  if (item->IsTextItem() || item->AssociatedTextStyleNo() >= 0) textStyle = Data.GetActualTextStyle(item);
  const bool useStyle = textStyle >= 0 && TextStyleFitsRTF(Data, textStyle);
  TZVDataRootEvents* events = Data.RootEvents();
  QString fileText;
  // Answers whether the content has been written. A handler of the root events may supply its own,
  // which goes out unescaped and so has to be RTF code. Non-text items write themselves, while
  // false for a text item tells the code below to write the text.
  const auto writeItself = [&] {
    if (events && events->SaveItemToFile(SavingData.Path, Data, aItemNo, TZVSaveFormat::zvsfRTF, fileText)) {
      Write(UnicodeToAnsiCP(0, fileText));
      return true;
    }
    if (item->IsTextItem()) return false;
    WriteItemItself(aItemNo);
    return true;
  };
  if (useStyle) {
    const TCustomZVFontInfo& text = Style->TextStyles()[textStyle < Style->TextStyles().Count() ? textStyle : 0];
    const int para = Data.GetFirstParaItem(aItemNo);
    const TZVBiDiMode paraMode = Data.GetParaBiDiMode(item->ParaNo);
    // Right-to-left text takes its font, size, weight and slant from the associated words.
    const auto associated = [&] {
      // The size is in half points, like \fs. Font number 3, 12 points and bold give
      // \af3\afs24\ab.
      QByteArray words;
      if (textStyle < SavingData.StyleToFont.Count()) words += "\\af" + RtfInt(SavingData.StyleToFont[textStyle]);
      words += "\\afs" + RtfInt(text.SizeDouble());
      if (text.Style().Contains(TFontStyle::fsBold)) words += "\\ab";
      if (text.Style().Contains(TFontStyle::fsItalic)) words += "\\ai";
      return words;
    };
    // States the run direction taken from the paragraph when the text style has none of its own.
    // aAfterRemembered means that an earlier paragraph's direction may still be in force, so a
    // paragraph without a direction writes \ltrch to end it.
    const auto mark = [&](bool aAfterRemembered) {
      if (text.BiDiMode() != TZVBiDiMode::zvbdUnspecified) return;
      if (paraMode == TZVBiDiMode::zvbdRightToLeft) {
        Write("\\rtlch" + associated() + ' ');
        FAssociated = true;
      } else if (paraMode == TZVBiDiMode::zvbdLeftToRight || aAfterRemembered) Write("\\ltrch ");
      else return;
      FLastBiDiPara = para;
      FLastBiDiMode = paraMode;
    };
    if (textStyle != FLastTextStyle) {
      // \plain clears the character formatting, direction and associated font included. That is
      // why FAssociated and FLastBiDiPara are reset in this branch before the direction is marked
      // again.
      Write("\\plain ");
      WriteTextFormatting(textStyle, false, nullptr, false);
      FAssociated = false;
      if (text.BiDiMode() == TZVBiDiMode::zvbdRightToLeft) {
        Write(associated() + ' ');
        FAssociated = true;
      }
      FLastBiDiPara = -1;
      // When the same text style runs on into another paragraph, the direction is stated again
      // unless the remembered paragraph had the same mode.
      mark(false);
    } else if (para != FLastBiDiPara && !(FLastBiDiPara >= 0 && FLastBiDiMode == paraMode)) {
      mark(FLastBiDiPara >= 0);
    }
    QString itemText = Data.GetItemTextW(aItemNo);
    if (item->IsTextItem()) {
      // The part inside the range (offsets count from 1).
      if (aItemNo == FRange->EndItemNo) itemText.truncate(std::max(0, FRange->EndOffs - 1));
      // The end is cut before the start because both offsets refer to the full text. With
      // "abcdef", StartOffs 3 and EndOffs 5, the text is first cut to "abcd" and then to "cd".
      if (aItemNo == FRange->StartItemNo) itemText.remove(0, std::max(0, FRange->StartOffs - 1));
      // Readers set complex-script letters (Arabic in a left-to-right heading too) in the
      // associated font and size, which apply to right-to-left runs: stated as such, then the
      // run goes on left to right.
      if (!FAssociated && HasComplexScript(itemText)) {
        Write("\\rtlch\\fcs1" + associated() + " \\ltrch\\fcs0 ");
        // Remembered until the next \plain, so a run of items in one style states the associated
        // font once.
        FAssociated = true;
      }
    }
    if (!writeItself())
      WriteRtfUnicodeText(Stream, itemText, Data.GetStyleCodePage(textStyle),
                          Options.Contains(TZVRTFOption::zvrtfDuplicateUnicode), false,
                          text.Options().Contains(TZVTextOption::zvteoRTFCode), false, false, false);
  } else {
    // An item without a usable text style is written between \ltrpar and \rtlpar when its
    // paragraph runs right to left, so its content is laid out left to right. A text item whose
    // style is code for another format also lands here, and its text is left out unless a handler
    // supplies content.
    const bool rtl = FLastParaStyle >= 0 && Data.GetParaBiDiMode(FLastParaStyle) == TZVBiDiMode::zvbdRightToLeft;
    if (rtl) Write("\\ltrpar");
    writeItself();
    if (rtl) Write("\\rtlpar");
    FLastTextStyle = -1;
  }
  if (link) {
    // Closes the result group and the field. The reader then returns to the formatting from before
    // the link, so the remembered text style no longer holds.
    Write("}}");
    FLastTextStyle = -1;
  }
}

void TZVRTFWriter::WriteItems(const TZVFSaveRange& aRange, bool aSelection) {
  // Keeps the address of the caller's range for LeftOut and WriteItem, so the range has to outlive
  // this call.
  FRange = &aRange;
  FSelection = aSelection;
  const int first = aRange.StartItemNo, last = aRange.EndItemNo;
  if (aSelection) {
    // Inside a paragraph: its formatting first, and its list marker when it has one.
    const int paraItem = Data.GetFirstParaItem(first);
    if (paraItem < first) {
      TCustomZVItemInfo* start = Data.GetItem(paraItem);
      Write("\r\n\\pard");
      WriteParaFormatting(start->ParaNo, false, nullptr, start);
      if (start->StyleNo == zvsListMarker) {
        WriteItemItself(paraItem);
        FLastTextStyle = -1;
      }
      // The paragraph is already open, so the next one has to begin with a \par.
      Data.State.Exclude(TZVState::zvstRTFSkipPar);
    }
  }
  // Only the page-level document reports progress; nested documents are part of its items.
  TProgress progress(Data, Level == 0 ? last - first : 0);
  // Tracked apart from the loop index because the item at first may itself be left out; the first
  // item actually written is the one that must not repeat the paragraph formatting.
  bool written = false;
  for (int i = first; i <= last; ++i) {
    if (!LeftOut(i)) {
      WriteItem(i, first, !written);
      written = true;
    }
    // Items left out count as well. The last step passes last - first, the same number the
    // progress was created with, so it arrives at 100 percent.
    progress.Run(i - first);
  }
  progress.Done();
}

// ---- entry points ----

bool SaveRTFToStream(TCustomZVData& aData, vlx::rtl::TStream& aStream, bool aSelectionOnly, int aLevel, TColor aColor,
                     TZVRTFSavingData& aSavingData, TZVRTFDocType aDocType, bool aCompleteDocument, bool aHiddenParent,
                     const TZVRTFHeadersFooters& aHeadersFooters) {
  // Level 0 alone does not make a document complete: the header and footer groups are saved at
  // level 0 too, with aCompleteDocument false, so they get no RTF header of their own.
  const bool complete = aLevel == 0 && aCompleteDocument;
  // Documents nested in a selection save write what the editor selected of them, else all.
  const bool selection = aSelectionOnly || aSavingData.SelectionOnly;
  const TZVFSaveRange range = GetSaveRange(aData, GetZVFSaveScope(aData, selection));
  // The cell being edited holds the selection: it is saved as a document of its own.
  if (aSelectionOnly && range.ChosenData && range.ChosenData != &aData)
    return SaveRTFToStream(*range.ChosenData, aStream, true, aLevel, aColor, aSavingData, aDocType, true,
                           aHiddenParent);
  // Having nothing to write counts as success. After this test the document has at least one item,
  // which the calculation of the last item relies on.
  if (range.SelectionOwner || range.StartItemNo < 0 || range.EndItemNo < range.StartItemNo ||
      range.EndItemNo >= aData.ItemCount())
    return true;
  const int lastItem = aData.ItemCount() - 1;
  const bool reachesEnd = range.EndItemNo == lastItem && range.EndOffs >= aData.GetOffsAfterItem(lastItem);
  // Puts the former selection flag back on any way out, an exception included, so that a complete
  // save does not change it for later saves with the same data.
  struct TSelectionFlag {
    TZVRTFSavingData& Data;
    bool Former;
    ~TSelectionFlag() { Data.SelectionOnly = Former; }
  } selectionFlag{aSavingData, aSavingData.SelectionOnly};
  if (complete) aSavingData.SelectionOnly = aSelectionOnly;
  if (!aData.GetZVStyle()) return false;
  // A nested save that was given no tables makes its own for the call.
  const bool own = complete || !aSavingData.RTFTables;
  // The owners and the plain pointers are set together. Nested saves find RTFTables set and reuse
  // everything; clearing the lists keeps numbers of an earlier save out of this one.
  if (own) {
    aSavingData.OwnedTables = std::make_unique<TZVRTFTables>();
    aSavingData.RTFTables = aSavingData.OwnedTables.get();
    aSavingData.OwnedBookmarkNames = std::make_unique<TZVBookmarkNameMap>();
    aSavingData.BookmarkNames = aSavingData.OwnedBookmarkNames.get();
    aSavingData.StyleToFont.Clear();
    aSavingData.ListOverrideOffsetsList1.Clear();
    aSavingData.ListOverrideOffsetsList2.Clear();
  } else if (!aSavingData.BookmarkNames) {
    // A save that was given tables but no bookmark map adds one and leaves it in the saving data,
    // so saves that follow with the same data share the names.
    aSavingData.OwnedBookmarkNames = std::make_unique<TZVBookmarkNameMap>();
    aSavingData.BookmarkNames = aSavingData.OwnedBookmarkNames.get();
  }
  // Runs on any exit from here on. The plain pointers are cleared along with their owners, so a
  // later save with this data builds new tables instead of using freed ones.
  const vlx::rtl::TScopeExit tidy([&] {
    aData.State.Exclude(TZVState::zvstRTFSkipPar);
    if (own) {
      aSavingData.RTFTables = nullptr;
      aSavingData.OwnedTables.reset();
      aSavingData.BookmarkNames = nullptr;
      aSavingData.OwnedBookmarkNames.reset();
    }
  });
  bool result = true;
  try {
    TZVRTFWriter w(aData, aStream, aLevel, aSavingData, aDocType, aHiddenParent);
    // Set here for the first paragraph, which has none before it to end.
    aData.State.Include(TZVState::zvstRTFSkipPar);
    if (own) {
      // The template mapping may add text styles while items are written; add them now, so that
      // the tables name their fonts and colours.
      if (w.UseStyleTemplates) {
        for (const auto& [name, doc] : HeaderFooterGroups(aHeadersFooters))
          if (doc) ResolveTextStyles(*doc);
        ResolveTextStyles(aData);
      }
      std::unique_ptr<TZVIntegerList> templateToFont;
      MakeFontTable(aData, *aSavingData.RTFTables, &aSavingData.StyleToFont, templateToFont);
      // At this stage the list holds one count per list style, to which FillRTFTables adds for the
      // header and footer documents and the main one. The counts become offsets later, once all of
      // these documents have been seen.
      MakeRTFTables(aData, aSavingData.RTFTables, &aSavingData.ListOverrideOffsetsList1, true);
      for (const auto& [name, doc] : HeaderFooterGroups(aHeadersFooters))
        if (doc) FillRTFTables(*doc, *aSavingData.RTFTables, &aSavingData.ListOverrideOffsetsList1);
      FillRTFTables(aData, *aSavingData.RTFTables, &aSavingData.ListOverrideOffsetsList1);
      if (aColor != clWindow) aSavingData.RTFTables->AddColor(aColor);
      if (complete) {
        const bool dup = w.Options.Contains(TZVRTFOption::zvrtfDuplicateUnicode);
        const unsigned lang =
            DefLanguage(w.Style->TextStyles().Count() > 0 ? w.Style->TextStyles()[0].Charset() : DEFAULT_CHARSET);
        WriteStrToStream(aStream, "{\\rtf1\\fbidis\\ansi\\ansicpg" + RtfInt(w.DefCodePage) + "\\uc" +
                                      RtfInt(dup ? 1 : 0) + "\\deff0\\deflang" + RtfInt(lang) + "\\deflangfe" +
                                      RtfInt(lang));
        if (aData.GetBiDiMode() == TZVBiDiMode::zvbdLeftToRight) WriteStrToStream(aStream, "\\ltrdoc");
        else if (aData.GetBiDiMode() == TZVBiDiMode::zvbdRightToLeft) WriteStrToStream(aStream, "\\rtldoc");
        if (ContainsItemOfStyle(aData, -204))
          WriteStrToStream(aStream,
                           "\\fet2{\\*\\aftnsep\\pard\\plain\\chftnsep }{\\*\\aftnsepc\\pard\\plain\\chftnsepc}");
        if (ContainsItemOfStyle(aData, -203))
          WriteStrToStream(aStream,
                           "\\fet2{\\*\\ftnsep\\pard\\plain\\chftnsep }{\\*\\ftnsepc\\pard\\plain\\chftnsepc}");
        if (w.Options.Contains(TZVRTFOption::zvrtfSaveDocParameters)) {
          // Without document parameters the page falls back to A4: 11906 by 16838 twips are 210 by
          // 297 mm, with side margins of 1.25 inches and 1 inch at top and bottom.
          if (const TZVDocParameters* params = aData.GetDocParameters(false))
            SaveDocParametersToRTF(*params, aStream, dup);
          else WriteStrToStream(aStream, "\\paperw11906\\paperh16838\\margl1800\\margr1800\\margt1440\\margb1440\r\n");
        }
        // The tables come before the header groups and the body, whose control words refer to
        // their entries by number.
        w.WriteFontTable();
        w.WriteColorTable();
        w.WriteStyleSheet(templateToFont);
        w.WriteListTable(aHeadersFooters);
        aSavingData.ListOverrideOffsetsList2.Assign(aSavingData.ListOverrideOffsetsList1);
        for (const auto& [name, doc] : HeaderFooterGroups(aHeadersFooters)) {
          if (!doc) continue;
          WriteStrToStream(aStream, QByteArray("{\\") + name + ' ');
          // This nested call finds the tables in place and reuses them. It answers false instead
          // of throwing, so its failure is turned into an exception here to make the whole save
          // fail.
          if (!SaveRTFToStream(*doc, aStream, false, aLevel, clNone, aSavingData, TZVRTFDocType::zvrtfdtHeaderFooter,
                               false, false))
            throw vlx::rtl::Exception(QStringLiteral("A header or footer could not be written"));
          // The nested save leaves its last paragraph open, so it is ended here before the group
          // closes. An empty document writes nothing, and its group then holds one empty
          // paragraph.
          WriteStrToStream(aStream, "\\par}");
        }
        if (aColor != clWindow && aColor != clNone) WriteStrToStream(aStream, BackgroundShape(aColor));
        WriteStrToStream(aStream, "\r\n");
      } else {
        // A fragment with its own tables writes no list table, so the counts are turned into
        // offsets directly.
        ListOverrideCountsToOffsets(aSavingData.ListOverrideOffsetsList1);
        aSavingData.ListOverrideOffsetsList2.Assign(aSavingData.ListOverrideOffsetsList1);
      }
    }
    w.WriteItems(range, selection);
    // This checkpoint belongs to the document rather than to an item and is written after the last
    // item, so a selection that stops earlier leaves it out.
    if (TZVCPInfo* cp = aData.NotAddedCP(); cp && reachesEnd) w.WriteBookmark(cp);
    // Closes the group opened by {\rtf1. A selection that stops before the end of the document
    // gets no final \par, so it does not bring an extra paragraph end along. A fragment leaves
    // both to the code around it.
    if (complete) WriteStrToStream(aStream, !selection || reachesEnd ? "\\par}" : "}");
  } catch (const vlx::rtl::EAssertionFailed&) {
    // A failed assertion passes through instead of becoming a false answer; the clean-up above
    // still runs.
    throw;
  } catch (...) {
    result = false;
  }
  return result;
}

bool SaveRTF(TCustomZVData& aData, const QString& aFileName, bool aSelectionOnly, TColor aColor) {
  // The document is built in memory first, so a save that fails leaves an existing file as it was.
  vlx::rtl::TBytesStream bytes;
  TZVRTFSavingData saving;
  // Handlers that write an item to a file receive this folder, absolute and with a closing slash.
  saving.Path = QFileInfo(aFileName).absolutePath() + u'/';
  if (!SaveRTFToStream(aData, bytes, aSelectionOnly, 0, aColor, saving, TZVRTFDocType::zvrtfdtMain, true, false))
    return false;
  QFile file(aFileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  // A short write or a failed flush, as on a full disk, answers false. A document without items
  // succeeds and leaves a file of zero bytes.
  return file.write(bytes.Bytes()) == bytes.Bytes().size() && file.flush();
}

}  // namespace vlx::formats
