// Process-wide values many parts read: the clipboard format of copied topics and the list of
// languages a project can be written in. InitGlobals is called once per run (by the start-up
// loader in vlx6, by the data module in the server); DoneGlobals frees the language list.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace vlx {

// The clipboard format of copied topics.
inline constexpr const char* VlxTopicClipboardFormatName = "CF_Vlx3Topic";
// Its identifier; 0 until InitGlobals.
extern quint32 VlxTopicClipboardFormat;

// The identifier of a clipboard format name: the same in every process (0xC000 to 0xFFFF).
quint32 RegisterClipboardFormat(const QString& aFormatName);
// The MIME type under which a clipboard format travels ("application/x-" and the name, lower case).
QString ClipboardFormatMimeType(const QString& aFormatName);

struct TVlxLanguageItem {
  QString Name;  // the language's display name, "German (Germany)"
  quint32 Lcid;  // its Windows locale identifier
};
// One item per known locale, in the locale table's order; empty outside InitGlobals..DoneGlobals.
const QList<TVlxLanguageItem>& VlxLanguageList();

void InitGlobals();
void DoneGlobals();
void BuildLanguageList();

// The parts joined with one "|" between each two: JoinDialogFilters({"Text", "*.txt"}).
QString JoinDialogFilters(const QStringList& aParts);

}  // namespace vlx
