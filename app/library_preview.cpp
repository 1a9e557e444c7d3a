/*
 * Answers the preview popup's questions without a window: whether an item has a picture of its
 * own, where its bytes come from, which kind icon stands in otherwise, and where the square popup
 * goes.
 */
#include "app/library_preview.h"

#include <QFile>

#include "app/app_session.h"
#include "data/library/func_library_items.h"

namespace vlx::app {

QRect HintWindowPlacement(const QRect& aBounds, const QRect& aCaller, int aMainLeft, int aSize) {
  int top = aCaller.top() - aSize / 2;
  if (top < aBounds.top()) top = aBounds.top();
  int left = aCaller.left() - aSize - 5;
  if (left < aMainLeft) left = aCaller.left() + aCaller.width();
  int bottom = top + aSize;
  // QRect::bottom() is top + height - 1, so the edge is summed here instead. This clamp runs last
  // and wins: in bounds shorter than aSize the popup sticks out at the top.
  const int boundsBottom = aBounds.top() + aBounds.height();
  if (bottom > boundsBottom) {
    bottom = boundsBottom;
    top = bottom - aSize;
  }
  return QRect(left, top, aSize, aSize);
}

int LibraryKindIconIndex(int aKind) {
  static const int icons[] = {32, 33, 29, 248, 76, 31, 25, 195, 196, 261};
  return aKind >= 1 && aKind <= 10 ? icons[aKind - 1] : 22;
}

bool LibraryItemShowsPicture(int aKind, int aSource) {
  return (aKind == 1 || aKind == 9 || aKind == 10) && (aSource == 1 || aSource == 2);
}

// Each source other than 1 is read as an external file, so LibraryItemShowsPicture is the check to
// make beforehand.
QByteArray LibraryItemPictureBytes(const TVlxAppSession& aSession, const QString& anItemId, int aSource) {
  if (!aSession.VlxLibraryItems) return QByteArray();
  if (aSource == 1) return aSession.VlxLibraryItems->GetItemContent(anItemId).value_or(QByteArray());
  QFile file(aSession.VlxLibraryItems->GetItemUrlFileAbsolute(anItemId));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace vlx::app
