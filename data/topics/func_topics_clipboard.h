// The clipboard form of topics: a copied topic with its descendants as one line-based stream, and
// the copy and paste of TVlxTopics over the topic clipboard service (services/topic_clipboard.h).
//
// The stream is UTF-8 (a byte-order mark is skipped when read), lines end with CR LF: the cut flag
// ("True" or "False"), then per topic in pre-order (the copied topic, then each child in ascending
// order followed by its own descendants) 16 value lines and an empty line: idtopics, idparent,
// order, kind, caption, urllink, urlfile, content (Base64 of the ZVF body, empty without one),
// headertext, headerkind, footertext, footerkind, helpid, helpcontext, iconindex, visibility.
// Integers are decimal. A text value holding CR or LF, or starting with U+0001, is written as
// U+0001 followed by the Base64 of its UTF-8, so that every value keeps to one line. Description,
// status, dates, keywords, tags, meta values and custom properties do not travel.
//
// ReadFromStream reads and checks the whole payload before the caller changes anything: UTF-8,
// the line layout, the flag, the numbers (32-bit; kinds and visibility a signed byte), ids (32
// upper-case hexadecimal digits, each once), Base64, and the lengths the topics table keeps. A
// payload that fails raises rtl::EConvertError "The clipboard does not hold topics that can be
// pasted: <reason>".
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

#include "platform/rtl/exception.h"

namespace vlx::data {

// A paste the tree cannot take (cut topics into their own subtree); nothing was changed.
VLX_DECLARE_EXCEPTION(EVlxTopicClipboardError, rtl::Exception)

struct TVlxTopicsCopyInfoRec {
  QString caption;
  QString content;  // Base64 of the ZVF body
  int footerkind = 0;
  QString footertext;
  int headerkind = 0;
  QString headertext;
  int helpcontext = 0;
  QString helpid;
  int iconindex = -1;
  QString idparent;
  QString idtopics;
  int kind = 0;
  int order = 0;
  QString urlfile;
  QString urllink;
  int visibility = 0;
};

class TVlxTopicsCopyInfo {
 public:
  std::vector<TVlxTopicsCopyInfoRec> aTopicList;
  bool bIsCut = false;

  QByteArray WriteToStream() const;
  // Replaces the list and the flag with the payload's; on a failure they are left as they were.
  void ReadFromStream(const QByteArray& aStream);
};

// The form of one text value on its line, and back (EConvertError for a damaged escape).
QString EncodeClipboardValue(const QString& aValue);
QString DecodeClipboardValue(const QString& aLine);

}  // namespace vlx::data
