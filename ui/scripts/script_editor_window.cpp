/*
 * Implements the script window: a code editor with a line-number gutter, a highlighter over its
 * document, a message list, and the dialog that puts them under a controller. Toolbar clicks and
 * shortcuts pass through Run into the controller, which reads and writes the text, name and
 * messages back through the private view methods at the end. One window serves two modes, plain
 * scripts and a single template script, and ApplyMode must follow each change of mode. The first
 * show of an opening starts the controller's Shown, and done lets the controller refuse the close.
 */
#include "ui/scripts/script_editor_window.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/actions/action_images.h"
#include "app/dialogs/dialog_messages.h"
#include "app/scripts/script_highlighting.h"
#include "ui/general/general_dialogs.h"
#include "ui/icons/icon_lists.h"
#include "ui/kit/failure_handler.h"

namespace vlx::ui {

namespace {

// Takes red from bits 16 to 23, green from 8 to 15 and blue from 0 to 7; higher bits are dropped.
// 0x102030 gives red 0x10, green 0x20, blue 0x30.
QColor ToColor(int anRgb) { return QColor((anRgb >> 16) & 0xFF, (anRgb >> 8) & 0xFF, anRgb & 0xFF); }

// A negative colour means "not set": the format then leaves that colour alone and the editor's own
// shows through.
QTextCharFormat FormatOf(const services::syntax::TSyntaxAttribute& aLook) {
  QTextCharFormat format;
  if (aLook.Foreground >= 0) format.setForeground(ToColor(aLook.Foreground));
  if (aLook.Background >= 0) format.setBackground(ToColor(aLook.Background));
  if (aLook.Bold) format.setFontWeight(QFont::Bold);
  format.setFontItalic(aLook.Italic);
  format.setFontUnderline(aLook.Underline);
  format.setFontStrikeOut(aLook.StrikeOut);
  return format;
}

// The strip left of the text. It holds no state and hands its painting to the editor, because the
// block geometry the numbers need is protected in QPlainTextEdit.
class TGutter : public QWidget {
 public:
  explicit TGutter(TVlxCodeEditor* anEditor) : QWidget(anEditor), FEditor(anEditor) {}
  QSize sizeHint() const override { return {FEditor->GutterWidth(), 0}; }

 protected:
  void paintEvent(QPaintEvent* anEvent) override { FEditor->PaintGutter(anEvent); }

 private:
  TVlxCodeEditor* FEditor;
};

// Without the window's icon set this yields a null icon, which the toolbar's button helper answers
// with a text-only button.
QIcon SmallIcon(int anIndex) {
  const TVlxIcons* icons = WindowIcons();
  return icons ? icons->ActionIcon(anIndex, false) : QIcon();
}

}  // namespace

// --- Highlighter ---

TVlxScriptHighlighter::TVlxScriptHighlighter(QTextDocument* aDocument, bool isTemplateMode)
    : QSyntaxHighlighter(static_cast<QObject*>(nullptr)), FTemplateMode(isTemplateMode) {
  // Connected before the highlighter's own handler, so the text is read anew before it colours.
  setParent(aDocument);
  // The base got a null QObject because its document constructor would attach its handler at once.
  // Slots run in the order they were connected, so this connection has to stand before
  // setDocument.
  connect(aDocument, &QTextDocument::contentsChange, this, [this] { FStale = true; });
  setDocument(aDocument);
}

// The same text yields other spans in the other mode, so the cached ones are dropped before
// recolouring. An unchanged mode returns early, which keeps repeated ApplyMode calls from
// recolouring the document.
void TVlxScriptHighlighter::SetTemplateMode(bool isTemplateMode) {
  if (FTemplateMode == isTemplateMode) return;
  FTemplateMode = isTemplateMode;
  FStale = true;
  rehighlight();
}

// Colours one line by cutting the cached document-wide spans to it. With a line at 20 to 30 and a
// span at 10 of length 25, the span ends at 35: characters 0 to 10 of the line are coloured, and
// the line gets a state because the span runs on.
void TVlxScriptHighlighter::highlightBlock(const QString& aText) {
  // The tokens span lines (comments, sections): the whole text is tokenized once per change.
  if (FStale) {
    FSpans = app::ScriptHighlightSpans(document()->toPlainText(), FTemplateMode);
    FStale = false;
  }
  // Spans count from the start of the document while setFormat counts from the start of the line,
  // hence the subtraction of start below. The end is the position of the line's separator.
  const int start = currentBlock().position();
  const int end = start + int(aText.size());
  // -1 is Qt's state for "nothing carried over". The mask on the hash keeps a carried state from
  // being negative, so the two cannot be confused.
  int state = -1;
  // The early break relies on the spans being ordered by Start.
  for (const app::TVlxHighlightSpan& span : FSpans) {
    const int spanEnd = span.Start + span.Length;
    if (spanEnd <= start) continue;
    if (span.Start > end) break;
    // A span running into the next line makes that line's look depend on this one.
    if (span.Start <= end && spanEnd > end) state = int(qHash(span.Look.Name) & 0x7FFFFFFF);
    const int from = std::max(span.Start, start), to = std::min(spanEnd, end);
    if (to > from) setFormat(from - start, to - from, FormatOf(span.Look));
  }
  // When this state differs from the block's former one, Qt goes on to highlight the next block.
  // That is how opening or closing a comment recolours the lines after it.
  setCurrentBlockState(state);
}

// --- Code editor ---

TVlxCodeEditor::TVlxCodeEditor(QWidget* aParent) : QPlainTextEdit(aParent), FGutter(new TGutter(this)) {
  // Without wrapping a block is one visual line, which fits the single number PaintGutter draws
  // for each block.
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  // A tab is two blanks wide, measured with the fixed font, so the font has to be set first.
  setTabStopDistance(fontMetrics().horizontalAdvance(QLatin1Char(' ')) * 2);
  connect(this, &QPlainTextEdit::blockCountChanged, this, [this] { setViewportMargins(GutterWidth(), 0, 0, 0); });
  // A vertical scroll reports its distance in aDy and the gutter's pixels are moved along;
  // otherwise just the band that changed in the text is repainted beside it.
  connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect& aRect, int aDy) {
    if (aDy) FGutter->scroll(0, aDy);
    else FGutter->update(0, aRect.y(), FGutter->width(), aRect.height());
  });
  setViewportMargins(GutterWidth(), 0, 0, 0);
}

