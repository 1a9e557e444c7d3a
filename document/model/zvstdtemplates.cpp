/*
 * Recognises the built-in paragraph and text styles by name and builds templates for them. A style
 * is an ordinal into kNames, so that table and TZVStandardStyle must keep the same order.
 * MakeStandardStyleTemplate either copies a same-named source template or resets the given one and
 * sends it through ApplyStandardFormatting, which uses a TFormatter to pair the values it writes
 * with bits in the valid-property masks. Parent and next links come last, because they depend on
 * the resulting kind. The listing and bulk functions go through IdentifyStandardStyleName to turn
 * a name back into a kind and a heading level.
 */
#include "document/model/zvstdtemplates.h"

#include "document/model/zvborders.h"
#include "document/model/zvstyle.h"

namespace vlx::model {

namespace {

using S = TZVStandardStyle;
using K = TZVStyleTemplateKind;
using FP = TZVFontInfoProperty;
using PP = TZVParaInfoProperty;

struct TStdName {
  const char16_t* Name;
  const char16_t* Caption;
};

// Indexed by the ordinal of TZVStandardStyle, so an entry that is added or moved here must be
// added or moved in the enum too. Name is matched with exact case, so "heading %d", "header" and
// "caption" must stay in lower case; Caption is only for display.
constexpr TStdName kNames[StandardStyleCount] = {
    {u"Normal", u"Normal"},
    {u"Normal Indent", u"Normal Indent"},
    {u"No Spacing", u"No Spacing"},
    {u"heading %d", u"Heading %d"},
    {u"List Paragraph", u"List Paragraph"},
    {u"Hyperlink", u"Hyperlink"},
    {u"Title", u"Title"},
    {u"Subtitle", u"Subtitle"},
    {u"Emphasis", u"Emphasis"},
    {u"Subtle Emphasis", u"Subtle Emphasis"},
    {u"Intense Emphasis", u"Intense Emphasis"},
    {u"Strong", u"Strong"},
    {u"Quote", u"Quote"},
    {u"Intense Quote", u"Intense Quote"},
    {u"Subtle Reference", u"Subtle Reference"},
    {u"Intense Reference", u"Intense Reference"},
    {u"Block Text", u"Block Text"},
    {u"HTML Variable", u"HTML Variable"},
    {u"HTML Code", u"HTML Code"},
    {u"HTML Acronym", u"HTML Acronym"},
    {u"HTML Definition", u"HTML Definition"},
    {u"HTML Keyboard", u"HTML Keyboard"},
    {u"HTML Sample", u"HTML Sample"},
    {u"HTML Typewriter", u"HTML Typewriter"},
    {u"HTML Preformatted", u"HTML Preformatted"},
    {u"HTML Cite", u"HTML Cite"},
    {u"header", u"Header"},
    {u"footer", u"Footer"},
    {u"page number", u"Page Number"},
    {u"caption", u"Caption"},
    {u"endnote reference", u"Endnote Reference"},
    {u"footnote reference", u"Footnote Reference"},
    {u"endnote text", u"Endnote Text"},
    {u"footnote text", u"Footnote Text"},
    {u"Sidenote Reference", u"Sidenote Reference"},
    {u"Sidenote Text", u"Sidenote Text"},
};

// Serves both the stored pattern and the caption pattern: level 3 gives "heading 3" from one and
// "Heading 3" from the other.
QString HeadingName(const QString& aPattern, int aLevel) {
  QString name = aPattern;
  return name.replace(QStringLiteral("%d"), QString::number(aLevel));
}

// Builds one template's table formatting: each setter adds its mask member.
class TFormatter {
 public:
  TFormatter(TZVStyleTemplate& aTemplate, TZVStyleLength aU, TZVStyleLength aV) : T(aTemplate), U(aU), V(aV) {}
  TZVStyleTemplate& T;
  // U is the indent step and V the spacing step, already in the units of the template being built.
  const TZVStyleLength U, V;

