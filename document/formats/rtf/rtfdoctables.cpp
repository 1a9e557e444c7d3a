// The document's share of the RTF tables: collecting fonts, colours and list overrides, and writing
// the font table, the colour table, the style sheet and the list tables of the header.
#include <QSet>

#include "document/formats/rtf/markerrtf.h"
#include "document/formats/rtf/rtfescape.h"
#include "document/formats/rtf/rtfwriter.h"
#include "document/formats/rtf/rtfwriter_p.h"
#include "document/formats/zvf/zvfencoding.h"
#include "document/model/zvcolors.h"
#include "document/model/zvenvironment.h"
#include "document/model/zvlistmarkers.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvpattern.h"
#include "document/model/zvstyle.h"
#include "document/model/zvstyletemplates.h"
#include "document/model/zvtextstyles.h"
#include "platform/rtl/streams.h"

namespace vlx::formats {

using namespace vlx::model;

namespace {

// Returns a reference to one shared default font when the level has no font object, so callers
// need no null test and the reference stays valid.
const TZVMarkerFont& MarkerFontOf(const TZVListLevel& aLevel) {
  static const TZVMarkerFont kDefault;
  return aLevel.FontObject() ? *aLevel.FontObject() : kDefault;
}

// One byte as a hex escape, used for lengths and positions in level texts. The clamp keeps it at
// two digits: 5 gives \'05 and 300 gives \'ff.
QByteArray Hex2(int aValue) {
  return "\\'" + QByteArray::number(std::clamp(aValue, 0, 255), 16).rightJustified(2, '0');
}

// The \levelnfc code of a list type. Picture kinds count as bullets (23), the image-list counter
// counts as decimal, and 255 stands for a level without a number.
int NumberFormat(TZVListType aType) {
  switch (aType) {
    case TZVListType::zvlstDecimal:
    case TZVListType::zvlstImageListCounter: return 0;
    case TZVListType::zvlstUpperRoman: return 1;
    case TZVListType::zvlstLowerRoman: return 2;
    case TZVListType::zvlstUpperAlpha: return 3;
    case TZVListType::zvlstLowerAlpha: return 4;
    case TZVListType::zvlstBullet:
    case TZVListType::zvlstPicture:
    case TZVListType::zvlstImageList:
    case TZVListType::zvlstUnicodeBullet: return 23;
  }
  return 255;
}

int LevelAlignment(TZVMarkerAlignment aAlignment) {
  switch (aAlignment) {
    case TZVMarkerAlignment::zvmaRight: return 2;
    case TZVMarkerAlignment::zvmaCenter: return 1;
    default: return 0;
  }
}

void AddTextStyleColors(TCustomZVRTFTables& aTables, const TCustomZVFontInfo& s) {
  for (TColor c :
       {s.Color(), s.BackColor(), s.HoverColor(), s.HoverBackColor(), s.UnderlineColor(), s.HoverUnderlineColor()})
    aTables.AddColor(c);
}

}  // namespace

// The level text and level numbers of a list level.
void RtfLevelText(const TZVListLevel& aLevel, TZVCodePage aCodePage, bool aDuplicateUnicode, QByteArray& aText,
                  QByteArray& aNumbers) {
  // Stays empty for bullets and unknown kinds, whose level text has no place for a number.
  aNumbers.clear();
  switch (aLevel.ListType) {
    case TZVListType::zvlstBullet:
    case TZVListType::zvlstUnicodeBullet: {
      // The leading byte counts the units of the unescaped text, so a one-unit bullet gives \'01
      // however long its escape is.
      const QString& s = aLevel.ListType == TZVListType::zvlstBullet ? aLevel.FormatString : aLevel.FormatStringW;
      aText = Hex2(static_cast<int>(s.size())) + MakeRtfStrEx(s, aCodePage, aDuplicateUnicode, false, false, false);
      return;
    }
    case TZVListType::zvlstDecimal:
    case TZVListType::zvlstLowerAlpha:
    case TZVListType::zvlstUpperAlpha:
    case TZVListType::zvlstLowerRoman:
    case TZVListType::zvlstUpperRoman:
    case TZVListType::zvlstImageListCounter: {
      // Two parallel lists fill the same pattern: escapes holds the RTF placeholder of each level,
      // marks holds one character per level so that lengths and positions can be measured. Marks
      // start at code 1, not 0. If level 0's number is followed by a dot, the plain text has 2
      // units with the mark at position 1, which gives the text \'02\'00. and the numbers \'01.
      QStringList escapes, marks;
      for (int i = 0; i < 9; ++i) {
        escapes.append(QString::fromLatin1(Hex2(i)));
        marks.append(QString(QChar(i + 1)));
      }
      // RTF has nine list levels, so indexes 9 to 11 show a question mark, one unit long in both
      // lists to keep the measured length right.
      for (int i = 9; i < 12; ++i) {
        escapes.append(QStringLiteral("?"));
        marks.append(QStringLiteral("?"));
      }
      // Escaping comes before the substitution; the other way round, the backslashes of the
      // inserted placeholders would be escaped too.
      const QString escaped =
          QString::fromLatin1(MakeRtfStrEx(aLevel.FormatString, aCodePage, aDuplicateUnicode, false, false, true));
      const QString plain = SubstitutePattern(aLevel.FormatString, marks);
      for (qsizetype i = 0; i < plain.size(); ++i)
        if (plain[i].unicode() <= 9) aNumbers += Hex2(static_cast<int>(i + 1));
      aText = Hex2(static_cast<int>(plain.size())) + SubstitutePattern(escaped, escapes).toLatin1();
      return;
    }
    default: aText = "\\'00"; return;
  }
}

// Rebuilds the font table from the text styles, the style templates and the list levels. The two
// index lists run parallel to their collections, entry i being the font number of style or
// template i; aStyleTemplateToFont stays null when style templates are not in use, and
// WriteStyleSheet reads it later.
void MakeFontTable(TCustomZVData& aData, TCustomZVRTFTables& aTables, TZVIntegerList* aStyleToFont,
                   std::unique_ptr<TZVIntegerList>& aStyleTemplateToFont) {
  TZVStyle& style = *aData.GetZVStyle();
  aTables.ClearFonts();
  if (aStyleToFont) aStyleToFont->Clear();
  for (int i = 0; i < style.TextStyles().Count(); ++i) {
    const int font = aTables.AddFontFromStyle(style.TextStyles()[i]);
    if (aStyleToFont) aStyleToFont->Add(font);
  }
  aStyleTemplateToFont.reset();
  const TZVDataRootProperties* props = aData.RootProperties();
  if (props && props->UseStyleTemplates) {
    aStyleTemplateToFont = std::make_unique<TZVIntegerList>();
    const TZVStyleTemplateCollection& templates = style.StyleTemplates();
    for (int i = 0; i < templates.Count(); ++i) {
      const TZVStyleTemplate& t = templates.Items(i);
      // A text template without a parent does not count as a root, since it only adds to the text
      // it is applied to.
      const bool root = !t.Parent() && t.Kind() != TZVStyleTemplateKind::zvstkText;
      aStyleTemplateToFont->Add(aTables.AddFontFromStyleEx(t.TextStyle(), t.ValidTextProperties(), root));
    }
  }
  for (int i = 0; i < style.ListStyles().Count(); ++i) {
    const TZVListInfo& list = style.ListStyles().ListAt(i);
    for (int l = 0; l < list.LevelCount(); ++l)
      if (list.Level(l).UsesFont()) aTables.AddFont(MarkerFontOf(list.Level(l)));
  }
}

// Collects the colours of the styles and starts the override counts. Either pointer may be null,
// and its share of the work is then skipped. Counts are appended, so aListOverrideCounts must come
// in empty for its indexes to match the list style numbers.
void MakeRTFTables(TCustomZVData& aData, TCustomZVRTFTables* aTables, TZVIntegerList* aListOverrideCounts,
                   bool aAddDefColors) {
  TZVStyle& style = *aData.GetZVStyle();
  if (aTables) {
    aTables->ClearColors();
    // WriteColorTable puts entry 0 out as the automatic colour, which is why clWindowText goes in
    // ahead of the style colours.
    if (aAddDefColors) aTables->AddColor(clWindowText);
    for (int i = 0; i < style.TextStyles().Count(); ++i) AddTextStyleColors(*aTables, style.TextStyles()[i]);
    for (int i = 0; i < style.ParaStyles().Count(); ++i) {
      const TParaInfo& p = style.ParaStyles()[i];
      // A border colour matters only if a border is drawn; the background colour is added in
      // either case.
      if (p.Border().Style() != TZVBorderStyle::zvbNone) aTables->AddColor(p.Border().Color());
      aTables->AddColor(p.Background().Color());
    }
    const TZVDataRootProperties* props = aData.RootProperties();
    if (props && props->UseStyleTemplates) {
      const TZVStyleTemplateCollection& templates = style.StyleTemplates();
      for (int i = 0; i < templates.Count(); ++i) {
        const TZVStyleTemplate& t = templates.Items(i);
        const TZVFontInfoProperties v = t.ValidTextProperties();
        const TZVSTFontInfo& ts = t.TextStyle();
        const std::pair<TZVFontInfoProperty, TColor> textColors[] = {
            {TZVFontInfoProperty::zvfiColor, ts.Color()},
            {TZVFontInfoProperty::zvfiBackColor, ts.BackColor()},
            {TZVFontInfoProperty::zvfiHoverColor, ts.HoverColor()},
            {TZVFontInfoProperty::zvfiHoverBackColor, ts.HoverBackColor()},
            {TZVFontInfoProperty::zvfiUnderlineColor, ts.UnderlineColor()},
            {TZVFontInfoProperty::zvfiHoverUnderlineColor, ts.HoverUnderlineColor()}};
        // Only colours that the template itself marks as valid are collected; the rest are not its
        // own choice.
        for (const auto& [prop, color] : textColors)
          if (v.Contains(prop)) aTables->AddColor(color);
        if (t.ValidParaProperties().Contains(TZVParaInfoProperty::zvpiBorder_Color))
          aTables->AddColor(t.ParaStyle().Border().Color());
        if (t.ValidParaProperties().Contains(TZVParaInfoProperty::zvpiBackground_Color))
          aTables->AddColor(t.ParaStyle().Background().Color());
      }
    }
  }
  for (int i = 0; i < style.ListStyles().Count(); ++i) {
    // Each list gets one plain override even if no marker restarts it; MarkerFillRTFTables adds
    // the restarting markers on top.
    if (aListOverrideCounts) aListOverrideCounts->Add(1);
    if (!aTables) continue;
    const TZVListInfo& list = style.ListStyles().ListAt(i);
    for (int l = 0; l < list.LevelCount(); ++l)
      if (list.Level(l).UsesFont()) aTables->AddColor(static_cast<TColor>(MarkerFontOf(list.Level(l)).Color));
  }
}

// Lets the items with a negative StyleNo add their own table entries, dispatched by that number.
// The others are passed over, because text styles are collected as a whole in MakeFontTable and
// MakeRTFTables.
void FillRTFTables(const TCustomZVData& aData, TCustomZVRTFTables& aTables, TZVIntegerList* aListOverrideCounts) {
  for (int i = 0; i < aData.ItemCount(); ++i) {
    const TCustomZVItemInfo* item = aData.GetItem(i);
    if (item->StyleNo < 0) FillItemRTFTables(item->StyleNo, *item, aTables, aListOverrideCounts, aData);
  }
}

// ---- header tables ----

void TZVRTFWriter::WriteFontTable() {
  const auto* tables = dynamic_cast<const TZVRTFTables*>(SavingData.RTFTables);
  if (!tables) return;
  const bool dup = Options.Contains(TZVRTFOption::zvrtfDuplicateUnicode);
  QByteArray out = "{\\fonttbl";
  // The position in the table is the number that \f refers to, so the entries must go out in table
  // order with none left out.
  for (int i = 0; i < tables->FontTable().Count(); ++i) {
    const TZVRTFFontTableItem& font = tables->FontTable().Get(i);
    out += "{\\f" + RtfInt(i) + "\\fnil";
    if (font.Charset != DEFAULT_CHARSET) out += "\\fcharset" + RtfInt(font.Charset);
    out += ' ' + MakeRtfStr(font.FontName, 0, dup) + ";}";
  }
  Write(out + '}');
}

void TZVRTFWriter::WriteColorTable() {
  const auto* tables = dynamic_cast<const TZVRTFTables*>(SavingData.RTFTables);
  if (!tables) return;
  // The lone semicolon is entry 0, the automatic colour. The loop therefore starts at 1, and a
  // colour's index in the list equals its number in the file.
  QByteArray out = "{\\colortbl;";
  const std::vector<TColor>& colors = tables->ColorList();
  for (std::size_t i = 1; i < colors.size(); ++i) {
    // System colours have no components of their own and must be resolved to RGB before they are
    // split.
    const TColor c = ColorToRGB(colors[i]);
    out += "\\red" + RtfInt(GetRValue(c)) + "\\green" + RtfInt(GetGValue(c)) + "\\blue" + RtfInt(GetBValue(c)) + ';';
  }
  Write(out + '}');
}

// Writes the style sheet in one of two forms. Without style templates it lists the standard
// paragraph and text styles, if the option asks for it; with them it numbers the templates in a
// first pass and writes them in a second, using the font numbers from MakeFontTable and releasing
// that list at the end.
void TZVRTFWriter::WriteStyleSheet(std::unique_ptr<TZVIntegerList>& aStyleTemplateToFont) {
  const bool dup = Options.Contains(TZVRTFOption::zvrtfDuplicateUnicode);
  if (!UseStyleTemplates) {
    if (!Options.Contains(TZVRTFOption::zvrtfSaveStyleSheet)) return;
    Write("{\\stylesheet");
    for (int i = 0; i < Style->ParaStyles().Count(); ++i) {
      const TParaInfo& p = Style->ParaStyles()[i];
      if (!p.Standard()) continue;
      Write("{\\s" + RtfInt(i));
      WriteParaFormatting(i, true, nullptr, nullptr);
      Write(MakeRtfStr(p.StyleName(), DefCodePage, dup) + ";}");
    }
    for (int i = 0; i < Style->TextStyles().Count(); ++i) {
      const TFontInfo& t = Style->TextStyles()[i];
      if (!t.Standard()) continue;
      // Paragraph and character styles share one range of numbers, so text styles follow after the
      // last paragraph style: with 5 paragraph styles, text style 2 becomes \cs7.
      Write("{\\*\\cs" + RtfInt(i + Style->ParaStyles().Count()));
      WriteTextFormatting(i, true, nullptr, false);
      Write(MakeRtfStr(t.StyleName(), DefCodePage, dup) + ";}");
    }
    Write("}");
    return;
  }
  TZVStyleTemplateCollection& templates = Style->StyleTemplates();
  TCustomZVRTFTables& tables = *SavingData.RTFTables;
  // The map is filled before anything is written, because \sbasedon and \snext may point to
  // templates further down. Its positions must match the counter n below: templates of the kinds
  // ParaText, Para, Text give the map -1, 0, 0, 1, 2, and the second pass writes \cs0, \s1, \cs2,
  // \s3, \cs4.
  tables.ClearStyleSheetMap();
  bool defaultFont = false;
  for (int i = 0; i < templates.Count(); ++i) {
    const TZVStyleTemplateKind kind = templates.Items(i).Kind();
    if (kind != TZVStyleTemplateKind::zvstkPara && !defaultFont) {
      tables.AddStyleSheetMap(-1);
      defaultFont = true;
    }
    tables.AddStyleSheetMap(i);
    if (kind == TZVStyleTemplateKind::zvstkParaText) tables.AddStyleSheetMap(i);
  }
  // Compares addresses, so a template is found only if it is an element of this very collection;
  // otherwise the result is -1.
  const auto indexOf = [&](const TZVStyleTemplate* aTemplate) {
    for (int i = 0; i < templates.Count(); ++i)
      if (&templates.Items(i) == aTemplate) return i;
    return -1;
  };
  // Gives -1 when there is no font list or it is too short, and the callers then write no \f.
  const auto fontOf = [&](int aIndex) {
    return aStyleTemplateToFont && aIndex < aStyleTemplateToFont->Count() ? (*aStyleTemplateToFont)[aIndex] : -1;
  };
  Write("{\\stylesheet");
  int n = 0, defaultFontNo = -1;
  for (int i = 0; i < templates.Count(); ++i) {
    const TZVStyleTemplate& t = templates.Items(i);
    const TZVStyleTemplateKind kind = t.Kind();
    const bool textKind = kind == TZVStyleTemplateKind::zvstkText;
    // The default character style goes in once, just ahead of the first template that has a
    // character part, at the same place where the first pass put -1.
    if (kind != TZVStyleTemplateKind::zvstkPara && defaultFontNo < 0) {
      Write("{\\*\\cs" + RtfInt(n) + " \\additive \\ssemihidden \\sunhideused Default Paragraph Font;}");
      defaultFontNo = n++;
    }
    if (!textKind) {
      Write("{\\s" + RtfInt(n));
      // The template is applied to a temporary paragraph style, which is passed together with
      // index -1 in place of one of the document's own styles.
      TParaInfo para(nullptr);
      TZVStyleTemplate::ApplyToParaStyle(&t, para);
      WriteParaFormatting(-1, true, &para, nullptr);
    } else {
      Write("{\\*\\cs" + RtfInt(n) + " \\additive");
    }
    if (t.Parent()) {
      // A ParaText template fills two entries of the sheet, so the lookup also has to say whether
      // the character entry is wanted.
      const int no = tables.GetStyleSheetIndex(indexOf(t.Parent()), textKind);
      if (no >= 0) Write("\\sbasedon" + RtfInt(no));
    }
    // A style that is followed by itself needs no \snext, as that is what RTF assumes when the
    // word is absent.
    if (t.Next() && t.Next() != &t) {
      const int no = tables.GetStyleSheetIndex(indexOf(t.Next()), textKind);
      if (no >= 0) Write("\\snext" + RtfInt(no));
    }
    // The character half is written directly after this entry, so it will have number n + 1; it
    // links back with n - 1 once n has moved on.
    if (kind == TZVStyleTemplateKind::zvstkParaText) Write("\\slink" + RtfInt(n + 1));
    if (fontOf(i) >= 0) Write("\\f" + RtfInt(fontOf(i)));
    TFontInfo text(nullptr);
    TZVStyleTemplate::ApplyToTextStyle(textKind ? &t : nullptr, text, textKind ? nullptr : &t);
    WriteTextFormatting(-1, true, &text, textKind || t.Parent());
    Write(MakeRtfStr(t.Name(), DefCodePage, dup) + ";}");
    ++n;
    if (kind != TZVStyleTemplateKind::zvstkParaText) continue;
    Write("{\\*\\cs" + RtfInt(n) + " \\additive\\slink" + RtfInt(n - 1));
    if (t.Parent()) {
      // The character half of a child of the Normal template is based on the default character
      // style. That number is already set here, since a ParaText template has passed the block
      // above that writes it.
      const int no = t.Parent() == templates.NormalStyleTemplate()
                         ? defaultFontNo
                         : tables.GetStyleSheetIndex(indexOf(t.Parent()), true);
      if (no >= 0) Write("\\sbasedon" + RtfInt(no));
    }
    if (fontOf(i) >= 0) Write("\\f" + RtfInt(fontOf(i)));
    WriteTextFormatting(-1, true, &text, true);
    // The added word could produce the name of another template, hence the call that makes the
    // name unique.
    Write(MakeRtfStr(templates.MakeNameUnique(t.Name() + QStringLiteral(" Text")), DefCodePage, dup) + ";}");
    ++n;
  }
  Write("}");
  aStyleTemplateToFont.reset();
}

// Writes one \list per list style and then the overrides that paragraphs refer to by \ls. The
// override counts must be complete on entry; on return they have become offsets, unless there are
// no list styles.
void TZVRTFWriter::WriteListTable(const TZVRTFHeadersFooters& aHeadersFooters) {
  const TZVListInfos& lists = Style->ListStyles();
  TZVIntegerList& counts = SavingData.ListOverrideOffsetsList1;
  if (lists.Count() == 0) {
    Write("\r\n");
    return;
  }
  const bool dup = Options.Contains(TZVRTFOption::zvrtfDuplicateUnicode);
  // One set covers template ids and list ids alike, so no number is drawn twice. An override finds
  // its list by \listid alone, and a repeated id would make that ambiguous.
  QSet<int> drawn;
  const auto drawId = [&] {
    int id;
    do id = ZVEnvironment().Random(2147483647);
    while (drawn.contains(id));
    drawn.insert(id);
    return id;
  };
  std::vector<int> listIds;
  QByteArray out = "{\\*\\listtable";
  for (int i = 0; i < lists.Count(); ++i) {
    const TZVListInfo& list = lists.ListAt(i);
    out += "{\\list\\listtemplateid" + RtfInt(drawId());
    if (list.LevelCount() == 1) out += "\\listsimple1";
    out += "\r\n";
    // RTF lists have either one level or nine. A list of 3 levels is filled up by repeating its
    // last one, so entries 3 to 8 copy level 2; levels beyond the ninth are not written.
    const int written = list.LevelCount() <= 1 ? list.LevelCount() : 9;
    for (int l = 0; l < written; ++l) {
      const TZVListLevel& level = list.Level(std::min(l, list.LevelCount() - 1));
      const int nfc = NumberFormat(level.ListType);
      // \fi is relative to \li: with a left indent of 40 and a marker indent of 20 the difference
      // is -20, which hangs the marker to the left of the text.
      out += "{\\listlevel\\levelnfc" + RtfInt(nfc) + "\\leveljc" + RtfInt(LevelAlignment(level.MarkerAlignment)) +
             "\\li" + RtfInt(Style->GetAsTwips(level.LeftIndent)) + "\\fi" +
             RtfInt(Style->GetAsTwips(level.MarkerIndent - level.LeftIndent)) + "\\jclisttab\\tx" +
             RtfInt(Style->GetAsTwips(level.FirstIndent + level.LeftIndent));
      // Bullets have no number to start from.
      if (nfc != 23) out += "\\levelstartat" + RtfInt(level.StartFrom);
      if (level.Options & zvloLegalStyleNumbering) out += "\\levellegal1";
      if (!(level.Options & zvloLevelReset)) out += "\\levelnorestart1";
      QByteArray text, numbers;
      RtfLevelText(level, DefCodePage, dup, text, numbers);
      out += "{\\leveltext" + text + ";}{\\levelnumbers" + numbers + ";}";
      if (level.UsesFont()) out += RtfMarkerFont(MarkerFontOf(level), *SavingData.RTFTables, *Style);
      out += "}\r\n";
    }
    listIds.push_back(drawId());
    out += "\\listid" + RtfInt(listIds.back()) + "}\r\n";
  }
  out += "}\r\n{\\*\\listoverridetable\r\n";
  // Numbers start at 1 and run on across all lists, in the same way as ListOverrideCountsToOffsets
  // computes them.
  int n = 1;
  // Restarting markers get consecutive numbers in this order of documents, with the main document
  // last. MarkerRTFOverrideNo counts upwards too, so markers have to be saved in this order or
  // they pick up the start value of another marker.
  const TCustomZVData* docs[] = {aHeadersFooters.Header,
                                 aHeadersFooters.Footer,
                                 aHeadersFooters.FirstPageHeader,
                                 aHeadersFooters.FirstPageFooter,
                                 aHeadersFooters.EvenPagesHeader,
                                 aHeadersFooters.EvenPagesFooter,
                                 &Data};
  for (int i = 0; i < lists.Count(); ++i) {
    out += "{\\listoverride\\listid" + RtfInt(listIds[i]) + "\\listoverridecount0\\ls" + RtfInt(n++) + "}\r\n";
    // A count of 1 is the plain override just written, so no marker restarts this list and the
    // search can be skipped.
    if (i >= counts.Count() || counts[i] <= 1) continue;
    for (const TCustomZVData* doc : docs) {
      if (!doc) continue;
      TZVMarkerList* markers = const_cast<TCustomZVData*>(doc)->GetMarkers(false);
      if (!markers) continue;
      for (int m = 0; m < markers->Count(); ++m) {
        const TZVMarker& marker = *(*markers)[m];
        // The same test as used for counting; a different one here would shift the number of every
        // later override.
        if (marker.ListNo != i || marker.Level < 0 || !MarkerRestartsRTFNumbering(marker, *Style)) continue;
        // Overrides are listed from level 0 upwards, so the levels before the marker's own need
        // empty entries. A marker on level 2 gives a count of 3: two empty \lfolevel groups, then
        // the one with the start value.
        out += "{\\listoverride\\listid" + RtfInt(listIds[i]) + "\\listoverridecount" + RtfInt(marker.Level + 1);
        for (int l = 0; l < marker.Level; ++l) out += "{\\lfolevel}";
        out += "{\\lfolevel\\listoverridestartat\\levelstartat" + RtfInt(marker.StartFrom) + "}\\ls" + RtfInt(n++) +
               "}\r\n";
      }
    }
  }
  out += "}\r\n";
  Write(out);
  // Has to wait until here, because the loop above still reads the values as counts. Counts 1 and
  // 3 stand for \ls1 and \ls2 to \ls4 and become the offsets 1 and 2.
  ListOverrideCountsToOffsets(counts);
}

}  // namespace vlx::formats
