/*
 * Converts between the settings tree and its line-based text. A section line walks from the root
 * and creates the nodes it names, and the value lines below it land in the last of them. Writing
 * walks the tree depth first and quotes or escapes what the reader would otherwise take for
 * syntax, so writer and reader have to change together. Lookups in a node ignore case, and its
 * vectors keep insertion order, which is also the order in the text.
 */
#include "platform/settings/settings_text.h"

#include <QStringView>

namespace vlx::settings {

namespace {

bool SameName(const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) == 0; }

bool IsControl(QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; }

QString HexCode(QChar c, const char* aPrefix, int aDigits) {
  return QString::fromLatin1(aPrefix) + QStringLiteral("%1").arg(c.unicode(), aDigits, 16, QChar(u'0')).toUpper();
}

QString Quote(const QString& s) {
  QString out = QStringLiteral("\"");
  for (qsizetype i = 0; i < s.size(); ++i) {
    const QChar c = s[i];
    switch (c.unicode()) {
      case '\\': out += QStringLiteral("\\\\"); break;
      case '"': out += QStringLiteral("\\\""); break;
      case '\n': out += QStringLiteral("\\n"); break;
      case '\r': out += QStringLiteral("\\r"); break;
      case '\t': out += QStringLiteral("\\t"); break;
      default: {
        // A surrogate pair is copied as it is. A lone surrogate has no UTF-8 encoding and would be
        // lost in the file, so it is escaped like a control character.
        const bool pairedHigh = c.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate();
        if (pairedHigh) {
          out += c;
          out += s[++i];
        } else if (IsControl(c) || c.isSurrogate()) {
          out += HexCode(c, "\\u", 4);
        } else {
          out += c;
        }
      }
    }
  }
  out += u'"';
  return out;
}

// Reads a quoted text starting at aLine[aPos] == '"'; aPos ends after the closing quote.
bool Unquote(const QString& aLine, qsizetype& aPos, QString& aText, QString& aError) {
  aText.clear();
  for (qsizetype i = aPos + 1; i < aLine.size(); ++i) {
    const QChar c = aLine[i];
    if (c == u'"') {
      aPos = i + 1;
      return true;
    }
    if (c != u'\\') {
      aText += c;
      continue;
    }
    if (++i >= aLine.size()) break;
    switch (aLine[i].unicode()) {
      case '\\': aText += u'\\'; break;
      case '"': aText += u'"'; break;
      case 'n': aText += u'\n'; break;
      case 'r': aText += u'\r'; break;
      case 't': aText += u'\t'; break;
      case 'u': {
        bool ok = false;
        const uint code = aLine.mid(i + 1, 4).toUInt(&ok, 16);
        // The length is checked as well, because mid() returns fewer characters near the end of
        // the line and "41" alone would convert without error.
        if (!ok || aLine.mid(i + 1, 4).size() != 4) {
          aError = QStringLiteral("bad \\u escape");
          return false;
        }
        aText += QChar(char16_t(code));
        i += 4;
        break;
      }
      default: aError = QStringLiteral("unknown escape \\%1").arg(aLine[i]); return false;
    }
  }
  aError = QStringLiteral("missing closing quote");
  return false;
}

// A bare name has to survive ParseSettingsText, which trims the line, takes a leading "[", ";" or
// "#" for a section or comment and ends the name at the first "=".
bool NeedsQuotedName(const QString& aName) {
  if (aName.isEmpty() || aName.front().isSpace() || aName.back().isSpace()) return true;
  const QChar first = aName.front();
  if (first == u'[' || first == u';' || first == u'#') return true;
  for (QChar c : aName)
    if (c == u'=' || c == u'"' || IsControl(c) || c.isSurrogate()) return true;
  return false;
}

// "%" is encoded too, so that decoding is unambiguous: a key "50%25" is written as "50%2525" and
// comes back unchanged.
QString EncodeSectionName(const QString& aName) {
  QString out;
  for (QChar c : aName) out += (c == u'%' || IsControl(c)) ? HexCode(c, "%", 2) : QString(c);
  return out;
}

// A "%" not followed by a two-character hexadecimal number is kept as plain text, so a
// hand-written "100%" reads as "100%".
QString DecodeSectionName(const QString& aName) {
  QString out;
  for (qsizetype i = 0; i < aName.size(); ++i) {
    bool ok = false;
    const uint code = aName[i] == u'%' ? aName.mid(i + 1, 2).toUInt(&ok, 16) : 0;
    if (ok && aName.mid(i + 1, 2).size() == 2) {
      out += QChar(char16_t(code));
      i += 2;
    } else {
      out += aName[i];
    }
  }
  return out;
}

// Strings are quoted even when they look like numbers: the string "42" is written with quotes and
// stays a string, while the integer 42 is bare.
QString FormatValue(const TRegValue& v) {
  switch (v.Type) {
    case TRegDataType::rdInteger: return QString::number(v.Integer);
    case TRegDataType::rdBinary: {
      QStringList bytes;
      for (char b : v.Binary) bytes << QStringLiteral("%1").arg(uchar(b), 2, 16, QChar(u'0'));
      return QStringLiteral("hex:") + bytes.join(u',');
    }
    default: return Quote(v.Text);
  }
}

// A sign or none, then ASCII digits only.
bool IsIntegerText(QStringView aText) {
  qsizetype i = !aText.isEmpty() && (aText[0] == u'+' || aText[0] == u'-') ? 1 : 0;
  if (i == aText.size()) return false;
  for (; i < aText.size(); ++i)
    if (aText[i] < u'0' || aText[i] > u'9') return false;
  return true;
}

// The start of the text decides the type. Once a quote or "hex:" is seen, a mistake is an error
// and does not fall back to a bare string. An empty text becomes an empty string.
bool ParseValue(const QString& aText, TRegValue& aValue, QString& aError) {
  if (aText.startsWith(u'"')) {
    qsizetype pos = 0;
    QString text;
    if (!Unquote(aText, pos, text, aError)) return false;
    if (!aText.mid(pos).trimmed().isEmpty()) {
      aError = QStringLiteral("text after the closing quote");
      return false;
    }
    aValue = TRegValue::FromString(text);
    return true;
  }
  if (aText.startsWith(QStringLiteral("hex:"), Qt::CaseInsensitive)) {
    QByteArray bytes;
    const QString list = aText.mid(4).trimmed();
    if (!list.isEmpty()) {
      for (const QString& part : list.split(u',')) {
        bool ok = false;
        const uint b = part.trimmed().toUInt(&ok, 16);
        // One digit is enough ("a" is 0x0A), but "100" exceeds a byte and the empty part in
        // "0a,,ff" does not convert.
        if (!ok || b > 0xFF) {
          aError = QStringLiteral("bad hex byte \"%1\"").arg(part);
          return false;
        }
        bytes.append(char(b));
      }
    }
    aValue = TRegValue::FromBinary(bytes);
    return true;
  }
  if (IsIntegerText(aText)) {
    bool ok = false;
    // Digits beyond 32 bits fail here and fall through to a string: 2147483647 is an integer,
    // 2147483648 becomes the text "2147483648".
    const int n = aText.toInt(&ok);
    if (ok) {
      aValue = TRegValue::FromInteger(n);
      return true;
    }
  }
  aValue = TRegValue::FromString(aText);
  return true;
}

// A key with sub-keys but no values gets no section of its own, since the reader recreates it from
// its children's paths. A leaf without values does get one, or it would vanish. The root has an
// empty path and no section.
void WriteNode(const TVlxSettingsNode& aNode, const QStringList& aPath, QString& aOut) {
  if (!aPath.isEmpty() && (!aNode.Values.empty() || aNode.Children.empty())) {
    QStringList names;
    for (const QString& n : aPath) names << EncodeSectionName(n);
    aOut += u'[' + names.join(u'\\') + QStringLiteral("]\n");
    for (const auto& [name, value] : aNode.Values)
      aOut += (NeedsQuotedName(name) ? Quote(name) : name) + u'=' + FormatValue(value) + u'\n';
  }
  for (const auto& child : aNode.Children) WriteNode(*child, aPath + QStringList{child->Name}, aOut);
}

}  // namespace

