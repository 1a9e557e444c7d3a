/*
 * Holds one static table of build settings and answers typed reads against it. Each reader first
 * finds its key through BuildMetaKey, so a key outside the table raises even if the build stores a
 * value for it, and then converts the row's text default to the type it returns. That default is
 * the fallback passed to the build's metadata object, or the result itself when there is no such
 * object. The readers do not consult the row's type, so the caller has to pick the function that
 * suits the key.
 */
#include "generation/build_meta_keys.h"

#include "data/func/func_base.h"
#include "platform/rtl/exception.h"

namespace vlx::generation {

namespace {
constexpr TVlxBuildMetaType T = TVlxBuildMetaType::bmText;
constexpr TVlxBuildMetaType I = TVlxBuildMetaType::bmInteger;
constexpr TVlxBuildMetaType B = TVlxBuildMetaType::bmBoolean;
constexpr TVlxBuildMetaType L = TVlxBuildMetaType::bmList;
}  // namespace

const std::vector<TVlxBuildMetaKey>& BuildMetaKeys() {
  // Built on the first call and kept until the program ends, which is what lets BuildMetaKey hand
  // out references to its rows.
  static const std::vector<TVlxBuildMetaKey> keys = {
      {"WinBtnShowHideVisible", B, "1"},
      {"WinBtnLocateVisible", B, "0"},
      {"WinBtnPreviousVisible", B, "1"},
      {"WinBtnNextVisible", B, "1"},
      {"WinBtnStopVisible", B, "0"},
      {"WinBtnRefreshVisible", B, "0"},
      {"WinBtnHomeVisible", B, "1"},
      {"WinBtnPrintVisible", B, "1"},
      {"WinBtnOptionsVisible", B, "1"},
      {"WinBtnJump1Visible", B, "0"},
      {"WinBtnJump2Visible", B, "0"},
      {"WinHomeUrl", T, ""},
      {"WinJump1Caption", T, ""},
      {"WinJump1Url", T, ""},
      {"WinJump2Caption", T, ""},
      {"WinJump2Url", T, ""},
      {"WinBtnCaptionVisible", B, "1"},
      {"WinPosLeft", T, "-1"},
      {"WinPosTop", T, "-1"},
      {"WinPosRight", T, "-1"},
      {"WinPosBottom", T, "-1"},
      {"WinPosSave", B, "1"},
      {"WinTabNavWidth", T, "200"},
      {"WinTabFontName", T, "Arial"},
      {"WinTabFontSize", T, "8"},
      {"WinTabNavVisible", B, "1"},
      {"WinTabSearchVisible", B, "1"},
      {"WinTabFavoriteVisible", B, "1"},
      {"PdfPageLayout", I, "1"},
      {"PdfPageMode", I, "0"},
      {"PdfCenterWindow", B, "0"},
      {"PdfFitWindow", B, "0"},
      {"PdfHideMenu", B, "0"},
      {"PdfHideToolbar", B, "0"},
      {"PdfHideWindowUI", B, "0"},
      {"PdfCompressionLevel", I, "3"},
      {"PdfEncrypted", B, "0"},
      {"PdfEncryptionLevel", I, "1"},
      {"PdfOwnerPwd", T, ""},
      {"PdfUserPwd", T, ""},
      {"PdfPermPrint", B, "1"},
      {"PdfPermHighResPrint", B, "1"},
      {"PdfPermAccessibility", B, "1"},
      {"PdfPermCopy", B, "1"},
      {"PdfPermModify", B, "1"},
      {"PdfPermFormFill", B, "1"},
      {"PdfPermAnnotation", B, "1"},
      {"PdfPermDocAssembly", B, "1"},
      {"PdfFontEmbed", I, "1"},
      {"PdfFontEmbedExclude", L, "Arial|Courier|Courier New|Times New Roman"},
  };
  return keys;
}

const TVlxBuildMetaKey& BuildMetaKey(const QString& aKey) {
  // A linear, case-sensitive scan in table order; if a key were entered twice, the first row would
  // win.
  for (const TVlxBuildMetaKey& key : BuildMetaKeys())
    if (aKey == QLatin1String(key.Key)) return key;
  throw rtl::Exception(QStringLiteral("Unknown build setting \"%1\"").arg(aKey));
}

int BuildMetaInt(data::TVlxFuncBaseMetaWithId* aMeta, const QString& aBuildId, const QString& aKey) {
  // A default that is no decimal number converts to 0: "200" gives 200, "Arial" gives 0.
  const int value = QString::fromLatin1(BuildMetaKey(aKey).Default).toInt();
  return aMeta ? aMeta->GetItemMetaIntValue(aBuildId, aKey, value) : value;
}

bool BuildMetaBool(data::TVlxFuncBaseMetaWithId* aMeta, const QString& aBuildId, const QString& aKey) {
  // Exactly "1" counts as true; "0", an empty default or a number such as "200" reads as false.
  const bool value = QLatin1String(BuildMetaKey(aKey).Default) == QLatin1String("1");
  return aMeta ? aMeta->GetItemMetaBoolValue(aBuildId, aKey, value) : value;
}

QString BuildMetaText(data::TVlxFuncBaseMetaWithId* aMeta, const QString& aBuildId, const QString& aKey) {
  const QString value = QString::fromLatin1(BuildMetaKey(aKey).Default);
  return aMeta ? aMeta->GetItemMetaStringValue(aBuildId, aKey, value) : value;
}

QStringList BuildMetaList(data::TVlxFuncBaseMetaWithId* aMeta, const QString& aBuildId, const QString& aKey) {
  // Skipping empty parts makes an empty default an empty list instead of a list holding one empty
  // text.
  const QStringList value = QString::fromLatin1(BuildMetaKey(aKey).Default).split(u'|', Qt::SkipEmptyParts);
  // The list read below gets nullptr instead of the default, so the key's presence has to be
  // tested first.
  if (!aMeta || !aMeta->HasItemMetaKey(aBuildId, aKey)) return value;
  return aMeta->GetItemMetaListValue(aBuildId, aKey, nullptr);
}

}  // namespace vlx::generation
