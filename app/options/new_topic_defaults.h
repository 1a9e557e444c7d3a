// The project's defaults for new topics: the "TDP_" keys of the project meta (item id = the project
// id), written by the project options page and applied by the commands that add a topic. The
// stored values are positions in the options page's lists; the header and footer positions 1
// ("Hide ...") and 2 ("Display custom text") are the topic's kinds 2 and 1.
#pragma once

#include <QString>
#include <QStringList>

namespace vlx::data {
class TVlxProjectScope;
}

namespace vlx::app {

inline constexpr const char* TdpIcon = "TDP_Icon";
inline constexpr const char* TdpKind = "TDP_Kind";
inline constexpr const char* TdpFileOrUrl = "TDP_FileOrUrl";
inline constexpr const char* TdpHeader = "TDP_Header";
inline constexpr const char* TdpHeaderText = "TDP_HeaderText";
inline constexpr const char* TdpFooter = "TDP_Footer";
inline constexpr const char* TdpFooterText = "TDP_FooterText";
inline constexpr const char* TdpStatus = "TDP_Status";
inline constexpr const char* TdpIncludedInBuilds = "TDP_IncludedInBuilds";
inline constexpr const char* TdpVisibility = "TDP_Visibility";

// Topic kinds as the kind list orders them.
enum TVlxNewTopicKind : int { ntkNormal = 0, ntkEmpty = 1, ntkUrl = 2, ntkFile = 3 };

// The custom topic icons (image indexes 0 .. 41); any other stored icon is the default one (-1).
inline constexpr int NewTopicCustomIconCount = 42;

struct TVlxNewTopicDefaults {
  int Icon = -1;
  int Kind = ntkNormal;
  QString FileOrUrl;
  int Header = 0;
  QString HeaderText;
  int Footer = 0;
  QString FooterText;
  QString Status;
  QStringList IncludedInBuilds;
  int Visibility = 0;
};

// The stored defaults of the open project, absent keys as their defaults.
TVlxNewTopicDefaults ReadNewTopicDefaults(const data::TVlxProjectScope& aScope);

// A header or footer position as the topic's kind: 1 and 2 exchanged, other values unchanged.
int TopicHeaderKindOfPosition(int aPosition);

// Gives aTopicId the stored defaults in this order: icon, kind, the linked file (kind 3) or URL
// (kind 2), header kind and text, footer kind and text, status, one tag per build name (unknown
// tags are left out), visibility. Failures of the business objects propagate.
void ApplyNewTopicDefaults(const data::TVlxProjectScope& aScope, const QString& aTopicId);

}  // namespace vlx::app