TVlxSettingsNode* TVlxSettingsNode::FindChild(const QString& aName) const {
  for (const auto& child : Children)
    if (SameName(child->Name, aName)) return child.get();
  return nullptr;
}

// Nodes are held by unique_ptr, so the returned pointer stays valid when Children grows. An
// existing child keeps its first spelling.
TVlxSettingsNode* TVlxSettingsNode::Child(const QString& aName) {
  if (TVlxSettingsNode* found = FindChild(aName)) return found;
  Children.push_back(std::make_unique<TVlxSettingsNode>());
  Children.back()->Name = aName;
  return Children.back().get();
}

qsizetype TVlxSettingsNode::FindValue(const QString& aName) const {
  for (size_t i = 0; i < Values.size(); ++i)
    if (SameName(Values[i].first, aName)) return qsizetype(i);
  return -1;
}

// Replacing keeps the entry's position and spelling. When a section repeats a name, the last value
// wins at the first one's place.
void TVlxSettingsNode::SetValue(const QString& aName, const TRegValue& aValue) {
  const qsizetype i = FindValue(aName);
  if (i >= 0) Values[size_t(i)].second = aValue;
  else Values.emplace_back(aName, aValue);
}

bool TVlxSettingsNode::DeleteValue(const QString& aName) {
  const qsizetype i = FindValue(aName);
  if (i < 0) return false;
  Values.erase(Values.begin() + i);
  return true;
}