  void Kind(K aKind) { T.SetKind(aKind); }
  // SetStyle replaces the whole set of font styles, while the mask only gains the members that are
  // in the set. A style left out is therefore not marked as defined by the template. Call it once
  // per template with all the styles wanted, as a second call would drop the first set but keep
  // its mask bits.
  void Font(std::initializer_list<TFontStyle> aStyles) {
    const TFontStyles styles(aStyles);
    T.TextStyle().SetStyle(styles);
    for (TFontStyle s : {TFontStyle::fsBold, TFontStyle::fsItalic, TFontStyle::fsUnderline})
      if (styles.Contains(s))
        Text(s == TFontStyle::fsBold ? FP::zvfiBold : s == TFontStyle::fsItalic ? FP::zvfiItalic : FP::zvfiUnderline);
  }
  void Size(int aPoints) {
    T.TextStyle().SetSize(aPoints);
    Text(FP::zvfiSize);
  }
  void Color(TColor aColor) {
    T.TextStyle().SetColor(aColor);
    Text(FP::zvfiColor);
  }
  void FontName(const QString& aName) {
    T.TextStyle().SetFontName(aName);
    Text(FP::zvfiFontName);
  }
  // Adds to the mask and never clears it, so the setters can be called in any order.
  // MakeStandardStyleTemplate empties both masks before the first call.
  void Text(FP aMember) { T.SetValidTextProperties(T.ValidTextProperties() + TZVFontInfoProperties{aMember}); }
  void Para(std::initializer_list<PP> aMembers) {
    T.SetValidParaProperties(T.ValidParaProperties() + TZVParaInfoProperties(aMembers));
  }
  void Spacing(TZVStyleLength aBefore, TZVStyleLength aAfter) {
    T.ParaStyle().SetSpaceBefore(aBefore);
    T.ParaStyle().SetSpaceAfter(aAfter);
    Para({PP::zvpiSpaceBefore, PP::zvpiSpaceAfter});
  }
  // The left indent is always set; aRight adds an equal right one, which insets the paragraph on
  // both sides.
  void Indents(bool aRight) {
    T.ParaStyle().SetLeftIndent(U);
    Para({PP::zvpiLeftIndent});
    if (aRight) {
      T.ParaStyle().SetRightIndent(U);
      Para({PP::zvpiRightIndent});
    }
  }
  void Center() {
    T.ParaStyle().SetAlignment(TZVAlignment::zvaCenter);
    Para({PP::zvpiAlignment});
  }
};

// The table formatting of aKind; true when the template's next paragraph is "Normal".
bool ApplyStandardFormatting(S aKind, int aLevel, TFormatter& f) {
  switch (aKind) {
    case S::zvssnNormal: f.Kind(K::zvstkPara); return false;
    case S::zvssnNormalIndent:
      f.Kind(K::zvstkPara);
      f.Indents(false);
      return false;
    case S::zvssnNoSpacing:
      f.Kind(K::zvstkPara);
      // Only the mask changes: the line spacing values are those that Reset left in the paragraph
      // style. Marking them as valid makes the template define them itself.
      f.Para({PP::zvpiLineSpacing, PP::zvpiLineSpacingType});
      return false;
    case S::zvssnHeadingN: {
      f.Kind(K::zvstkParaText);
      f.T.ParaStyle().SetOutlineLevel(aLevel);
      f.T.ParaStyle().SetOptions({TZVParaOption::zvpaoKeepWithNext});
      // With V worth 60 twips this is 240 twips (12 pt) before the heading and 60 twips (3 pt)
      // after it.
      f.Spacing(4 * f.V, f.V);
      f.Para({PP::zvpiKeepWithNext, PP::zvpiOutlineLevel});
      using F = TFontStyle;
      // Sizes fall from 16 to 10 points, and neighbouring levels of equal size differ in their
      // font styles: 5 and 6 are both 11 pt, but only 5 is italic.
      switch (aLevel) {
        case 1:
          f.Size(16);
          f.Font({F::fsBold});
          break;
        case 2:
          f.Size(14);
          f.Font({F::fsBold, F::fsItalic});
          break;
        case 3:
          f.Size(13);
          f.Font({F::fsBold});
          break;
        case 4:
          f.Size(12);
          f.Font({F::fsBold, F::fsItalic});
          break;
        case 5:
          f.Size(11);
          f.Font({F::fsBold, F::fsItalic});
          break;
        case 6:
          f.Size(11);
          f.Font({F::fsBold});
          break;
        case 7:
          f.Size(10);
          f.Font({F::fsBold});
          break;
        case 8:
          f.Size(10);
          f.Font({F::fsItalic});
          break;
        // Level 9 gets no size or font style, so those stay out of the text mask; it still has the
        // spacing, outline level and keep-with-next set above.
        default: break;
      }
      return true;
    }
    case S::zvssnListParagraph:
      f.Kind(K::zvstkPara);
      // As with "No Spacing", the values come from Reset and only the mask bits are added, so the
      // spacing before and after counts as defined here.
      f.Para({PP::zvpiSpaceBefore, PP::zvpiSpaceAfter});
      return false;
    case S::zvssnHyperlink:
      f.Kind(K::zvstkText);
      f.Color(RGB(0, 0, 255));
      f.Font({TFontStyle::fsUnderline});
      // The jump property has no setter call beside it; its mask bit alone is added.
      f.Text(FP::zvfiJump);
      return false;
    case S::zvssnTitle:
      f.Kind(K::zvstkParaText);
      f.Spacing(4 * f.V, f.V);
      f.Center();
      f.Size(20);
      f.Font({TFontStyle::fsBold});
      return true;
    case S::zvssnSubtitle:
      f.Kind(K::zvstkParaText);
      f.Center();
      f.Size(12);
      f.Font({TFontStyle::fsItalic});
      return true;
    case S::zvssnEmphasis:
    case S::zvssnHTMLVariable:
    case S::zvssnHTMLDefinition:
    case S::zvssnHTMLCite:
      f.Kind(K::zvstkText);
      f.Font({TFontStyle::fsItalic});
      return false;
    case S::zvssnSubtleEmphasis:
      f.Kind(K::zvstkText);
      f.Font({TFontStyle::fsItalic});
      f.Color(RGB(128, 128, 128));
      return false;
    case S::zvssnIntenseEmphasis:
      f.Kind(K::zvstkText);
      f.Font({TFontStyle::fsBold, TFontStyle::fsItalic});
      return false;
    case S::zvssnStrong:
      f.Kind(K::zvstkText);
      f.Font({TFontStyle::fsBold});
      return false;
    case S::zvssnQuote:
      f.Kind(K::zvstkParaText);
      f.Font({TFontStyle::fsItalic});
      return true;
    case S::zvssnIntenseQuote:
      f.Kind(K::zvstkParaText);
      f.Font({TFontStyle::fsBold, TFontStyle::fsItalic});
      f.Indents(true);
      return true;
    case S::zvssnSubtleReference:
      f.Kind(K::zvstkText);
      f.Font({TFontStyle::fsUnderline});
      return false;
    case S::zvssnIntenseReference:
      f.Kind(K::zvstkText);
      f.Font({TFontStyle::fsBold, TFontStyle::fsUnderline});
      return false;
    case S::zvssnBlockText: {
      f.Kind(K::zvstkParaText);
      f.Font({TFontStyle::fsItalic});
      f.Spacing(2 * f.V, 2 * f.V);
      f.Indents(true);
      TZVBorder& border = f.T.ParaStyle().Border();
      border.SetStyle(TZVBorderStyle::zvbSingle);
      border.SetWidth(1);
      // One offset is used for all four sides, but the mask has a separate member for each side,
      // so all four have to be listed below.
      border.BorderOffsets().SetAll(f.V);
      f.Para({PP::zvpiBorder_Style, PP::zvpiBorder_Width, PP::zvpiBorder_BO_Left, PP::zvpiBorder_BO_Top,
              PP::zvpiBorder_BO_Right, PP::zvpiBorder_BO_Bottom});
      return false;
    }
    case S::zvssnHTMLCode:
    case S::zvssnHTMLKeyboard:
    case S::zvssnHTMLSample:
    case S::zvssnHTMLTypewriter:
      f.Kind(K::zvstkText);
      f.FontName(QStringLiteral("Courier New"));
      return false;
    case S::zvssnHTMLAcronym:
    case S::zvssnPageNumber: f.Kind(K::zvstkText); return false;
    case S::zvssnHTMLPreformatted:
      f.Kind(K::zvstkParaText);
      f.FontName(QStringLiteral("Courier New"));
      f.T.ParaStyle().SetOptions({TZVParaOption::zvpaoNoWrap});
      f.Para({PP::zvpiNoWrap});
      return false;
    case S::zvssnHeader:
    case S::zvssnFooter:
    case S::zvssnEndnoteText:
    case S::zvssnFootnoteText:
    case S::zvssnSidenoteText: f.Kind(K::zvstkParaText); return false;
    case S::zvssnCaption:
      f.Kind(K::zvstkPara);
      f.Size(9);
      f.Font({TFontStyle::fsBold});
      return true;
    case S::zvssnEndnoteReference:
    case S::zvssnFootnoteReference:
    case S::zvssnSidenoteReference:
      f.Kind(K::zvstkText);
      f.T.TextStyle().SetSubSuperScriptType(TZVSubSuperScriptType::zvsssSuperScript);
      f.Text(FP::zvfiSubSuperScriptType);
      return false;
  }
  // Reached only for a value outside the enumeration, as each listed case returns by itself.
  return false;
}

}  // namespace

// The ordinal is used as an index without a range check, so aKind must be a real enumerator.
QString StandardStyleName(TZVStandardStyle aKind) { return QString::fromUtf16(kNames[static_cast<int>(aKind)].Name); }

QString StandardStyleCaption(TZVStandardStyle aKind) {
  return QString::fromUtf16(kNames[static_cast<int>(aKind)].Caption);
}

// On failure aKind is left unassigned, so callers must test the result before reading it.
bool IdentifyStandardStyleName(const QString& aName, TZVStandardStyle& aKind, int& aLevel) {
  aLevel = -1;
  // Refusing "%" keeps the literal pattern "heading %d" from matching its own row in the table
  // loop below.
  if (aName.isEmpty() || aName.contains(u'%')) return false;
  // With only ASCII left, isDigit below can accept nothing but 0 to 9, which the subtraction of
  // u'0' relies on.
  for (QChar c : aName)
    if (c.unicode() > 0x7F) return false;
  const QChar last = aName.back();
  if (last.isDigit()) {
    const int d = last.unicode() - u'0';
    // The whole name is rebuilt from its last digit and compared. "heading 12" gives d = 2 and
    // fails against "heading 2", and "heading 10" gives d = 0 and fails the range test.
    if (d >= 1 && d <= 9 && aName == HeadingName(StandardStyleName(S::zvssnHeadingN), d)) {
      aKind = S::zvssnHeadingN;
      aLevel = d;
      return true;
    }
    // No other standard name ends in a digit, so the table need not be searched.
    return false;
  }
  for (int i = 0; i < StandardStyleCount; ++i)
    if (aName == QString::fromUtf16(kNames[i].Name)) {
      aKind = static_cast<S>(i);
      return true;
    }
  return false;
}

void MakeStandardStyleTemplate(TZVStandardStyle aKind, int aLevel, TZVStyleTemplate& aTemplate, TZVStyle* aZVStyle,
                               TZVStyleTemplateCollection* aTargetCollection,
                               const TZVStyleTemplateCollection* aSourceCollection,
                               std::optional<TZVStyleUnits> aSourceUnits) {
  TZVStyleTemplateCollection* target = aTargetCollection ? aTargetCollection
                                       : aZVStyle        ? &aZVStyle->StyleTemplates()
                                                         : aTemplate.Collection();
  QString name = StandardStyleName(aKind);
  // aLevel matters only for headings; the other kinds keep the table name as it is.
  if (aKind == S::zvssnHeadingN) name = HeadingName(name, aLevel);
  aTemplate.SetName(name);
  bool nextNormal = false;
  const TZVStyleTemplate* source = aSourceCollection ? aSourceCollection->FindItemByName(name) : nullptr;
  // aTemplate already bears the name, so if it belongs to the source collection the search can
  // find aTemplate itself. Such a hit is no source, and the built-in formatting is used instead.
  if (source && source != &aTemplate) {
    aTemplate.Assign(*source);
    // Conversion needs both a style and known source units; without either one the copied lengths
    // stay as they are.
    if (aZVStyle && aSourceUnits && *aSourceUnits != aZVStyle->Units) {
      const TZVStyleUnits units = aZVStyle->Units;
      // The style carries the source units while both conversions run, and the saved units are put
      // back afterwards. The target units are passed from the saved copy, since aZVStyle->Units no
      // longer holds them.
      aZVStyle->Units = *aSourceUnits;
      aTemplate.TextStyle().ConvertToDifferentUnits(*aZVStyle, *aSourceUnits, units);
      aTemplate.ParaStyle().ConvertToDifferentUnits(*aZVStyle, *aSourceUnits, units);
      aZVStyle->Units = units;
    }
  } else {
    // 360 twips are 18 pt and 60 twips are 3 pt. The fallbacks 24 and 4 are the same lengths in
    // pixels at 96 dpi (360 / 1440 * 96 = 24).
    const TZVStyleLength u = aZVStyle ? aZVStyle->TwipsToUnits(360) : 24;
    const TZVStyleLength v = aZVStyle ? aZVStyle->TwipsToUnits(60) : 4;
    // Values and masks are both cleared first, because the formatter only adds to the masks and
    // some styles rely on the reset values.
    aTemplate.TextStyle().Reset();
    aTemplate.ParaStyle().Reset();
    aTemplate.SetValidTextProperties({});
    aTemplate.SetValidParaProperties({});
    TFormatter formatter(aTemplate, u, v);
    nextNormal = ApplyStandardFormatting(aKind, aLevel, formatter);
  }
  TZVStyleTemplate* normal = target ? target->NormalStyleTemplate() : nullptr;
  // nextNormal stays false for a copied template, so this step leaves the next id it got from
  // Assign alone.
  if (nextNormal && normal) aTemplate.SetNextId(normal->Id());
  // Text templates get no parent here, and "Normal" and "No Spacing" stay without one as well. The
  // test against &aTemplate keeps a template from becoming its own parent. Kind() is only final at
  // this point, after the copy or the formatting.
  if (normal && normal != &aTemplate && aTemplate.Kind() != K::zvstkText && aKind != S::zvssnNormal &&
      aKind != S::zvssnNoSpacing)
    aTemplate.SetParentId(normal->Id());
}

// For example "heading 2" becomes "Heading 2 (Standard)" when aMarkStandard is set, and a user's
// own "My Style" comes back as it is.
QString GetStyleDisplayName(const QString& aName, bool aMarkStandard) {
  TZVStandardStyle kind;
  int level = -1;
  if (!IdentifyStandardStyleName(aName, kind, level)) return aName;
  QString caption = StandardStyleCaption(kind);
  if (kind == S::zvssnHeadingN) caption = HeadingName(caption, level);
  if (aMarkStandard) caption += QStringLiteral(" (Standard)");
  return caption;
}

// Both outputs are cleared and then filled in step, so index i in aStrings and in aObjects means
// the same template. The pointers are not owned and last only as long as the templates in
// aCollection.
void ListStyleTemplateNames(const TZVStyleTemplateCollection& aCollection, QStringList& aStrings,
                            std::vector<TZVStyleTemplate*>* aObjects, const TZVStyleTemplate* aExcludeItem,
                            TZVStyleTemplateKinds aKinds) {
  aStrings.clear();
  if (aObjects) aObjects->clear();
  for (int i = 0; i < aCollection.Count(); ++i) {
    TZVStyleTemplate& t = aCollection[i];
    if (!aKinds.Contains(t.Kind())) continue;
    // Templates descending from aExcludeItem are left out: choosing one of them as its parent
    // would close a cycle.
    if (aExcludeItem && aExcludeItem->IsAncestorFor(&t)) continue;
    aStrings << GetStyleDisplayName(t.Name(), true);
    if (aObjects) aObjects->push_back(&t);
  }
}

// Compares addresses, not names, so it finds only the very template that ListStyleTemplateNames
// stored.
int IndexOfStyleTemplate(const std::vector<TZVStyleTemplate*>& aObjects, const TZVStyleTemplate* aTemplate) {
  for (std::size_t i = 0; i < aObjects.size(); ++i)
    if (aObjects[i] == aTemplate) return static_cast<int>(i);
  return -1;
}

TZVUsedStandardStyles CollectUsedStandardStyles(const TZVStyleTemplateCollection& aCollection) {
  TZVUsedStandardStyles used;
  for (int i = 0; i < aCollection.Count(); ++i) {
    TZVStandardStyle kind;
    int level = -1;
    if (!IdentifyStandardStyleName(aCollection[i].Name(), kind, level)) continue;
    // Level 1 sets 0x0002 and level 9 sets 0x0200, so bit 0 stays clear and the value fits 16
    // bits. All nine levels share the one zvssnHeadingN member in Styles.
    if (kind == S::zvssnHeadingN) used.HeadingLevels |= static_cast<std::uint16_t>(1u << level);
    used.Styles.Include(kind);
  }
  return used;
}

// "Normal" has ordinal 0 and so is added first, which lets the later templates find it as their
// parent or next style. Names already in aCollection are not looked for, so each call appends a
// full set.
void AddStandardStyleTemplates(TZVStyleTemplateCollection& aCollection, TZVStyle* aZVStyle) {
  for (int i = 0; i < StandardStyleCount; ++i) {
    const auto kind = static_cast<S>(i);
    const QString name = StandardStyleName(kind);
    const int levels = name.endsWith(QStringLiteral("%d")) ? 9 : 1;
    for (int level = 1; level <= levels; ++level) {
      TZVStandardStyle identified;
      int identifiedLevel = -1;
      const QString concrete = levels > 1 ? HeadingName(name, level) : name;
      // Reading the concrete name back gives the level in the form MakeStandardStyleTemplate
      // expects: 1 to 9 for a heading, -1 for the rest.
      if (!IdentifyStandardStyleName(concrete, identified, identifiedLevel)) continue;
      MakeStandardStyleTemplate(identified, identifiedLevel, aCollection.Add(), aZVStyle, &aCollection);
    }
  }
}

}  // namespace vlx::model
