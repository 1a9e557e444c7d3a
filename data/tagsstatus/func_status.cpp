/*
 * Manages the project's statuses, each with a caption, a colour and a place in the order, and
 * keeps a ready list of them with icons. Lookups and changes locate the row by id inside the base
 * class frame, and the moves hand the table to the shared ordering functions through OrderedRows.
 * The cache listens to the status list events, rereads the list when no update bracket is open and
 * then reports that it was updated. Icons go from colour to hex text to SVG at that point, but
 * become images only when asked for.
 */
#include "data/tagsstatus/func_status.h"

#include "data/func/func_ordered_p.h"

#include <QByteArray>
#include <QImage>

#include "data/connection/service_access.h"
#include "data/func/func_edit_p.h"
#include "data/session/data_session.h"
#include "data/tagsstatus/func_builds_status.h"
#include "data/tagsstatus/svg_icon.h"
#include "platform/rtl/environment.h"
#include "platform/rtl/ids.h"
#include "platform/rtl/modules.h"
#include "platform/rtl/strings.h"
#include "services/events.h"
#include "services/graphics.h"

namespace vlx::data {

using dataset::TMemDataTable;
using dataset::TValue;

namespace {

const QString kIdField = QStringLiteral("idstatus");
const QString kCaptionField = QStringLiteral("caption");
const QString kOrderField = QStringLiteral("order");
const QString kColorField = QStringLiteral("color");

QString DefaultStatus() { return QString::fromUtf16(DefaultStatusId); }

}  // namespace

// ---- TVlxStatus ----

bool TVlxStatus::LocateStatus(const QString& aStatusId) { return FDataTable->Locate(kIdField, {TValue(aStatusId)}); }

// Whatever walks the rows or picks the first match calls this first, because the table's current
// sort is not known at that point.
void TVlxStatus::SortInStatusOrder() { FDataTable->Sort({kOrderField}, {dataset::sdAscending}); }

// Keeps the link table from holding ids of statuses that are gone; without the link object there
// is nothing to do.
void TVlxStatus::DeleteLinksOf(const QString& aStatusId) {
  if (Session().VlxBuildsStatus) Session().VlxBuildsStatus->DeleteLinksOfStatus(aStatusId);
}

QString TVlxStatus::CreateStatus() {
  return Frame<QString>(Title(QStringLiteral("CreateStatus")), QString(), [&] {
    TMemDataTable& table = *FDataTable;
    const QString id = rtl::CreateNewId();
    rtl::IEnvironment& random = rtl::Environment();
    // The declarators run left to right, so the three draws come in the order red, green, blue.
    const int red = random.Random(256), green = random.Random(256), blue = random.Random(256);
    table.Append();
    PostOrCancel(table, [&] {
      table.FieldByName(kCaptionField).SetAsString(QStringLiteral("New status"));
      // Red sits in the low byte and blue in the third: 255, 128, 0 gives 255 + 32768 + 0 = 33023.
      table.FieldByName(kColorField).SetAsInteger(red + green * 256 + blue * 65536);
      table.FieldByName(kIdField).SetAsString(id);
    });
    // Comes after the post, since the row must be in the table before it can be found by its id
    // and moved.
    MoveStatusLast(id);
    return id;
  });
}

bool TVlxStatus::DeleteStatus(const QString& aStatusId) {
  return Frame<bool>(Title(QStringLiteral("DeleteStatus"), {aStatusId}), false, [&] {
    if (!LocateStatus(aStatusId)) return false;
    try {
      FDataTable->Delete();
    } catch (const std::exception&) {
      // The client rule's refusal of the default status.
      return false;
    }
    // Reached only when the row is really gone, so a refused deletion keeps its build links.
    DeleteLinksOf(aStatusId);
    return true;
  });
}

void TVlxStatus::DeleteAllStatus() {
  FrameVoid(Title(QStringLiteral("DeleteAllStatus")), [&] {
    TMemDataTable& table = *FDataTable;
    const int idField = table.FieldIndex(kIdField);
    // Each step deletes the current row or moves past the default one, so the loop ends.
    table.First();
    while (!table.Eof() && !table.IsEmpty()) {
      // Read before the deletion, because afterwards the current row is another one and the links
      // could not be found.
      const QString id = table.AsString(idField);
      if (id == DefaultStatus()) {
        table.Next();
        continue;
      }
      table.Delete();
      DeleteLinksOf(id);
    }
  });
}

QString TVlxStatus::GetStatusByCaption(const QString& aCaption) {
  return Frame<QString>(Title(QStringLiteral("GetStatusByCaption"), {aCaption}), QString(), [&] {
    TMemDataTable& table = *FDataTable;
    // Captions need not be unique; with the sort, the first status in the order wins when several
    // match.
    SortInStatusOrder();
    const int idField = table.FieldIndex(kIdField), captionField = table.FieldIndex(kCaptionField);
    for (table.First(); !table.Eof(); table.Next())
      if (rtl::SameText(table.AsString(captionField), aCaption)) return table.AsString(idField);
    return QString();
  });
}

QString TVlxStatus::GetStatusCaption(const QString& aStatusId) {
  return Frame<QString>(Title(QStringLiteral("GetStatusCaption"), {aStatusId}), QString(), [&] {
    return LocateStatus(aStatusId) ? FDataTable->AsString(FDataTable->FieldIndex(kCaptionField)) : QString();
  });
}

// An unknown id gives 0, which is also the value of black, so the result alone does not show
// whether the status exists.
TColor TVlxStatus::GetStatusColor(const QString& aStatusId) {
  return Frame<TColor>(Title(QStringLiteral("GetStatusColor"), {aStatusId}), 0, [&] {
    return LocateStatus(aStatusId) ? TColor(FDataTable->AsInteger(FDataTable->FieldIndex(kColorField))) : 0;
  });
}

int TVlxStatus::GetStatusOrder(const QString& aStatusId) {
  return Frame<int>(Title(QStringLiteral("GetStatusOrder"), {aStatusId}), 0, [&] {
    return LocateStatus(aStatusId) ? int(FDataTable->AsInteger(FDataTable->FieldIndex(kOrderField))) : 0;
  });
}

int TVlxStatus::GetStatusCount() {
  return Frame<int>(Title(QStringLiteral("GetStatusCount")), 0, [&] {
    // A filter left on the table would lower the count; the frame puts the earlier state back.
    FDataTable->SetFiltered(false);
    return FDataTable->RecordCount();
  });
}

QString TVlxStatus::GetStatusFirst() {
  return Frame<QString>(Title(QStringLiteral("GetStatusFirst")), QString(),
                        [&] { return OrderedRowAtEnd(OrderedRows(), false); });
}

QString TVlxStatus::StatusBeside(const QString& anOperation, const QString& aStatusId, bool aNext) {
  return Frame<QString>(Title(anOperation, {aStatusId}), QString(),
                        [&] { return OrderedRowBeside(OrderedRows(), aStatusId, aNext); });
}

// Describes this table to the shared ordering functions: the fields to use and how to locate, sort
// and renumber. The callbacks capture this object, so the result must not outlive it; here it is
// made afresh for each call.
TVlxOrderedRows TVlxStatus::OrderedRows() {
  return {*FDataTable,
          kIdField,
          kOrderField,
          [this](const QString& anId) { return LocateStatus(anId); },
          [this] { SortInStatusOrder(); },
          [this](const QString& anId, int anOrder) { _SetStatusOrder(anId, anOrder); }};
}

QString TVlxStatus::GetStatusNext(const QString& aStatusId) {
  return StatusBeside(QStringLiteral("GetStatusNext"), aStatusId, true);
}

QString TVlxStatus::GetStatusPrevious(const QString& aStatusId) {
  return StatusBeside(QStringLiteral("GetStatusPrevious"), aStatusId, false);
}

TVlxStatusInfoArray TVlxStatus::GetStatusList() {
  return Frame<TVlxStatusInfoArray>(Title(QStringLiteral("GetStatusList")), {}, [&] {
    TMemDataTable& table = *FDataTable;
    TVlxStatusInfoArray list;
    // The list comes out in status order, and the cache builds its icons in the same sequence, so
    // an index fits both.
    SortInStatusOrder();
    list.reserve(size_t(table.RecordCount()));
    const int id = table.FieldIndex(kIdField), caption = table.FieldIndex(kCaptionField),
              color = table.FieldIndex(kColorField), order = table.FieldIndex(kOrderField);
    for (table.First(); !table.Eof(); table.Next())
      list.push_back(
          {table.AsString(id), table.AsString(caption), TColor(table.AsInteger(color)), int(table.AsInteger(order))});
    return list;
  });
}

void TVlxStatus::_SetStatusOrder(const QString& aStatusId, int aOrder) {
  // Built by hand so that the number appears without quotes, as in _SetStatusOrder("id", 3).
  const QString title = ClassName() + QStringLiteral("._SetStatusOrder(\"") + aStatusId + QStringLiteral("\", ") +
                        QString::number(aOrder) + u')';
  SetField(title, aStatusId, kOrderField, TValue(aOrder));
}

void TVlxStatus::MoveStatusLast(const QString& aStatusId) {
  FrameVoid(Title(QStringLiteral("MoveStatusLast"), {aStatusId}),
            [&] { MoveOrderedRowLast(OrderedRows(), aStatusId); });
}

void TVlxStatus::MoveStatusFirst(const QString& aStatusId) {
  FrameVoid(Title(QStringLiteral("MoveStatusFirst"), {aStatusId}), [&] {
    const QString first = GetStatusFirst();
    // Already in front, so nothing is written and no order number changes.
    if (first == aStatusId) return;
    if (!first.isEmpty()) MoveStatusBefore(aStatusId, first);
    else _SetStatusOrder(aStatusId, 0);
  });
}

void TVlxStatus::MoveStatusAfter(const QString& aStatusId, const QString& aAfterStatusId) {
  FrameVoid(Title(QStringLiteral("MoveStatusAfter"), {aStatusId, aAfterStatusId}),
            [&] { MoveOrderedRowNextTo(OrderedRows(), aStatusId, aAfterStatusId, true); });
}

void TVlxStatus::MoveStatusBefore(const QString& aStatusId, const QString& aBeforeStatusId) {
  FrameVoid(Title(QStringLiteral("MoveStatusBefore"), {aStatusId, aBeforeStatusId}),
            [&] { MoveOrderedRowNextTo(OrderedRows(), aStatusId, aBeforeStatusId, false); });
}

// Common path of the caption, colour and order setters. An unknown id is passed over silently,
// without an exception or a new row.
void TVlxStatus::SetField(const QString& aTitle, const QString& aStatusId, const QString& aField,
                          const TValue& aValue) {
  FrameVoid(aTitle, [&] {
    if (!LocateStatus(aStatusId)) return;
    TMemDataTable& table = *FDataTable;
    table.Edit();
    PostOrCancel(table, [&] { table.FieldByName(aField).SetValue(aValue); });
  });
}

void TVlxStatus::SetStatusCaption(const QString& aStatusId, const QString& aCaption) {
  SetField(Title(QStringLiteral("SetStatusCaption"), {aStatusId, aCaption}), aStatusId, kCaptionField,
           TValue(aCaption));
}

void TVlxStatus::SetStatusColor(const QString& aStatusId, TColor aColor) {
  const QString title = ClassName() + QStringLiteral(".SetStatusColor(\"") + aStatusId + QStringLiteral("\", ") +
                        QString::number(aColor) + u')';
  SetField(title, aStatusId, kColorField, TValue(aColor));
}

// ---- icons ----

QString StatusColorToHex(TColor aColor) {
  const unsigned c = unsigned(aColor);
  // Swaps the outer bytes, because the colour has red lowest while the hex text wants red first:
  // 33023 is 0x0080FF and becomes #FF8000. Bits above the third byte are dropped, and the padding
  // to six digits turns 1 into #010000.
  const unsigned rgb = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
  return u'#' + QStringLiteral("%1").arg(rgb, 6, 16, QLatin1Char('0')).toUpper();
}

// A disc of radius 5 under a ring reaching from radius 4 to 6, so the ring covers the disc's edge
// and no gap shows. The two circles of the ring's path run in opposite directions, which keeps its
// middle open.
QString StatusIconSvg(const QString& aFill, const QString& aRing) {
  return QStringLiteral(
             "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 16 16\"><title>sc</title>"
             "<circle cx=\"8\" cy=\"8\" r=\"5\" style=\"fill:%1\"/>"
             "<path d=\"M8,4A4,4,0,1,1,4,8,4,4,0,0,1,8,4M8,2a6,6,0,1,0,6,6A6,6,0,0,0,8,2Z\" style=\"fill:%2\"/></svg>")
      .arg(aFill, aRing);
}

namespace {

// The 16 x 16 icon of aSvg, transparent where it draws nothing.
QImage StatusIconImage(const QString& aSvg) {
  // Looked up on the first call and kept for the rest of the run.
  static const auto render = reinterpret_cast<TVlxRenderSvgEntry>(
      rtl::OwnModuleEntry(QString::fromLatin1(VlxSvgModuleFile), VlxRenderSvgEntryName));
  QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
  // A new QImage has undefined pixels, so it must be cleared before anything is drawn on it.
  image.fill(Qt::transparent);
  // Named so that the bytes live until the renderer returns.
  const QByteArray bytes = aSvg.toUtf8();
  render(bytes.constData(), bytes.size(), image.bits(), image.width(), image.height(), image.bytesPerLine());
  return image;
}

}  // namespace

// ---- TVlxStatusCache ----

TVlxStatusCache::TVlxStatusCache(TVlxDataSession& aSession)
    : FSession(aSession),
      FSvcEvents(TryService<services::IVlxCliServiceEvents>()),
      FSvcGraphics(TryService<services::IVlxCliServiceGraphics>()) {
  // Without the events hub nothing is subscribed, so no event triggers a rebuild.
  if (!FSvcEvents) return;
  FSubscriptions.push_back(FSvcEvents->OnStatusListBeginUpdate().Subscribe([this] { BeginUpdate(); }));
  FSubscriptions.push_back(FSvcEvents->OnStatusListEndUpdate().Subscribe([this] { EndUpdate(); }));
  FSubscriptions.push_back(FSvcEvents->OnStatusListChanged().Subscribe([this] { Changed(); }));
}

TVlxStatusCache::~TVlxStatusCache() = default;

const QList<QImage>& TVlxStatusCache::ImgListStatus() const {
  // Draws the images late, on the first request after a rebuild. The size test suffices because
  // Rebuild empties the image list: otherwise five statuses with one recoloured would still
  // compare 5 to 5 and keep the old icon.
  if (FImgListStatus.size() != FIconSvgs.size()) {
    FImgListStatus.clear();
    for (const QString& svg : FIconSvgs) FImgListStatus << StatusIconImage(svg);
  }
  return FImgListStatus;
}

void TVlxStatusCache::BeginUpdate() { ++FStatusListUpdateCount; }

// Brackets nest: after two begins only the second end rebuilds. An end without a begin brings the
// count to -1; it is set back to 0, so the next bracket counts correctly, and the list is still
// rebuilt.
void TVlxStatusCache::EndUpdate() {
  --FStatusListUpdateCount;
  if (FStatusListUpdateCount <= 0) {
    FStatusListUpdateCount = 0;
    Rebuild();
  }
}

void TVlxStatusCache::Changed() {
  // Inside a bracket the change is passed over, since the closing EndUpdate rebuilds anyway.
  if (FStatusListUpdateCount < 1) Rebuild();
}

void TVlxStatusCache::Rebuild() {
  ++FRebuildCount;
  auto fireUpdated = [&] {
    if (FSvcEvents) FSvcEvents->OnStatusListCacheUpdated().Invoke();
  };
  try {
    // If reading fails here, the previous list and icons stay as they were, because nothing has
    // been cleared yet.
    FStatusList = Session().VlxStatus ? Session().VlxStatus->GetStatusList() : TVlxStatusInfoArray();
    FImgListStatus.clear();
    FIconSvgs.clear();
    for (const TVlxStatusInfo& status : FStatusList) {
      // Without the graphics service the ring takes the status colour itself and the icon looks
      // like a plain disc.
      const TColor ring = FSvcGraphics ? FSvcGraphics->ColorDarkenOrLighten(status.Color, 50) : status.Color;
      FIconSvgs << StatusIconSvg(StatusColorToHex(status.Color), StatusColorToHex(ring));
    }
  } catch (...) {
    // Listeners are told on failure as well, before the exception goes on to whoever raised the
    // event.
    fireUpdated();
    throw;
  }
  fireUpdated();
}

}  // namespace vlx::data
