/*
 * Saves and loads style objects as keys of one INI section, from a border rectangle up to a whole
 * style sheet. Larger objects call the functions of their parts and hand down a key pattern, so
 * that a key tells its owner and index. Save and load functions come in pairs that must agree on
 * key names, patterns and defaults, because default values are mostly left out of the file.
 * Collections store a count, which is capped on reading before items are added. Template links are
 * stored as ids and resolved after the collection is loaded. The same code also serves template
 * files and registry keys.
 */
#include "document/formats/ini/stylesini.h"

#include "document/formats/ini/styleini.h"
#include "document/formats/zvf/zvfencoding.h"
#include "document/model/zvborders.h"
#include "document/model/zvcodepages.h"
#include "document/model/zvgraphics.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvmemorystream.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvstyle.h"
#include "document/model/zvstylesettings.h"
#include "document/model/zvstyletemplates.h"
#include "document/model/zvtextstyles.h"
#include "platform/componentstream/componentstream.h"
#include "platform/ini/inifile.h"
#include "platform/rtl/assertion.h"
#include "platform/rtl/strings.h"
#include "platform/settings/registry.h"

namespace vlx::formats {

using namespace vlx::model;
using F = TZVFontInfoProperty;
using P = TZVParaInfoProperty;
using K = TZVStyleTemplateKind;

// ---- base properties of text and paragraph styles ----

void SaveBaseToINI(const TCustomFontOrParaZVInfo& s, TCustomIniFile& aIni, const QString& aSection,
                   const QString& aPattern) {
  // These base properties take no property set, so they are considered even for a template that
  // marks few properties as valid. Standard is kept as the integer 1 or 0, not as "Yes" or "No";
  // the loader tests it against 0.
  IniWriteString(aIni, aSection, IniKey(aPattern, QStringLiteral("StyleName")), s.StyleName(), QString());
  IniWriteInteger(aIni, aSection, IniKey(aPattern, QStringLiteral("BaseStyleNo")), s.BaseStyleNo(), -1);
  IniWriteInteger(aIni, aSection, IniKey(aPattern, QStringLiteral("Standard")), s.Standard() ? 1 : 0, 1);
  // A style that ignores templates leaves the id out, and the loader then sets -1.
  if (!s.IgnoringStyleTemplates())
    IniWriteInteger(aIni, aSection, IniKey(aPattern, QStringLiteral("StyleTemplateId")), s.StyleTemplateId(), -1);
}

void LoadBaseFromINI(TCustomFontOrParaZVInfo& s, const TCustomIniFile& aIni, const QString& aSection,
                     const QString& aPattern, const QString& aDefaultName) {
  // An empty name is not stored by SaveBaseToINI, so it comes back as aDefaultName, for example
  // "Font Style".
  s.SetStyleName(IniReadString(aIni, aSection, IniKey(aPattern, QStringLiteral("StyleName")), aDefaultName));
  s.SetBaseStyleNo(IniReadInteger(aIni, aSection, IniKey(aPattern, QStringLiteral("BaseStyleNo")), -1));
  s.SetStandard(IniReadInteger(aIni, aSection, IniKey(aPattern, QStringLiteral("Standard")), 1) != 0);
  s.SetStyleTemplateId(IniReadInteger(aIni, aSection, IniKey(aPattern, QStringLiteral("StyleTemplateId")), -1));
}

// ---- borders, backgrounds, tabs ----

void SaveToINI(const TZVRect& s, TCustomIniFile& aIni, const QString& aSection, const QString& aPattern, bool aLeft,
               bool aRight, bool aTop, bool aBottom) {
  // The four flags tell which sides to store. A template passes only its valid sides; a side left
  // out reads back as 0, the same as a stored zero.
  if (aLeft) IniWriteInteger(aIni, aSection, IniKey(aPattern, QStringLiteral("Left")), s.Left(), 0);
  if (aRight) IniWriteInteger(aIni, aSection, IniKey(aPattern, QStringLiteral("Right")), s.Right(), 0);
  if (aTop) IniWriteInteger(aIni, aSection, IniKey(aPattern, QStringLiteral("Top")), s.Top(), 0);
  if (aBottom) IniWriteInteger(aIni, aSection, IniKey(aPattern, QStringLiteral("Bottom")), s.Bottom(), 0);
}

void LoadFromINI(TZVRect& s, const TCustomIniFile& aIni, const QString& aSection, const QString& aPattern) {
  // Each side is set whether or not its key exists, so values the rectangle held before the load
  // do not survive.
  s.SetLeft(IniReadInteger(aIni, aSection, IniKey(aPattern, QStringLiteral("Left")), 0));
  s.SetRight(IniReadInteger(aIni, aSection, IniKey(aPattern, QStringLiteral("Right")), 0));
  s.SetTop(IniReadInteger(aIni, aSection, IniKey(aPattern, QStringLiteral("Top")), 0));
  s.SetBottom(IniReadInteger(aIni, aSection, IniKey(aPattern, QStringLiteral("Bottom")), 0));
}

void SaveToINI(const TZVBooleanRect& s, TCustomIniFile& aIni, const QString& aSection, const QString& aPattern,
               bool aLeft, bool aRight, bool aTop, bool aBottom) {
  // The default is true here, unlike the number rectangle above: only a hidden side produces a
  // key, with the text "No".
  if (aLeft) IniWriteBool(aIni, aSection, IniKey(aPattern, QStringLiteral("Left")), s.Left(), true);
  if (aRight) IniWriteBool(aIni, aSection, IniKey(aPattern, QStringLiteral("Right")), s.Right(), true);
  if (aTop) IniWriteBool(aIni, aSection, IniKey(aPattern, QStringLiteral("Top")), s.Top(), true);
  if (aBottom) IniWriteBool(aIni, aSection, IniKey(aPattern, QStringLiteral("Bottom")), s.Bottom(), true);
}

void LoadFromINI(TZVBooleanRect& s, const TCustomIniFile& aIni, const QString& aSection, const QString& aPattern) {
  const bool left = IniReadBool(aIni, aSection, IniKey(aPattern, QStringLiteral("Left")), true);
  const bool right = IniReadBool(aIni, aSection, IniKey(aPattern, QStringLiteral("Right")), true);
  const bool top = IniReadBool(aIni, aSection, IniKey(aPattern, QStringLiteral("Top")), true);
  const bool bottom = IniReadBool(aIni, aSection, IniKey(aPattern, QStringLiteral("Bottom")), true);
  // The four values are read first and applied in one call. SetValues takes left, top, right,
  // bottom, which is not the order of the reads above.
  s.SetValues(left, top, right, bottom);
}

void SaveToINI(const TZVBorder& s, TCustomIniFile& aIni, const QString& aSection, const QString& aPattern,
               TZVParaInfoProperties aProperties) {
  // The set holds paragraph properties, since borders are part of a paragraph style. A full style
  // passes Full(), a template its valid properties, so one function serves both.
  const auto has = [&](P p) { return aProperties.Contains(p); };
  if (has(P::zvpiBorder_Width))
    IniWriteInteger(aIni, aSection, IniKey(aPattern, QStringLiteral("Width")), s.Width(), 1);
  if (has(P::zvpiBorder_Style))
    IniWriteInteger(aIni, aSection, IniKey(aPattern, QStringLiteral("Style")), static_cast<int>(s.Style()), 0);
  if (has(P::zvpiBorder_Color))
    IniWriteInteger(aIni, aSection, IniKey(aPattern, QStringLiteral("Color")), s.Color(), clWindowText);
  if (has(P::zvpiBorder_InternalWidth))
    IniWriteInteger(aIni, aSection, IniKey(aPattern, QStringLiteral("InternalWidth")), s.InternalWidth(), 1);
  // The nested name carries a new "%s" for the side. For paragraph 0 the pattern arrives as
  // "ParaBorder%s0", becomes "ParaBorderOffsets%s0" here, and the left side is stored under
  // "ParaBorderOffsetsLeft0".
  SaveToINI(s.BorderOffsets(), aIni, aSection, IniKey(aPattern, QStringLiteral("Offsets%s")),
            has(P::zvpiBorder_BO_Left), has(P::zvpiBorder_BO_Right), has(P::zvpiBorder_BO_Top),
            has(P::zvpiBorder_BO_Bottom));
  SaveToINI(s.VisibleBorders(), aIni, aSection, IniKey(aPattern, QStringLiteral("Visible%s")),
            has(P::zvpiBorder_Vis_Left), has(P::zvpiBorder_Vis_Right), has(P::zvpiBorder_Vis_Top),
            has(P::zvpiBorder_Vis_Bottom));
}

void LoadFromINI(TZVBorder& s, const TCustomIniFile& aIni, const QString& aSection, const QString& aPattern) {
  s.SetWidth(IniReadInteger(aIni, aSection, IniKey(aPattern, QStringLiteral("Width")), 1));
  // The second argument is the highest accepted enumerator and the third the fallback, so an
  // ordinal outside the range reads as no border. If an enumerator is added after zvbThickOutside,
  // this bound has to follow, or files with the new value lose it on reading.
  s.SetStyle(IniOrdinal(IniReadInteger(aIni, aSection, IniKey(aPattern, QStringLiteral("Style")), 0),
                        TZVBorderStyle::zvbThickOutside, TZVBorderStyle::zvbNone));
  s.SetColor(IniReadInteger(aIni, aSection, IniKey(aPattern, QStringLiteral("Color")), clWindowText));
  s.SetInternalWidth(IniReadInteger(aIni, aSection, IniKey(aPattern, QStringLiteral("InternalWidth")), 1));
  LoadFromINI(s.BorderOffsets(), aIni, aSection, IniKey(aPattern, QStringLiteral("Offsets%s")));
  LoadFromINI(s.VisibleBorders(), aIni, aSection, IniKey(aPattern, QStringLiteral("Visible%s")));
}

void SaveToINI(const TZVBackgroundRect& s, TCustomIniFile& aIni, const QString& aSection, const QString& aPattern,
               TZVParaInfoProperties aProperties) {
  const auto has = [&](P p) { return aProperties.Contains(p); };
  if (has(P::zvpiBackground_Color))
    IniWriteInteger(aIni, aSection, IniKey(aPattern, QStringLiteral("Color")), s.Color(), clNone);
  // The default 100000 appears again in the loader; the two must stay equal, because a value equal
  // to the default leaves no key behind.
  if (has(P::zvpiBackground_Opacity))
    IniWriteInteger(aIni, aSection, IniKey(aPattern, QStringLiteral("Opacity")), s.Opacity(), 100000);
  SaveToINI(s.BorderOffsets(), aIni, aSection, IniKey(aPattern, QStringLiteral("Offsets%s")),
            has(P::zvpiBackground_BO_Left), has(P::zvpiBackground_BO_Right), has(P::zvpiBackground_BO_Top),
            has(P::zvpiBackground_BO_Bottom));
}

void LoadFromINI(TZVBackgroundRect& s, const TCustomIniFile& aIni, const QString& aSection, const QString& aPattern) {
  s.SetColor(IniReadInteger(aIni, aSection, IniKey(aPattern, QStringLiteral("Color")), clNone));
  s.SetOpacity(IniReadInteger(aIni, aSection, IniKey(aPattern, QStringLiteral("Opacity")), 100000));
  LoadFromINI(s.BorderOffsets(), aIni, aSection, IniKey(aPattern, QStringLiteral("Offsets%s")));
}

void SaveToINI(const TZVTabInfos& s, TCustomIniFile& aIni, const QString& aSection, const QString& aPattern) {
  IniWriteInteger(aIni, aSection, IniKey(aPattern, QStringLiteral("TabCount")), s.Count(), 0);
  for (int i = 0; i < s.Count(); ++i) {
    // The owner's index is folded into the prefix before the tab's own index is added, so tabs of
    // different paragraphs never share a key. With "ParaTab%s0" and i = 2 the prefix is
    // "ParaTab0", the pattern "ParaTab0Tab%s2" and the position key "ParaTab0TabPos2". The count
    // itself uses the plain pattern and is "ParaTabTabCount0".
    const QString pattern = IniKey(aPattern, QString()) + QStringLiteral("Tab%s") + QString::number(i);
    const TZVTabInfo& tab = s.Items(i);
    IniWriteInteger(aIni, aSection, IniKey(pattern, QStringLiteral("Pos")), tab.Position(), 0);
    IniWriteInteger(aIni, aSection, IniKey(pattern, QStringLiteral("Align")), static_cast<int>(tab.Align()), 0);
    IniWriteString(aIni, aSection, IniKey(pattern, QStringLiteral("Leader")), tab.Leader(), QString());
  }
}

void LoadFromINI(TZVTabInfos& s, const TCustomIniFile& aIni, const QString& aSection, const QString& aPattern) {
  // Old tabs go first, so a missing or zero TabCount leaves the list empty and loading twice does
  // not add the tabs twice.
  s.Clear();
  // A tab at position 0 with default alignment and no leader writes no key at all. The count may
  // therefore be larger than the keys suggest, which the allowance inside IniStoredCount covers.
  const int count =
      IniStoredCount(IniReadInteger(aIni, aSection, IniKey(aPattern, QStringLiteral("TabCount")), 0), aIni, aSection);
  for (int i = 0; i < count; ++i) {
    // Must build exactly the pattern of the save loop; any difference makes each tab read as
    // defaults without an error.
    const QString pattern = IniKey(aPattern, QString()) + QStringLiteral("Tab%s") + QString::number(i);
    TZVTabInfo& tab = s.Add();
    tab.SetAlign(IniOrdinal(IniReadInteger(aIni, aSection, IniKey(pattern, QStringLiteral("Align")), 0),
                            TZVTabAlign::zvtaCenter, TZVTabAlign::zvtaLeft));
    tab.SetLeader(IniReadString(aIni, aSection, IniKey(pattern, QStringLiteral("Leader")), QString()));
    tab.SetPosition(IniReadInteger(aIni, aSection, IniKey(pattern, QStringLiteral("Pos")), 0));
  }
}

// ---- text styles ----

namespace {

void SaveFontInfoExtrasToINI(const TFontInfo& s, TCustomIniFile& aIni, const QString& aSection, const QString& aPattern,
                             TZVFontInfoProperties aProperties) {
  // Written even when it is "No", because the reader's default is not fixed: it depends on the
  // style's index in the collection. Leaving the key out would turn a plain style at index 4 or 5
  // into a jump.
  if (aProperties.Contains(F::zvfiJump))
    aIni.WriteString(aSection, IniKey(aPattern, QStringLiteral("Jump")),
                     s.Jump() ? QStringLiteral("Yes") : QStringLiteral("No"));
  if (aProperties.Contains(F::zvfiNextStyleNo))
    IniWriteInteger(aIni, aSection, IniKey(aPattern, QStringLiteral("NextStyleNo")), s.NextStyleNo(), -1);
  if (aProperties.Contains(F::zvfiUnicode))
    IniWriteBool(aIni, aSection, IniKey(aPattern, QStringLiteral("Unicode")), s.Unicode(), false);
}

void LoadFontInfoExtrasFromINI(TFontInfo& s, TCustomIniFile& aIni, const QString& aSection, const QString& aPattern,
                               bool aJumpByDefault, TCursor aDefJumpCursor) {
  s.SetNextStyleNo(IniReadInteger(aIni, aSection, IniKey(aPattern, QStringLiteral("NextStyleNo")), -1));
  const QString jumpKey = IniKey(aPattern, QStringLiteral("Jump"));
  // "?" stands for a missing key, which differs from both "Yes" and "No". A present key decides
  // the jump state and lets JumpCursor be read; a missing one takes both from the caller's
  // defaults, and a JumpCursor key is then not looked at.
  const QString jump = aIni.ReadString(aSection, jumpKey, QStringLiteral("?"));
  if (jump != QStringLiteral("?")) {
    s.SetJump(jump.toUpper() == QStringLiteral("YES"));
    s.SetJumpCursor(
        static_cast<TCursor>(IniReadInteger(aIni, aSection, IniKey(aPattern, QStringLiteral("JumpCursor")), crJump)));
  } else {
    s.SetJump(aJumpByDefault);
    s.SetJumpCursor(aDefJumpCursor);
  }
  // Loading writes too: the resolved state is stored back, so a second load of the same INI object
  // finds an explicit value. This is why the text style loaders, and the template and sheet
  // loaders that call them, take a non-const aIni. With TRegistryIniFile the write goes to the
  // registry key itself.
  aIni.WriteString(aSection, jumpKey, s.Jump() ? QStringLiteral("Yes") : QStringLiteral("No"));
}

}  // namespace

void SaveToINI(const TCustomZVFontInfo& s, TCustomIniFile& aIni, const QString& aSection, const QString& aPattern,
               TZVFontInfoProperties aProperties) {
  const auto key = [&](const char16_t* aName) { return IniKey(aPattern, QStringView(aName)); };
  const auto has = [&](F member) { return aProperties.Contains(member); };
  // Base properties are saved before and apart from the property filter, which applies to most
  // keys below.
  SaveBaseToINI(s, aIni, aSection, aPattern);
  if (has(F::zvfiFontName)) IniWriteString(aIni, aSection, key(u"Name"), s.FontName(), QString());
  // The size is held doubled, so half points fit in an integer. An odd 21 is stored as
  // SizeDouble=21; an even 24 becomes Size=12; 20 gives Size 10, which is the default, so no key
  // is written. At most one of the two keys is produced.
  if (has(F::zvfiSize)) {
    if (s.SizeDouble() % 2 != 0) IniWriteInteger(aIni, aSection, key(u"SizeDouble"), s.SizeDouble(), 20);
    else IniWriteInteger(aIni, aSection, key(u"Size"), s.SizeDouble() / 2, 10);
  }
  if (has(F::zvfiColor)) IniWriteInteger(aIni, aSection, key(u"Color"), s.Color(), clWindowText);
  if (has(F::zvfiBackColor)) IniWriteInteger(aIni, aSection, key(u"BackColor"), s.BackColor(), clNone);
  if (has(F::zvfiHoverBackColor)) IniWriteInteger(aIni, aSection, key(u"HoverBackColor"), s.HoverBackColor(), clNone);
  if (has(F::zvfiHoverColor)) IniWriteInteger(aIni, aSection, key(u"HoverColor"), s.HoverColor(), clNone);
  if (has(F::zvfiHoverUnderline))
    IniWriteBool(aIni, aSection, key(u"HoverUnderline"), s.HoverEffects().Contains(TZVHoverEffect::zvheUnderline),
                 false);
  if (has(F::zvfiJumpCursor)) IniWriteInteger(aIni, aSection, key(u"JumpCursor"), s.JumpCursor(), crJump);
  if (has(F::zvfiCharset)) IniWriteInteger(aIni, aSection, key(u"Charset"), s.Charset(), DEFAULT_CHARSET);
  if (has(F::zvfiCharScale)) IniWriteInteger(aIni, aSection, key(u"CharScale"), s.CharScale(), 100);
  if (has(F::zvfiCharSpacing)) IniWriteInteger(aIni, aSection, key(u"CharSpacing"), s.CharSpacing(), 0);
  if (has(F::zvfiBiDiMode)) IniWriteInteger(aIni, aSection, key(u"BiDiMode"), static_cast<int>(s.BiDiMode()), 0);
  if (has(F::zvfiBold)) IniWriteBool(aIni, aSection, key(u"Bold"), s.Style().Contains(TFontStyle::fsBold), false);
  if (has(F::zvfiUnderline))
    IniWriteBool(aIni, aSection, key(u"Underline"), s.Style().Contains(TFontStyle::fsUnderline), false);
  if (has(F::zvfiStrikeout))
    IniWriteBool(aIni, aSection, key(u"StrikeOut"), s.Style().Contains(TFontStyle::fsStrikeOut), false);
  if (has(F::zvfiItalic)) IniWriteBool(aIni, aSection, key(u"Italic"), s.Style().Contains(TFontStyle::fsItalic), false);
  if (has(F::zvfiOverline))
    IniWriteBool(aIni, aSection, key(u"Overline"), s.StyleEx().Contains(TZVFontStyle::zvfsOverline), false);
  if (has(F::zvfiAllCaps))
    IniWriteBool(aIni, aSection, key(u"Caps"), s.StyleEx().Contains(TZVFontStyle::zvfsAllCaps), false);
  // Only the lowest ten bits are stored, and the loader applies the same mask. A protection option
  // with a higher bit would need both masks widened, or it is lost between save and load.
  if (has(F::zvfiProtection))
    IniWriteInteger(aIni, aSection, key(u"Protection"), static_cast<int>(s.Protection().Bits() & 0x3FF), 0);
  if (has(F::zvfiHidden))
    IniWriteBool(aIni, aSection, key(u"Hidden"), s.Options().Contains(TZVTextOption::zvteoHidden), false);
  if (has(F::zvfiRTFCode))
    IniWriteBool(aIni, aSection, key(u"RTFCode"), s.Options().Contains(TZVTextOption::zvteoRTFCode), false);
  if (has(F::zvfiHTMLCode))
    IniWriteBool(aIni, aSection, key(u"HTMLCode"), s.Options().Contains(TZVTextOption::zvteoHTMLCode), false);
  // One property governs two keys: a template that marks zvfiDocXCode as valid stores both
  // options.
  if (has(F::zvfiDocXCode)) {
    IniWriteBool(aIni, aSection, key(u"DocXCode"), s.Options().Contains(TZVTextOption::zvteoDocXCode), false);
    IniWriteBool(aIni, aSection, key(u"DocXInRunCode"), s.Options().Contains(TZVTextOption::zvteoDocXInRunCode), false);
  }
  if (has(F::zvfiVShift)) IniWriteInteger(aIni, aSection, key(u"VShift"), s.VShift(), 0);
  if (has(F::zvfiEmptyWidth)) IniWriteInteger(aIni, aSection, key(u"EmptyWidth"), s.EmptyWidth(), 0);
  if (has(F::zvfiSubSuperScriptType))
    IniWriteInteger(aIni, aSection, key(u"Script"), static_cast<int>(s.SubSuperScriptType()), 0);
  if (has(F::zvfiUnderlineType))
    IniWriteInteger(aIni, aSection, key(u"UnderlineType"), static_cast<int>(s.UnderlineType()), 0);
  if (has(F::zvfiUnderlineColor)) IniWriteInteger(aIni, aSection, key(u"UnderlineColor"), s.UnderlineColor(), clNone);
  if (has(F::zvfiHoverUnderlineColor))
    IniWriteInteger(aIni, aSection, key(u"HoverUnderlineColor"), s.HoverUnderlineColor(), clNone);
  // Outside the property filter: the id is stored whenever it is not -1, even for a template with
  // no valid text properties.
  IniWriteInteger(aIni, aSection, key(u"ParaStyleTemplateId"), s.ParaStyleTemplateId(), -1);
  // The jump state, next style number and Unicode flag are handled through TFontInfo. Any other
  // descendant of TCustomZVFontInfo ends here, with no Jump key written.
  if (const auto* entry = dynamic_cast<const TFontInfo*>(&s))
    SaveFontInfoExtrasToINI(*entry, aIni, aSection, aPattern, aProperties);
}

void LoadFromINI(TCustomZVFontInfo& s, TCustomIniFile& aIni, const QString& aSection, const QString& aPattern,
                 bool aJumpByDefault, TCursor aDefJumpCursor) {
  const auto key = [&](const char16_t* aName) { return IniKey(aPattern, QStringView(aName)); };
  const auto readInt = [&](const char16_t* aName, int aDefault) {
    return IniReadInteger(aIni, aSection, key(aName), aDefault);
  };
  const auto readBool = [&](const char16_t* aName) { return IniReadBool(aIni, aSection, key(aName), false); };
  LoadBaseFromINI(s, aIni, aSection, aPattern, QStringLiteral("Font Style"));
  // An empty font name leaves no key when saved and so reads back as "Arial".
  s.SetFontName(IniReadString(aIni, aSection, key(u"Name"), QStringLiteral("Arial")));
  // A stored SizeDouble of any sign wins; without one the whole-point Size gives it.
  s.SetSizeDouble(readInt(u"SizeDouble", 0));
  // Zero means that no SizeDouble key was found. Size=12 then gives 24, and with neither key the
  // result is 2 * 10 = 20, matching the default that the writer leaves out.
  if (s.SizeDouble() == 0) s.SetSizeDouble(2 * readInt(u"Size", 10));
  s.SetColor(readInt(u"Color", clWindowText));
  s.SetBackColor(readInt(u"BackColor", clNone));
  s.SetHoverBackColor(readInt(u"HoverBackColor", clNone));
  s.SetHoverColor(readInt(u"HoverColor", clNone));
  // Starts empty, so the underline flag is the only hover effect a loaded style can have; effects
  // set before the load are dropped.
  TZVHoverEffects hover;
  hover.Set(TZVHoverEffect::zvheUnderline, readBool(u"HoverUnderline"));
  s.SetHoverEffects(hover);
  s.SetCharset(static_cast<TFontCharset>(readInt(u"Charset", DEFAULT_CHARSET)));
  s.SetCharScale(readInt(u"CharScale", 100));
  s.SetCharSpacing(readInt(u"CharSpacing", 0));
  s.SetBiDiMode(IniOrdinal(readInt(u"BiDiMode", 0), TZVBiDiMode::zvbdRightToLeft, TZVBiDiMode::zvbdUnspecified));
  // The flags are gathered in a local set and assigned once. A missing key counts as false and
  // clears the flag, so the style does not keep a flag from its earlier state. The extended styles
  // and text options below work the same way.
  TFontStyles style;
  style.Set(TFontStyle::fsBold, readBool(u"Bold"));
  style.Set(TFontStyle::fsUnderline, readBool(u"Underline"));
  style.Set(TFontStyle::fsStrikeOut, readBool(u"StrikeOut"));
  style.Set(TFontStyle::fsItalic, readBool(u"Italic"));
  s.SetStyle(style);
  TZVFontStyles styleEx;
  styleEx.Set(TZVFontStyle::zvfsOverline, readBool(u"Overline"));
  styleEx.Set(TZVFontStyle::zvfsAllCaps, readBool(u"Caps"));
  s.SetStyleEx(styleEx);
  TZVTextOptions options;
  options.Set(TZVTextOption::zvteoHidden, readBool(u"Hidden"));
  options.Set(TZVTextOption::zvteoRTFCode, readBool(u"RTFCode"));
  options.Set(TZVTextOption::zvteoHTMLCode, readBool(u"HTMLCode"));
  options.Set(TZVTextOption::zvteoDocXCode, readBool(u"DocXCode"));
  options.Set(TZVTextOption::zvteoDocXInRunCode, readBool(u"DocXInRunCode"));
  s.SetOptions(options);
  s.SetProtection(TZVProtectOptions::FromBits(static_cast<std::uint32_t>(readInt(u"Protection", 0)) & 0x3FFu));
  // SingleSymbols is only read here; the save function above does not write it. It adds two
  // options to the protection bits just loaded, so it must come after the SetProtection call
  // above, which would otherwise overwrite them. The next save stores the result as part of
  // Protection.
  if (readBool(u"SingleSymbols"))
    s.SetProtection(s.Protection() +
                    TZVProtectOptions{TZVProtectOption::zvprStyleProtect, TZVProtectOption::zvprDoNotAutoSwitch});
  s.SetVShift(readInt(u"VShift", 0));
  s.SetEmptyWidth(readInt(u"EmptyWidth", 0));
  s.SetSubSuperScriptType(
      IniOrdinal(readInt(u"Script", 0), TZVSubSuperScriptType::zvsssSuperScript, TZVSubSuperScriptType::zvsssNormal));
  s.SetUnderlineType(
      IniOrdinal(readInt(u"UnderlineType", 0), TZVUnderlineType::zvutThickDashDotDotted, TZVUnderlineType::zvutNormal));
  s.SetUnderlineColor(readInt(u"UnderlineColor", clNone));
  s.SetHoverUnderlineColor(readInt(u"HoverUnderlineColor", clNone));
  s.SetParaStyleTemplateId(readInt(u"ParaStyleTemplateId", -1));
  // Runs last and needs the non-const aIni, since the jump state may be written back.
  if (auto* entry = dynamic_cast<TFontInfo*>(&s))
    LoadFontInfoExtrasFromINI(*entry, aIni, aSection, aPattern, aJumpByDefault, aDefJumpCursor);
}

void SaveToINI(const TFontInfos& s, TCustomIniFile& aIni, const QString& aSection) {
  // The count is always written, even 0: a section without FontsCount is read as holding six
  // styles, so an empty collection has to say so.
  aIni.WriteInteger(aSection, QStringLiteral("FontsCount"), s.Count());
  for (int i = 0; i < s.Count(); ++i)
    SaveToINI(s.Items(i), aIni, aSection, QStringLiteral("Font%s") + QString::number(i), TZVFontInfoProperties::Full());
}

void LoadFromINI(TFontInfos& s, TCustomIniFile& aIni, const QString& aSection, TCursor aDefJumpCursor) {
  // A missing count means 6. In a section without keys the cap from the key count is 64, so these
  // six default styles still get through if the list limit allows them.
  const int count = IniStoredCount(aIni.ReadInteger(aSection, QStringLiteral("FontsCount"), 6), aIni, aSection);
  s.Clear();
  // Indexes 4 and 5 are jumps by default. This matters only when the style has no Jump key, as for
  // the six styles made from a section without any font keys.
  for (int i = 0; i < count; ++i)
    LoadFromINI(s.Add(), aIni, aSection, QStringLiteral("Font%s") + QString::number(i), i == 4 || i == 5,
                aDefJumpCursor);
}

// ---- paragraph styles ----

namespace {

// Ties a paragraph option to the key name under which it is stored.
struct TOptionKey {
  TZVParaOption Option;
  const char16_t* Key;
};
// Saving and loading both walk this table, so a new row serves both directions. Changing a Key
// makes existing files lose that option, because the reader falls back to false for a missing key.
constexpr TOptionKey kOptionKeys[] = {{TZVParaOption::zvpaoNoWrap, u"NoWrap"},
                                      {TZVParaOption::zvpaoReadOnly, u"ReadOnly"},
                                      {TZVParaOption::zvpaoStyleProtect, u"StyleProtect"},
                                      {TZVParaOption::zvpaoDoNotWantReturns, u"DoNotWantReturns"},
                                      {TZVParaOption::zvpaoKeepLinesTogether, u"KeepLinesTogether"},
                                      {TZVParaOption::zvpaoKeepWithNext, u"KeepWithNext"},
                                      {TZVParaOption::zvpaoWidowOrphanControl, u"WidowOrphanControl"}};

void SaveParaInfoExtrasToINI(const TParaInfo& s, TCustomIniFile& aIni, const QString& aSection, const QString& aPattern,
                             TZVParaInfoProperties aProperties) {
  // These two numbers exist only for TParaInfo, which is why they are kept apart from the
  // properties shared with templates. A missing key reads as -1.
  if (aProperties.Contains(P::zvpiNextParaNo))
    IniWriteInteger(aIni, aSection, IniKey(aPattern, QStringLiteral("NextParaNo")), s.NextParaNo(), -1);
  if (aProperties.Contains(P::zvpiDefStyleNo))
    IniWriteInteger(aIni, aSection, IniKey(aPattern, QStringLiteral("DefStyleNo")), s.DefStyleNo(), -1);
}

void LoadParaInfoExtrasFromINI(TParaInfo& s, const TCustomIniFile& aIni, const QString& aSection,
                               const QString& aPattern) {
  s.SetNextParaNo(IniReadInteger(aIni, aSection, IniKey(aPattern, QStringLiteral("NextParaNo")), -1));
  s.SetDefStyleNo(IniReadInteger(aIni, aSection, IniKey(aPattern, QStringLiteral("DefStyleNo")), -1));
}

}  // namespace

void SaveToINI(const TCustomZVParaInfo& s, TCustomIniFile& aIni, const QString& aSection, const QString& aPattern,
               TZVParaInfoProperties aProperties) {
  const auto key = [&](const char16_t* aName) { return IniKey(aPattern, QStringView(aName)); };
  const auto has = [&](P member) { return aProperties.Contains(member); };
  SaveBaseToINI(s, aIni, aSection, aPattern);
  if (has(P::zvpiSpaceBefore)) IniWriteInteger(aIni, aSection, key(u"SpaceBefore"), s.SpaceBefore(), 0);
  if (has(P::zvpiSpaceAfter)) IniWriteInteger(aIni, aSection, key(u"SpaceAfter"), s.SpaceAfter(), 0);
  if (has(P::zvpiLeftIndent)) IniWriteInteger(aIni, aSection, key(u"LeftIndent"), s.LeftIndent(), 0);
  if (has(P::zvpiRightIndent)) IniWriteInteger(aIni, aSection, key(u"RightIndent"), s.RightIndent(), 0);
  if (has(P::zvpiFirstIndent)) IniWriteInteger(aIni, aSection, key(u"FirstIndent"), s.FirstIndent(), 0);
  // The number has no meaning without its type, so the two are saved together when either is
  // valid. With only one stored, the loader would combine it with the other's default, 100 or
  // percent.
  if (has(P::zvpiLineSpacing) || has(P::zvpiLineSpacingType)) {
    IniWriteInteger(aIni, aSection, key(u"LineSpacing"), s.LineSpacing(), 100);
    IniWriteInteger(aIni, aSection, key(u"LSType"), static_cast<int>(s.LineSpacingType()), 0);
  }
  if (has(P::zvpiAlignment)) IniWriteInteger(aIni, aSection, key(u"Alignment"), static_cast<int>(s.Alignment()), 0);
  if (has(P::zvpiLastLineAlignment))
    IniWriteInteger(aIni, aSection, key(u"LastLineAlignment"), static_cast<int>(s.LastLineAlignment()), 0);
  if (has(P::zvpiBiDiMode)) IniWriteInteger(aIni, aSection, key(u"BiDiMode"), static_cast<int>(s.BiDiMode()), 0);
  if (has(P::zvpiOutlineLevel)) IniWriteInteger(aIni, aSection, key(u"OutlineLevel"), s.OutlineLevel(), 0);
  // ParaOptionProperty gives the property that belongs to the option, so a template stores just
  // the options it defines.
  for (const TOptionKey& option : kOptionKeys)
    if (has(ParaOptionProperty(option.Option)))
      IniWriteBool(aIni, aSection, key(option.Key), s.Options().Contains(option.Option), false);
  // Border and background get the whole property set and filter their own parts. The tab list has
  // no such parameter, so its single property is tested here instead.
  SaveToINI(s.Border(), aIni, aSection, key(u"Border%s"), aProperties);
  SaveToINI(s.Background(), aIni, aSection, key(u"Background%s"), aProperties);
  if (has(P::zvpiTabs)) SaveToINI(s.Tabs(), aIni, aSection, key(u"Tab%s"));
  if (const auto* entry = dynamic_cast<const TParaInfo*>(&s))
    SaveParaInfoExtrasToINI(*entry, aIni, aSection, aPattern, aProperties);
}

void LoadFromINI(TCustomZVParaInfo& s, const TCustomIniFile& aIni, const QString& aSection, const QString& aPattern) {
  const auto key = [&](const char16_t* aName) { return IniKey(aPattern, QStringView(aName)); };
  const auto readInt = [&](const char16_t* aName, int aDefault) {
    return IniReadInteger(aIni, aSection, key(aName), aDefault);
  };
  // The name used when no StyleName key is found, which includes a style saved with an empty name.
  LoadBaseFromINI(s, aIni, aSection, aPattern, QStringLiteral("Paragraph Style"));
  s.SetSpaceBefore(readInt(u"SpaceBefore", 0));
  s.SetSpaceAfter(readInt(u"SpaceAfter", 0));
  s.SetLeftIndent(readInt(u"LeftIndent", 0));
  s.SetRightIndent(readInt(u"RightIndent", 0));
  s.SetFirstIndent(readInt(u"FirstIndent", 0));
  s.SetLineSpacing(readInt(u"LineSpacing", 100));
  // Ordinals from the file pass through IniOrdinal, so an unknown number gives the named fallback
  // and not an enumerator that does not exist. The bound is the highest accepted enumerator and
  // must be raised when the enumeration grows.
  s.SetLineSpacingType(
      IniOrdinal(readInt(u"LSType", 0), TZVLineSpacingType::zvlsLineHeightExact, TZVLineSpacingType::zvlsPercent));
  s.SetAlignment(IniOrdinal(readInt(u"Alignment", 0), TZVAlignment::zvaDistribute, TZVAlignment::zvaLeft));
  s.SetLastLineAlignment(IniOrdinal(readInt(u"LastLineAlignment", 0), TZVLastLineAlignment::zvllaJustify,
                                    TZVLastLineAlignment::zvllaDefault));
  s.SetBiDiMode(IniOrdinal(readInt(u"BiDiMode", 0), TZVBiDiMode::zvbdRightToLeft, TZVBiDiMode::zvbdUnspecified));
  s.SetOutlineLevel(readInt(u"OutlineLevel", 0));
  // Starts empty and is assigned as a whole, so options without a key end up off, whatever the
  // style held before.
  TZVParaOptions options;
  for (const TOptionKey& option : kOptionKeys)
    options.Set(option.Option, IniReadBool(aIni, aSection, key(option.Key), false));
  s.SetOptions(options);
  // The parts are loaded in place through references. Their loaders set each field, or clear the
  // list first, so nothing from the previous border, background or tabs is kept.
  LoadFromINI(s.Border(), aIni, aSection, key(u"Border%s"));
  LoadFromINI(s.Background(), aIni, aSection, key(u"Background%s"));
  LoadFromINI(s.Tabs(), aIni, aSection, key(u"Tab%s"));
  if (auto* entry = dynamic_cast<TParaInfo*>(&s)) LoadParaInfoExtrasFromINI(*entry, aIni, aSection, aPattern);
}

void SaveToINI(const TParaInfos& s, TCustomIniFile& aIni, const QString& aSection) {
  // Written even when it is 0, because a missing ParasCount is read as 2.
  aIni.WriteInteger(aSection, QStringLiteral("ParasCount"), s.Count());
  for (int i = 0; i < s.Count(); ++i)
    SaveToINI(s.Items(i), aIni, aSection, QStringLiteral("Para%s") + QString::number(i), TZVParaInfoProperties::Full());
}

void LoadFromINI(TParaInfos& s, const TCustomIniFile& aIni, const QString& aSection) {
  // A section without a count yields two paragraph styles made of defaults; a stored 0 yields
  // none.
  const int count = IniStoredCount(aIni.ReadInteger(aSection, QStringLiteral("ParasCount"), 2), aIni, aSection);
  s.Clear();
  for (int i = 0; i < count; ++i) LoadFromINI(s.Add(), aIni, aSection, QStringLiteral("Para%s") + QString::number(i));
}

// ---- list styles ----

namespace {

QString ColorText(quint32 aColor) {
  QString name;
  // The name table is searched with the value as a signed 32-bit number. A colour without a name
  // is written with eight digits: 0x00ABCDEF becomes "$00ABCDEF", a form that TextColor passes to
  // StrToInt.
  if (vlx::componentstream::ColorIdents().IntToIdent(static_cast<qint32>(aColor), name)) return name;
  return u'$' + QStringLiteral("%1").arg(aColor, 8, 16, QLatin1Char('0')).toUpper();
}

// A colour name or an integer ("$" for hexadecimal); EConvertError otherwise.
quint32 TextColor(const QString& aText) {
  // Names are tried first, so text that is both a known name and not a number never reaches
  // StrToInt.
  std::int64_t v = 0;
  if (vlx::componentstream::ColorIdents().IdentToInt(aText, v)) return static_cast<quint32>(v);
  return static_cast<quint32>(vlx::rtl::StrToInt(aText));
}

}  // namespace

QString MarkerFontToText(const TZVMarkerFont& aFont) {
  // The order of the six fields is the file format: TextToMarkerFont assigns them by position. A
  // bold Symbol font of height -16, pitch 0, colour 0x00123456 and charset 2 gives
  // "Symbol,-16,B,0,$00123456,2" when that colour has no name.
  return QStringLiteral("%1,%2,%3,%4,%5,%6")
      .arg(aFont.Name)
      .arg(aFont.Height())
      .arg(FontStylesToText(TFontStyles::FromBits(static_cast<std::uint64_t>(aFont.Style))))
      .arg(aFont.Pitch)
      .arg(ColorText(aFont.Color))
      .arg(aFont.Charset);
}

void TextToMarkerFont(const QString& aText, TZVMarkerFont& aFont) {
  // Fields are taken by position; with fewer than six, the remaining members of aFont keep their
  // values, and parts after the sixth are ignored. A field that is no number raises EConvertError,
  // and the fields before it have already been assigned by then.
  const QStringList parts = aText.split(u',');
  for (int i = 0; i < parts.size() && i < 6; ++i) {
    const QString& f = parts[i];
    switch (i) {
      case 0: aFont.Name = f; break;
      case 1: aFont.SetHeight(vlx::rtl::StrToInt(f)); break;
      case 2: aFont.Style = static_cast<int>(TextToFontStyles(f).Bits()); break;
      case 3: aFont.Pitch = vlx::rtl::StrToInt(f); break;
      case 4: aFont.Color = TextColor(f); break;
      case 5: aFont.Charset = vlx::rtl::StrToInt(f); break;
    }
  }
}

namespace {

QString Utf16ToHex(const QString& aText) { return QString::fromLatin1(UnicodeToRawBytes(aText).toHex().toUpper()); }

// An odd byte count raises EZediVeruError "Can't perform Unicode operation".
QString HexToUtf16(const QString& aHex) { return RawBytesToUnicode(QByteArray::fromHex(aHex.toLatin1())); }

}  // namespace

void SaveToINI(const TZVListLevel& s, TCustomIniFile& aIni, const QString& aSection, const QString& aPattern) {
  // Takes plain char names, so this pair of functions uses the QLatin1String form of IniKey.
  const auto key = [&](const char* aName) { return IniKey(aPattern, QLatin1String(aName)); };
  IniWriteInteger(aIni, aSection, key("ListType"), static_cast<int>(s.ListType), 0);
  IniWriteInteger(aIni, aSection, key("ImageIndex"), s.ImageIndex, 0);
  IniWriteString(aIni, aSection, key("FormatString"), s.FormatString, QString());
  IniWriteInteger(aIni, aSection, key("LeftIndent"), s.LeftIndent, 0);
  IniWriteInteger(aIni, aSection, key("FirstIndent"), s.FirstIndent, 10);
  IniWriteInteger(aIni, aSection, key("MarkerIndent"), s.MarkerIndent, 0);
  IniWriteInteger(aIni, aSection, key("MarkerAlignment"), static_cast<int>(s.MarkerAlignment), 0);
  // The class name is stored next to the data because the loader needs it to create the right kind
  // of graphic. The data becomes hexadecimal text, two characters per byte, cut into pieces of 500
  // characters, so one piece holds 250 bytes. Level 1 of list 0 starts with the key
  // "List0LvlPicture1_0".
  if (s.HasPicture()) {
    aIni.WriteString(aSection, key("GraphicClass"), s.Picture()->GraphicClass().Name());
    TZVMemoryStream stream;
    s.Picture()->SaveToStream(stream);
    IniWriteLongString(aIni, aSection, key("Picture"), QString::fromLatin1(StreamToHexStr(stream)));
  }
  // Without a font object there is no key, and the loader turns a missing key back into no font.
  // No default font is compared here.
  if (s.FontObject()) aIni.WriteString(aSection, key("Font"), MarkerFontToText(*s.FontObject()));
  // Two option bits are stored as separate flags whose default is on, so only a cleared bit leaves
  // a key.
  IniWriteBool(aIni, aSection, key("Continuous"), (s.Options & zvloContinuous) != 0, true);
  IniWriteBool(aIni, aSection, key("LevelReset"), (s.Options & zvloLevelReset) != 0, true);
  // Stored as hexadecimal digits, apart from FormatString, which has a key of its own.
  if (!s.FormatStringW.isEmpty()) aIni.WriteString(aSection, key("FormatStringW"), Utf16ToHex(s.FormatStringW));
}

void LoadFromINI(TZVListLevel& s, const TCustomIniFile& aIni, const QString& aSection, const QString& aPattern) {
  const auto key = [&](const char* aName) { return IniKey(aPattern, QLatin1String(aName)); };
  s.ListType = IniOrdinal(IniReadInteger(aIni, aSection, key("ListType"), 0), TZVListType::zvlstUnicodeBullet,
                          TZVListType::zvlstBullet);
  s.ImageIndex = IniReadInteger(aIni, aSection, key("ImageIndex"), 0);
  s.FormatString = IniReadString(aIni, aSection, key("FormatString"), QString());
  s.LeftIndent = IniReadInteger(aIni, aSection, key("LeftIndent"), 0);
  s.FirstIndent = IniReadInteger(aIni, aSection, key("FirstIndent"), 10);
  s.MarkerIndent = IniReadInteger(aIni, aSection, key("MarkerIndent"), 0);
  s.MarkerAlignment = IniOrdinal(IniReadInteger(aIni, aSection, key("MarkerAlignment"), 0),
                                 TZVMarkerAlignment::zvmaCenter, TZVMarkerAlignment::zvmaLeft);
  // The old picture is removed first, so a missing class name, an unknown class or unreadable data
  // leaves the level without a picture, not with an outdated one.
  s.SetPicture(nullptr);
  // The lookup can give null, for example when the level has no picture and the name is empty. The
  // picture keys are then skipped and the rest of the level is still loaded.
  const TZVGraphicClass* cls =
      GlobalGraphicHandler().GetGraphicClass(aIni.ReadString(aSection, key("GraphicClass"), QString()));
  if (cls) {
    QByteArray bytes;
    HexStrToBytes(IniReadLongString(aIni, aSection, key("Picture")).toLatin1(), bytes);
    std::unique_ptr<TZVGraphic> graphic = cls->Create();
    // Only a graphic that accepted its data is set. The unique_ptr still owns the object and
    // destroys it at the end of this block.
    if (graphic && graphic->LoadFromBytes(bytes)) {
      s.SetPicture(graphic.get());
    }
  }
  const QString font = aIni.ReadString(aSection, key("Font"), QString());
  if (font.isEmpty()) {
    s.SetFont(nullptr);
  } else {
    // Starts as a default font, so fields missing at the end of the text keep the defaults of
    // TZVMarkerFont. The object is local and lives until the end of this branch.
    TZVMarkerFont markerFont;
    TextToMarkerFont(font, markerFont);
    s.SetFont(&markerFont);
  }
  // Reset before the two flags are added, so any other option bit the level had is cleared. With
  // both keys missing, both options are on.
  s.Options = 0;
  if (IniReadBool(aIni, aSection, key("Continuous"), true)) s.Options |= zvloContinuous;
  if (IniReadBool(aIni, aSection, key("LevelReset"), true)) s.Options |= zvloLevelReset;
  s.FormatStringW = HexToUtf16(aIni.ReadString(aSection, key("FormatStringW"), QString()));
}

void SaveToINI(const TZVListInfo& s, TCustomIniFile& aIni, const QString& aSection, const QString& aPattern) {
  IniWriteString(aIni, aSection, IniKey(aPattern, QStringLiteral("StyleName")), s.StyleName(), QString());
  IniWriteInteger(aIni, aSection, IniKey(aPattern, QStringLiteral("BaseStyleNo")), s.BaseStyleNo(), -1);
  IniWriteInteger(aIni, aSection, IniKey(aPattern, QStringLiteral("Standard")), s.Standard() ? 1 : 0, 1);
  IniWriteInteger(aIni, aSection, IniKey(aPattern, QStringLiteral("LevelsCount")), s.LevelCount(), 0);
  IniWriteBool(aIni, aSection, IniKey(aPattern, QStringLiteral("OneLevelPreview")), s.OneLevelPreview, false);
  IniWriteInteger(aIni, aSection, IniKey(aPattern, QStringLiteral("ListId")), s.StoredListID(), 0);
  // The list's index goes into the prefix and the level's index to the end: list 0 and level 1
  // give "List0Lvl%s1", so the left indent is stored under "List0LvlLeftIndent1". The loader
  // builds the same pattern.
  const QString levelPattern = IniKey(aPattern, QString()) + QStringLiteral("Lvl%s");
  for (int j = 0; j < s.LevelCount(); ++j) SaveToINI(s.Level(j), aIni, aSection, levelPattern + QString::number(j));
}

void LoadFromINI(TZVListInfo& s, const TCustomIniFile& aIni, const QString& aSection, const QString& aPattern) {
  // The fallback name comes from the list style itself, not from a fixed text as with fonts and
  // paragraphs.
  s.SetStyleName(IniReadString(aIni, aSection, IniKey(aPattern, QStringLiteral("StyleName")), s.DefaultStyleName()));
  s.SetBaseStyleNo(IniReadInteger(aIni, aSection, IniKey(aPattern, QStringLiteral("BaseStyleNo")), -1));
  s.SetStandard(IniReadInteger(aIni, aSection, IniKey(aPattern, QStringLiteral("Standard")), 1) != 0);
  s.OneLevelPreview = IniReadBool(aIni, aSection, IniKey(aPattern, QStringLiteral("OneLevelPreview")), false);
  s.SetListID(IniReadInteger(aIni, aSection, IniKey(aPattern, QStringLiteral("ListId")), 0));
  // Levels made only of defaults write no keys of their own, so a valid LevelsCount can exceed
  // what the keys show; the extra 64 in the cap leaves room for them.
  const int count = IniStoredCount(IniReadInteger(aIni, aSection, IniKey(aPattern, QStringLiteral("LevelsCount")), 0),
                                   aIni, aSection);
  // Levels are appended below, so the existing ones must go first or the loaded levels would
  // follow them.
  s.ClearLevels();
  const QString levelPattern = IniKey(aPattern, QString()) + QStringLiteral("Lvl%s");
  for (int j = 0; j < count; ++j) LoadFromINI(s.AddLevel(), aIni, aSection, levelPattern + QString::number(j));
}

void SaveToINI(const TZVListInfos& s, TCustomIniFile& aIni, const QString& aSection) {
  aIni.WriteInteger(aSection, QStringLiteral("ListCount"), s.Count());
  for (int i = 0; i < s.Count(); ++i)
    SaveToINI(s.ListAt(i), aIni, aSection, QStringLiteral("List%s") + QString::number(i));
}

void LoadFromINI(TZVListInfos& s, const TCustomIniFile& aIni, const QString& aSection) {
  s.Clear();
  // Unlike the font and paragraph counts, a missing ListCount means an empty collection, so a
  // section without list keys just clears the list styles.
  const int count = IniStoredCount(aIni.ReadInteger(aSection, QStringLiteral("ListCount"), 0), aIni, aSection);
  for (int i = 0; i < count; ++i) LoadFromINI(s.Add(), aIni, aSection, QStringLiteral("List%s") + QString::number(i));
}

// ---- style templates ----

void SaveToINI(const TZVStyleTemplate& s, TCustomIniFile& aIni, const QString& aSection, const QString& aPattern) {
  // The ids and the kind are written without comparing them with a default, so they are present
  // for each saved template.
  aIni.WriteInteger(aSection, IniKey(aPattern, QStringLiteral("Id")), s.Id());
  IniWriteString(aIni, aSection, IniKey(aPattern, QStringLiteral("Name")), s.Name(), QString());
  aIni.WriteInteger(aSection, IniKey(aPattern, QStringLiteral("ParentId")), s.ParentId());
  aIni.WriteInteger(aSection, IniKey(aPattern, QStringLiteral("NextId")), s.NextId());
  aIni.WriteInteger(aSection, IniKey(aPattern, QStringLiteral("Kind")), static_cast<int>(s.Kind()));
  IniWriteBool(aIni, aSection, IniKey(aPattern, QStringLiteral("QuickAccess")), s.QuickAccess(), true);
  // Only valid properties are saved with the styles below, and the loader fills the others with
  // defaults. These two lists are what tells a property set to its default from one that the
  // template does not define.
  aIni.WriteString(aSection, IniKey(aPattern, QStringLiteral("ValidTextProperties")),
                   FontInfoPropertiesToText(s.ValidTextProperties()));
  aIni.WriteString(aSection, IniKey(aPattern, QStringLiteral("ValidParaProperties")),
                   ParaInfoPropertiesToText(s.ValidParaProperties()));
  // The template's index is already part of the prefix and the styles have no index of their own:
  // template 3 keeps its bold flag under "ST3FontBold".
  const QString prefix = IniKey(aPattern, QString());
  SaveToINI(s.TextStyle(), aIni, aSection, prefix + QStringLiteral("Font%s"), s.ValidTextProperties());
  SaveToINI(s.ParaStyle(), aIni, aSection, prefix + QStringLiteral("Para%s"), s.ValidParaProperties());
}

void LoadFromINI(TZVStyleTemplate& s, TCustomIniFile& aIni, const QString& aSection, const QString& aPattern) {
  s.SetIdDirect(aIni.ReadInteger(aSection, IniKey(aPattern, QStringLiteral("Id")), -1));
  s.SetName(IniReadString(aIni, aSection, IniKey(aPattern, QStringLiteral("Name")), QString()));
  // ParentId and NextId are taken as bare numbers, since the template they refer to may come later
  // in the section. UpdateReferences resolves them once the collection is complete.
  s.SetParentId(aIni.ReadInteger(aSection, IniKey(aPattern, QStringLiteral("ParentId")), -1));
  s.SetNextId(aIni.ReadInteger(aSection, IniKey(aPattern, QStringLiteral("NextId")), -1));
  // An ordinal above zvstkText or below 0 gives zvstkParaText, so damage to this key does not stop
  // the load.
  s.SetKindDirect(IniOrdinal(aIni.ReadInteger(aSection, IniKey(aPattern, QStringLiteral("Kind")), 0), K::zvstkText,
                             K::zvstkParaText));
  s.SetQuickAccess(IniReadBool(aIni, aSection, IniKey(aPattern, QStringLiteral("QuickAccess")), true));
  s.SetValidTextProperties(TextToFontInfoProperties(
      aIni.ReadString(aSection, IniKey(aPattern, QStringLiteral("ValidTextProperties")), QString())));
  s.SetValidParaProperties(TextToParaInfoProperties(
      aIni.ReadString(aSection, IniKey(aPattern, QStringLiteral("ValidParaProperties")), QString())));
  const QString prefix = IniKey(aPattern, QString());
  // Neither jump by default nor a sheet's cursor applies to a template; both arguments matter only
  // if the style is a TFontInfo.
  LoadFromINI(s.TextStyle(), aIni, aSection, prefix + QStringLiteral("Font%s"), false, crJump);
  LoadFromINI(s.ParaStyle(), aIni, aSection, prefix + QStringLiteral("Para%s"));
}

void SaveToINI(const TZVStyleTemplateCollection& s, TCustomIniFile& aIni, const QString& aSection) {
  aIni.WriteInteger(aSection, QStringLiteral("STItemCount"), s.Count());
  for (int i = 0; i < s.Count(); ++i)
    SaveToINI(s.Items(i), aIni, aSection, QStringLiteral("ST%s") + QString::number(i));
}

void LoadFromINI(TZVStyleTemplateCollection& s, TCustomIniFile& aIni, const QString& aSection) {
  s.Clear();
  // The scope object lives until the function returns and so covers the whole loop of additions.
  // Links are not resolved here: the callers in this document call UpdateReferences afterwards,
  // and a new caller must do the same.
  const TZVStyleTemplateCollection::TLoadScope loading(s);
  const int count = IniStoredCount(aIni.ReadInteger(aSection, QStringLiteral("STItemCount"), 0), aIni, aSection);
  for (int i = 0; i < count; ++i) LoadFromINI(s.Add(), aIni, aSection, QStringLiteral("ST%s") + QString::number(i));
}

void SaveToZVSTIni(const TZVStyleTemplateCollection& s, TCustomIniFile& aIni, TZVStyleUnits aUnits) {
  const QString section = QStringLiteral("Styles");
  // Keys equal to their defaults are not written, so an old key would otherwise survive and be
  // read as current. It also has to come before Units is stored, because it clears the whole
  // section.
  aIni.EraseSection(section);
  SaveToINI(s, aIni, section);
  aIni.WriteInteger(section, QStringLiteral("Units"), static_cast<int>(aUnits));
}

void LoadFromZVSTIni(TZVStyleTemplateCollection& s, TCustomIniFile& aIni, TZVStyleUnits aUnits,
                     const TZVStyle* aZVStyle) {
  const QString section = QStringLiteral("Styles");
  LoadFromINI(s, aIni, section);
  // The sizes in the file are in these units. A section without the key counts as ordinal 0, and
  // an ordinal out of range as pixels.
  const TZVStyleUnits stored = IniOrdinal(aIni.ReadInteger(section, QStringLiteral("Units"), 0),
                                          TZVStyleUnits::zvstuEMU, TZVStyleUnits::zvstuPixels);
  // Done before the early return, so the links are resolved whether or not the sizes need
  // converting.
  s.UpdateReferences();
  if (stored == aUnits) return;
  // The conversion needs a style sheet. The one passed in comes first, then the collection's
  // owner; if there is neither, a default sheet is made below for the length of the call.
  const TZVStyle* sheet = aZVStyle ? aZVStyle : s.Owner();
  if (sheet) {
    s.ConvertToDifferentUnits(*sheet, stored, aUnits);
  } else {
    const TZVStyle scratch;
    s.ConvertToDifferentUnits(scratch, stored, aUnits);
  }
}

bool SaveToZVST(const TZVStyleTemplateCollection& s, const QString& aFileName, TZVStyleUnits aUnits) {
  try {
    vlx::ini::TMemIniFile ini(aFileName);
    SaveToZVSTIni(s, ini, aUnits);
    // SaveToZVSTIni changes the INI object only; this call is what brings the changes to the file.
    ini.UpdateFile();
    return true;
  } catch (const vlx::rtl::EAssertionFailed&) {
    // The handler stands before the general one so that a failed assertion reaches the caller.
    // Other standard exceptions end as a plain false, without the reason.
    throw;
  } catch (const std::exception&) {
    return false;
  }
}

bool LoadFromZVST(TZVStyleTemplateCollection& s, const QString& aFileName, TZVStyleUnits aUnits,
                  const TZVStyle* aZVStyle) {
  try {
    vlx::ini::TMemIniFile ini(aFileName);
    // The collection is cleared early in this call, so after a false result it may be empty or
    // partly filled; the former templates are not restored. InsertFromZVST avoids this by loading
    // into a collection of its own.
    LoadFromZVSTIni(s, ini, aUnits, aZVStyle);
    return true;
  } catch (const vlx::rtl::EAssertionFailed&) {
    throw;
  } catch (const std::exception&) {
    return false;
  }
}

bool InsertFromZVST(TZVStyleTemplateCollection& s, const QString& aFileName, TZVStyleUnits aUnits,
                    const TZVStyle* aZVStyle) {
  // The file is read into a separate collection first, so a failed load returns before s has been
  // changed. It gets the same owner as s.
  TZVStyleTemplateCollection loaded(s.Owner());
  if (!LoadFromZVST(loaded, aFileName, aUnits, aZVStyle ? aZVStyle : s.Owner())) return false;
  // First pass: names decide. A template of the same name is overwritten, others are appended. Ids
  // cannot be used for matching, because those in the file were given out by another collection.
  for (int i = 0; i < loaded.Count(); ++i) {
    if (TZVStyleTemplate* t = s.FindItemByName(loaded[i].Name())) t->Assign(loaded[i]);
    else s.Add().Assign(loaded[i]);
  }
  // Second pass: links are set again by name, which needs all templates in place, since a parent
  // may follow its child in the file. If "Base" has id 1 in the file and id 7 in s, a child of
  // "Base" gets parent id 7 here.
  for (int i = 0; i < loaded.Count(); ++i) {
    const TZVStyleTemplate& l = loaded[i];
    TZVStyleTemplate* t = s.FindItemByName(l.Name());
    if (!t) continue;
    if (l.Parent())
      if (TZVStyleTemplate* p = s.FindItemByName(l.Parent()->Name())) {
        // A parent that SetParentId refuses with EZediVeruError is passed over, and the loop goes
        // on with the next link and the remaining templates.
        try {
          t->SetParentId(p->Id());
        } catch (const EZediVeruError&) {}
      }
    // A next link that points to the template itself is left out of this step; only links between
    // two different templates are translated.
    if (l.Next() && l.Next() != &l)
      if (TZVStyleTemplate* n = s.FindItemByName(l.Next()->Name())) t->SetNextId(n->Id());
  }
  return true;
}

// ---- style sheet ----

namespace {

// The INI form over registry keys: a section is a sub-key of the base key, a key one of its values.
class TRegistryIniFile : public TCustomIniFile {
 public:
  // Nothing is opened here; the methods open the key they need, so one object can serve several
  // sections below the same base key.
  TRegistryIniFile(vlx::settings::TVlxSettingsStore& aStore, const QString& aBaseKey)
      : FRegistry(aStore), FBaseKey(aBaseKey) {}
  ~TRegistryIniFile() override = default;

