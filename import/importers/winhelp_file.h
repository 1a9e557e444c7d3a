// What the WinHelp importer reads of a decompiled help file besides its RTF: the project file
// (".hpj") and the list of topic infos the import fills, one per context string.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace vlx::import {

struct THpjProject {
  bool HasTitle = false;
  QString Title;
  bool HasCopyright = false;
  QString Copyright;
  bool HasIndexSeparators = false;
  QString IndexSeparators;  // double quotes trimmed
  QStringList Files;        // the "FILES" section, as written
  // The "MAP" section: context string and number (-1 when the number does not read).
  QList<QPair<QString, int>> Map;
};

// The project file's text, line by line (trimmed; empty lines and ";" comments skipped). Section
// names and keys are compared case-sensitively. "OPTIONS": KEY=value lines ("TITLE", "COPYRIGHT",
// "INDEX_SEPARATORS"); "FILES": one name a line; "MAP": a context string and a number separated
// by white space, also after "#define"; a number may be decimal or "0x" hexadecimal.
THpjProject ParseHpjText(const QString& aText);
// The bytes of a project file in the system's ANSI code page.
THpjProject ParseHpjBytes(const QByteArray& aBytes);

class TVlxImporterWinhelpTopicInfo {
 public:
  QString Help_TopicId;
  QString Help_TopicName;
  QStringList Help_TopicKeywords;
  int Help_TopicContextNb = -1;
  QString VLX_TopicId;
  int ZVF_Title_StartItemNo = -1;
  int ZVF_Content_StartItemNo = -1;
  int ZVF_Content_EndItemNo = -1;
  int ZVF_Content_EndItemOffs = -1;
};

class TVlxImporterWinhelpTopicInfoList {
 public:
  int Count() const { return int(FItems.size()); }
  TVlxImporterWinhelpTopicInfo& Items(int anIndex) { return *FItems[size_t(anIndex)]; }
  void Clear() { FItems.clear(); }

  // aHelpTopicId with spaces and "%" trimmed from both ends, compared without regard to case.
  int GetTopicIndex(const QString& aHelpTopicId) const;
  // The index of the info of that id, appending a new one (the id stored as given) when none.
  int CreateOrGetTopic(const QString& aHelpTopicId);
  void SetTopic_Help_TopicContextNb(const QString& aHelpTopicId, int aValue);
  void SetTopic_Help_TopicName(const QString& aHelpTopicId, const QString& aValue);
  void SetTopic_VLX_TopicId(const QString& aHelpTopicId, const QString& aValue);
  void SetTopic_ZVF_Title_Position(const QString& aHelpTopicId, int aValue);
  // aText split at ";", each part trimmed, the non-empty ones appended.
  void SetTopic_Help_TopicKeywords(const QString& aHelpTopicId, const QString& aText);
  // A new info of that id, also when one exists; its index.
  int Append(const QString& aHelpTopicId);
  // aText split at ";" as above, appended to the info at anIndex.
  void AddKeywords(int anIndex, const QString& aText);

 private:
  std::vector<std::unique_ptr<TVlxImporterWinhelpTopicInfo>> FItems;
};

// The context string of a WinHelp jump's hidden target: the text after the first "#" (from the
// start without one) up to the first ">" (the window name), trimmed.
QString WinhelpValidLink(const QString& aTarget);

}  // namespace vlx::import