int TVlxCodeEditor::GutterWidth() const {
  int digits = 1;
  for (int count = std::max(1, blockCount()); count >= 10; count /= 10) ++digits;
  return 8 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * std::max(digits, 3);
}

// The gutter lies in the strip the left viewport margin keeps free. Its width and that margin both
// come from GutterWidth and have to stay equal, or numbers would cover text.
void TVlxCodeEditor::resizeEvent(QResizeEvent* anEvent) {
  QPlainTextEdit::resizeEvent(anEvent);
  const QRect area = contentsRect();
  FGutter->setGeometry(QRect(area.left(), area.top(), GutterWidth(), area.height()));
}

// Walks down from the first visible block, adding block heights, until it passes the lower edge of
// the area to repaint or the document ends. Blocks above the area are measured but not drawn.
void TVlxCodeEditor::PaintGutter(QPaintEvent* anEvent) {
  QPainter painter(FGutter);
  painter.fillRect(anEvent->rect(), palette().color(QPalette::Window));
  painter.setPen(palette().color(QPalette::PlaceholderText));
  QTextBlock block = firstVisibleBlock();
  int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
  while (block.isValid() && top <= anEvent->rect().bottom()) {
    const int height = qRound(blockBoundingRect(block).height());
    if (block.isVisible() && top + height >= anEvent->rect().top())
      painter.drawText(0, top, FGutter->width() - 4, fontMetrics().height(), Qt::AlignRight,
                       QString::number(block.blockNumber() + 1));
    block = block.next();
    top += height;
  }
}

// Handles a plain Return or Enter itself; with Shift, Ctrl or another modifier the key goes to the
// base class. The keypad modifier is let through because the keypad's Enter carries it.
void TVlxCodeEditor::keyPressEvent(QKeyEvent* anEvent) {
  if ((anEvent->key() == Qt::Key_Return || anEvent->key() == Qt::Key_Enter) &&
      !(anEvent->modifiers() & ~Qt::KeypadModifier)) {
    // Auto indent: the new line starts with the blanks the current one starts with.
    const QString line = textCursor().block().text();
    int blanks = 0;
    while (blanks < line.size() && (line[blanks] == u' ' || line[blanks] == u'\t')) ++blanks;
    // No more blanks are copied than stand before the cursor. With four leading blanks and the
    // cursor at column 2, two are copied and the two behind the cursor move down with the text, so
    // it stays at column 4 and not 6.
    const int column = textCursor().positionInBlock();
    textCursor().insertText(u'\n' + line.left(std::min(blanks, column)));
    ensureCursorVisible();
    return;
  }
  QPlainTextEdit::keyPressEvent(anEvent);
}

