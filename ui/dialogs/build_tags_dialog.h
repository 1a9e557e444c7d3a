// "Manage build tags" (TwinManageBuildTags) over the build tags editor: a box and its "Add"
// button, the sorted tag list and "Delete tag"; OK writes the tags.
#pragma once

#include "app/dialogs/build_tags_editor.h"
#include "ui/kit/dialog_base.h"

class QLineEdit;
class QListWidget;
class QPushButton;

namespace vlx::ui {

class TwinManageBuildTags : public TVlxDialogBase {
  Q_OBJECT
 public:
  TwinManageBuildTags(const data::TVlxProjectScope& aScope, QWidget* aParent = nullptr);

  void accept() override;

 protected:
  bool eventFilter(QObject* aWatched, QEvent* anEvent) override;

 private:
  void AddTag();
  void DeleteTag();
  void ShowTags(int aCurrentRow);

  app::TVlxBuildTagsEditor FEditor;
  QLineEdit* FEdAddTag = nullptr;
  QPushButton* FBtnAdd = nullptr;
  QListWidget* FLbTagList = nullptr;
};

}  // namespace vlx::ui
