/*
 * Turns a script's text into coloured spans, each with a position in the whole text.
 * ScriptHighlightSpans either treats the text as one Pascal stretch or has TemplateScriptSections
 * cut it into stretches by language. AddSpans then tokenizes each stretch and moves the token
 * positions from the stretch to the text. The functions keep no state between calls beyond
 * constant tables, so a changed text is simply worked through again.
 */
#include "app/scripts/script_highlighting.h"

#include <QHash>

namespace vlx::app {

namespace {

using services::syntax::TSyntaxAttribute;
using services::syntax::TSyntaxLanguage;
using services::syntax::TSyntaxToken;

// The name must match exactly, case included. An unknown name gives null, and AddSpans then leaves
// that stretch uncoloured.
const TSyntaxLanguage* LanguageNamed(const QString& aName) {
  for (const TSyntaxLanguage& language : services::syntax::BuiltInLanguages())
    if (language.Name() == aName) return &language;
  return nullptr;
}

// The looks of a language in this window: Pascal's four as the window sets them.
QList<TSyntaxAttribute> WindowLooks(const TSyntaxLanguage& aLanguage) {
  QList<TSyntaxAttribute> looks = aLanguage.DefaultAttributes();
  if (aLanguage.Name() != QStringLiteral("ObjectPascal")) return looks;
  static const QHash<QString, int> colours{{QStringLiteral("Comment"), 0x008000},
                                           {QStringLiteral("Directive"), 0x008080},
                                           {QStringLiteral("Reserved Word"), 0x000080},
                                           {QStringLiteral("String"), 0x0000FF}};
  // Changes a copy of the defaults and keeps their order, because a token's Attribute is an index
  // into this list. Looks not named in the table keep their default colour.
  for (TSyntaxAttribute& look : looks) {
    const auto colour = colours.constFind(look.Name);
    if (colour != colours.constEnd()) look.Foreground = *colour;
  }
  return looks;
}

// A negative colour means none is set, so 0 counts as a colour of its own.
bool HasOwnLook(const TSyntaxAttribute& aLook) {
  return aLook.Foreground >= 0 || aLook.Background >= 0 || aLook.Bold || aLook.Italic || aLook.Underline ||
         aLook.StrikeOut;
}

void AddSpans(const QString& aText, int aStart, int aLength, const QString& aLanguage,
              QList<TVlxHighlightSpan>& aSpans) {
  const TSyntaxLanguage* language = LanguageNamed(aLanguage);
  if (!language || aLength <= 0) return;
  const QList<TSyntaxAttribute> looks = WindowLooks(*language);
  for (const TSyntaxToken& token : language->Tokenize(aText.mid(aStart, aLength))) {
    // A token whose index has no look is passed over, which also keeps the list access in range.
    if (token.Attribute < 0 || token.Attribute >= looks.size()) continue;
    const TSyntaxAttribute& look = looks[token.Attribute];
    // Token positions count from the stretch: a token at 3 in a stretch that starts at 20 gets a
    // span at 23.
    if (HasOwnLook(look)) aSpans.append({aStart + token.Start, token.Length, look});
  }
}

struct TSectionKind {
  QString StartText, EndText, Language;
};

// Start texts are compared as a whole, so a tag with other attributes, such as "<script defer>",
// opens no section and stays HTML.
const QList<TSectionKind>& SectionKinds() {
  static const QList<TSectionKind> kinds{
      {QStringLiteral("<style type=\"text/css\">"), QStringLiteral("</style>"), QStringLiteral("CascadingStyleSheet")},
      {QStringLiteral("<style>"), QStringLiteral("</style>"), QStringLiteral("CascadingStyleSheet")},
      {QStringLiteral("<script language=\"JavaScript\" type=\"text/javascript\">"), QStringLiteral("</script>"),
       QStringLiteral("JavaScript")},
      {QStringLiteral("<script type=\"text/javascript\">"), QStringLiteral("</script>"), QStringLiteral("JavaScript")},
      {QStringLiteral("<script>"), QStringLiteral("</script>"), QStringLiteral("JavaScript")},
      {QStringLiteral("<%"), QStringLiteral("%>"), QStringLiteral("ObjectPascal")},
  };
  return kinds;
}

}  // namespace

// The sections cover the text in order, without gaps or overlaps, and none is empty. "a<%b%>c"
// gives HTML at 0 with length 3, ObjectPascal at 3 with length 1 and HTML at 4 with length 3.
QList<TVlxTemplateSection> TemplateScriptSections(const QString& aText) {
  QList<TVlxTemplateSection> sections;
  const QString html = QStringLiteral("HTML");
  auto add = [&sections](int aStart, int anEnd, const QString& aLanguage) {
    if (anEnd <= aStart) return;
    // Joins a stretch to the one before it when both touch and share a language. In "a<%b%>c" the
    // closing "%>" and the "c" after it are added separately and become one section.
    if (!sections.isEmpty() && sections.last().Language == aLanguage &&
        sections.last().Start + sections.last().Length == aStart)
      sections.last().Length += anEnd - aStart;
    else sections.append({aStart, anEnd - aStart, aLanguage});
  };
  int position = 0;
  while (position < aText.size()) {
    // The section that starts first; at one place the first kind listed.
    int found = -1;
    const TSectionKind* kind = nullptr;
    for (const TSectionKind& candidate : SectionKinds()) {
      const int at = int(aText.indexOf(candidate.StartText, position, Qt::CaseInsensitive));
      if (at >= 0 && (found < 0 || at < found)) {
        found = at;
        kind = &candidate;
      }
    }
    if (!kind) break;
    // The markers themselves are the surrounding HTML's.
    const int inner = found + int(kind->StartText.size());
    add(position, inner, html);
    // Only this kind's own end text closes the section, so a "<%" inside a script section does not
    // open another. Without an end text the section runs to the end of the text.
    int end = int(aText.indexOf(kind->EndText, inner, Qt::CaseInsensitive));
    if (end < 0) end = int(aText.size());
    add(inner, end, kind->Language);
    position = end;
    // Limited to the text's size for a section that was never closed; the marker stretch is then
    // empty and the loop ends.
    const int after = std::min(int(aText.size()), end + int(kind->EndText.size()));
    add(position, after, html);
    position = after;
  }
  add(position, int(aText.size()), html);
  return sections;
}

QList<TVlxHighlightSpan> ScriptHighlightSpans(const QString& aText, bool isTemplateMode) {
  QList<TVlxHighlightSpan> spans;
  // This program's template scripts are Pascal programs that print their output; only one that
  // holds "<%" sections is a page with code inside.
  if (!isTemplateMode || !aText.contains(QStringLiteral("<%"))) {
    AddSpans(aText, 0, int(aText.size()), QStringLiteral("ObjectPascal"), spans);
    return spans;
  }
  // Sections are tokenized one by one, so a Pascal comment left open in one "<%" section does not
  // colour the HTML after it. Their order keeps the spans in text order.
  for (const TVlxTemplateSection& section : TemplateScriptSections(aText))
    AddSpans(aText, section.Start, section.Length, section.Language, spans);
  return spans;
}

}  // namespace vlx::app
