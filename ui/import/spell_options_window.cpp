/*
 * Shows the installed dictionaries as a check list and the user dictionary's words as a second
 * list. The check states are read from FOptions once, in the constructor, and each later change
 * goes back to it at once through itemChanged.
 */
#include "ui/import/spell_options_window.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "app/actions/action_images.h"

namespace vlx::ui {

TwinSpellOptions::TwinSpellOptions(app::TVlxSpellOptions& anOptions, QWidget* aParent)
    : TVlxDialogBase(QStringLiteral("winSpellOptions"), QStringLiteral("Spelling options"),
                     QStringLiteral("Choose the dictionaries that check the spelling as you type."), aParent),
      FOptions(anOptions) {
  setWindowTitle(QStringLiteral("Spelling options"));
  setAccessibleName(windowTitle());
  SetHeaderImage(app::aiDictionaries);
  auto* layout = new QVBoxLayout(Body());
  auto list = [this, layout](const QString& aCaption, const char* aName) {
    auto* label = new QLabel(aCaption, Body());
    auto* widget = new QListWidget(Body());
    widget->setObjectName(QString::fromLatin1(aName));
    widget->setAccessibleName(aCaption);
    label->setBuddy(widget);
    layout->addWidget(label);
    layout->addWidget(widget, 1);
    return widget;
  };
  FDictionaries = list(QStringLiteral("Active dictionaries:"), "lstDictionaries");
  const QList<app::TVlxSpellOptions::TRow>& rows = FOptions.Rows();
  // Items are added in the order of Rows(), so an item's list row is also its index there, which
  // the SetActive call below relies on.
  for (const app::TVlxSpellOptions::TRow& row : rows) {
    auto* item = new QListWidgetItem(row.Name, FDictionaries);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(row.Active ? Qt::Checked : Qt::Unchecked);
  }
  if (rows.isEmpty()) {
    auto* none = new QListWidgetItem(QStringLiteral("(no dictionary installed)"), FDictionaries);
    // Without flags the user cannot select or check the placeholder, which has no model row behind
    // it.
    none->setFlags(Qt::NoItemFlags);
  }
  // Connected after the list is filled, because setCheckState also emits itemChanged and would
  // write the initial states back.
  connect(FDictionaries, &QListWidget::itemChanged, this, [this](QListWidgetItem* anItem) {
    FOptions.SetActive(FDictionaries->row(anItem), anItem->checkState() == Qt::Checked);
  });
  FUserWords = list(QStringLiteral("Words of the user dictionary:"), "lstUserWords");
  FUserWords->addItems(FOptions.UserWords());
  resize(420, 420);
}

}  // namespace vlx::ui
