// Statuses of the open project: TVlxStatus over the API clone of "status" (caption, colour and
// position of each status), and TVlxStatusCache, the list of 16 x 16 status icons that the topic
// tree and the status menus show. The start-up loader makes TVlxStatus and then the cache and
// frees them; scripts see VlxStatus (the cache is not a script object).
//
// TVlxStatus runs every operation in the frame of TVlxFuncBase (no project open: the empty
// result; cursor, filter and sort put back; a failure logged under "TVlxStatus.<operation>(...)"
// and raised again). Rows are located by `idstatus` exactly; an unknown id is not an error.
// Status order is `order` ascending (null orders first). The default status ("Complete") cannot
// be deleted: the client rule refuses it. Deleting a status also deletes the build links that
// name it (any letter case), so a build is never left filtering on a status that is gone.
//
// TVlxStatusCache subscribes in its constructor to the status-list events of the events hub
// (none without the hub) and rebuilds its icons from VlxStatus on a change, unless a begin/end
// bracket is open; the end of the outermost bracket rebuilds once. Every rebuild ends with
// OnStatusListCacheUpdated, also after a failure, which is then raised again. The icon's ring is
// the graphics service's ColorDarkenOrLighten(colour, 50) (the colour itself without the service).
// Main thread only.
#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "data/func/func_base.h"
#include "services/event.h"

namespace vlx::services {
class IVlxCliServiceEvents;
class IVlxCliServiceGraphics;
}  // namespace vlx::services

namespace vlx::data {

struct TVlxOrderedRows;

// A colour value: red in bits 0-7, green in 8-15, blue in 16-23.
using TColor = std::int32_t;

struct TVlxStatusInfo {
  QString Id, Caption;
  TColor Color = 0;
  int Order = 0;
};
using TVlxStatusInfoArray = std::vector<TVlxStatusInfo>;

class TVlxStatus : public TVlxFuncBase {
  VLX_CLASS_NAME(TVlxStatus)
 public:
  using TVlxFuncBase::TVlxFuncBase;

  // "New status" with a random colour, placed last; its id.
  QString CreateStatus();
  // False for an unknown id and for a refused deletion (the default status).
  bool DeleteStatus(const QString& aStatusId);
  // Every status but the default one.
  void DeleteAllStatus();

  // The first status in status order whose caption equals aCaption ignoring ASCII case.
  QString GetStatusByCaption(const QString& aCaption);
  QString GetStatusCaption(const QString& aStatusId);
  TColor GetStatusColor(const QString& aStatusId);
  int GetStatusOrder(const QString& aStatusId);
  // With the filter off.
  int GetStatusCount();

  // Walks in status order; "" past either end or for an unknown id.
  QString GetStatusFirst();
  QString GetStatusNext(const QString& aStatusId);
  QString GetStatusPrevious(const QString& aStatusId);
  TVlxStatusInfoArray GetStatusList();

  // The moves renumber the statuses after the reference; nothing when the ids are equal or one
  // is unknown (or "").
  void MoveStatusAfter(const QString& aStatusId, const QString& aAfterStatusId);
  void MoveStatusBefore(const QString& aStatusId, const QString& aBeforeStatusId);
  void MoveStatusFirst(const QString& aStatusId);
  void MoveStatusLast(const QString& aStatusId);

  void SetStatusCaption(const QString& aStatusId, const QString& aCaption);
  void SetStatusColor(const QString& aStatusId, TColor aColor);

 private:
  void _SetStatusOrder(const QString& aStatusId, int aOrder);
  bool LocateStatus(const QString& aStatusId);
  TVlxOrderedRows OrderedRows();
  void SortInStatusOrder();
  QString StatusBeside(const QString& anOperation, const QString& aStatusId, bool aNext);
  void SetField(const QString& aTitle, const QString& aStatusId, const QString& aField, const dataset::TValue& aValue);
  void DeleteLinksOf(const QString& aStatusId);
};

// "#" and the six upper-case hex digits of aColor in the order red, green, blue.
QString StatusColorToHex(TColor aColor);
// The icon's SVG text: a disc of aFill inside a ring of aRing, view box 16 x 16.
QString StatusIconSvg(const QString& aFill, const QString& aRing);

class TVlxStatusCache {
 public:
  static QString StaticClassName() { return QStringLiteral("TVlxStatusCache"); }
  explicit TVlxStatusCache(TVlxDataSession& aSession);
  virtual ~TVlxStatusCache();
  TVlxDataSession& Session() const { return FSession; }
  TVlxStatusCache(const TVlxStatusCache&) = delete;
  TVlxStatusCache& operator=(const TVlxStatusCache&) = delete;
  virtual QString ClassName() const { return StaticClassName(); }

  // Image i belongs to StatusList()[i]; 16 x 16, transparent outside the icon. Drawn at the first
  // call after a rebuild; raises rtl::EModuleError when the SVG renderer cannot be loaded.
  const QList<QImage>& ImgListStatus() const;
  // The SVG text of each image.
  const QStringList& IconSvgs() const { return FIconSvgs; }
  const TVlxStatusInfoArray& StatusList() const { return FStatusList; }
  int UpdateCount() const { return FStatusListUpdateCount; }
  int RebuildCount() const { return FRebuildCount; }

 private:
  void BeginUpdate();
  void EndUpdate();
  void Changed();
  void Rebuild();

  TVlxDataSession& FSession;
  mutable QList<QImage> FImgListStatus;  // drawn from FIconSvgs when first asked for
  QStringList FIconSvgs;
  TVlxStatusInfoArray FStatusList;
  int FStatusListUpdateCount = 0;
  int FRebuildCount = 0;
  std::shared_ptr<services::IVlxCliServiceEvents> FSvcEvents;
  std::shared_ptr<services::IVlxCliServiceGraphics> FSvcGraphics;
  std::vector<services::TVlxEventSubscription> FSubscriptions;
};

}  // namespace vlx::data
