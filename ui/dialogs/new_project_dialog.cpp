/*
 * Builds the new-project dialog and moves values between its controls and an editor object that it
 * holds by reference. Execute resets that editor, fills the controls from it, runs the dialog
 * modally and translates the result. The title and the contents stay in their boxes until OK is
 * clicked, while a language choice goes to the editor at once. Importing contents passes the box
 * text through the editor and back. Key presses in the contents box pass through an event filter
 * first, which turns Tab into indenting.
 */
#include "ui/dialogs/new_project_dialog.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

#include "app/actions/action_images.h"
#include "app/dialogs/dialog_messages.h"

namespace vlx::ui {

// The editor is kept by reference, so it must outlive the dialog.
TwinNewProject::TwinNewProject(app::TVlxNewProjectEditor& anEditor, QWidget* aParent)
    : TVlxDialogBase(QStringLiteral("winNewProject"), QStringLiteral("Create a new Vellarix project"),
                     QStringLiteral("Specify the project title and initial table of content or create an empty new project."),
                     aParent),
      FEditor(anEditor) {
  setWindowTitle(QStringLiteral("New project..."));
  setAccessibleName(windowTitle());
  SetHeaderImage(app::aiProject);
  auto* grid = new QGridLayout(Body());
  auto* titleLabel = new QLabel(QStringLiteral("Project title :"), Body());
  FEdTitle = new QLineEdit(Body());
  FEdTitle->setObjectName(QStringLiteral("edNewProjectTitle"));
  FEdTitle->setAccessibleName(QStringLiteral("Project title"));
  titleLabel->setBuddy(FEdTitle);
  auto* languageLabel = new QLabel(QStringLiteral("Project language :"), Body());
  FCbLanguage = new QComboBox(Body());
  FCbLanguage->setObjectName(QStringLiteral("cbNewProjectLanguage"));
  FCbLanguage->setAccessibleName(QStringLiteral("Project language"));
  FCbLanguage->setMaxVisibleItems(12);
  // The list is filled before currentIndexChanged is connected below. Adding the first item to an
  // empty box selects it, and with the connection in place that would write index 0 to the editor.
  for (const app::TVlxLanguageChoice& language : FEditor.Languages())
    FCbLanguage->addItem(language.Name, language.LocaleId);
  languageLabel->setBuddy(FCbLanguage);
  auto* tocLabel = new QLabel(QStringLiteral("Table of contents :"), Body());
  auto* importLink = new QLabel(QStringLiteral("<a href=\"import\">Import from existing project...</a>"), Body());
  importLink->setObjectName(QStringLiteral("lblImportToc"));
  importLink->setAccessibleName(QStringLiteral("Import from existing project..."));
  FEdToc = new QPlainTextEdit(Body());
  FEdToc->setObjectName(QStringLiteral("edNewProjectToc"));
  FEdToc->setAccessibleName(QStringLiteral("Table of contents"));
  FEdToc->setLineWrapMode(QPlainTextEdit::NoWrap);
  FEdToc->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  FEdToc->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  FEdToc->setTabChangesFocus(false);
  // A level as wide as four spaces, so deep contents stay in view.
  FEdToc->setTabStopDistance(4 * FEdToc->fontMetrics().horizontalAdvance(u' '));
  // The filter sees the keys before the box does; otherwise Tab would insert a tab character at
  // the caret.
  FEdToc->installEventFilter(this);
  tocLabel->setBuddy(FEdToc);
  grid->addWidget(titleLabel, 0, 0);
  grid->addWidget(FEdTitle, 0, 1, 1, 2);
  grid->addWidget(languageLabel, 1, 0);
  grid->addWidget(FCbLanguage, 1, 1, 1, 2);
  grid->addWidget(tocLabel, 2, 0);
  grid->addWidget(importLink, 2, 2, Qt::AlignRight);
  grid->addWidget(FEdToc, 3, 0, 1, 3);
  grid->setRowStretch(3, 1);
  grid->setColumnStretch(1, 1);

  OkButton()->setText(QStringLiteral("Create project"));
  OkButton()->setAccessibleName(OkButton()->text());
  FBtnEmpty = new QPushButton(QStringLiteral("Create empty project"), this);
  FBtnEmpty->setObjectName(QStringLiteral("btnCreateEmpty"));
  FBtnEmpty->setAccessibleName(FBtnEmpty->text());
  // Without this, the button would become the default one when focused, and Enter would press it.
  FBtnEmpty->setAutoDefault(false);
  Footer()->insertWidget(Footer()->indexOf(OkButton()), FBtnEmpty);
  resize(480, 440);

  connect(FBtnEmpty, &QPushButton::clicked, this, [this] { done(app::mrIgnore); });
  // ReadBack runs within the click itself, so the editor is filled before exec can return to
  // Execute.
  connect(OkButton(), &QPushButton::clicked, this, [this] { ReadBack(); });
  connect(importLink, &QLabel::linkActivated, this, [this] { ImportToc(); });
  connect(FCbLanguage, &QComboBox::currentIndexChanged, this, [this](int anIndex) {
    if (anIndex != FEditor.LanguageIndex()) FEditor.SetLanguageIndex(anIndex);
  });
}

// Accepted becomes mrOk and mrIgnore passes through. Any other result, such as the 0 that Escape
// gives, becomes mrCancel.
int TwinNewProject::Execute() {
  FEditor.Reset();
  ShowEditor();
  const int result = exec();
  if (result == QDialog::Accepted) return app::mrOk;
  return result == app::mrIgnore ? app::mrIgnore : app::mrCancel;
}

void TwinNewProject::ShowEditor() {
  FEdTitle->setText(FEditor.Title);
  {
    // Showing the editor's language is not a choice by the user, so the change signal is held back
    // for this block.
    const QSignalBlocker block(FCbLanguage);
    FCbLanguage->setCurrentIndex(FEditor.LanguageIndex());
  }
  FEdToc->setPlainText(FEditor.TocText);
}

void TwinNewProject::ReadBack() {
  FEditor.Title = FEdTitle->text();
  FEditor.TocText = FEdToc->toPlainText();
}

void TwinNewProject::ImportToc() {
  const QString file = ChooseHelpFile ? ChooseHelpFile() : QString();
  if (file.isEmpty()) return;
  // The typed contents go to the editor first, so it holds what the box shows when the import
  // runs. If the import returns false, the box keeps its text.
  FEditor.TocText = FEdToc->toPlainText();
  if (FEditor.ImportToc(file)) FEdToc->setPlainText(FEditor.TocText);
}

bool TwinNewProject::eventFilter(QObject* aWatched, QEvent* anEvent) {
  if (aWatched == FEdToc && anEvent->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(anEvent);
    // The keypad flag is masked out, so it does not matter here. Tab with Ctrl, Alt or Shift is
    // not an indent.
    const bool tab = key->key() == Qt::Key_Tab && !(key->modifiers() & ~Qt::KeypadModifier);
    // Qt usually reports Shift+Tab as Key_Backtab, but it can also arrive as Key_Tab with the
    // Shift modifier; both forms count.
    const bool backtab = key->key() == Qt::Key_Backtab || (key->key() == Qt::Key_Tab && key->modifiers() == Qt::ShiftModifier);
    if (tab || backtab) {
      QString text = FEdToc->toPlainText();
      // toPlainText has one character per line break, as the document does, so the cursor position
      // is also an index into text.
      int caret = FEdToc->textCursor().position();
      // An indent counts as a change without a test, hence the comma expression; an outdent
      // reports whether it changed the text.
      const bool changed = tab ? (app::IndentTocLine(text, caret), true) : app::OutdentTocLine(text, caret);
      if (changed) {
        // One edit of the box, so its own undo takes it back.
        QTextCursor cursor(FEdToc->document());
        cursor.select(QTextCursor::Document);
        cursor.insertText(text);
        // Inserting leaves the cursor at the end of the text, so it is moved to the caret position
        // that belongs to the new text.
        cursor.setPosition(caret);
        FEdToc->setTextCursor(cursor);
      }
      // The key is consumed even when an outdent changed nothing, so Shift+Tab does not go on to
      // the box.
      return true;
    }
  }
  return TVlxDialogBase::eventFilter(aWatched, anEvent);
}

}  // namespace vlx::ui
