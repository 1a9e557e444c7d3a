/*
 * Shows a topic's properties as an expanded tree and writes edits back through the properties
 * model. The delegate picks the in-cell editor from the model's editor role and moves the value
 * between editor and model, while the aliases cell carries a permanent button that runs the list
 * editor. The focused custom property is looked up again on each move of the current index and
 * after each reload, so the stored caption follows both.
 */
#include "ui/topic_fields/topic_properties_panel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <climits>

#include "app/dialogs/dialog_messages.h"
#include "app/topic_fields/topic_property_rows.h"
#include "ui/dialogs/list_editor_dialog.h"

namespace vlx::ui {

namespace {

using app::TVlxPropertyEditor;
using app::TVlxTopicPropertiesModel;

// The role arrives as an int; an index without it reads as 0 and selects the enumerator of that
// value.
TVlxPropertyEditor EditorOf(const QModelIndex& anIndex) {
  return TVlxPropertyEditor(anIndex.data(TVlxTopicPropertiesModel::EditorRole).toInt());
}

// The value editors of the rows: text, a spin box from 0, and the aliases' button box.
class TPropertyDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QWidget* createEditor(QWidget* aParent, const QStyleOptionViewItem& anOption, const QModelIndex& anIndex) const override {
    switch (EditorOf(anIndex)) {
      case TVlxPropertyEditor::Spin: {
        auto* spin = new QSpinBox(aParent);
        spin->setRange(0, INT_MAX);
        spin->setFrame(false);
        return spin;
      }
      case TVlxPropertyEditor::Text: {
        auto* edit = new QLineEdit(aParent);
        edit->setFrame(false);
        return edit;
      }
      // Other kinds get the widget that Qt's item editor factory makes for the type of the cell's
      // value.
      default:
        return QStyledItemDelegate::createEditor(aParent, anOption, anIndex);
    }
  }
  // Chooses by the editor's class, not by the row, so a spin box or line edit made by the base
  // class is handled here too. Text that is no number shows as 0 in a spin box.
  void setEditorData(QWidget* anEditor, const QModelIndex& anIndex) const override {
    if (auto* spin = qobject_cast<QSpinBox*>(anEditor))
      spin->setValue(anIndex.data(Qt::EditRole).toInt());
    else if (auto* edit = qobject_cast<QLineEdit*>(anEditor))
      edit->setText(anIndex.data(Qt::EditRole).toString());
    else
      QStyledItemDelegate::setEditorData(anEditor, anIndex);
  }
  void setModelData(QWidget* anEditor, QAbstractItemModel* aModel, const QModelIndex& anIndex) const override {
    if (auto* spin = qobject_cast<QSpinBox*>(anEditor)) {
      // Takes over digits typed but not yet parsed, which value() could otherwise miss. The model
      // gets decimal text: 42 is passed as "42".
      spin->interpretText();
      aModel->setData(anIndex, QString::number(spin->value()));
    } else if (auto* edit = qobject_cast<QLineEdit*>(anEditor)) {
      aModel->setData(anIndex, edit->text());
    } else {
      QStyledItemDelegate::setModelData(anEditor, aModel, anIndex);
    }
  }
};

}  // namespace

TVlxTopicPropertiesPanel::TVlxTopicPropertiesPanel(data::TVlxDataSession& aSession, QWidget* aParent)
    : QWidget(aParent), FModel(aSession) {
  setObjectName(QStringLiteral("pnlTopicPropertiesContent"));
  // The model is a member with a parent: its destructor runs before the QWidget base deletes its
  // children and takes it off the child list, so it is not deleted twice.
  FModel.setParent(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  FToolbar = new QToolBar(this);
  FToolbar->setObjectName(QStringLiteral("barTopicProperties"));
  FToolbar->setIconSize(QSize(16, 16));
  FToolbar->setVisible(false);
  layout->addWidget(FToolbar);
  FGrid = new QTreeView(this);
  FGrid->setObjectName(QStringLiteral("grdCustomTopicProperties"));
  FGrid->setAccessibleName(QStringLiteral("Topic properties"));
  FGrid->setModel(&FModel);
  FGrid->setItemDelegate(new TPropertyDelegate(this));
  // This includes CurrentChanged: moving to an editable cell by arrow key already opens its
  // editor.
  FGrid->setEditTriggers(QAbstractItemView::AllEditTriggers);
  FGrid->setAlternatingRowColors(true);
  FGrid->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  FGrid->header()->setStretchLastSection(true);
  FGrid->expandAll();
  layout->addWidget(FGrid);

  // The aliases row: a read-only box with a button that opens the list editor.
  const QModelIndex aliases = FModel.IndexOfName(QLatin1String(app::TopicAliasesRow)).siblingAtColumn(1);
  auto* box = new QWidget(FGrid);
  box->setObjectName(QStringLiteral("edAliases"));
  auto* boxLayout = new QHBoxLayout(box);
  boxLayout->setContentsMargins(0, 0, 0, 0);
  boxLayout->setSpacing(0);
  boxLayout->addStretch(1);
  auto* button = new QToolButton(box);
  button->setObjectName(QStringLiteral("btnAliases"));
  button->setText(QStringLiteral("..."));
  button->setAccessibleName(QStringLiteral("Edit aliases"));
  boxLayout->addWidget(button);
  // Left unfilled, so what the grid paints in the cell stays visible beside the button.
  box->setAutoFillBackground(false);
  FGrid->setIndexWidget(aliases, box);
  connect(button, &QToolButton::clicked, this, [this] { EditAliases(); });

  // Must follow setModel, which creates the selection model connected here.
  connect(FGrid->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& aCurrent) { FCurrentCustomProperty = FModel.CustomPropertyAt(aCurrent); });

  EditList = [this](QStringList& aList) {
    TwinListEditor editor(this);
    return editor.EditList(aList);
  };
}

void TVlxTopicPropertiesPanel::SetToolbarActions(app::TVlxActionList& anActions, const TVlxActionIconProvider& anIcons,
                                                 const TVlxActionRunner& aRunner) {
  for (const char* name : {"actnTopicCustomPropertyAdd", "actnTopicCustomPropertyRename", "actnTopicCustomPropertyDelete"})
    if (app::TVlxAction* action = anActions.Find(QLatin1String(name))) {
      auto* button = new TVlxActionButton(*action, false, anIcons, aRunner, FToolbar);
      button->setToolButtonStyle(button->icon().isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
      FToolbar->addWidget(button);
    }
  // Stays hidden when the list held none of the three actions.
  FToolbar->setVisible(!FToolbar->actions().isEmpty());
}

void TVlxTopicPropertiesPanel::Reload(const QString& aTopicId) {
  FModel.Reload(aTopicId);
  FGrid->expandAll();
  // Read again because a model reset drops the current index without emitting currentChanged.
  FCurrentCustomProperty = FModel.CustomPropertyAt(FGrid->currentIndex());
}

void TVlxTopicPropertiesPanel::EditAliases() {
  if (FModel.Topic().isEmpty() || !EditList) return;
  // The editor works on a local copy, so any result but mrOk leaves the model as it was.
  QStringList list = FModel.Aliases();
  if (EditList(list) == app::mrOk) FModel.SetAliases(list);
}

}  // namespace vlx::ui