// --- The window ---

TwinScriptEditor::TwinScriptEditor(data::TVlxDataSession* aSession, QWidget* aParent,
                                   std::shared_ptr<generation::IVlxGeneratorScripter> anEngine)
    : TVlxDialogBase(QStringLiteral("winScriptEditor"), QStringLiteral("Create and execute Vellarix scripts"),
                     QStringLiteral("Load, edit and execute scripts using the Vellarix API"), aParent),
      FController(aSession, std::move(anEngine)) {
  setWindowTitle(QStringLiteral("Script authoring and execution"));
  SetHeaderImage(183);
  OkButton()->setText(QStringLiteral("Save"));
  OkButton()->setAccessibleName(QStringLiteral("Save"));
  CancelButton()->setText(QStringLiteral("Close"));
  CancelButton()->setAccessibleName(QStringLiteral("Close"));
  // Save is neither default nor auto-default, so Return typed in the name box does not press it.
  OkButton()->setDefault(false);
  OkButton()->setAutoDefault(false);
  CancelButton()->setAutoDefault(false);

  auto* layout = new QVBoxLayout(Body());
  layout->setContentsMargins(0, 0, 0, 0);
  auto* toolbar = new QWidget(Body());
  auto* row = new QHBoxLayout(toolbar);
  row->setContentsMargins(0, 0, 0, 0);
  auto* nameLabel = new QLabel(QStringLiteral("Script name :"), toolbar);
  FNameLabel = nameLabel;
  FScriptName = new QLineEdit(toolbar);
  FScriptName->setObjectName(QStringLiteral("edtScriptName"));
  FScriptName->setAccessibleName(QStringLiteral("Script name :"));
  FScriptName->setMinimumWidth(200);
  nameLabel->setBuddy(FScriptName);
  row->addWidget(nameLabel);
  row->addWidget(FScriptName);
  // Adds one tool button to the row. The object name is set for lookup and the caption doubles as
  // the accessible name; the button style depends on whether an icon was found.
  auto button = [this, toolbar, row](const char* aName, const QString& aCaption, int anImage) {
    auto* b = new QToolButton(toolbar);
    b->setObjectName(QString::fromLatin1(aName));
    b->setText(aCaption);
    b->setAccessibleName(aCaption);
    b->setIcon(SmallIcon(anImage));
    b->setToolButtonStyle(b->icon().isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    row->addWidget(b);
    return b;
  };
  FNew = button("btnNewScript", QStringLiteral("New script"), app::aiNewProject);
  FLoad = button("btnLoadScript", QStringLiteral("Load script"), app::aiOpenProject);
  FScriptsMenu = new QMenu(FLoad);
  FLoad->setMenu(FScriptsMenu);
  // The button proper runs LoadScript, while its arrow opens the menu of scripts.
  FLoad->setPopupMode(QToolButton::MenuButtonPopup);
  FSave = button("btnSaveScript", QStringLiteral("Save script"), app::aiSave);
  QToolButton* build = button("btnBuildScript", QStringLiteral("Build script"), app::aiScript);
  build->setToolTip(QStringLiteral("Build script (Shift+F9)"));
  FRun = button("btnRunScript", QStringLiteral("Run script"), app::aiScript);
  FRun->setToolTip(QStringLiteral("Run script (F9)"));
  // There is no help file to open.
  QToolButton* help = button("btnHelp", QStringLiteral("Help"), -1);
  help->setToolTip(QStringLiteral("Help on script syntax"));
  help->setEnabled(false);
  row->addStretch(1);
  layout->addWidget(toolbar);

  auto* splitter = new QSplitter(Qt::Vertical, Body());
  FEditor = new TVlxCodeEditor(splitter);
  FEditor->setObjectName(QStringLiteral("synEditor"));
  FEditor->setAccessibleName(QStringLiteral("Script"));
  FHighlighter = new TVlxScriptHighlighter(FEditor->document(), false);
  FMessages = new QListWidget(splitter);
  FMessages->setObjectName(QStringLiteral("lbDebug"));
  FMessages->setAccessibleName(QStringLiteral("Messages"));
  FMessages->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  splitter->addWidget(FEditor);
  splitter->addWidget(FMessages);
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 1);
  layout->addWidget(splitter, 1);
  resize(760, 560);

  connect(FNew, &QToolButton::clicked, this, [this] {
    // NewScript runs only after the controller has confirmed that unsaved changes may go.
    Run([this] {
      if (FController.ConfirmDiscardChanges(false)) FController.NewScript();
    });
  });
  connect(FLoad, &QToolButton::clicked, this, [this] { Run([this] { FController.LoadScript(); }); });
  // Filled at each opening, so the list shows the scripts as they are at that moment.
  connect(FScriptsMenu, &QMenu::aboutToShow, this, [this] { FillScriptsMenu(); });
  connect(FSave, &QToolButton::clicked, this, [this] { Run([this] { FController.SaveScript(); }); });
  connect(build, &QToolButton::clicked, this, [this] { Run([this] { FController.BuildScript(); }); });
  connect(FRun, &QToolButton::clicked, this, [this] { Run([this] { FController.BuildAndRunScript(); }); });
  // The keys work wherever the focus is in the window; Run only in script mode.
  auto* buildKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F9), this);
  connect(buildKey, &QShortcut::activated, build, &QToolButton::click);
  auto* runKey = new QShortcut(QKeySequence(Qt::Key_F9), this);
  connect(runKey, &QShortcut::activated, this, [this] {
    if (FRun->isEnabled()) FRun->click();
  });
  connect(FScriptName, &QLineEdit::editingFinished, this, [this] { CheckNameBox(); });

  // A default that callers can replace: both view methods for choosing a file go through this
  // member.
  ChooseFile = [this](const app::TVlxFileDialogRequest& aRequest, bool isSave) {
    TVlxGeneralDialogs dialogs(this);
    return isSave ? dialogs.ChooseSaveFile(aRequest) : dialogs.ChooseOpenFile(aRequest);
  };
  FController.SetView(this);
  ApplyMode();
}

