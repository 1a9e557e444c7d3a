/*
 * Turns source code into a coloured HTML or RTF document in a stream. The two public methods
 * differ only in the export function they hand to the shared Highlight template, which checks its
 * input, finds the language, picks the colours, tokenizes and writes the result. Text, tokens and
 * attributes given to the exporter belong together: token offsets count into the normalised text,
 * and token attributes index the colour list.
 */
#include "services/syntax/syntax_highlighter.h"

#include <QFileInfo>
#include <algorithm>

#include "platform/ini/inifile.h"
#include "services/syntax/syntax_language.h"

namespace vlx::services {

using syntax::TSyntaxAttribute;
using syntax::TSyntaxLanguage;

TVlxSyntaxHighlighterClassArray TVlxCliServiceSyntaxHighlighter::GetAvailableHighlighters() {
  // Built on the first call. The ClassType pointers stay valid because BuiltInLanguages returns a
  // reference to a static list that is not changed afterwards.
  static const TVlxSyntaxHighlighterClassArray cache = [] {
    TVlxSyntaxHighlighterClassArray list;
    for (const TSyntaxLanguage& lang : syntax::BuiltInLanguages()) list.append({&lang, lang.Title(), lang.Name()});
    // A stable sort keeps table order between titles that differ only in case.
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
      return QString::compare(a.FriendlyName, b.FriendlyName, Qt::CaseInsensitive) < 0;
    });
    return list;
  }();
  return cache;
}

template <class Export>
bool TVlxCliServiceSyntaxHighlighter::Highlight(const QString& aCode, const QString& aLanguageCode,
                                                vlx::rtl::TStream* aStream, Export aExport) {
  if (aCode.isEmpty() || !aStream) return false;
  const TSyntaxLanguage* language = nullptr;
  for (const TSyntaxLanguage& lang : syntax::BuiltInLanguages())
    if (lang.Name() == aLanguageCode) language = &lang;
  if (!language) return false;
  // The colours: the user's file, else the system's, else the built-in looks.
  const QList<TSyntaxAttribute> attributes =
      FOptionsSettings ? syntax::LanguageAttributes(*language, FOptionsSettings->GetSyntaxHighlightersUserPath(),
                                                    FOptionsSettings->GetSyntaxHighlightersSystemPath())
                       : language->DefaultAttributes();
  QString code = aCode;
  // "\r\n" has to go first, or each such pair would become two line breaks. Tokenize and the
  // exporter both get this copy, since offsets into aCode would be off by one after each shortened
  // pair.
  code.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
  const QByteArray bytes = aExport(code, language->Tokenize(code), attributes, *language);
  // The output replaces what the stream held.
  aStream->SetPosition(0);
  aStream->WriteBuffer(bytes.constData(), bytes.size());
  // Cuts off the tail of a longer former content: 100 bytes written over 300 leave a size of 100.
  aStream->SetSize(bytes.size());
  aStream->SetPosition(0);
  return true;
}

bool TVlxCliServiceSyntaxHighlighter::HighlightCodeToHTMLStream(const QString& aCode, const QString& aLanguageCode,
                                                                vlx::rtl::TStream* aHTMLStream) {
  return Highlight(
      aCode, aLanguageCode, aHTMLStream,
      [](const QString& aText, const auto& aTokens, const auto& aAttributes, const TSyntaxLanguage& aLang) {
        return syntax::ExportHtml(aText, aTokens, aAttributes, aLang.Title());
      });
}

bool TVlxCliServiceSyntaxHighlighter::HighlightCodeToRTFStream(const QString& aCode, const QString& aLanguageCode,
                                                               vlx::rtl::TStream* aRTFStream) {
  return Highlight(aCode, aLanguageCode, aRTFStream,
                   [](const QString& aText, const auto& aTokens, const auto& aAttributes, const TSyntaxLanguage&) {
                     return syntax::ExportRtf(aText, aTokens, aAttributes);
                   });
}

}  // namespace vlx::services
