#include "shared/stringres/vlx_stringres.h"

#include "shared/utils/vlx_windows_locales.h"

namespace vlx {

quint32 VlxTopicClipboardFormat = 0;

namespace {
QList<TVlxLanguageItem>& LanguageList() {
  static QList<TVlxLanguageItem> list;
  return list;
}
}  // namespace

quint32 RegisterClipboardFormat(const QString& aFormatName) {
  // FNV-1a over the UTF-16 units: stable across processes and runs.
  quint32 hash = 2166136261u;
  for (QChar c : aFormatName) {
    hash ^= c.unicode();
    hash *= 16777619u;
  }
  return 0xC000u + (hash & 0x3FFFu);
}

QString ClipboardFormatMimeType(const QString& aFormatName) {
  return QStringLiteral("application/x-") + aFormatName.toLower();
}

const QList<TVlxLanguageItem>& VlxLanguageList() { return LanguageList(); }

void BuildLanguageList() {
  QList<TVlxLanguageItem>& list = LanguageList();
  list.clear();
  for (const TVlxWindowsLocale& row : VlxWindowsLocales()) list.append({LocaleEnglishName(row.Lcid), row.Lcid});
}

void InitGlobals() {
  VlxTopicClipboardFormat = RegisterClipboardFormat(QString::fromLatin1(VlxTopicClipboardFormatName));
  BuildLanguageList();
}

void DoneGlobals() { LanguageList().clear(); }

QString JoinDialogFilters(const QStringList& aParts) { return aParts.join(u'|'); }

}  // namespace vlx