bool TVlxSettingsNode::DeleteChild(const QString& aName) {
  for (auto it = Children.begin(); it != Children.end(); ++it) {
    if (SameName((*it)->Name, aName)) {
      Children.erase(it);
      return true;
    }
  }
  return false;
}

void TVlxSettingsNode::Clear() {
  Values.clear();
  Children.clear();
}

QStringList SplitKeyPath(const QString& aPath) { return aPath.split(u'\\', Qt::SkipEmptyParts); }

// All or nothing: the first bad line empties aRoot, so the caller does not get half a tree.
bool ParseSettingsText(const QString& aText, TVlxSettingsNode& aRoot, QString& aError) {
  aRoot.Clear();
  TVlxSettingsNode* current = nullptr;
  const QStringList lines = aText.split(u'\n');
  for (qsizetype n = 0; n < lines.size(); ++n) {
    QString line = lines[n];
    if (n == 0 && line.startsWith(QChar(0xFEFF))) line.remove(0, 1);
    // Trimming also removes the "\r" of files with CRLF line ends.
    line = line.trimmed();
    if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#')) continue;
    QString error;
    if (line.startsWith(u'[')) {
      if (!line.endsWith(u']')) {
        error = QStringLiteral("section without \"]\"");
      } else {
        current = &aRoot;
        for (const QString& name : SplitKeyPath(line.mid(1, line.size() - 2)))
          current = current->Child(DecodeSectionName(name));
        if (current == &aRoot) error = QStringLiteral("empty section name");
      }
    } else if (!current) {
      error = QStringLiteral("value outside a section");
    } else {
      QString name;
      qsizetype pos = 0;
      if (line.startsWith(u'"')) {
        if (Unquote(line, pos, name, error)) {
          while (pos < line.size() && line[pos].isSpace()) ++pos;
          if (pos >= line.size() || line[pos] != u'=') error = QStringLiteral("\"=\" expected after the name");
        }
      } else {
        pos = line.indexOf(u'=');
        // Covers a missing "=" (-1) and a line that begins with it (0): an empty name has to be
        // written as "".
        if (pos <= 0) error = QStringLiteral("\"name=value\" expected");
        else name = line.left(pos).trimmed();
      }
      TRegValue value;
      if (error.isEmpty() && ParseValue(line.mid(pos + 1).trimmed(), value, error)) current->SetValue(name, value);
    }
    if (!error.isEmpty()) {
      aError = QStringLiteral("line %1: %2").arg(n + 1).arg(error);
      aRoot.Clear();
      return false;
    }
  }
  return true;
}

QString WriteSettingsText(const TVlxSettingsNode& aRoot) {
  QString out = QStringLiteral(
      "; Vellarix user settings. Strings are quoted, integers are bare numbers, binary data is hex:..\n");
  WriteNode(aRoot, {}, out);
  return out;
}

}  // namespace vlx::settings