// The controller is a member and lives on after this body, when the window's view methods must no
// longer be called; so it is detached first.
TwinScriptEditor::~TwinScriptEditor() { FController.SetView(nullptr); }

// Just stores the path. The run itself begins once exec shows the window: showEvent queues Shown,
// and the controller takes the path from there.
int TwinScriptEditor::ShowAndRunScript(const QString& aScriptPath) {
  FController.SetScriptToLoadAndRun(aScriptPath);
  return exec() == QDialog::Accepted ? app::mrOk : app::mrCancel;
}

// Both arguments are written only when the controller has agreed to close with OK; after a cancel
// they keep what the caller passed. ApplyMode comes after BeginTemplateEdit because it asks the
// controller for the mode.
int TwinScriptEditor::EditTemplateScript(QString& aScriptName, QString& aScriptContent,
                                         app::TScriptEditorCheckUniqueName aCheckUniqueName) {
  FController.BeginTemplateEdit(aScriptName, aScriptContent, std::move(aCheckUniqueName));
  ApplyMode();
  const int result = exec() == QDialog::Accepted ? app::mrOk : app::mrCancel;
  if (result == app::mrOk) {
    aScriptName = FController.TemplateScriptName();
    aScriptContent = FController.TemplateScriptContent();
  }
  return result;
}

// The window deletes itself on closing, so it must have been created with new, and the caller must
// not keep using the pointer. Changing a window flag hides a widget, hence show comes after it.
void TwinScriptEditor::ShowModeless() {
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);
  setWindowFlag(Qt::WindowStaysOnTopHint);
  show();
  raise();
  activateWindow();
}

// Brings the widgets in line with the controller's mode. The script buttons are disabled as well
// as hidden, since the F9 shortcut tests whether Run is enabled. Build is not in the list and
// works in both modes.
void TwinScriptEditor::ApplyMode() {
  const bool isTemplate = FController.IsTemplateMode();
  for (QWidget* w : {static_cast<QWidget*>(FNew), static_cast<QWidget*>(FLoad), static_cast<QWidget*>(FSave),
                     static_cast<QWidget*>(FRun)}) {
    w->setVisible(!isTemplate);
    w->setEnabled(!isTemplate);
  }
  FNameLabel->setVisible(isTemplate);
  FScriptName->setVisible(isTemplate);
  OkButton()->setVisible(isTemplate);
  FHighlighter->SetTemplateMode(isTemplate);
}

// Runs its first-show steps once per opening. Spontaneous events come from the window system, such
// as restoring a minimized window, and must not start the script again.
void TwinScriptEditor::showEvent(QShowEvent* anEvent) {
  TVlxDialogBase::showEvent(anEvent);
  if (anEvent->spontaneous() || FShownOnce) return;
  FShownOnce = true;
  ApplyMode();
  FEditor->setFocus();
  // The window paints before a script given to run starts.
  QTimer::singleShot(0, this, [this] { Run([this] { FController.Shown(); }); });
}

