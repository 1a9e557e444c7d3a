/*
 * Formats read warnings as text and collects them under a cap. Add stores entries up to the limit
 * from ReadLimits() and after that only raises a counter; Append sends another list through the
 * same Add, so merged lists obey the same cap. ToLines turns the kept entries into text and puts
 * the counter in a last line.
 */
#include "platform/rtl/warnings.h"

#include "platform/rtl/readlimits.h"

namespace vlx::rtl {

QString TReadPosition::ToString() const {
  // A line wins over an offset, and a column without a line is ignored.
  if (Line > 0)
    return Column > 0 ? QStringLiteral("line %1, column %2").arg(Line).arg(Column)
                      : QStringLiteral("line %1").arg(Line);
  if (Offset >= 0) return QStringLiteral("offset %1").arg(Offset);
  return QString();
}

QString ReadWarningKindName(TReadWarningKind aKind) {
  switch (aKind) {
    case TReadWarningKind::Repaired: return QStringLiteral("Repaired");
    case TReadWarningKind::Skipped: return QStringLiteral("Skipped");
    case TReadWarningKind::Truncated: return QStringLiteral("Truncated");
    case TReadWarningKind::Unsupported: return QStringLiteral("Unsupported");
  }
  return QString();
}

QString TReadWarning::ToString() const {
  const QString where = Position.ToString();
  return where.isEmpty() ? QStringLiteral("%1: %2").arg(ReadWarningKindName(Kind), Text)
                         : QStringLiteral("%1 at %2: %3").arg(ReadWarningKindName(Kind), where, Text);
}

void TReadWarnings::Add(TReadWarningKind aKind, const TReadPosition& aPosition, const QString& aText) {
  if (std::int64_t(FItems.size()) >= ReadLimits().MaxWarnings) {
    ++FDropped;
    return;
  }
  FItems.push_back({aKind, aPosition, aText});
}

void TReadWarnings::Append(const TReadWarnings& aOther, const QString& aContext) {
  for (const TReadWarning& w : aOther.FItems)
    Add(w.Kind, w.Position, aContext.isEmpty() ? w.Text : aContext + QStringLiteral(": ") + w.Text);
  // Warnings that aOther dropped have no text left, so only their number carries over. With a
  // limit of 100 and 90 kept here, appending 20 kept and 5 dropped gives 100 kept and 15 dropped.
  FDropped += aOther.FDropped;
}

QStringList TReadWarnings::ToLines() const {
  QStringList lines;
  for (const TReadWarning& w : FItems) lines.append(w.ToString());
  if (FDropped > 0) lines.append(QStringLiteral("... and %1 more").arg(FDropped));
  return lines;
}

void TReadWarnings::Clear() {
  FItems.clear();
  FDropped = 0;
}

}  // namespace vlx::rtl
