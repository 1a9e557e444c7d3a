/*
 * Turns free text into plain ASCII names, tests links and file-dialog filters, and sets up shared
 * texts at start-up. The name filters form a chain: FilterHelpId calls FilterAlphaNumericString,
 * which runs StripAccents first and then drops what is not allowed. InitStringSystem needs the
 * localization service to be initialized, and it empties the list that GetStringObject fills.
 */
#include "services/strings.h"

#include <QRegularExpression>

#include "platform/rtl/format.h"
#include "platform/rtl/strings.h"
#include "shared/stringres/vlx_resstrings.h"
#include "shared/utils/vlx_execute.h"
#include "shared/utils/vlx_folders.h"
#include "shared/utils/vlx_links.h"
#include "shared/vlx_strings.h"

namespace vlx::services {

namespace {
bool IsAsciiAlphaNumeric(QChar c) {
  const char16_t u = c.unicode();
  return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}
}  // namespace

QString TVlxCliServiceStrings::StripAccents(const QString& aStr) {
  QString text = aStr;
  // Decomposition leaves both of these letters whole, so without this step each would end as "?".
  text.replace(QChar(0x00DF), QStringLiteral("ss"));
  text.remove(QChar(0x03C2));
  // "é" splits into "e" and the mark U+0301; the loop keeps the first and skips the second.
  const QString decomposed = text.normalized(QString::NormalizationForm_D);
  QString result;
  result.reserve(decomposed.size());
  for (qsizetype i = 0; i < decomposed.size(); ++i) {
    const QChar c = decomposed[i];
    if (c.unicode() < 0x80) {
      result += c;
      continue;
    }
    // A character stored as two surrogates is read as one code, so that it gives one "?" and not
    // two.
    const bool pair = c.isHighSurrogate() && i + 1 < decomposed.size() && decomposed[i + 1].isLowSurrogate();
    const char32_t code = pair ? QChar::surrogateToUcs4(c, decomposed[i + 1]) : c.unicode();
    if (pair) ++i;
    if (QChar::category(code) == QChar::Mark_NonSpacing) continue;
    result += u'?';
  }
  return result;
}

QString TVlxCliServiceStrings::FilterAlphaNumericString(const QString& aStr, bool doKeepSpaces, bool doKeepUnderscore,
                                                        bool doKeepDash) {
  QString result;
  // The "?" left by StripAccents is dropped here too. Without spaces, "Größe 1" gives "Grosse1".
  for (QChar c : StripAccents(aStr)) {
    if (IsAsciiAlphaNumeric(c) || (doKeepSpaces && c == u' ') || (doKeepUnderscore && c == u'_') ||
        (doKeepDash && c == u'-'))
      result += c;
  }
  return result;
}

QString TVlxCliServiceStrings::FilterHelpId(const QString& aHelpId) {
  return FilterAlphaNumericString(aHelpId, false, true, true);
}

bool TVlxCliServiceStrings::FileExtensionInDialogFilter(const QString& aFileExtension, const QString& aDialogFilter) {
  return aDialogFilter.contains(aFileExtension, Qt::CaseInsensitive);
}

bool TVlxCliServiceStrings::IsExtensionInDialogFilterList(const QString& anExtension,
                                                          const QString& aDialogFilterList) {
  return IsExtensionInFirstFilter(anExtension, aDialogFilterList);
}

bool TVlxCliServiceStrings::IsUrlYouTube(const QString& anUrl) {
  static const QRegularExpression re(
      QStringLiteral("^(https?:)?(//)?(www\\.)?(m\\.)?(youtube(-nocookie)?\\.com|youtu\\.?be)/"),
      QRegularExpression::CaseInsensitiveOption);
  return re.match(anUrl).hasMatch();
}

bool TVlxCliServiceStrings::IsUrlVimeo(const QString& anUrl) {
  // The dot of the site's domain matches any character.
  static const QRegularExpression re(QStringLiteral("^(https?://)?(www\\.)?(player\\.)?vimeo.com/"),
                                     QRegularExpression::CaseInsensitiveOption);
  return re.match(anUrl).hasMatch();
}

TVlxStrObj* TVlxCliServiceStrings::GetStringObject(const QString& aCaption) {
  // The list holds pointers, so its growth does not move the objects already handed out. Callers
  // must not delete them.
  FStringObjects.push_back(std::make_unique<TVlxStrObj>(aCaption));
  return FStringObjects.back().get();
}

void TVlxCliServiceStrings::InitStringSystem() {
  // Checked before anything changes, so a failed call leaves the earlier objects and texts in
  // place.
  if (!FSvcLocalization || !FSvcLocalization->IsInitialized())
    throw rtl::Exception(
        QStringLiteral("Internal Error: Localization service must be initialized before the String service"));
  FStringObjects.clear();
  VlxVersionText = GetFileVersionString(QString(), QStringLiteral("%d.%d.%d.%d"));
  // Uses VlxVersionText, so the version must be set first.
  VlxLinkCheckUpdates = rtl::Format(VlxLinkCheckUpdatesFormat, {VlxVersionText, QString::fromLatin1(VlxProductId)});
  VlxHttpServerFooter = rtl::Format(SHttpServerFooter(), {VlxLinkWebSite});
}

}  // namespace vlx::services