// QDialog sends both accept and reject through here. The controller's answer decides: mrNone keeps
// the window open, and so does an exception. Its answer, not the button pressed, becomes the
// dialog's result.
void TwinScriptEditor::done(int aResult) {
  int closing = app::mrNone;
  try {
    closing = FController.CloseRequest(aResult == QDialog::Accepted ? app::mrOk : app::mrCancel);
  } catch (...) {
    HandleUiFailure(QStringLiteral("TwinScriptEditor.Close"));
    return;
  }
  if (closing == app::mrNone) return;
  // Cleared so that a window opened again, as the modal calls allow, goes through its first-show
  // steps anew.
  FShownOnce = false;
  TVlxDialogBase::done(closing == app::mrOk ? QDialog::Accepted : QDialog::Rejected);
}

// Catches everything because an exception must not travel out of a slot into Qt's event loop.
void TwinScriptEditor::Run(const std::function<void()>& aCommand) {
  try {
    aCommand();
  } catch (...) {
    HandleUiFailure(QStringLiteral("TwinScriptEditor"));
  }
}

// When the controller fails, the failure is reported and the menu stays empty, since it was
// cleared first.
void TwinScriptEditor::FillScriptsMenu() {
  FScriptsMenu->clear();
  app::TVlxMenuItems items;
  try {
    items = FController.ScriptMenuItems();
  } catch (...) {
    HandleUiFailure(QStringLiteral("TwinScriptEditor.ScriptsMenu"));
  }
  for (const app::TVlxMenuItem& item : items) {
    if (item.IsSeparator) {
      FScriptsMenu->addSection(item.Caption);
      continue;
    }
    // The path is copied into the handler because items is gone by the time the user clicks.
    QAction* action = FScriptsMenu->addAction(SmallIcon(item.ImageIndex), item.Caption);
    connect(action, &QAction::triggered, this,
            [this, path = item.Value] { Run([this, path] { FController.LoadScriptFile(path); }); });
  }
}

// Only marks the box, with a red border and the reason as tooltip; an empty error text clears
// both. Whether the window may close is settled in done.
void TwinScriptEditor::CheckNameBox() {
  if (!FController.IsTemplateMode()) return;
  const QString error = FController.TemplateNameError(FScriptName->text().trimmed());
  FScriptName->setToolTip(error);
  FScriptName->setStyleSheet(error.isEmpty() ? QString() : QStringLiteral("QLineEdit { border: 1px solid #c00000; }"));
}

QString TwinScriptEditor::ScriptText() const { return FEditor->toPlainText(); }

// Line and column count from 1, and lower values are taken as 1. A block's length includes its
// separator, so a column past the end lands at the end: for "abc" the length is 4, and column 10
// moves min(9, 3) = 3 places.
void TwinScriptEditor::SetScriptText(const QString& aText, int aLine, int aColumn) {
  FEditor->setPlainText(aText);
  QTextCursor cursor(FEditor->document()->findBlockByNumber(std::max(0, aLine - 1)));
  cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor,
                      std::min(std::max(0, aColumn - 1), cursor.block().length() - 1));
  FEditor->setTextCursor(cursor);
  FEditor->document()->setModified(false);
}

// The document's own flag is the one record of unsaved changes, shared by the editor and the
// controller.
bool TwinScriptEditor::IsModified() const { return FEditor->document()->isModified(); }
void TwinScriptEditor::SetModified(bool isModified) { FEditor->document()->setModified(isModified); }
void TwinScriptEditor::ClearMessages() { FMessages->clear(); }

// Selecting the newest row and scrolling to it keeps the latest output in view while a script
// runs.
void TwinScriptEditor::AddMessage(const QString& aLine) {
  FMessages->addItem(aLine);
  FMessages->setCurrentRow(FMessages->count() - 1);
  FMessages->scrollToBottom();
}

// Returns the name as typed; CheckNameBox trims its own copy before testing it.
QString TwinScriptEditor::ScriptNameText() const { return FScriptName->text(); }
void TwinScriptEditor::SetScriptNameText(const QString& aName) { FScriptName->setText(aName); }

// With no chooser set the path is empty, the same as when no file was chosen.
QString TwinScriptEditor::ChooseOpenFile(const app::TVlxFileDialogRequest& aRequest) {
  return ChooseFile ? ChooseFile(aRequest, false) : QString();
}

QString TwinScriptEditor::ChooseSaveFile(const app::TVlxFileDialogRequest& aRequest) {
  return ChooseFile ? ChooseFile(aRequest, true) : QString();
}

}  // namespace vlx::ui
