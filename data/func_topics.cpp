/*
 * Reads and changes topic rows by locating their id inside the frame, which puts the cursor back
 * afterwards. An unknown id gives an empty text, or no change when writing. GetCurrentTopic works
 * without the frame, as it only reads the row the cursor is on and moves nothing.
 */
#include "data/func_topics.h"

#include "data/cli_globals.h"
#include "data/func_edit_p.h"

namespace vlx::data {

using dataset::TMemDataTable;
using dataset::TValue;

namespace {
const QString kIdField = QStringLiteral("idtopics");
const QString kCaptionField = QStringLiteral("caption");
}  // namespace

QString TVlxTopics::GetProjectTopic() {
  return Frame<QString>(Title(QStringLiteral("GetProjectTopic")), QString(), [&] {
    // The root's id is fixed, so the lookup only confirms that its row exists.
    const QString root = QString::fromUtf16(RootTopicId);
    return FDataTable->Locate(kIdField, {TValue(root)}) ? root : QString();
  });
}

QString TVlxTopics::GetTopicCaption(const QString& aTopicId) {
  return Frame<QString>(Title(QStringLiteral("GetTopicCaption"), {aTopicId}), QString(), [&] {
    if (!FDataTable->Locate(kIdField, {TValue(aTopicId)})) return QString();
    return FDataTable->AsString(FDataTable->FieldIndex(kCaptionField));
  });
}

void TVlxTopics::SetTopicCaption(const QString& aTopicId, const QString& sNewCaption) {
  FrameVoid(Title(QStringLiteral("SetTopicCaption"), {aTopicId, sNewCaption}), [&] {
    TMemDataTable& table = *FDataTable;
    if (!table.Locate(kIdField, {TValue(aTopicId)})) return;
    // PostOrCancel expects a row already in edit state, so Edit comes first.
    table.Edit();
    PostOrCancel(table, [&] { table.FieldByName(kCaptionField).SetAsString(sNewCaption); });
  });
}

QString TVlxTopics::GetCurrentTopic() {
  try {
    // These checks do the work of SaveState here: a missing, closed or empty table has no current
    // row.
    if (!FDataTable || !FDataTable->Active() || FDataTable->IsEmpty()) return QString();
    return FDataTable->AsString(FDataTable->FieldIndex(kIdField));
  } catch (...) {
    LogException(Title(QStringLiteral("GetCurrentTopic")));
    throw;
  }
}

}  // namespace vlx::data
