/*
 * Builds the HTML of list markers: the list tags between two markers, the style of the li, and the
 * marker itself as a text span or a picture. MarkerSaveHTMLSpecial decides which levels to leave
 * and enter, and MarkerHTMLOpenOrCloseTags writes the tags for them. Nothing is remembered between
 * calls, so the caller passes the previous marker and the registry of CSS texts. That registry
 * should be the one filled when the style sheet was written, or the spans and list tags fall back
 * to inline styles.
 */
#include "document/formats/html/markerhtml.h"

#include <algorithm>

#include "document/formats/html/htmlhelpers.h"
#include "document/formats/html/listcss.h"
#include "document/formats/html/stylecss.h"
#include "document/model/zvlistmarkers.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvstyle.h"
#include "document/model/zvsymbolfonts.h"

namespace vlx::formats {

namespace {

// Gives null for a list number out of range and for a list without levels. The second case keeps
// the clamping to the last level valid in MarkerHTMLOpenOrCloseTags.
const TZVListInfo* ListOf(const TZVMarker& aMarker, const TZVStyle& aZVStyle) {
  const TZVListInfos& lists = aZVStyle.ListStyles();
  if (aMarker.ListNo < 0 || aMarker.ListNo >= lists.Count()) return nullptr;
  const TZVListInfo& list = lists.ListAt(aMarker.ListNo);
  return list.LevelCount() > 0 ? &list : nullptr;
}

bool IsPictureKind(TZVListType aType) {
  return aType == TZVListType::zvlstPicture || aType == TZVListType::zvlstImageList ||
         aType == TZVListType::zvlstImageListCounter;
}

// The marker text: FormatStringW of a Unicode bullet, else the display text.
QString MarkerText(const TZVMarker& aMarker, const TZVListLevel& aLevel) {
  return aLevel.ListType == TZVListType::zvlstUnicodeBullet ? aLevel.FormatStringW : aMarker.DisplayString;
}

}  // namespace

// Levels count from 0, and -1 means outside the list. Going from 0 to 2 opens levels 1 and 2,
// going from 2 to 0 closes 2 and then 1, and equal levels give an empty result.
QByteArray MarkerHTMLOpenOrCloseTags(const TZVMarker& aMarker, int aOldLevel, int aNewLevel, const TZVStyle& aZVStyle,
                                     const TZVHTMLListCSSList& aCSSList, const TZVMarkerHTMLOptions& aOptions) {
  const TZVListInfo* list = ListOf(aMarker, aZVStyle);
  if (!list) return {};
  const int last = list->LevelCount() - 1;
  QByteArray result;
  // A level beyond the list's last one uses the last level's tag, so as many tags are closed as
  // were opened.
  for (int i = aOldLevel; i > aNewLevel; --i) result += HTMLCloseTag(list->Level(std::clamp(i, 0, last)));
  for (int i = aOldLevel + 1; i <= aNewLevel; ++i)
    result += HTMLOpenTag(*list, std::clamp(i, 0, last), aOptions.UseCSS, aOptions.BiDiMode, aCSSList, aOptions.XHTML,
                          aZVStyle);
  if (aOldLevel != aNewLevel) result += "\r\n";
  return result;
}

// Within one list only the difference in levels is written. For another list, all levels of the
// previous one are closed first, using that list's own levels since they decide between ol and ul,
// and the new list is opened from the outside in.
QByteArray MarkerSaveHTMLSpecial(const TZVMarker& aMarker, const TZVMarker* aPrev, const TZVStyle& aZVStyle,
                                 const TZVHTMLListCSSList& aCSSList, const TZVMarkerHTMLOptions& aOptions) {
  if (aPrev && aPrev->ListNo == aMarker.ListNo)
    return MarkerHTMLOpenOrCloseTags(aMarker, aPrev->Level, aMarker.Level, aZVStyle, aCSSList, aOptions);
  QByteArray result;
  if (aPrev) result += MarkerHTMLOpenOrCloseTags(*aPrev, aPrev->Level, -1, aZVStyle, aCSSList, aOptions);
  return result + MarkerHTMLOpenOrCloseTags(aMarker, -1, aMarker.Level, aZVStyle, aCSSList, aOptions);
}

QString MarkerLICSS(const TZVMarker& aMarker, const TZVStyle& aZVStyle, TZVStyleLength aParaLeftIndent,
                    TZVStyleLength aParaFirstIndent, bool aHidden, const QString& aImageFile) {
  const TZVListLevel* v = aMarker.GetLevelInfo(aZVStyle);
  QStringList parts;
  if (v) {
    if (IsPictureKind(v->ListType) && !aImageFile.isEmpty())
      parts << QStringLiteral("list-style-image: url('%1')").arg(aImageFile);
    // The ul or ol already carries the left indent, so the paragraph's own margin is reset to
    // avoid indenting twice.
    if (aParaLeftIndent != 0) parts << QStringLiteral("margin-left: %1").arg(GetCSSSizeW(aZVStyle, 0));
    // Follows the choice in GetHTMLOpenCSS: a hanging marker uses FirstIndent, any other the
    // distance from the left indent. MarkerIndent 48 with LeftIndent 24 gives 24. It is written
    // only when the paragraph's first-line indent differs.
    const TZVStyleLength t = v->MarkerIndent < v->LeftIndent ? v->FirstIndent : v->MarkerIndent - v->LeftIndent;
    if (t != aParaFirstIndent) parts << QStringLiteral("text-indent: %1").arg(GetCSSSizeW(aZVStyle, t));
  }
  // Outside the level test, so a marker without a valid level can still be hidden.
  if (aHidden) parts << QStringLiteral("display : none");
  return parts.join(QStringLiteral("; "));
}

QByteArray MarkerTextSpanHTML(const TZVMarker& aMarker, const TZVStyle& aZVStyle,
                              const TZVHTMLListCSSList& aFontCSSList, bool aHidden,
                              const TZVMarkerHTMLOptions& aOptions) {
  const TZVListLevel* v = aMarker.GetLevelInfo(aZVStyle);
  if (!v || !v->UsesFont()) return {};
  const QByteArray style = UnicodeToUtf8OrAnsi(GetMarkerTextCSS(*v, aZVStyle), aOptions.UTF8);
  QByteArray open;
  // The class is found only if the style sheet was written with markers as text and in the same
  // encoding.
  const int f = aFontCSSList.Find(style);
  if (f >= 0) {
    const QByteArray name = "bullet" + QByteArray::number(f);
    open = "<span class=" + (aOptions.XHTML ? '"' + name + '"' : name);
    if (aHidden) open += " style=\"display: none;\"";
    open += '>';
  } else {
    QByteArray s = style;
    if (aHidden) {
      // Drops the box display so that "display: none" is the only display value. The wording must
      // match the text built in GetMarkerTextCSS.
      s.replace("display: inline-block; ", "");
      s += " display: none;";
    }
    open = "<span style=\"" + s + "\">";
  }
  const QString text = ConvertSymbolFontText(MarkerText(aMarker, *v), false, v->FontName());
  const QByteArray body = aOptions.UTF8 ? HtmlEscapeTextUTF8(text, false, false, false, true)
                                        : HtmlEscapeTextCP(text, false, false, false, true);
  return open + body + "</span>";
}

// Gives -1 for a level with its own picture, an image list index for the image list types, and -2
// when the marker has no picture.
int MarkerImageIndex(const TZVMarker& aMarker, const TZVStyle& aZVStyle) {
  const TZVListLevel* v = aMarker.GetLevelInfo(aZVStyle);
  if (!v) return -2;
  switch (v->ListType) {
    case TZVListType::zvlstPicture: return -1;
    case TZVListType::zvlstImageList: return v->ImageIndex;
    // Counter 1 shows the first image: with ImageIndex 4, counter 3 gives image 6.
    case TZVListType::zvlstImageListCounter: return v->ImageIndex + aMarker.Counter - 1;
    default: return -2;
  }
}

QByteArray MarkerPictureHTML(const TZVMarker& aMarker, const TZVStyle& aZVStyle, const QString& aFileName,
                             const QByteArray& aIdAttr, const QByteArray& aBorderSizeAttrs, bool aHidden,
                             const TZVMarkerHTMLOptions& aOptions) {
  const TZVListLevel* v = aMarker.GetLevelInfo(aZVStyle);
  if (!v || !IsPictureKind(v->ListType) || aFileName.isEmpty()) return {};
  const QByteArray src = HtmlEscapeAttrW(aFileName).toUtf8();
  const QByteArray end = aOptions.XHTML ? " /" : "";
  if (v->ListType == TZVListType::zvlstPicture) {
    const QByteArray hidden = aHidden && aOptions.UseCSS ? " style = \"display : none;\"" : "";
    // No space is added before src, so the attributes passed in must bring their own leading and
    // trailing spaces.
    return "<img" + aIdAttr + aBorderSizeAttrs + "src=\"" + src + '"' + hidden + end + ">\r\n";
  }
  const QByteArray hidden = aHidden ? " style=\" display : none;\"" : "";
  QByteArray img = "<img" + aIdAttr + aBorderSizeAttrs + "src=\"" + src + '"' + hidden + end + '>';
  // A marker that does not hang left of the text takes up room in the line, so a span reserves the
  // distance up to the text. With LeftIndent 24, FirstIndent 36 and MarkerIndent 24 the width is
  // 36.
  if (aOptions.UseCSS && v->MarkerIndent >= v->LeftIndent)
    img = "<span style=\"width : " + GetCSSSize(aZVStyle, v->LeftIndent + v->FirstIndent - v->MarkerIndent) + ';' +
          (aHidden ? " display : none;" : "") + "\">" + img + "</span>";
  return img + "\r\n";
}

}  // namespace vlx::formats
