// "Date / Time format options" (TwinDateTimeFormat) over the date and time formats editor: the
// preview, one box per format, the information line and "Reset". Cancel after a change asks
// whether to keep it.
#pragma once

#include <QList>
#include <memory>

#include "app/dialogs/date_time_format_editor.h"
#include "ui/kit/dialog_base.h"

class QLabel;
class QLineEdit;

namespace vlx::ui {

class TwinDateTimeFormat : public TVlxDialogBase {
  Q_OBJECT
 public:
  explicit TwinDateTimeFormat(QWidget* aParent = nullptr);

  // Shows the dialog over aFormats; true and the edited formats when it ends confirmed.
  bool EditDateTimeFormat(QStringList& aFormats, bool isOverrideEdit, int aLanguage);
  // The boxes in the record's order (tests).
  const QList<QLineEdit*>& Boxes() const { return FBoxes; }
  QLabel* PreviewLabel() const { return FLblPreview; }

  void accept() override;
  void reject() override;

 protected:
  bool eventFilter(QObject* aWatched, QEvent* anEvent) override;

 private:
  void ShowValues();
  void ShowPreview(QObject* aSender);

  std::unique_ptr<app::TVlxDateTimeFormatEditor> FEditor;
  QList<QLineEdit*> FBoxes;
  QLabel* FLblPreview = nullptr;
  bool FFilling = false;
};

}  // namespace vlx::ui