  QString ReadString(const QString& aSection, const QString& aKey, const QString& aDefault) const override {
    // A section whose key cannot be opened reads like one without values, so the loaders get their
    // defaults from a registry path that does not exist.
    return FRegistry.OpenKeyReadOnly(Path(aSection)) ? FRegistry.ReadString(aKey, aDefault) : aDefault;
  }
  void WriteString(const QString& aSection, const QString& aKey, const QString& aValue) override {
    // The key is created on the first write. If it cannot be opened, the value is dropped without
    // an error, so a save through this class gives no sign of it.
    if (FRegistry.OpenKey(Path(aSection), true)) FRegistry.WriteString(aKey, aValue);
  }
  QStringList ReadSection(const QString& aSection) const override {
    return FRegistry.OpenKeyReadOnly(Path(aSection)) ? FRegistry.GetValueNames() : QStringList();
  }
  QStringList ReadSections() const override {
    return FRegistry.OpenKeyReadOnly(FBaseKey) ? FRegistry.GetKeyNames() : QStringList();
  }
  void EraseSection(const QString& aSection) override {
    // An earlier read or write may have left this very key open, so it is closed before the
    // deletion.
    FRegistry.CloseKey();
    FRegistry.DeleteKey(Path(aSection));
  }
  void DeleteKey(const QString& aSection, const QString& aKey) override {
    // Opens without creating: removing a value from a missing section must not leave an empty key
    // behind.
    if (FRegistry.OpenKey(Path(aSection), false)) FRegistry.DeleteValue(aKey);
  }
  // Values have already gone to the registry in WriteString, so only the open key is left to
  // close.
  void UpdateFile() override { FRegistry.CloseKey(); }

