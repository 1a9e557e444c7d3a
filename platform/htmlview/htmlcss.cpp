/*
 * Turns style sheet text into rules that can be looked up for an element, and single CSS values
 * into colours and pixel lengths. TCssSheet::Parse cuts the text into blocks and hands each
 * selector list with its parsed declarations to AddRule, which files an accepted selector under
 * one key. Matching gathers candidates from those tables, checks them in full and sorts them
 * weakest first. The tables hold positions in FRules, so rules may be appended but not reordered.
 * The colour and length functions keep no state and answer bad input with false or a default.
 */
#include "platform/htmlview/htmlcss_p.h"

#include <algorithm>
#include <cmath>

namespace vlx::htmlview {

namespace detail {

namespace {

QString StripCssComments(const QString& aText) {
  // The text between comments goes in whole pieces.
  qsizetype open = aText.indexOf(QLatin1String("/*"));
  if (open < 0) return aText;
  QString out;
  out.reserve(aText.size());
  qsizetype from = 0;
  while (open >= 0) {
    out += QStringView(aText).sliced(from, open - from);
    const qsizetype end = aText.indexOf(QLatin1String("*/"), open + 2);
    if (end < 0) return out;
    out += u' ';
    from = end + 2;
    open = aText.indexOf(QLatin1String("/*"), from);
  }
  out += QStringView(aText).sliced(from);
  return out;
}

// The end of a "{...}" block that starts at aOpen, nested blocks included; the text's size when open.
qsizetype BlockEnd(const QString& aText, qsizetype aOpen) {
  // Depth returns to 0 at the brace that pairs with aOpen: in "{a{b}c}" the brace at 4 leaves
  // depth 1 and the one at 6 ends the block.
  int depth = 0;
  for (qsizetype i = aOpen; i < aText.size(); ++i) {
    if (aText[i] == u'{') ++depth;
    else if (aText[i] == u'}' && --depth == 0) return i;
  }
  return aText.size();
}

bool IsIdentChar(QChar c) { return c.isLetterOrNumber() || c == u'-' || c == u'_' || c.unicode() >= 0x80; }

}  // namespace

std::vector<TCssDecl> ParseCssDeclarations(const QString& aText) {
  std::vector<TCssDecl> decls;
  const QString text = StripCssComments(aText);
  qsizetype start = 0;
  QChar quote;
  int parens = 0;
  // The loop runs one step past the text and sees a made-up ";" there, so a last declaration
  // without a semicolon is stored too.
  for (qsizetype i = 0; i <= text.size(); ++i) {
    const QChar c = i < text.size() ? text[i] : QChar(u';');
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
      // With a quote still open at the end of the text, control falls through so that the last
      // declaration is not lost.
      if (i < text.size()) continue;
    } else if (c == u'"' || c == u'\'') {
      quote = c;
      continue;
    } else if (c == u'(') {
      ++parens;
      continue;
    } else if (c == u')') {
      parens = std::max(0, parens - 1);
      continue;
    }
    // A semicolon inside parentheses belongs to the value, as in "url(a;b)"; at the end of the
    // text an unclosed parenthesis no longer holds the declaration back.
    if (c != u';' || (parens > 0 && i < text.size())) continue;
    const QString part = text.mid(start, i - start);
    start = i + 1;
    const qsizetype colon = part.indexOf(u':');
    // The first colon splits, so a value may hold more of them; a part with no colon or with
    // nothing before it is dropped.
    if (colon <= 0) continue;
    TCssDecl decl{part.left(colon).trimmed().toLower(), part.mid(colon + 1).trimmed()};
    const qsizetype bang = decl.Value.lastIndexOf(u'!');
    // "red ! important" becomes "red"; the mark is not recorded, so the caller cannot tell it was
    // there.
    if (bang >= 0 && decl.Value.mid(bang + 1).trimmed().compare(QLatin1String("important"), Qt::CaseInsensitive) == 0)
      decl.Value = decl.Value.left(bang).trimmed();
    if (!decl.Property.isEmpty() && !decl.Value.isEmpty()) decls.push_back(std::move(decl));
  }
  return decls;
}

void TCssSheet::Parse(const QString& aText) {
  QString text = StripCssComments(aText);
  // Left in, a marker would become part of the next selector and make AddRule reject it.
  text.replace(QLatin1String("<!--"), QLatin1String(" ")).replace(QLatin1String("-->"), QLatin1String(" "));
  qsizetype pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && text[pos].isSpace()) ++pos;
    if (pos >= text.size()) break;
    if (text[pos] == u'@') {
      // "@import ...;" or "@media ... { ... }": skipped whole.
      const qsizetype semi = text.indexOf(u';', pos), open = text.indexOf(u'{', pos);
      // A semicolon before the first brace ends the at-rule; with neither, the rest of the text is
      // skipped.
      if (open < 0 || (semi >= 0 && semi < open)) {
        pos = semi < 0 ? text.size() : semi + 1;
        continue;
      }
      // For an unclosed block this is one past the size, which ends the loop.
      pos = BlockEnd(text, open) + 1;
      continue;
    }
    const qsizetype open = text.indexOf(u'{', pos);
    if (open < 0) break;
    const qsizetype close = BlockEnd(text, open);
    AddRule(text.mid(pos, open - pos), ParseCssDeclarations(text.mid(open + 1, close - open - 1)));
    pos = close + 1;
  }
}

