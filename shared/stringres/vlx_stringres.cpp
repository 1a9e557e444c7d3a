#include "shared/stringres/vlx_stringres.h"

#include "shared/utils/vlx_windows_locales.h"

#include <mutex>

namespace vlx {

quint32 VlxTopicClipboardFormat = 0;

namespace {
QList<TVlxLanguageItem>& LanguageList() {
  static QList<TVlxLanguageItem> list;
  return list;
}
// The list is made at its first use between InitGlobals and DoneGlobals: a run that shows no
// language names pays nothing for the locale table's names.
std::mutex LanguageListLock;
bool LanguageListWanted = false;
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

const QList<TVlxLanguageItem>& VlxLanguageList() {
  std::lock_guard<std::mutex> hold(LanguageListLock);
  if (LanguageListWanted && LanguageList().isEmpty()) BuildLanguageList();
  return LanguageList();
}

void BuildLanguageList() {
  QList<TVlxLanguageItem>& list = LanguageList();
  list.clear();
  for (const TVlxWindowsLocale& row : VlxWindowsLocales()) list.append({LocaleEnglishName(row.Lcid), row.Lcid});
}

void InitGlobals() {
  VlxTopicClipboardFormat = RegisterClipboardFormat(QString::fromLatin1(VlxTopicClipboardFormatName));
  std::lock_guard<std::mutex> hold(LanguageListLock);
  LanguageListWanted = true;
}

void DoneGlobals() {
  std::lock_guard<std::mutex> hold(LanguageListLock);
  LanguageListWanted = false;
  LanguageList().clear();
}

QString JoinDialogFilters(const QStringList& aParts) { return aParts.join(u'|'); }

}  // namespace vlx
