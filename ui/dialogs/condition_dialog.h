// "Insert / Edit conditional section" (TwinCondition) over the condition editor: the operation
// gallery ("If", "Else", "End"), one page per operation, the "IF" / "IF NOT" buttons and the
// check list of build tags with "Manage tags".
#pragma once

#include <functional>

#include "app/dialogs/condition_editor.h"
#include "ui/kit/dialog_base.h"

class QListWidget;
class QRadioButton;
class QStackedWidget;

namespace vlx::ui {

class TwinCondition : public TVlxDialogBase {
  Q_OBJECT
 public:
  TwinCondition(const data::TVlxProjectScope& aScope, QWidget* aParent = nullptr);

  // The dialog over an operation and a condition (empty both when inserting); both receive its
  // result whatever the modal result.
  int EditCondition(QString& anOperation, QString& aCondition, bool isInsert);
  // "Manage tags": the build tags dialog over this one; true when it was confirmed.
  std::function<bool(QWidget* aParent)> ManageTags;

  QListWidget* Gallery() const { return FGallery; }
  QListWidget* TagList() const { return FLbConditions; }

  void accept() override;

 private:
  void ShowEditor();
  void ShowTags();

  app::TVlxConditionEditor FEditor;
  QListWidget* FGallery = nullptr;
  QStackedWidget* FPages = nullptr;
  QRadioButton* FRbIf = nullptr;
  QRadioButton* FRbIfNot = nullptr;
  QListWidget* FLbConditions = nullptr;
  bool FFilling = false;
};

}  // namespace vlx::ui