// Each selector of the comma list becomes a rule with its own copy of the declarations, and an
// unsupported one is dropped alone: "h1, a:hover" still yields h1.
void TCssSheet::AddRule(const QString& aSelectors, const std::vector<TCssDecl>& aDecls) {
  if (aDecls.empty()) return;
  for (const QString& raw : aSelectors.split(u',')) {
    const QString sel = raw.trimmed();
    if (sel.isEmpty()) continue;
    TCssRule rule;
    bool ok = true;
    int types = 0;
    qsizetype i = 0;
    auto ident = [&](qsizetype from) {
      qsizetype j = from;
      while (j < sel.size() && IsIdentChar(sel[j])) ++j;
      return j;
    };
    if (sel[0] == u'*') {
      // "*" leaves Type empty and adds nothing to the specificity.
      i = 1;
    } else if (IsIdentChar(sel[0])) {
      i = ident(0);
      // Types are lowered, but class and id names keep their case and are compared exactly.
      rule.Type = sel.left(i).toLower();
      types = 1;
    }
    while (ok && i < sel.size()) {
      const QChar c = sel[i];
      if (c != u'.' && c != u'#') {
        ok = false;  // combinators, attributes and pseudo-classes are not supported
        break;
      }
      const qsizetype end = ident(i + 1);
      if (end == i + 1) {
        ok = false;
        break;
      }
      const QString name = sel.mid(i + 1, end - i - 1);
      if (c == u'.') rule.Classes.append(name);
      else if (rule.Id.isEmpty()) rule.Id = name;
      else ok = false;
      i = end;
    }
    if (!ok) continue;
    // "td.a.b" gives 2 * 100 + 1 = 201, and "#x" gives 10000.
    rule.Specificity = (rule.Id.isEmpty() ? 0 : 10000) + static_cast<int>(rule.Classes.size()) * 100 + types;
    rule.Order = static_cast<int>(FRules.size());
    rule.Decls = aDecls;
    const int index = static_cast<int>(FRules.size());
    // A rule is filed once, under its narrowest key: id, else first class, else type. The index
    // must equal the place the push below gives it; positions stay valid when FRules grows,
    // pointers would not.
    if (!rule.Id.isEmpty()) FById[rule.Id].push_back(index);
    else if (!rule.Classes.isEmpty()) FByClass[rule.Classes.first()].push_back(index);
    else if (!rule.Type.isEmpty()) FByType[rule.Type].push_back(index);
    else FUniversal.push_back(index);
    FRules.push_back(std::move(rule));
  }
}