 private:
  QString Path(const QString& aSection) const { return FBaseKey + u'\\' + aSection; }
  // Mutable because reading has to open keys, which changes this object, while the read methods
  // are const in the base class.
  mutable vlx::settings::TRegistry FRegistry;
  QString FBaseKey;
};

// SaveReg and LoadReg take no section name and share this one, so what one stores the other finds.
const QString kRegistrySection = QStringLiteral("ZVStyle");

}  // namespace

void SaveToINI(const TZVStyle& s, TCustomIniFile& aIni, const QString& aSection) {
  // Necessary because defaults are left out: a setting changed back to its default would otherwise
  // keep its old key. The same holds for a "_Hex" key, which the reader prefers, and for items
  // beyond a count that has become smaller.
  aIni.EraseSection(aSection);
  // The settings come from a table with name, type, default and access functions, and the loader
  // walks the same table. Changing a Default also changes what existing files mean, since they
  // hold no key for values equal to it.
  for (const TZVStyleSetting& setting : StyleSheetSettings()) {
    const QString key = setting.Name();
    if (setting.Boolean) IniWriteBool(aIni, aSection, key, setting.Get(s) != 0, setting.Default != 0);
    else IniWriteInteger(aIni, aSection, key, setting.Get(s), setting.Default);
  }
  // The four collections share one section without clashes because their item keys start
  // differently: Para, Font, List and ST.
  SaveToINI(s.ParaStyles(), aIni, aSection);
  SaveToINI(s.TextStyles(), aIni, aSection);
  SaveToINI(s.ListStyles(), aIni, aSection);
  SaveToINI(s.StyleTemplates(), aIni, aSection);
}

void LoadFromINI(TZVStyle& s, TCustomIniFile& aIni, const QString& aSection) {
  s.Units = IniOrdinal(IniReadInteger(aIni, aSection, QStringLiteral("Units"), 0), TZVStyleUnits::zvstuEMU,
                       TZVStyleUnits::zvstuPixels);
  // Each setting is assigned even without a key, so the sheet ends up with the table's defaults
  // and not with a mix of old and new values.
  for (const TZVStyleSetting& setting : StyleSheetSettings()) {
    const QString key = setting.Name();
    if (setting.Boolean) setting.Set(s, IniReadBool(aIni, aSection, key, setting.Default != 0) ? 1 : 0);
    else setting.Set(s, IniReadInteger(aIni, aSection, key, setting.Default));
  }
  LoadFromINI(s.ParaStyles(), aIni, aSection);
  // The sheet's cursor is passed to text styles that have no Jump key. The call comes after the
  // settings loop, so a cursor changed by a setting is already in effect.
  LoadFromINI(s.TextStyles(), aIni, aSection, s.JumpCursor);
  LoadFromINI(s.ListStyles(), aIni, aSection);
  // A sheet with a main style skips the stored templates, but the references of the collection
  // that StyleTemplates() returns are still updated below.
  if (!s.MainZVStyle()) LoadFromINI(s.StyleTemplates(), aIni, aSection);
  s.StyleTemplates().UpdateReferences();
}

void SaveINI(const TZVStyle& s, const QString& aFileName, const QString& aSection) {
  // The section is erased and rebuilt in this object, and the file follows with UpdateFile. Errors
  // go to the caller as exceptions, unlike in SaveToZVST.
  vlx::ini::TMemIniFile ini(aFileName);
  SaveToINI(s, ini, aSection);
  ini.UpdateFile();
}

void LoadINI(TZVStyle& s, const QString& aFileName, const QString& aSection) {
  // The Jump values that text styles store while loading go into this INI object; UpdateFile is
  // not called here. Exceptions reach the caller, and the sheet may then be partly loaded.
  vlx::ini::TMemIniFile ini(aFileName);
  LoadFromINI(s, ini, aSection);
}

void SaveReg(const TZVStyle& s, const QString& aBaseKey, vlx::settings::TVlxSettingsStore* aStore) {
  // A null store means the user's settings store. The INI object works on the store by reference,
  // so a store passed in has to outlive this call.
  TRegistryIniFile ini(aStore ? *aStore : vlx::settings::TVlxSettingsStore::User(), aBaseKey);
  SaveToINI(s, ini, kRegistrySection);
  ini.UpdateFile();
}

void LoadReg(TZVStyle& s, const QString& aBaseKey, vlx::settings::TVlxSettingsStore* aStore) {
  // Despite being a load, this can write to the registry: a text style stores its Jump value back
  // as it is read, and WriteString creates the section's key if it is missing.
  TRegistryIniFile ini(aStore ? *aStore : vlx::settings::TVlxSettingsStore::User(), aBaseKey);
  LoadFromINI(s, ini, kRegistrySection);
}

}  // namespace vlx::formats
