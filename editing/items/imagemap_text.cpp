/*
 * Turns image-map shapes into their stored text and back. Writing flattens every shape into one
 * field list and leaves quoting to the delimited-list writer. Reading splits the text once and
 * walks the fields with an index, where the kind letter decides how many fields belong to a
 * record. Both directions must agree on the field order and on how a box becomes corners, or a
 * centre and radius.
 */
#include "editing/items/imagemap_text.h"

#include "data/connection/service_access.h"
#include "editing/delimited_list.h"
#include "services/user_notification.h"

namespace vlx::editing {

const QString SImageMapLoadProblem =
    QStringLiteral("A problem occurred while loading the image map data. Some shapes might be missing.");

namespace {

int FieldInt(const QString& aField) {
  bool ok = false;
  const int value = aField.toInt(&ok);
  return ok ? value : 0;
}

}  // namespace

QString GetImageMapText(const QList<TVlxImageMapShape>& aShapes) {
  QStringList fields;
  for (const TVlxImageMapShape& shape : aShapes) {
    switch (shape.Kind) {
      case TVlxImageMapShape::TKind::Rectangle:
        fields << QStringLiteral("R") << QString::number(shape.Left) << QString::number(shape.Top)
               << QString::number(shape.Left + shape.Width) << QString::number(shape.Top + shape.Height);
        break;
      case TVlxImageMapShape::TKind::Circle: {
        // Integer division: Left 10 and Width 21 give radius 10 and centre x 20, which reads back
        // as Width 20.
        const int r = shape.Width / 2;
        fields << QStringLiteral("C") << QString::number(shape.Left + r) << QString::number(shape.Top + r)
               << QString::number(r);
        break;
      }
      case TVlxImageMapShape::TKind::Polygon:
        fields << QStringLiteral("P") << QString::number(shape.Points.size());
        for (const QPoint& p : shape.Points) fields << QString::number(p.x()) << QString::number(p.y());
        break;
    }
    fields << shape.Title << shape.Link;
  }
  return WriteStrictDelimitedList(fields, u'|');
}

QList<TVlxImageMapShape> LoadImageMapFromText(const QString& aData, bool* aDamaged) {
  if (aDamaged) *aDamaged = false;
  QList<TVlxImageMapShape> shapes;
  const QStringList f = ReadStrictDelimitedList(aData, u'|');
  const qsizetype n = f.size();
  qsizetype k = 0;
  while (k < n) {
    const QString& kind = f[k];
    const qsizetype left = n - k - 1;  // fields after the letter
    TVlxImageMapShape shape;
    qsizetype used = -1;
    if (kind == u"R") {
      if (left >= 6) {
        shape.Kind = TVlxImageMapShape::TKind::Rectangle;
        shape.Left = FieldInt(f[k + 1]);
        shape.Top = FieldInt(f[k + 2]);
        shape.Width = FieldInt(f[k + 3]) - shape.Left;
        shape.Height = FieldInt(f[k + 4]) - shape.Top;
        used = 6;
      }
    } else if (kind == u"C") {
      if (left >= 5) {
        const int x = FieldInt(f[k + 1]), y = FieldInt(f[k + 2]), r = FieldInt(f[k + 3]);
        shape.Kind = TVlxImageMapShape::TKind::Circle;
        shape.Left = x - r;
        shape.Top = y - r;
        shape.Width = shape.Height = 2 * r;
        used = 5;
      }
    } else if (kind == u"P") {
      // A negative count is damaged data: like a record cut short.
      const qsizetype count = left >= 1 ? FieldInt(f[k + 1]) : -1;
      // The fields after the count must hold n pairs plus title and link: for three points that is
      // 8, and used becomes 1 + 6 + 2 = 9.
      if (count >= 0 && left - 1 >= 2 * count + 2) {
        shape.Kind = TVlxImageMapShape::TKind::Polygon;
        for (qsizetype p = 0; p < count; ++p)
          shape.Points << QPoint(FieldInt(f[k + 2 + 2 * p]), FieldInt(f[k + 3 + 2 * p]));
        used = 1 + 2 * count + 2;
      }
    } else {
      if (aDamaged) *aDamaged = true;
      if (auto notification = data::FindService<services::IVlxCliServiceUserNotification>())
        notification->NotifyUser(SImageMapLoadProblem, services::TMsgDlgType::mtError, services::mbOK, 0);
      break;
    }
    if (used < 0) {
      // Steps over the letter alone, so the next field is tested as a letter. In "R|1|2" the field
      // "1" then ends the reading with the notification.
      ++k;
      continue;
    }
    // Title and link are the last two of the used fields: for a rectangle at k = 0 they are f[5]
    // and f[6], and the next letter is at 7.
    shape.Title = f[k + used - 1];
    shape.Link = f[k + used];
    shapes << shape;
    k += used + 1;
  }
  return shapes;
}

}  // namespace vlx::editing