// aType must be lower case to match. The pointers lead into FRules, so they may dangle once a
// later Parse adds rules.
std::vector<const TCssRule*> TCssSheet::Matching(const QString& aType, const QStringList& aClasses,
                                                 const QString& aId) const {
  std::vector<int> candidates = FUniversal;
  auto add = [&](const QHash<QString, std::vector<int>>& aIndex, const QString& aKey) {
    const auto it = aIndex.constFind(aKey);
    if (it != aIndex.constEnd()) candidates.insert(candidates.end(), it->begin(), it->end());
  };
  add(FByType, aType);
  for (const QString& c : aClasses) add(FByClass, c);
  if (!aId.isEmpty()) add(FById, aId);
  // A class named twice on the element adds its list twice; unique removes only neighbours, hence
  // the sort first.
  std::sort(candidates.begin(), candidates.end());
  candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
  std::vector<const TCssRule*> result;
  for (int index : candidates) {
    const TCssRule& rule = FRules[static_cast<std::size_t>(index)];
    // The key a rule was found by proves one part of it: "p.a.b" is filed under "a", so "p" and
    // "b" are still to be checked.
    if (!rule.Type.isEmpty() && rule.Type != aType) continue;
    if (!rule.Id.isEmpty() && rule.Id != aId) continue;
    bool all = true;
    for (const QString& c : rule.Classes) all = all && aClasses.contains(c);
    if (all) result.push_back(&rule);
  }
  // Weakest first, so a caller applying the rules in sequence lets the strongest win; on equal
  // specificity the later rule does.
  std::stable_sort(result.begin(), result.end(), [](const TCssRule* a, const TCssRule* b) {
    return a->Specificity != b->Specificity ? a->Specificity < b->Specificity : a->Order < b->Order;
  });
  return result;
}

