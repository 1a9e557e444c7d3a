// The HTML and RTF forms of tokenised code.
#include <QSet>

#include "services/syntax/syntax_language.h"

namespace vlx::services::syntax {

namespace {

// A negative colour means "not set", while 0 is black and counts as a look.
bool HasLook(const TSyntaxAttribute& a) {
  return a.Foreground >= 0 || a.Background >= 0 || a.Bold || a.Italic || a.Underline || a.StrikeOut;
}

// Pads to six digits, so 255 gives "#0000FF". Callers pass only colours that are not negative.
QString HexColor(int aRgb) { return QStringLiteral("#%1").arg(aRgb, 6, 16, QLatin1Char('0')).toUpper(); }

// "Reserved Word" -> "syn-reserved-word".
QString CssClass(const QString& aName) {
  QString out = QStringLiteral("syn-");
  for (const QChar c : aName.toLower()) out += c.isLetterOrNumber() && c.unicode() < 128 ? c : QChar(u'-');
  return out;
}

QString CssRule(const TSyntaxAttribute& a) {
  QStringList parts;
  if (a.Foreground >= 0) parts << QStringLiteral("color: ") + HexColor(a.Foreground);
  if (a.Background >= 0) parts << QStringLiteral("background-color: ") + HexColor(a.Background);
  if (a.Bold) parts << QStringLiteral("font-weight: bold");
  if (a.Italic) parts << QStringLiteral("font-style: italic");
  // Both lines share one declaration, because a second text-decoration would replace the first.
  if (a.Underline || a.StrikeOut)
    parts << QStringLiteral("text-decoration:") + (a.Underline ? QStringLiteral(" underline") : QString()) +
                 (a.StrikeOut ? QStringLiteral(" line-through") : QString());
  return parts.join(QStringLiteral("; "));
}

// Escapes the characters that HTML treats as markup and writes line ends as CR LF, like the rest
// of the page.
void AppendHtmlText(QString& aOut, QStringView aText) {
  for (const QChar c : aText) {
    switch (c.unicode()) {
      case '&': aOut += QLatin1String("&amp;"); break;
      case '<': aOut += QLatin1String("&lt;"); break;
      case '>': aOut += QLatin1String("&gt;"); break;
      case '"': aOut += QLatin1String("&quot;"); break;
      case '\n': aOut += QLatin1String("\r\n"); break;
      default: aOut += c;
    }
  }
}

}  // namespace

QByteArray ExportHtml(const QString& aCode, const QList<TSyntaxToken>& aTokens,
                      const QList<TSyntaxAttribute>& aAttributes, const QString& aTitle) {
  // Attribute 0 is the base look: it colours the page body and gets no class of its own. For an
  // empty list, value() gives a default attribute instead of failing.
  const TSyntaxAttribute& space = aAttributes.value(0);
  // Decides both which CSS rules are written and which tokens get a span, so each span has its
  // rule. Token attributes must be valid indexes into aAttributes.
  QSet<int> used;
  for (const TSyntaxToken& t : aTokens)
    if (t.Attribute > 0 && HasLook(aAttributes[t.Attribute])) used.insert(t.Attribute);
  QString out;
  out += QLatin1String(
      "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" \"http://www.w3.org/TR/html4/strict.dtd\">\r\n"
      "<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">\r\n<title>");
  AppendHtmlText(out, aTitle);
  out += QLatin1String("</title>\r\n<style type=\"text/css\">\r\n<!--\r\n");
  out += QStringLiteral("body { color: %1; background-color: %2; }\r\n")
             .arg(HexColor(space.Foreground >= 0 ? space.Foreground : 0),
                  HexColor(space.Background >= 0 ? space.Background : 0xFFFFFF));
  out += QLatin1String("pre { font-family: 'Courier New', monospace; font-size: 10pt; }\r\n");
  for (int i = 0; i < aAttributes.size(); ++i)
    if (used.contains(i))
      out += u'.' + CssClass(aAttributes[i].Name) + QStringLiteral(" { ") + CssRule(aAttributes[i]) +
             QStringLiteral(" }\r\n");
  out += QLatin1String("-->\r\n</style>\r\n</head>\r\n<body>\r\n<pre><code>");
  // Only text covered by a token reaches the page. Nothing is added between tokens, since white
  // space inside "pre" would show.
  for (const TSyntaxToken& t : aTokens) {
    const QStringView text = QStringView(aCode).mid(t.Start, t.Length);
    if (!used.contains(t.Attribute)) {
      AppendHtmlText(out, text);
      continue;
    }
    out += QStringLiteral("<span class=\"%1\">").arg(CssClass(aAttributes[t.Attribute].Name));
    AppendHtmlText(out, text);
    out += QLatin1String("</span>");
  }
  out += QLatin1String("</code></pre>\r\n</body>\r\n</html>\r\n");
  return out.toUtf8();
}

QByteArray ExportRtf(const QString& aCode, const QList<TSyntaxToken>& aTokens,
                     const QList<TSyntaxAttribute>& aAttributes) {
  // Colour table: index 0 is the reader's default, then each colour once.
  QList<int> colors;
  // Gives a colour's place in the table, adding it on first use. The result starts at 1 because
  // entry 0 is the empty one: the first colour gets 1, a second gets 2, and the first again gives
  // 1.
  auto colorIndex = [&colors](int aRgb) {
    qsizetype i = colors.indexOf(aRgb);
    if (i < 0) {
      colors << aRgb;
      i = colors.size() - 1;
    }
    return static_cast<int>(i) + 1;
  };
  // The body is built before the header, since the colour table is complete only after the last
  // token.
  QByteArray body;
  for (const TSyntaxToken& t : aTokens) {
    const TSyntaxAttribute& a = aAttributes[t.Attribute];
    // Attribute 0 gets a group here too if it has a look, unlike in ExportHtml. The braces end the
    // formatting with the token.
    const bool group = HasLook(a);
    if (group) {
      body += '{';
      if (a.Foreground >= 0) body += "\\cf" + QByteArray::number(colorIndex(a.Foreground));
      if (a.Background >= 0) body += "\\chcbpat" + QByteArray::number(colorIndex(a.Background));
      if (a.Bold) body += "\\b";
      if (a.Italic) body += "\\i";
      if (a.Underline) body += "\\ul";
      if (a.StrikeOut) body += "\\strike";
      // Ends the last control word; without it, bold text "x" would read as the control word
      // "\bx". Readers do not show this space.
      body += ' ';
    }
    for (const QChar c : QStringView(aCode).mid(t.Start, t.Length)) {
      const char16_t u = c.unicode();
      if (u == '\\' || u == '{' || u == '}') body += '\\', body += static_cast<char>(u);
      else if (u == '\n') body += "\\par\r\n";
      else if (u == '\t') body += "\\tab ";
      else if (u < 0x20) continue;
      else if (u < 0x80) body += static_cast<char>(u);
      else body += "\\u" + QByteArray::number(static_cast<std::int16_t>(u)) + '?';
    }
    if (group) body += '}';
  }
  QByteArray out =
      "{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0{\\fonttbl{\\f0\\fmodern\\fprq1\\fcharset0 Courier New;}}\r\n"
      "{\\colortbl ;";
  // Splits the packed colour into its bytes: 0xFF8000 gives "\red255\green128\blue0;". The order
  // must stay that of colors, as the body refers to entries by number.
  for (const int rgb : colors)
    out += "\\red" + QByteArray::number((rgb >> 16) & 0xFF) + "\\green" + QByteArray::number((rgb >> 8) & 0xFF) +
           "\\blue" + QByteArray::number(rgb & 0xFF) + ';';
  // "\fs" counts half points, so 20 is 10 pt, the size used in the HTML form.
  out += "}\r\n\\pard\\plain\\f0\\fs20 ";
  out += body;
  out += "\\par\r\n}\r\n";
  return out;
}

}  // namespace vlx::services::syntax
