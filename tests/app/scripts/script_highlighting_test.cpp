// The script window's colouring: Pascal's looks in a script, a template script's sections.
#include "app/scripts/script_highlighting.h"

#include <gtest/gtest.h>

namespace {

using namespace vlx::app;

// Joins the pieces of aText whose spans carry the given foreground with a bar, in span order. One
// comparison then checks which pieces have that colour, their order and that nothing else has it;
// a piece split into two spans would show as an extra bar.
QString Coloured(const QString& aText, const QList<TVlxHighlightSpan>& aSpans, int aColour) {
  QStringList parts;
  for (const TVlxHighlightSpan& span : aSpans)
    if (span.Look.Foreground == aColour) parts << aText.mid(span.Start, span.Length);
  return parts.join(u'|');
}

TEST(ScriptHighlighting, AScriptHasThePascalLooksOfTheWindow) {
  // The brace comment runs over a line break on purpose: it must come back as one span, line feed
  // included.
  const QString text = QStringLiteral("{$I x}\nbegin // note\n  printfln('hi'); { two\nlines }\nend.");
  const QList<TVlxHighlightSpan> spans = ScriptHighlightSpans(text, false);
  EXPECT_EQ(Coloured(text, spans, 0x008080), QStringLiteral("{$I x}"));
  EXPECT_EQ(Coloured(text, spans, 0x008000), QStringLiteral("// note|{ two\nlines }"));
  EXPECT_EQ(Coloured(text, spans, 0x000080), QStringLiteral("begin|end"));
  EXPECT_EQ(Coloured(text, spans, 0x0000FF), QStringLiteral("'hi'"));
}

TEST(ScriptHighlighting, TemplateSectionsSwitchLanguageBetweenTheirMarkers) {
  struct TCase {
    QString Text;
    QList<TVlxTemplateSection> Expected;
  };
  const QString html = QStringLiteral("HTML"), css = QStringLiteral("CascadingStyleSheet"),
                js = QStringLiteral("JavaScript"), pas = QStringLiteral("ObjectPascal");
  // Each expected section is start, length and language, and together they cover the text without
  // gaps. The markers stay with the HTML: "<p><%" is 0 to 5, "=x" is the 2 characters of Pascal,
  // "%></p>" the last 6. A "<%" without its end runs to the end of the text.
  const TCase cases[] = {
      {QStringLiteral("<p>plain</p>"), {{0, 12, html}}},
      {QStringLiteral("<p><%=x%></p>"), {{0, 5, html}, {5, 2, pas}, {7, 6, html}}},
      {QStringLiteral("<STYLE>a{}</Style>b"), {{0, 7, html}, {7, 3, css}, {10, 9, html}}},
      {QStringLiteral("<style type=\"text/css\">a{}</style>"), {{0, 23, html}, {23, 3, css}, {26, 8, html}}},
      {QStringLiteral("<script type=\"text/javascript\">x</script>"), {{0, 31, html}, {31, 1, js}, {32, 9, html}}},
      {QStringLiteral("<script>x</script><% y"), {{0, 8, html}, {8, 1, js}, {9, 11, html}, {20, 2, pas}}},
      // Another script tag is plain HTML.
      {QStringLiteral("<script src=\"a.js\"></script>"), {{0, 28, html}}},
  };
  for (const TCase& c : cases) EXPECT_EQ(TemplateScriptSections(c.Text), c.Expected) << c.Text.toStdString();
  const QString text = QStringLiteral("<b><% begin %></b>");
  // Span offsets count from the start of the whole text, not of the section, otherwise the cut-out
  // piece would not read "begin".
  EXPECT_EQ(Coloured(text, ScriptHighlightSpans(text, true), 0x000080), QStringLiteral("begin"));
  // A template script that is a Pascal program is coloured as one.
  const QString program = QStringLiteral("begin printf('<p>%s</p>', [x]); end.");
  EXPECT_EQ(Coloured(program, ScriptHighlightSpans(program, true), 0x000080), QStringLiteral("begin|end"));
  EXPECT_EQ(Coloured(program, ScriptHighlightSpans(program, true), 0x0000FF), QStringLiteral("'<p>%s</p>'"));
}

}  // namespace