// Tries names, then "rgb", then hex digits; aColor is written only when the result is true.
bool ParseCssColor(const QString& aText, THtColor& aColor) {
  struct TNamed {
    const char* Name;
    unsigned Rgb;
  };
  static const TNamed named[] = {
      {"black", 0x000000},     {"silver", 0xC0C0C0},      {"gray", 0x808080},       {"grey", 0x808080},
      {"white", 0xFFFFFF},     {"maroon", 0x800000},      {"red", 0xFF0000},        {"purple", 0x800080},
      {"fuchsia", 0xFF00FF},   {"green", 0x008000},       {"lime", 0x00FF00},       {"olive", 0x808000},
      {"yellow", 0xFFFF00},    {"navy", 0x000080},        {"blue", 0x0000FF},       {"teal", 0x008080},
      {"aqua", 0x00FFFF},      {"orange", 0xFFA500},      {"magenta", 0xFF00FF},    {"cyan", 0x00FFFF},
      {"lightgray", 0xD3D3D3}, {"lightgrey", 0xD3D3D3},   {"darkgray", 0xA9A9A9},   {"darkgrey", 0xA9A9A9},
      {"brown", 0xA52A2A},     {"pink", 0xFFC0CB},        {"gold", 0xFFD700},       {"beige", 0xF5F5DC},
      {"ivory", 0xFFFFF0},     {"darkblue", 0x00008B},    {"darkred", 0x8B0000},    {"darkgreen", 0x006400},
      {"lightblue", 0xADD8E6}, {"lightyellow", 0xFFFFE0}, {"whitesmoke", 0xF5F5F5}, {"gainsboro", 0xDCDCDC}};
  const QString text = aText.trimmed().toLower();
  auto fromRgb = [&](unsigned r, unsigned g, unsigned b) {
    // Red goes to the low byte: orange, 0xFFA500, is stored as 0x00A5FF.
    aColor = static_cast<THtColor>((std::min(b, 255u) << 16) | (std::min(g, 255u) << 8) | std::min(r, 255u));
    return true;
  };
  if (text.isEmpty()) return false;
  if (text == u"transparent") {
    aColor = htClNone;
    return true;
  }
  for (const TNamed& n : named)
    if (text == QLatin1String(n.Name)) return fromRgb(n.Rgb >> 16, (n.Rgb >> 8) & 0xFF, n.Rgb & 0xFF);
  // The prefix also lets "rgba(...)" in; parts after the third are ignored.
  if (text.startsWith(QLatin1String("rgb"))) {
    const qsizetype open = text.indexOf(u'('), close = text.indexOf(u')');
    if (open < 0 || close < open) return false;
    const QStringList parts = text.mid(open + 1, close - open - 1).split(u',');
    if (parts.size() < 3) return false;
    unsigned v[3];
    for (int i = 0; i < 3; ++i) {
      QString p = parts[i].trimmed();
      const bool percent = p.endsWith(u'%');
      if (percent) p.chop(1);
      bool ok = false;
      const double d = p.toDouble(&ok);
      if (!ok) return false;
      // "50%" gives 127.5, and adding 0.5 before the cut makes it 128.
      v[i] = static_cast<unsigned>(std::clamp(percent ? d * 255.0 / 100.0 : d, 0.0, 255.0) + 0.5);
    }
    return fromRgb(v[0], v[1], v[2]);
  }
  QString hex = text.startsWith(u'#') ? text.mid(1) : text;
  // Each digit is doubled: "f80" becomes "ff8800".
  if (hex.size() == 3) hex = QString(hex[0]) + hex[0] + hex[1] + hex[1] + hex[2] + hex[2];
  if (hex.size() != 6) return false;
  bool ok = false;
  const unsigned rgb = hex.toUInt(&ok, 16);
  if (!ok) return false;
  return fromRgb(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

}  // namespace detail

int CssLength(const QString& aText, bool aRelative, double aBase, double aEmSize, double aExSize, int aDefault,
              int aPixelsPerInch) {
  const QString text = aText.trimmed();
  if (text.compare(QLatin1String("auto"), Qt::CaseInsensitive) == 0) return aDefault;
  qsizetype i = 0;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) ++i;
  while (i < text.size() && (text[i].isDigit() || text[i] == u'.')) ++i;
  bool ok = false;
  // The number is cut out before conversion, so the "e" of "2em" is not taken for an exponent.
  // Empty text or "1.2.3" fails here and gives aDefault.
  const double number = text.left(i).toDouble(&ok);
  if (!ok) return aDefault;
  const QString unit = text.mid(i).trimmed().toLower();
  // At 96 pixels per inch "12pt" is 12 / 72 * 96 = 16; a bare "1.5" with aRelative and a base of
  // 16 is 24.
  double v;
  if (unit == u"in") v = number * aPixelsPerInch;
  else if (unit == u"cm") v = number / 2.54 * aPixelsPerInch;
  else if (unit == u"mm") v = number / 25.4 * aPixelsPerInch;
  else if (unit == u"pt") v = number / 72.0 * aPixelsPerInch;
  else if (unit == u"px") v = number / 96.0 * aPixelsPerInch;
  else if (unit == u"pc") v = number / 6.0 * aPixelsPerInch;
  else if (unit == u"em") v = number * aEmSize;
  else if (unit == u"ex") v = number * aExSize;
  else if (unit == u"%") v = number * aBase / 100.0;
  else if (unit.isEmpty()) v = aRelative ? number * aBase : number;
  else return aDefault;
  // The bound keeps the conversion to int in range.
  if (!std::isfinite(v) || std::fabs(v) > 1e7) return aDefault;
  // In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
  return static_cast<int>(std::nearbyint(v));
}

}  // namespace vlx::htmlview
