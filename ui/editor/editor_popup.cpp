/*
 * Runs the modal rich-text window: it builds two toolbars and an editor widget and passes what the
 * user does to an app-layer controller. Widget and controller share the one editing control the
 * window owns, so the font, variable and nonprinting commands, which go through the controller,
 * are followed by DocumentChanged on the widget. In the other direction, caret moves and edits
 * refresh the font boxes from the controller's texts. Content is loaded by a Prepare call before
 * the modal loop starts, and every load ends in AfterLoad. On the way out, done asks the
 * controller whether closing is allowed and only then tells it that the window has closed.
 */
#include "ui/editor/editor_popup.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFontComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/actions/action.h"
#include "app/editor/editor_popup.h"
#include "document/model/zvitem.h"
#include "document/model/zvstyle.h"
#include "editing/editor/zediveru.h"
#include "editing/editor/zediveru_spell.h"
#include "ui/editor/zediveru_edit.h"
#include "ui/icons/icon_lists.h"
#include "ui/kit/failure_handler.h"
#include "ui/ribbon/ribbon.h"

namespace vlx::ui {

namespace {

constexpr int kHeaderImage = 25;
constexpr int kNonprintingImage = 49;

// Gives a null icon when there is no icon list or the index is negative; the toolbar code tests
// for that to choose between icon and text.
QIcon SmallIcon(int anIndex) {
  const TVlxIcons* icons = WindowIcons();
  return icons && anIndex >= 0 ? icons->ActionIcon(anIndex, false) : QIcon();
}

// Serves as the run callback of toolbar buttons and menu items. Qt does not support exceptions
// passing through its signal dispatch, so whatever the action throws ends here and is reported
// under the action's name.
void RunPopupAction(app::TVlxAction& anAction) {
  try {
    anAction.Execute();
  } catch (...) {
    HandleUiFailure(QStringLiteral("TwinEditorPopup.") + anAction.Name());
  }
}

// Walks up the parent chain, so a widget counts as inside itself. A null aWidget gives false,
// which FocusChanged relies on when no widget has the focus.
bool IsInside(const QWidget* aWidget, const QWidget* aContainer) {
  for (const QWidget* w = aWidget; w; w = w->parentWidget())
    if (w == aContainer) return true;
  return false;
}

}  // namespace

// Each part is built on the one before: the editor on the style, the controller on the editor, the
// widget on the editor. The members are declared in that order too, so they are destroyed in
// reverse and none outlives what it refers to.
TwinEditorPopup::TwinEditorPopup(data::TVlxDataSession& aSession, app::TVlxActionList& anActions,
                                 app::TVlxProjectController* aGeneralModule, QWidget* aParent)
    : TVlxDialogBase(QStringLiteral("winEditorPopup"), QStringLiteral("Content Editor"),
                     QStringLiteral("Edit and format the content of the field."), aParent),
      FActions(anActions),
      FStyle(std::make_unique<model::TZVStyle>()),
      FEditor(std::make_unique<editing::TCustomZediVeruEdit>(FStyle.get())) {
  setWindowTitle(QStringLiteral("Content Editor"));
  // Only the system menu and its close button, no minimise or maximise.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  SetHeaderImage(kHeaderImage);
  // Must exist before the toolbars and menus are built, since their handlers and the variable menu
  // call it.
  FController = std::make_unique<app::TVlxEditorPopup>(aSession, *FEditor, aGeneralModule);

  auto* layout = new QVBoxLayout(Body());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  FFirstRow = new QToolBar(QStringLiteral("Format"), Body());
  FSecondRow = new QToolBar(QStringLiteral("Insert"), Body());
  for (QToolBar* bar : {FFirstRow, FSecondRow}) {
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setContextMenuPolicy(Qt::PreventContextMenu);
    bar->setIconSize(QSize(16, 16));
    layout->addWidget(bar);
  }
  FFirstRow->setObjectName(QStringLiteral("barFormat"));
  FSecondRow->setObjectName(QStringLiteral("barInsert"));
  FEditorWidget = new VUvazIrovEdit(*FEditor, Body());
  FEditorWidget->setObjectName(QStringLiteral("zvEditor"));
  FEditorWidget->setAccessibleName(QStringLiteral("Content"));
  FEditorWidget->setMinimumSize(640, 360);
  layout->addWidget(FEditorWidget, 1);
  FEditorWidget->SetDictionaries(FController->Dictionaries());
  FViewport = FEditorWidget->viewport();
  // Both the viewport and the widget are filtered: eventFilter takes resizes and right clicks from
  // the viewport, but Escape from the widget itself.
  FViewport->installEventFilter(this);
  FEditorWidget->installEventFilter(this);

  // The toolbars come first: they create the variable button whose menu BuildVariableMenu fills,
  // and the boxes and actions that UpdateFontBoxes and AfterLoad use without a null test. For the
  // same reason the caret and change handlers are connected only afterwards.
  BuildToolbars();
  BuildVariableMenu();
  connect(FEditorWidget, &VUvazIrov::CaretMoved, this, [this] { UpdateFontBoxes(); });
  FEditor->OnChange = [this](editing::TCustomZediVeruEdit&) { UpdateFontBoxes(); };
  // This signal reports focus changes in the whole application, so FocusChanged has to work out
  // for itself whether the editor is involved.
  connect(qApp, &QApplication::focusChanged, this, &TwinEditorPopup::FocusChanged);
  OkButton()->setDefault(true);
  // Brings the controls in line with the still unloaded editor; each Prepare call does it again
  // for the loaded content.
  AfterLoad();
}

// Cuts the ways back into this object first. Child widgets are otherwise deleted by the base
// destructor, after the members here are gone, and a focus change or event at that point would
// reach a half-destroyed window.
TwinEditorPopup::~TwinEditorPopup() {
  disconnect(qApp, &QApplication::focusChanged, this, nullptr);
  FViewport->removeEventFilter(this);
  FEditorWidget->removeEventFilter(this);
  FFontName->removeEventFilter(this);
  FFontSize->removeEventFilter(this);
  // eventFilter tests FFontName for null before comparing the boxes.
  FFontName = FFontSize = nullptr;
  // The handler ends in UpdateFontBoxes, which dereferences the boxes just cleared, so it must not
  // fire from here on.
  FEditor->OnChange = nullptr;
  // A window freed without closing gives the hyperlink action back too.
  FController->Closed();
  // The widget goes before the control it shows.
  delete FEditorWidget;
  // Deleting a child also takes it off its parent's list, so the base destructor does not delete
  // it a second time.
  FEditorWidget = nullptr;
}

// aFallback is used only when the action is missing; a found action supplies its own caption and
// icon.
void TwinEditorPopup::AddActionButton(QToolBar& aBar, const char* anActionName, const QString& aFallback) {
  app::TVlxAction* action = FActions.Find(QString::fromLatin1(anActionName));
  if (!action) {
    auto* button = new QToolButton(&aBar);
    button->setObjectName(QStringLiteral("barBtn") + QString::fromLatin1(anActionName));
    button->setText(aFallback);
    button->setAccessibleName(aFallback);
    button->setToolTip(aFallback);
    button->setEnabled(false);
    // Without a focus policy a click leaves the focus, and so the selection being worked on, in
    // the editor. The same holds for the other toolbar buttons.
    button->setFocusPolicy(Qt::NoFocus);
    aBar.addWidget(button);
    return;
  }
  // The icon callback ignores its second argument, so these buttons show the small icon whatever
  // size is asked for.
  auto* button = new TVlxActionButton(
      *action, false, [](int anIndex, bool) { return SmallIcon(anIndex); }, RunPopupAction, &aBar);
  // An action without an icon keeps the button's own style, as an icon-only button would be blank.
  if (!button->icon().isNull()) button->setToolButtonStyle(Qt::ToolButtonIconOnly);
  button->setFocusPolicy(Qt::NoFocus);
  aBar.addWidget(button);
}

// The order of the calls is the order on screen. Besides the buttons, this creates the font boxes,
// the nonprinting action and the variable button that the rest of the class relies on.
void TwinEditorPopup::BuildToolbars() {
  QToolBar& first = *FFirstRow;
  for (const char* name : {"zvActionFontBold", "zvActionFontItalic", "zvActionFontUnderline", "zvActionFontStrikeout",
                           "zvActionSubscript", "zvActionSuperscript"})
    AddActionButton(first, name, QString());
  first.addSeparator();
  AddActionButton(first, "zvActionFontHighlightStandard", QString());
  AddActionButton(first, "zvActionTextColorStandard", QString());
  first.addSeparator();
  AddActionButton(first, "zvActionFontGrowOnePoint", QString());
  AddActionButton(first, "zvActionFontShrinkOnePoint", QString());
  first.addSeparator();
  for (const char* name : {"zvActionAlignLeft", "zvActionAlignCenter", "zvActionAlignRight", "zvActionAlignJustify"})
    AddActionButton(first, name, QString());
  first.addSeparator();
  AddActionButton(first, "zvActionParaBullets", QString());
  AddActionButton(first, "zvActionParaNumbering", QString());
  first.addSeparator();
  AddActionButton(first, "zvActionIndentDec", QString());
  AddActionButton(first, "zvActionIndentInc", QString());
  first.addSeparator();
  AddActionButton(first, "actnSelectAll", QString());
  first.addSeparator();
  FNonprinting = new QAction(SmallIcon(kNonprintingImage), QStringLiteral("&Nonprinting Characters"), this);
  FNonprinting->setObjectName(QStringLiteral("actnNonprintingCharacters"));
  FNonprinting->setCheckable(true);
  // Qt emits triggered for a user's click but not for setChecked, so UpdateNonprinting can set the
  // check mark without toggling again. Qt has already flipped the mark by now; UpdateNonprinting
  // replaces it with the controller's actual state.
  connect(FNonprinting, &QAction::triggered, this, [this] {
    FController->ToggleNonprintingCharacters();
    FEditorWidget->DocumentChanged();
    UpdateNonprinting();
    FEditorWidget->setFocus();
  });
  first.addAction(FNonprinting);
  if (QWidget* button = first.widgetForAction(FNonprinting)) {
    button->setAccessibleName(QStringLiteral("Nonprinting Characters"));
    button->setFocusPolicy(Qt::NoFocus);
  }

  QToolBar& second = *FSecondRow;
  auto* fontName = new QFontComboBox(&second);
  fontName->setObjectName(QStringLiteral("cbFontName"));
  fontName->setAccessibleName(QStringLiteral("Font Name"));
  fontName->setEditable(true);
  fontName->setInsertPolicy(QComboBox::NoInsert);
  FFontName = fontName;
  second.addWidget(FFontName);
  FFontSize = new QComboBox(&second);
  FFontSize->setObjectName(QStringLiteral("cbFontSize"));
  FFontSize->setAccessibleName(QStringLiteral("Font Size"));
  FFontSize->setEditable(true);
  FFontSize->setInsertPolicy(QComboBox::NoInsert);
  FFontSize->setFixedWidth(57);
  // These are only suggestions: the box is editable, and ApplyFontSize lets the controller judge a
  // typed size.
  for (int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
    FFontSize->addItem(QString::number(size));
  second.addWidget(FFontSize);
  // A pick from the list, or Enter in the box (taken here: it neither adds to the list nor presses
  // the window's default button).
  connect(FFontName, &QComboBox::textActivated, this, &TwinEditorPopup::ApplyFontName);
  connect(FFontSize, &QComboBox::textActivated, this, &TwinEditorPopup::ApplyFontSize);
  // An editable combo box holds the focus itself and hands keys on to its line edit, so a filter
  // on the box sees Enter before either of them acts on it.
  FFontName->installEventFilter(this);
  FFontSize->installEventFilter(this);
  second.addSeparator();
  AddActionButton(second, "zvActionFontEx", QString());
  AddActionButton(second, "zvActionParagraph", QString());
  AddActionButton(second, "zvActionParaBorder", QStringLiteral("Borders"));
  second.addSeparator();
  for (const char* name :
       {"zvActionInsertTable", "zvActionInsertSymbol", "zvActionInsertHLine", "zvActionInsertPageBreak"})
    AddActionButton(second, name, QString());
  AddActionButton(second, "zvActionInsertHyperlink", QStringLiteral("Hyperlink"));
  AddActionButton(second, "zvActionInsertPictureStandard", QStringLiteral("Picture"));
  FVariableButton = new QToolButton(&second);
  FVariableButton->setObjectName(QStringLiteral("bbSysVariable"));
  FVariableButton->setFocusPolicy(Qt::NoFocus);
  // Empty for now; BuildVariableMenu fills it.
  FVariableButton->setMenu(new QMenu(FVariableButton));
  if (app::TVlxAction* insert = FActions.Find(QStringLiteral("actnInsertVariable"))) {
    FVariableButton->setText(insert->Caption());
    FVariableButton->setIcon(SmallIcon(insert->ImageIndex()));
    // With the action present, the button's face runs it and only the arrow opens the menu.
    // Without it, the whole button opens the menu.
    FVariableButton->setPopupMode(QToolButton::MenuButtonPopup);
    // Holds a bare pointer to the action, one reason why the action list must outlive the window.
    connect(FVariableButton, &QToolButton::clicked, this, [insert] { RunPopupAction(*insert); });
  } else {
    FVariableButton->setText(QStringLiteral("Variable"));
    FVariableButton->setPopupMode(QToolButton::InstantPopup);
  }
  FVariableButton->setAccessibleName(app::PlainCaption(FVariableButton->text()));
  // Depends on the icon set above, so it has to stay after that branch.
  FVariableButton->setToolButtonStyle(FVariableButton->icon().isNull() ? Qt::ToolButtonTextOnly
                                                                       : Qt::ToolButtonTextBesideIcon);
  // A toolbar shows or hides an embedded widget through the action returned here, not through the
  // widget's own setVisible, so AfterLoad needs it kept.
  FVariableButtonAction = second.addWidget(FVariableButton);
}

// Returns early while UpdateFontBoxes is filling the boxes, so that showing the caret's font does
// not apply it to the text. Otherwise the focus goes back to the editor so that typing can go on.
void TwinEditorPopup::ApplyFontName(const QString& aName) {
  if (FController->UpdatingFontBoxes()) return;
  FController->ApplyFontName(aName.trimmed());
  FEditorWidget->DocumentChanged();
  FEditorWidget->setFocus();
}

void TwinEditorPopup::ApplyFontSize(const QString& aText) {
  if (FController->UpdatingFontBoxes()) return;
  // A refused size leaves both the text and the focus in the box, so the user can correct it.
  if (!FController->ApplyFontSize(aText)) {
    QApplication::beep();
    return;
  }
  FEditorWidget->DocumentChanged();
  FEditorWidget->setFocus();
}

// Clears the menu before filling it, so a repeated call would not double the entries.
void TwinEditorPopup::BuildVariableMenu() {
  QMenu* menu = FVariableButton->menu();
  menu->setUpdatesEnabled(false);
  menu->clear();
  for (const app::TVlxVariableMenuEntry& entry : FController->VariableMenu()) {
    QAction* item = menu->addAction(entry.Caption);
    item->setEnabled(entry.Enabled);
    item->setData(entry.LibraryItemId);
    // The handler runs long after the loop, when the entry is gone, so it captures its own copy of
    // the id.
    const QString id = entry.LibraryItemId;
    connect(item, &QAction::triggered, this, [this, id] {
      try {
        FController->InsertVariable(id);
      } catch (...) {
        HandleUiFailure(QStringLiteral("TwinEditorPopup.bbSysVariableClick"));
      }
      // Also reached after a failed insertion, so the widget shows whatever state the document was
      // left in.
      FEditorWidget->DocumentChanged();
      FEditorWidget->setFocus();
    });
  }
  menu->setUpdatesEnabled(true);
}

void TwinEditorPopup::PrepareFile(const QString& aDocumentFile, bool isSnippetMode) {
  // The controller changes the document behind the widget's back, so AfterLoad must follow the
  // load.
  FController->PrepareFile(aDocumentFile, isSnippetMode);
  AfterLoad();
}

void TwinEditorPopup::PrepareStream(rtl::TStream* aDocumentStream, bool isSnippetMode) {
  FController->PrepareStream(aDocumentStream, isSnippetMode);
  AfterLoad();
}

int TwinEditorPopup::EditFile(const QString& aDocumentFile, bool isSnippetMode) {
  PrepareFile(aDocumentFile, isSnippetMode);
  // exec returns what done passed to the base class; everything but Accepted becomes 2.
  return exec() == QDialog::Accepted ? 1 : 2;
}

int TwinEditorPopup::EditStream(rtl::TStream* aDocumentStream, bool isSnippetMode) {
  PrepareStream(aDocumentStream, isSnippetMode);
  return exec() == QDialog::Accepted ? 1 : 2;
}

void TwinEditorPopup::AfterLoad() {
  FVariableButtonAction->setVisible(FController->VariableMenuVisible());
  FEditorWidget->DocumentChanged();
  UpdateFontBoxes();
  UpdateNonprinting();
}

// The guard lives until the function returns and so covers both setCurrentText calls; the Apply
// handlers do nothing while UpdatingFontBoxes reports true.
void TwinEditorPopup::UpdateFontBoxes() {
  const app::TVlxFontBoxTexts texts = FController->FontBoxTexts();
  app::TVlxEditorPopup::TFontBoxGuard guard(*FController);
  // A box the user types in keeps the typed text.
  if (!FFontName->hasFocus()) FFontName->setCurrentText(texts.Name);
  if (!FFontSize->hasFocus()) FFontSize->setCurrentText(texts.Size);
}

void TwinEditorPopup::UpdateNonprinting() {
  FNonprinting->setEnabled(FEditorWidget->isEnabled());
  FNonprinting->setChecked(FController->NonprintingCharactersChecked());
}

// Moving from the editor to the size box calls nothing, because the new widget lies in the second
// row. Moving back calls EditorEntered again, so that call can come twice without an EditorLeft
// between. When the focus goes from the editor to no widget at all, aNow is null and EditorLeft is
// called.
void TwinEditorPopup::FocusChanged(QWidget* anOld, QWidget* aNow) {
  const bool wasIn = IsInside(anOld, FEditorWidget);
  const bool isIn = IsInside(aNow, FEditorWidget);
  if (isIn && !wasIn) {
    FController->EditorEntered();
  } else if (wasIn && !isIn && !IsInside(aNow, FFirstRow) && !IsInside(aNow, FSecondRow)) {
    // The window's own boxes keep the editor as the one they apply to.
    FController->EditorLeft();
  }
}

void TwinEditorPopup::showEvent(QShowEvent* aEvent) {
  TVlxDialogBase::showEvent(aEvent);
  // Comes after the base class's handling, so the editor ends up with the focus and the user can
  // type at once.
  FEditorWidget->setFocus(Qt::OtherFocusReason);
}

// QDialog sends accept, reject and the title bar's close button through here, so the close check
// cannot be bypassed by them. Returning without the base call keeps the window open, both when the
// controller refuses and when it throws.
void TwinEditorPopup::done(int aResult) {
  int result = aResult == QDialog::Accepted ? 1 : 2;
  try {
    if (!FController->CanClose(result)) return;
  } catch (...) {
    HandleUiFailure(QStringLiteral("TwinEditorPopup.FormCloseQuery"));
    return;
  }
  // Called only once closing is certain. The destructor calls Closed again, so it has to tolerate
  // a second call.
  FController->Closed();
  // The outcome follows what result holds after CanClose, not aResult.
  TVlxDialogBase::done(result == 1 ? QDialog::Accepted : QDialog::Rejected);
}

bool TwinEditorPopup::eventFilter(QObject* aWatched, QEvent* anEvent) {
  // The null test matters because the editor's filters are installed before the boxes exist.
  if (anEvent->type() == QEvent::KeyPress && FFontName && (aWatched == FFontName || aWatched == FFontSize)) {
    const int key = static_cast<QKeyEvent*>(anEvent)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (aWatched == FFontName) ApplyFontName(FFontName->currentText());
      else ApplyFontSize(FFontSize->currentText());
      return true;
    }
  }
  // The window sees the editor's keys first: Escape presses "Cancel".
  if (aWatched == FEditorWidget && anEvent->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(anEvent)->key() == Qt::Key_Escape &&
      static_cast<QKeyEvent*>(anEvent)->modifiers() == Qt::NoModifier) {
    CancelButton()->click();
    return true;
  }
  // The text wraps at the editor's width (zvoClientTextWidth).
  if (aWatched == FViewport && anEvent->type() == QEvent::Resize &&
      FEditor->Options().Contains(model::TZVOption::zvoClientTextWidth)) {
    // Converts viewport pixels to unzoomed layout units, then takes off both side margins and 2
    // more. A viewport 800 wide at zoom 2 gives 400 before those deductions. The event is not
    // consumed, so the viewport still handles its own resize.
    const double width = FViewport->width() / FEditorWidget->Zoom() - 2 * VUvazIrov::Margin - 2;
    FEditorWidget->Layout().SetTextWidth(width);
    FEditorWidget->DocumentChanged();
  }
  if (aWatched == FViewport && anEvent->type() == QEvent::MouseButtonRelease) {
    auto* mouse = static_cast<QMouseEvent*>(anEvent);
    if (mouse->button() == Qt::RightButton) {
      QMenu* menu = PopupMenuAt(mouse->position().toPoint());
      // popup returns at once, unlike exec, so the menu has to outlive this call; FPopupMenu keeps
      // it.
      menu->popup(mouse->globalPosition().toPoint());
      return true;
    }
  }
  return TVlxDialogBase::eventFilter(aWatched, anEvent);
}

// Skips a missing action, where the toolbars would show a disabled button.
void TwinEditorPopup::AddActionItem(QMenu& aMenu, const QString& anActionName) {
  app::TVlxAction* action = FActions.Find(anActionName);
  if (!action) return;
  // The item is a snapshot of the action's caption and state, so the action is refreshed before
  // they are read. That is enough because the menu is rebuilt for each right click.
  action->Update();
  QAction* item = aMenu.addAction(action->Caption());
  item->setEnabled(action->Enabled());
  connect(item, &QAction::triggered, this, [this, action] {
    RunPopupAction(*action);
    FEditorWidget->DocumentChanged();
  });
}

QMenu* TwinEditorPopup::PopupMenuAt(const QPoint& aViewport) {
  // The previous menu lives until this point, so a pointer returned earlier becomes invalid with
  // the next call. Before the first call the pointer is null, which delete accepts.
  delete FPopupMenu;
  FPopupMenu = new QMenu(this);
  FPopupMenu->setObjectName(QStringLiteral("ZVPopupMenu"));
  QMenu& menu = *FPopupMenu;

  // A misspelled word under the mouse: its suggestions, then the dictionary commands.
  model::TCustomZVData* data = nullptr;
  int itemNo = -1, offset = 0;
  // The tests run left to right: data and itemNo are checked before GetItem uses them, and only
  // text items go on to the spelling part.
  if (FEditorWidget->PositionAtClient(aViewport, data, itemNo, offset) && data && itemNo >= 0 &&
      itemNo < data->ItemCount() && data->GetItem(itemNo)->IsTextItem()) {
    model::TCustomZVItemInfo& item = *data->GetItem(itemNo);
    if (const auto* marks = FEditor->LiveSpelling().Marks(item)) {
      for (const editing::TZVSpellMark& mark : *marks) {
        // Offsets count from 1 and both ends are included, so a click just behind the last letter
        // still hits the word. For "teh" in "see teh", Offset is 5 and Length 3: offsets 5 to 8
        // match, mid(4, 3) gives the word, and the replacement runs from 5 to 8.
        if (offset < mark.Offset || offset > mark.Offset + mark.Length) continue;
        const QString word = data->GetItemTextW(itemNo).mid(mark.Offset - 1, mark.Length);
        const app::TZVCellPosition from{data, itemNo, mark.Offset};
        const app::TZVCellPosition to{data, itemNo, mark.Offset + mark.Length};
        for (const QString& suggestion : FController->Suggestions(word)) {
          QAction* replace = menu.addAction(suggestion);
          QFont bold = replace->font();
          bold.setBold(true);
          replace->setFont(bold);
          // Selects the word from start to end and types the suggestion over it. The positions are
          // copies, but they hold a data pointer and item number from when the menu was built, so
          // they fit only the document as it stood then.
          connect(replace, &QAction::triggered, this, [this, from, to, suggestion] {
            FEditorWidget->SetDeepCaret(from);
            FEditorWidget->SetDeepCaret(to, true);
            FEditorWidget->TypeText(suggestion);
          });
        }
        // Ignoring a word or adding it to the dictionary leaves the text as it is, so a repaint is
        // enough and DocumentChanged is not needed.
        connect(menu.addAction(QStringLiteral("&Ignore All")), &QAction::triggered, this, [this, word] {
          FController->IgnoreAll(word);
          FEditorWidget->viewport()->update();
        });
        connect(menu.addAction(QStringLiteral("&Add to Dictionary")), &QAction::triggered, this, [this, word] {
          FController->AddWordToDictionary(word);
          FEditorWidget->viewport()->update();
        });
        menu.addSeparator();
        // Where two marks touch, the first one wins, so the menu offers the suggestions of one
        // word only.
        break;
      }
    }
  }
  // These follow with or without a misspelled word; the separator above them is added only after
  // spelling entries.
  AddActionItem(menu, QStringLiteral("zvActionFontEx"));
  AddActionItem(menu, QStringLiteral("zvActionParagraph"));
  menu.addSeparator();
  for (const char* name : {"actnCut", "actnCopy", "actnPaste"}) AddActionItem(menu, QString::fromLatin1(name));
  return FPopupMenu;
}

}  // namespace vlx::ui
