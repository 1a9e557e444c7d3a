/*
 * Edits a fixed-length list of date and time formats in which a position means the same format in
 * the captions, the values and the defaults. Changes collect in FValues and reach FResult only
 * through Confirm, which Cancel also calls when the user answers Yes. Reset goes through SetValue
 * like a single edit, so both set the same modified mark.
 */
#include "app/dialogs/date_time_format_editor.h"

#include "app/dialogs/dialog_messages.h"
#include "data/projects/func_projects_meta.h"
#include "data/rules/locale_formats.h"
#include "platform/rtl/environment.h"

namespace vlx::app {

const QStringList& DateTimeFormatCaptions() {
  static const QStringList captions{
      QStringLiteral("Current Date/Time"), QStringLiteral("Date"),         QStringLiteral("Date - long"),
      QStringLiteral("Day"),               QStringLiteral("Day - long"),   QStringLiteral("Month"),
      QStringLiteral("Month - long"),      QStringLiteral("Time"),         QStringLiteral("Time - long"),
      QStringLiteral("Year"),              QStringLiteral("Year - long")};
  return captions;
}

TVlxDateTimeFormatEditor::TVlxDateTimeFormatEditor(const QStringList& aFormats, bool isOverrideEdit, int aLanguage)
    : FValues(aFormats.mid(0, DateTimeFormatCount)), FIsOverrideEdit(isOverrideEdit), FLanguage(aLanguage) {
  while (FValues.size() < DateTimeFormatCount) FValues << QString();
  // The result starts as the given formats, cut or padded to the fixed count, so a dialog
  // cancelled without saving still yields them.
  FResult = FValues;
}

QString TVlxDateTimeFormatEditor::EmptyHint() const {
  return FIsOverrideEdit ? QStringLiteral("<use default value>") : QString();
}

void TVlxDateTimeFormatEditor::SetValue(int anIndex, const QString& aValue) {
  // An equal value returns early, so resetting values that are already empty leaves the editor
  // unmodified.
  if (anIndex < 0 || anIndex >= DateTimeFormatCount || FValues[anIndex] == aValue) return;
  FValues[anIndex] = aValue;
  FModified = true;
}

QString TVlxDateTimeFormatEditor::Preview(const QString& aFormat) const {
  return rtl::FormatDateTime(aFormat, rtl::Environment().Now(), data::GetLocaleFormatSettings(FLanguage));
}

bool TVlxDateTimeFormatEditor::Reset() {
  QStringList values;
  if (FIsOverrideEdit) {
    for (int i = 0; i < DateTimeFormatCount; ++i) values << QString();
  } else {
    // Anything but Yes stops here before a value is touched, including the -1 returned when there
    // is no notification service.
    if (NotifyDialogUser(QStringLiteral("This will discard all currently defined formats, and use the project's "
                                        "current language to define date / time formats. Do you want to continue?"),
                         services::TMsgDlgType::mtConfirmation, services::mbYes | services::mbNo) != mrYes)
      return false;
    const data::TVlxProjectDateTimeFormat defaults =
        data::DefaultProjectDateTimeFormat(data::GetLocaleFormatSettings(FLanguage));
    // The key table's order decides which row each default lands in, and the loop below reads
    // DateTimeFormatCount entries, so the table must match the captions in order and supply that
    // many.
    for (const data::TVlxProjectDateTimeFormatKey& key : data::ProjectDateTimeFormatKeys) values << defaults.*key.Field;
  }
  for (int i = 0; i < DateTimeFormatCount; ++i) SetValue(i, values[i]);
  return true;
}

TVlxDateTimeFormatEditor::TClose TVlxDateTimeFormatEditor::Cancel() {
  if (!FModified) return TClose::Cancelled;
  switch (NotifyDialogUser(QStringLiteral("The content has been modified. Do you want to save it first ?"),
                           services::TMsgDlgType::mtWarning, services::mbYes | services::mbNo | services::mbCancel)) {
    case mrYes:
      Confirm();
      return TClose::Confirmed;
    case mrNo:
      return TClose::Cancelled;
    // The Cancel button lands here, and so does -1 without a notification service: unsaved changes
    // are not dropped unless the user answers No.
    default:
      return TClose::KeepOpen;
  }
}

}  // namespace vlx::app
