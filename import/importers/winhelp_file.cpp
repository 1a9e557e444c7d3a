/*
 * Turns the project file's text into a record of options, RTF file names and context numbers, and
 * keeps the topic infos that an import fills step by step. The parser makes one pass, remembers
 * the current section and reads each line by that section's rule. The setters find an info by its
 * context string or append one, so they can run in any order.
 */
#include "import/importers/winhelp_file.h"

#include <QRegularExpression>

#include "document/model/zvcodepages.h"
#include "import/importers/help_links.h"

namespace vlx::import {

namespace {

// Base 0 lets the prefix choose the radix: "0x1F" and "31" both read as 31. Text that is no
// number, or too large for int, gives -1, which is also an info's number before one is set.
int MapNumber(const QString& aText) {
  bool ok = false;
  const int value = aText.toInt(&ok, 0);
  return ok ? value : -1;
}

}  // namespace

THpjProject ParseHpjText(const QString& aText) {
  THpjProject project;
  static const QRegularExpression blanks(QStringLiteral("\\s+"));
  QString section;
  for (const QString& raw : aText.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
    const QString line = raw.trimmed();
    if (line.isEmpty() || line.startsWith(u';')) continue;
    if (line.startsWith(u'[')) {
      section = line.mid(1, line.size() - 2);
      continue;
    }
    if (section == u"OPTIONS") {
      const QStringList parts = line.split(u'=');
      if (parts.size() < 2) continue;
      if (parts[0] == u"TITLE") {
        project.HasTitle = true;
        project.Title = parts[1];
      } else if (parts[0] == u"COPYRIGHT") {
        project.HasCopyright = true;
        project.Copyright = parts[1];
      } else if (parts[0] == u"INDEX_SEPARATORS") {
        // Set apart from the value, so that a key given with an empty value differs from a missing
        // key.
        project.HasIndexSeparators = true;
        project.IndexSeparators = TrimCharacters(parts[1], u"\"");
      }
    } else if (section == u"FILES") {
      project.Files << line;
    } else if (section == u"MAP") {
      QStringList parts = line.split(blanks, Qt::SkipEmptyParts);
      // "#define IDH_A 0x10" loses its first part and is stored as IDH_A with 16, just like "IDH_A
      // 16"; parts after the second are ignored.
      if (!parts.isEmpty() && parts[0].compare(u"#define", Qt::CaseInsensitive) == 0) parts.removeFirst();
      if (parts.size() < 2) continue;
      project.Map.append({parts[0], MapNumber(parts[1])});
    }
  }
  return project;
}

THpjProject ParseHpjBytes(const QByteArray& aBytes) {
  return ParseHpjText(model::AnsiToUnicodeCP(model::SystemAnsiCodePage(), aBytes));
}

// The first match wins, so among infos sharing an id, which Append permits, the later ones are
// reached by index only.
int TVlxImporterWinhelpTopicInfoList::GetTopicIndex(const QString& aHelpTopicId) const {
  const QString wanted = TrimCharacters(aHelpTopicId, u" %");
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i]->Help_TopicId.compare(wanted, Qt::CaseInsensitive) == 0) return int(i);
  return -1;
}

int TVlxImporterWinhelpTopicInfoList::CreateOrGetTopic(const QString& aHelpTopicId) {
  const int index = GetTopicIndex(aHelpTopicId);
  return index >= 0 ? index : Append(aHelpTopicId);
}

int TVlxImporterWinhelpTopicInfoList::Append(const QString& aHelpTopicId) {
  // Each info is allocated on its own, so a reference from Items() stays valid while the vector
  // grows, until Clear.
  FItems.push_back(std::make_unique<TVlxImporterWinhelpTopicInfo>());
  FItems.back()->Help_TopicId = aHelpTopicId;
  return int(FItems.size()) - 1;
}

void TVlxImporterWinhelpTopicInfoList::SetTopic_Help_TopicContextNb(const QString& aHelpTopicId, int aValue) {
  Items(CreateOrGetTopic(aHelpTopicId)).Help_TopicContextNb = aValue;
}

void TVlxImporterWinhelpTopicInfoList::SetTopic_Help_TopicName(const QString& aHelpTopicId, const QString& aValue) {
  Items(CreateOrGetTopic(aHelpTopicId)).Help_TopicName = aValue;
}

void TVlxImporterWinhelpTopicInfoList::SetTopic_VLX_TopicId(const QString& aHelpTopicId, const QString& aValue) {
  Items(CreateOrGetTopic(aHelpTopicId)).VLX_TopicId = aValue;
}

void TVlxImporterWinhelpTopicInfoList::SetTopic_ZVF_Title_Position(const QString& aHelpTopicId, int aValue) {
  Items(CreateOrGetTopic(aHelpTopicId)).ZVF_Title_StartItemNo = aValue;
}

void TVlxImporterWinhelpTopicInfoList::SetTopic_Help_TopicKeywords(const QString& aHelpTopicId, const QString& aText) {
  AddKeywords(CreateOrGetTopic(aHelpTopicId), aText);
}

void TVlxImporterWinhelpTopicInfoList::AddKeywords(int anIndex, const QString& aText) {
  TVlxImporterWinhelpTopicInfo& info = Items(anIndex);
  for (const QString& part : aText.split(u';')) {
    const QString keyword = part.trimmed();
    if (!keyword.isEmpty()) info.Help_TopicKeywords << keyword;
  }
}

// "guide#intro>main" gives "intro", and a plain "intro" gives itself. The "#" is cut first, so a
// ">" before it doesn't count.
QString WinhelpValidLink(const QString& aTarget) {
  const qsizetype hash = aTarget.indexOf(u'#');
  QString text = hash < 0 ? aTarget : aTarget.mid(hash + 1);
  const qsizetype window = text.indexOf(u'>');
  if (window >= 0) text = text.left(window);
  return text.trimmed();
}

}  // namespace vlx::import
