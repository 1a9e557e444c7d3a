/*
 * Puts the font, style, table and picture controls on the ribbon and ties them to the editor in
 * use. User input goes from a control through the host to FControls, which works on the document;
 * the other way, Sync runs whenever the event loop is about to wait and copies the caret's state
 * into the controls. Guard flags keep values written by Sync from being taken for user edits.
 * Controls exist only for groups the ribbon has, so their pointers may be null. The host also
 * filters application events to show the editor's own context menu.
 */
#include "ui/ribbon/format_controls.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QFontComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include "app/actions/action_images.h"
#include "app/editor/editor_commands.h"
#include "document/model/zvcolors.h"
#include "document/model/zvdata.h"
#include "document/model/zvgraphics.h"
#include "document/model/zvstyle.h"
#include "document/model/zvstyletemplates.h"
#include "editing/editor/zediveru.h"
#include "editing/editor/zediveru_spell.h"
#include "import/spelling/spell_checker.h"
#include "platform/rtl/exception.h"
#include "ui/editor/editor_dialogs.h"
#include "ui/editor/zediveru_edit.h"

namespace vlx::ui {

namespace {

// Pitch in pixels of the table gallery's grid; ItemRect takes 2 off each side length, which leaves
// the gap between neighbouring cells.
constexpr int kCell = 18;

// ColorToRGB comes first because the three channel getters need a plain RGB value. A caller with
// clNone must choose a colour itself, as StyleSample does.
QColor ToQColor(vlx::model::TColor aColor) {
  const vlx::model::TColor rgb = vlx::model::ColorToRGB(aColor);
  return QColor(vlx::model::GetRValue(rgb), vlx::model::GetGValue(rgb), vlx::model::GetBValue(rgb));
}

// The 64 x 30 sample of a template: its font, colour, size and style on white, one line.
QIcon StyleSample(const app::TVlxStyleGalleryItem& anItem) {
  QPixmap pixmap(64, 30);
  pixmap.fill(Qt::white);
  QPainter painter(&pixmap);
  QFont font(anItem.FontName);
  // SizeDouble counts half points, so 21 gives 10.5 points. The lower bound of 1 keeps the size
  // above zero, which QFont requires.
  font.setPointSizeF(std::max(1, anItem.SizeDouble) / 2.0);
  font.setBold(anItem.Bold);
  font.setItalic(anItem.Italic);
  font.setUnderline(anItem.Underline);
  font.setStrikeOut(anItem.StrikeOut);
  painter.setFont(font);
  // clNone stands for no colour of its own, so the sample falls back to black, which shows on the
  // white ground.
  painter.setPen(anItem.Color == vlx::model::clNone ? QColor(Qt::black) : ToQColor(anItem.Color));
  painter.drawText(QRect(0, 0, 64, 30), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   app::StyleGallerySample());
  return QIcon(pixmap);
}

// Rows follow the order of anItems, and each keeps its template id under Qt::UserRole. Both the
// click handlers and SelectStyleTemplateWithId work from that id, and ShowDropDown relies on the
// equal row order of the two lists it fills.
void FillStyleList(QListWidget& aList, const QList<app::TVlxStyleGalleryItem>& anItems) {
  aList.clear();
  for (const app::TVlxStyleGalleryItem& item : anItems) {
    auto* entry = new QListWidgetItem(StyleSample(item), item.Caption, &aList);
    entry->setData(Qt::UserRole, item.Id);
    entry->setToolTip(item.Caption);
  }
}

// Call this only from inside a catch block: it rethrows the exception in flight to find its type,
// and a bare throw with no exception active ends the program.
void LogFailure(const char* aWhere) {
  try {
    throw;
  } catch (const std::exception& e) {
    qWarning("%s failed: %s", aWhere, qUtf8Printable(rtl::ExceptionMessage(e)));
  } catch (...) {
    qWarning("%s failed", aWhere);
  }
}

// A box with its label at its left in a grid of the ribbon's rows; the box's accessible name is the
// label's caption.
void AddRow(QGridLayout& aGrid, int aRow, int aColumn, const QString& aCaption, QWidget* aBox, int aSpan = 1) {
  auto* label = new QLabel(aCaption);
  label->setBuddy(aBox);
  aBox->setAccessibleName(aCaption);
  // A logical column takes two grid columns, the label and then the box, so column 1 uses grid
  // columns 2 and 3. A box with aSpan 2 covers 2 * 2 - 1 = 3 grid columns and so reaches the end
  // of the second pair.
  aGrid.addWidget(label, aRow, aColumn * 2);
  aGrid.addWidget(aBox, aRow, aColumn * 2 + 1, 1, aSpan * 2 - 1);
}

QGridLayout* NewRows(QWidget* aHolder) {
  auto* grid = new QGridLayout(aHolder);
  grid->setContentsMargins(4, 2, 4, 2);
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(2);
  return grid;
}

// The range starts below zero, so a negative entry does reach the valueChanged handlers; those of
// the padding and margin boxes test for it and fill the boxes again.
QSpinBox* NewSpin(const QString& aName, int aMax) {
  auto* spin = new QSpinBox;
  spin->setObjectName(aName);
  spin->setRange(-1000, aMax);
  // The value applies on Return, an arrow or leaving the box, not at each typed digit.
  spin->setKeyboardTracking(false);
  spin->setMinimumWidth(58);
  return spin;
}

}  // namespace

// --- table gallery ---

TVlxTableGallery::TVlxTableGallery(QWidget* aParent) : QWidget(aParent) {
  setObjectName(QStringLiteral("barGalTable"));
  setAccessibleName(QStringLiteral("Insert Table"));
  // Without tracking, Qt sends move events only while a button is held, and the highlight would
  // not follow a hovering pointer.
  setMouseTracking(true);
  setFixedSize(sizeHint());
}

QSize TVlxTableGallery::sizeHint() const {
  // The extra 20 pixels of height hold the caption above the grid, and ItemRect starts its first
  // row at 24 to match. If one changes, the other must too. A grid of 10 columns would be 10 * 18
  // + 9 = 189 pixels wide.
  return {app::kTableGalleryColumns * kCell + 9, app::kTableGalleryRows * kCell + 9 + 20};
}

// Items count from zero along each row, then down: the remainder by the column count gives the
// column and the quotient gives the row.
QRect TVlxTableGallery::ItemRect(int anItem) const {
  return {4 + (anItem % app::kTableGalleryColumns) * kCell, 24 + (anItem / app::kTableGalleryColumns) * kCell,
          kCell - 2, kCell - 2};
}

// Each cell's hit area grows by 1 pixel at the left and top and 2 at the right and bottom, which
// closes the gaps. The first cell spans x 4 to 19 and is hit from 3 to 21; its neighbour is hit
// from 21 on, and the lower index wins the shared pixel. Outside the grid the result is -1.
int TVlxTableGallery::ItemAt(const QPoint& aPos) const {
  for (int i = 0; i < app::kTableGalleryItems; ++i)
    if (ItemRect(i).adjusted(-1, -1, 2, 2).contains(aPos)) return i;
  return -1;
}

// Changes the highlighted item, with -1 for none, and asks for a repaint only when it differs, as
// this runs for every mouse move.
void TVlxTableGallery::SetHotItem(int anItem) {
  if (anItem == FHot) return;
  FHot = anItem;
  update();
}

void TVlxTableGallery::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().base());
  // With no hot item the caption is the general one, else it gives the size of the table that a
  // click would insert, columns first.
  const QString caption = FHot < 0 ? QStringLiteral("Insert Table")
                                   : QStringLiteral("%1 x %2 Table")
                                         .arg(app::TableGallerySize(FHot).Columns)
                                         .arg(app::TableGallerySize(FHot).Rows);
  painter.setPen(palette().text().color());
  painter.drawText(QRect(4, 0, width() - 8, 22), Qt::AlignLeft | Qt::AlignVCenter, caption);
  for (int i = 0; i < app::kTableGalleryItems; ++i) {
    const QRect r = ItemRect(i);
    const bool selected = IsItemSelected(i);
    painter.fillRect(r, selected ? QColor(255, 226, 148) : QColor(Qt::white));
    painter.setPen(selected ? QColor(227, 145, 20) : QColor(160, 160, 160));
    painter.drawRect(r);
  }
}

void TVlxTableGallery::mouseMoveEvent(QMouseEvent* aEvent) { SetHotItem(ItemAt(aEvent->position().toPoint())); }

// A pick counts on release of the left button over a cell; other buttons and points outside the
// grid are ignored. The highlight is set before the signal, so the painted size agrees with the
// item sent.
void TVlxTableGallery::mouseReleaseEvent(QMouseEvent* aEvent) {
  const int item = ItemAt(aEvent->position().toPoint());
  if (aEvent->button() != Qt::LeftButton || item < 0) return;
  SetHotItem(item);
  Q_EMIT Picked(item);
}

void TVlxTableGallery::leaveEvent(QEvent*) { SetHotItem(-1); }

// --- style gallery ---

TVlxStyleGallery::TVlxStyleGallery(QWidget* aParent) : QFrame(aParent) {
  setObjectName(QStringLiteral("barGroupGalleryStyles"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  FList = new QListWidget(this);
  FList->setAccessibleName(QStringLiteral("Styles"));
  FList->setViewMode(QListView::IconMode);
  FList->setFlow(QListView::LeftToRight);
  FList->setWrapping(false);
  FList->setMovement(QListView::Static);
  FList->setIconSize(QSize(64, 30));
  FList->setGridSize(QSize(76, 50));
  FList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Room for three grid cells of 76 pixels plus 6 to spare, 234 in all. The scroll bars are off,
  // so the remaining styles are reached through the drop-down.
  FList->setFixedSize(3 * 76 + 6, 66);
  FDropDown = new QToolButton(this);
  FDropDown->setAccessibleName(QStringLiteral("More Styles"));
  FDropDown->setToolTip(QStringLiteral("More Styles"));
  FDropDown->setArrowType(Qt::DownArrow);
  FDropDown->setFixedSize(16, 66);
  layout->addWidget(FList);
  layout->addWidget(FDropDown);
  // The gallery applies nothing itself: it passes on the template's id, and the host does the
  // work.
  connect(FList, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* anItem) { Q_EMIT Clicked(anItem->data(Qt::UserRole).toInt()); });
  connect(FDropDown, &QToolButton::clicked, this, [this] { ShowDropDown(); });
}

// Sync hands over a fresh list up to twice a second, so an equal one is dropped here; otherwise
// each pass would draw every sample again and lose the selection. The count test forces a refill
// if the widget's rows no longer match FItems.
void TVlxStyleGallery::SetItems(const QList<app::TVlxStyleGalleryItem>& anItems) {
  if (anItems == FItems && FList->count() == anItems.size()) return;
  FItems = anItems;
  QSignalBlocker blocker(FList);
  FillStyleList(*FList, FItems);
}

// Selects the entry with this id and deselects the others; an id that is not in the list leaves
// nothing selected. Signals are blocked because this reflects the caret's style and is not a
// user's choice.
void TVlxStyleGallery::SelectStyleTemplateWithId(int anId) {
  QSignalBlocker blocker(FList);
  for (int i = 0; i < FList->count(); ++i) {
    QListWidgetItem* item = FList->item(i);
    const bool selected = item->data(Qt::UserRole).toInt() == anId;
    if (item->isSelected() != selected) item->setSelected(selected);
    // NoUpdate moves the current item without touching the selection, which the line above has
    // already settled.
    if (selected) FList->setCurrentItem(item, QItemSelectionModel::NoUpdate);
  }
}

// Whole grid cells that fit the visible width: 230 pixels at 76 each give 3. The result is at
// least 1, even for a very narrow view or a grid without a width.
int TVlxStyleGallery::ShownColumns() const {
  const int grid = FList->gridSize().width();
  return grid > 0 ? std::max(1, FList->viewport()->width() / grid) : 1;
}

// Opens the full list in a modal menu below which this method waits. The menu lives on the stack
// and owns the list, so both are gone on return.
void TVlxStyleGallery::ShowDropDown() {
  QMenu menu(this);
  auto* list = new QListWidget(&menu);
  list->setAccessibleName(QStringLiteral("Styles"));
  list->setViewMode(QListView::IconMode);
  list->setMovement(QListView::Static);
  list->setIconSize(FList->iconSize());
  list->setGridSize(FList->gridSize());
  FillStyleList(*list, FItems);
  const int columns = app::StyleGalleryDropDownColumns(ShownColumns());
  // Rounds the division up: 7 items in 3 columns give (7 + 2) / 3 = 3 rows. An empty list still
  // gets one row, and the height stops at 6 rows, after which the list scrolls.
  const int rows = std::max<int>(1, (int(FItems.size()) + columns - 1) / columns);
  list->setFixedSize(columns * FList->gridSize().width() + 8, std::min(rows, 6) * FList->gridSize().height() + 8);
  // Row i is the same template in both lists, since both were filled from FItems, so the selection
  // is copied by index.
  for (int i = 0; i < list->count(); ++i)
    if (FList->item(i) && FList->item(i)->isSelected()) list->item(i)->setSelected(true);
  auto* holder = new QWidgetAction(&menu);
  holder->setDefaultWidget(list);
  menu.addAction(holder);
  // The id is read and the menu closed before the signal goes out, so the host can give the focus
  // back to the editor. Capturing the menu by reference works because exec has not returned while
  // the list can be clicked.
  connect(list, &QListWidget::itemClicked, &menu, [this, &menu](QListWidgetItem* anItem) {
    const int id = anItem->data(Qt::UserRole).toInt();
    menu.close();
    Q_EMIT Clicked(id);
  });
  // Points at the open drop-down's list only while exec runs; it must be null afterwards because
  // the list dies with the menu.
  FPopupList = list;
  menu.exec(mapToGlobal(QPoint(0, 0)));
  FPopupList = nullptr;
}

// --- styles dialog ---

TwinStyles::TwinStyles(vlx::model::TZVStyle& aStyle, app::IVlxEditorDialogs& aDialogs, QWidget* aParent)
    : TVlxDialogBase(QStringLiteral("winStyles"), QStringLiteral("Styles"),
                     QStringLiteral("Choose the styles the style gallery shows, and their font."), aParent),
      FStyle(aStyle),
      FDialogs(aDialogs),
      FEntries(app::TVlxStyleTemplatesEditor(aStyle).Entries()) {
  auto* layout = new QVBoxLayout(Body());
  auto* caption = new QLabel(QStringLiteral("Show in the style gallery:"), Body());
  layout->addWidget(caption);
  FList = new QListWidget(Body());
  FList->setObjectName(QStringLiteral("lbStyleTemplates"));
  FList->setAccessibleName(QStringLiteral("Show in the style gallery"));
  caption->setBuddy(FList);
  // Rows are added in the order of FEntries, and both the font button and Apply find an entry by
  // its row, so the list must not be sorted or filtered.
  for (const app::TVlxStyleTemplateEntry& entry : FEntries) {
    auto* item = new QListWidgetItem(entry.Caption, FList);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(entry.QuickAccess ? Qt::Checked : Qt::Unchecked);
  }
  layout->addWidget(FList, 1);
  FFont = new QPushButton(QStringLiteral("&Font..."), this);
  FFont->setEnabled(false);
  Footer()->insertWidget(0, FFont);
  // Connected before the first row is chosen below, so that this choice enables the button; an
  // empty list leaves it disabled.
  connect(FList, &QListWidget::currentRowChanged, this, [this](int aRow) { FFont->setEnabled(aRow >= 0); });
  connect(FFont, &QPushButton::clicked, this, [this] {
    const int row = FList->currentRow();
    if (row < 0 || row >= FEntries.size()) return;
    // The new font goes into the dialog's working copy only. The style sheet stays as it was until
    // Apply, and an empty result from the font dialog leaves the entry unchanged.
    if (std::optional<app::TVlxFontFormat> font = FDialogs.EditFont(FEntries[row].Font)) FEntries[row].Font = *font;
  });
  if (FList->count() > 0) FList->setCurrentRow(0);
  resize(420, 460);
}

// Writes the check marks and edited fonts to the style sheet and tells whether anything changed.
// The entries are read again as the base for comparison and matched by index, so the templates
// must keep their order while the dialog is open.
bool TwinStyles::Apply() {
  app::TVlxStyleTemplatesEditor editor(FStyle);
  const QList<app::TVlxStyleTemplateEntry> before = editor.Entries();
  bool changed = false;
  for (int i = 0; i < FEntries.size() && i < FList->count(); ++i) {
    // The compound assignment calls SetQuickAccess for every row, even after a change has been
    // noted; a short-circuiting || would skip the later rows.
    changed |= editor.SetQuickAccess(FEntries[i].Id, FList->item(i)->checkState() == Qt::Checked);
    if (i < before.size() && FEntries[i].Font != before[i].Font) {
      app::TVlxFontFormat font = FEntries[i].Font;
      // Valid is built anew as the set of fields that differ from the sheet. If only the size and
      // bold were edited, it ends as fSize | fBold, and the name and colours are not marked.
      font.Valid = 0;
      const app::TVlxFontFormat& was = before[i].Font;
      using F = app::TVlxFontFormat;
      if (font.Name != was.Name) font.Valid |= F::fName;
      if (font.SizeDouble != was.SizeDouble) font.Valid |= F::fSize;
      if (font.Bold != was.Bold) font.Valid |= F::fBold;
      if (font.Italic != was.Italic) font.Valid |= F::fItalic;
      if (font.Underline != was.Underline) font.Valid |= F::fUnderline;
      if (font.StrikeOut != was.StrikeOut) font.Valid |= F::fStrikeOut;
      if (font.Color != was.Color) font.Valid |= F::fColor;
      if (font.BackColor != was.BackColor) font.Valid |= F::fBackColor;
      changed |= editor.SetFont(FEntries[i].Id, font);
    }
  }
  return changed;
}

// --- the host ---

TVlxFormatControlsHost::TVlxFormatControlsHost(TVlxRibbon& aRibbon, TVlxFormatControlsSources aSources)
    : QObject(&aRibbon),
      FRibbon(aRibbon),
      FSources(std::move(aSources)),
      FControls(
          [this]() -> editing::TCustomZediVeruEdit* {
            // The editor is looked up at each call instead of being stored, so FControls follows a
            // change of editor and gets null when there is none.
            VUvazIrovEdit* widget = EditorWidget();
            return widget ? &widget->Editor() : nullptr;
          },
          [this]() -> editing::TVlxEditor* { return FSources.Helper ? FSources.Helper() : app::RunEditorHelper(); }) {
  setObjectName(QStringLiteral("FormatControls"));
  // A default is filled in here so that ApplyFontSize can call Beep without testing it.
  if (!FSources.Beep) FSources.Beep = [] { QApplication::beep(); };

  // Font name and size.
  if (TVlxRibbonGroup* font = aRibbon.FindGroup(QStringLiteral("barGroupFont"))) {
    auto* boxes = new QWidget;
    auto* layout = new QVBoxLayout(boxes);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(3);
    FFontName = new QFontComboBox(boxes);
    FFontName->setObjectName(QStringLiteral("barComboFontName"));
    FFontName->setAccessibleName(QStringLiteral("Font"));
    FFontName->setToolTip(QStringLiteral("Font"));
    FFontName->setInsertPolicy(QComboBox::NoInsert);
    FFontName->setMaximumWidth(140);
    FFontName->setCurrentText(QStringLiteral("Arial"));
    FFontSize = new QComboBox(boxes);
    FFontSize->setObjectName(QStringLiteral("barComboFontSize"));
    FFontSize->setAccessibleName(QStringLiteral("Font Size"));
    FFontSize->setToolTip(QStringLiteral("Font Size"));
    FFontSize->setEditable(true);
    FFontSize->setInsertPolicy(QComboBox::NoInsert);
    FFontSize->addItems(app::FontSizeBoxItems());
    FFontSize->setCurrentText(QStringLiteral("10"));
    FFontSize->setMaximumWidth(60);
    layout->addWidget(FFontName);
    layout->addWidget(FFontSize);
    font->AddWidget(boxes);
    // A pick from the list, or Return (which the box may report more than once): applied once,
    // when the event is done.
    auto later = [this](bool& aPending, void (TVlxFormatControlsHost::*anApply)()) {
      // Each box has its own pending flag, a member of the host, so the reference stays good after
      // the constructor ends. When Return fires both textActivated and returnPressed, the second
      // finds the flag set and queues nothing.
      return [this, &aPending, anApply] {
        if (aPending) return;
        aPending = true;
        // The host is the timer's context, so a call still queued when it is destroyed is dropped.
        // The flag is cleared before the apply, which lets a pick made during it queue a new one.
        QTimer::singleShot(0, this, [this, &aPending, anApply] {
          aPending = false;
          (this->*anApply)();
        });
      };
    };
    const auto name = later(FFontNamePending, &TVlxFormatControlsHost::ApplyFontName);
    const auto size = later(FFontSizePending, &TVlxFormatControlsHost::ApplyFontSize);
    connect(FFontName, &QComboBox::textActivated, this, name);
    connect(FFontName->lineEdit(), &QLineEdit::returnPressed, this, name);
    connect(FFontSize, &QComboBox::textActivated, this, size);
    connect(FFontSize->lineEdit(), &QLineEdit::returnPressed, this, size);
  }

  // The style gallery.
  if (TVlxRibbonGroup* styles = aRibbon.FindGroup(QStringLiteral("barGroupStyles"))) {
    FStyles = new TVlxStyleGallery;
    styles->AddWidget(FStyles);
    FStylesDialog = new QToolButton;
    FStylesDialog->setObjectName(QStringLiteral("barBtnStylesDialog"));
    FStylesDialog->setText(QStringLiteral("Manage Styles..."));
    FStylesDialog->setAccessibleName(FStylesDialog->text());
    FStylesDialog->setToolTip(FStylesDialog->text());
    FStylesDialog->setAutoRaise(true);
    styles->AddWidget(FStylesDialog);
    // The handlers here catch everything themselves, since an exception must not pass through Qt's
    // event loop.
    connect(FStylesDialog, &QToolButton::clicked, this, [this] {
      try {
        ShowStylesDialog();
      } catch (...) {
        LogFailure("The styles dialog");
      }
    });
    connect(FStyles, &TVlxStyleGallery::Clicked, this, [this](int anId) {
      try {
        FControls.ApplyStyleTemplate(anId);
      } catch (...) {
        LogFailure("The style gallery");
      }
      // Runs after a failure too, so typing continues in the document and not in the gallery.
      FocusEditor();
    });
  }

  // The table gallery, a drop-down of its own beside the table dialog.
  if (TVlxRibbonGroup* items = aRibbon.FindGroup(QStringLiteral("barGroupInsertItems"))) {
    FTableButton = new QToolButton;
    FTableButton->setObjectName(QStringLiteral("barBtnTableGallery"));
    FTableButton->setText(QStringLiteral("Table"));
    FTableButton->setAccessibleName(QStringLiteral("Table"));
    FTableButton->setToolTip(QStringLiteral("Table"));
    FTableButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    FTableButton->setPopupMode(QToolButton::InstantPopup);
    // Borrows the picture from the group's existing button for the insert table action. Without
    // that action or its button, the gallery's button shows its text only.
    if (app::TVlxAction* insert = aRibbon.Actions().Find(QStringLiteral("zvActionInsertTable")))
      for (TVlxActionButton* button : items->Buttons())
        if (&button->Action() == insert) FTableButton->setIcon(button->icon());
    FTableButton->setIconSize(QSize(32, 32));
    FTableMenu = new QMenu(FTableButton);
    FTable = new TVlxTableGallery(FTableMenu);
    auto* holder = new QWidgetAction(FTableMenu);
    holder->setDefaultWidget(FTable);
    FTableMenu->addAction(holder);
    FTableButton->setMenu(FTableMenu);
    items->AddWidget(FTableButton);
    // Clears the cell left highlighted by the last use, so the menu opens with the general
    // caption.
    connect(FTableMenu, &QMenu::aboutToShow, FTable, [this] { FTable->SetHotItem(-1); });
    connect(FTable, &TVlxTableGallery::Picked, this, [this](int anItem) {
      // The menu closes before the table goes in, so that it no longer holds the keyboard when
      // FocusEditor runs.
      FTableMenu->close();
      try {
        FControls.InsertTableOfItem(anItem);
      } catch (...) {
        LogFailure("The table gallery");
      }
      FocusEditor();
    });
  }

  // The picture boxes.
  if (!aRibbon.Actions().Find(ConstrainProportionsActionName())) {
    // Added only when the name is not yet registered. It starts checked but disabled, and Sync
    // enables it while the caret is on a picture.
    app::TVlxAction& constrain =
        aRibbon.Actions().Add(ConstrainProportionsActionName(), QStringLiteral("Constrain Proportions"));
    constrain.SetImageIndex(app::ActionImageIndex(constrain.Name()));
    constrain.SetChecked(true);
    constrain.SetEnabled(false);
    // The action flips its own check mark and touches no picture; ConstrainProportions reads the
    // mark at the next size edit.
    constrain.SetHandler([&constrain] { constrain.SetChecked(!constrain.Checked()); });
  }
  if (TVlxRibbonGroup* size = aRibbon.FindGroup(QStringLiteral("barGroupPictureAdjust"))) {
    auto* boxes = new QWidget;
    QGridLayout* grid = NewRows(boxes);
    FWidth = NewSpin(QStringLiteral("barEdPictureWidth"), 10000);
    FHeight = NewSpin(QStringLiteral("barEdPictureHeight"), 10000);
    AddRow(*grid, 0, 0, QStringLiteral("Width"), FWidth);
    AddRow(*grid, 1, 0, QStringLiteral("Height"), FHeight);
    // The empty third row takes the spare height, which keeps the two boxes together at the top.
    grid->setRowStretch(2, 1);
    size->AddWidget(boxes);
    // The button is made from the action's name, so this must come after the action has been
    // registered above.
    aRibbon.AddButton(QStringLiteral("barGroupPictureAdjust"), ConstrainProportionsActionName(), false);
    // The toggle beside the boxes shows its picture only (its caption in the tooltip).
    for (TVlxActionButton* button : size->Buttons())
      if (button->Action().Name() == ConstrainProportionsActionName() && !button->icon().isNull())
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
  }
  if (TVlxRibbonGroup* properties = aRibbon.FindGroup(QStringLiteral("barGroupPictureStyles"))) {
    auto* boxes = new QWidget;
    QGridLayout* grid = NewRows(boxes);
    FAltText = new QLineEdit;
    FAltText->setObjectName(QStringLiteral("barEdAltText"));
    FPadding = NewSpin(QStringLiteral("barEdPicturePadding"), 1000);
    FMarginsLeftRight = NewSpin(QStringLiteral("barEdPictureMarginsLeftRight"), 1000);
    FMarginsTopBottom = NewSpin(QStringLiteral("barEdPictureMarginsTopBottom"), 1000);
    AddRow(*grid, 0, 0, QStringLiteral("Alternative text"), FAltText, 2);
    AddRow(*grid, 1, 0, QStringLiteral("Padding"), FPadding);
    AddRow(*grid, 1, 1, QStringLiteral("Left/right margins"), FMarginsLeftRight);
    AddRow(*grid, 2, 1, QStringLiteral("Top/bottom margins"), FMarginsTopBottom);
    properties->AddWidget(boxes);
  }
  // Wraps an edit handler for the picture boxes. It ignores the change signals that FillPicture
  // causes by setting the boxes, which would otherwise be written back to the document as edits,
  // and it logs what a handler throws.
  auto edit = [this](auto anApply) {
    return [this, anApply](auto aValue) {
      if (FUpdatingPictureTools) return;
      try {
        anApply(aValue);
      } catch (...) {
        LogFailure("The picture tools");
      }
    };
  };
  // The width and height boxes are created together, so testing one covers both; the same holds
  // for the padding box and its three companions below.
  if (FWidth) {
    connect(FWidth, &QSpinBox::valueChanged, this, edit([this](int aValue) {
              // With proportions constrained, one edit can change both dimensions, so the size is
              // read back from the picture and both boxes are filled from it.
              FControls.SetPictureWidth(aValue, ConstrainProportions());
              RefillPictureSize();
            }));
    connect(FHeight, &QSpinBox::valueChanged, this, edit([this](int aValue) {
              FControls.SetPictureHeight(aValue, ConstrainProportions());
              RefillPictureSize();
            }));
  }
  if (FPadding) {
    connect(FPadding, &QSpinBox::valueChanged, this, edit([this](int aValue) {
              FControls.SetPicturePadding(aValue);
              // After a negative entry the boxes are filled again from ShownPicture, so they show
              // its values in place of what was typed.
              if (aValue < 0) FillPicture(FControls.ShownPicture(), false);
            }));
    connect(FMarginsLeftRight, &QSpinBox::valueChanged, this, edit([this](int aValue) {
              FControls.SetPictureMarginLeftRight(aValue);
              if (aValue < 0) FillPicture(FControls.ShownPicture(), false);
            }));
    connect(FMarginsTopBottom, &QSpinBox::valueChanged, this, edit([this](int aValue) {
              FControls.SetPictureMarginTopBottom(aValue);
              if (aValue < 0) FillPicture(FControls.ShownPicture(), false);
            }));
    connect(FAltText, &QLineEdit::textChanged, this,
            edit([this](const QString& aText) { FControls.SetPictureAltText(aText); }));
  }

  // The filter sits on the application, so it sees the events of every widget in the main thread;
  // eventFilter must therefore sort out the editors' own quickly.
  qApp->installEventFilter(this);
  if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
      try {
        Sync();
      } catch (...) {
        LogFailure("The formatting controls");
      }
    });
}

// Nothing needs undoing by hand: QObject's destructor drops the event filter and the connections
// made with the host as context.
TVlxFormatControlsHost::~TVlxFormatControlsHost() = default;

// The source given by the window comes first, and WindowLastEditor is the fallback only when none
// was set. A source that returns null is taken at its word, so callers must test the result.
VUvazIrovEdit* TVlxFormatControlsHost::EditorWidget() const {
  return FSources.Editor ? FSources.Editor() : WindowLastEditor();
}

// Takes the sheet from the Styles source or, failing that, from the current editor. Without a
// sheet or a helper editor no dialog opens.
void TVlxFormatControlsHost::ShowStylesDialog() {
  vlx::model::TZVStyle* style = FSources.Styles ? FSources.Styles() : nullptr;
  VUvazIrovEdit* widget = EditorWidget();
  if (!style && widget) style = widget->Editor().Style();
  editing::TVlxEditor* helper = FControls.Helper();
  if (!style || !helper) return;
  TVlxEditorActionDialogs dialogs(FRibbon.window());
  app::RunStylesDialog(
      *helper, *style,
      [&](editing::TCustomZediVeruEdit& anEditor) {
        TwinStyles dialog(*anEditor.Style(), dialogs, FRibbon.window());
        // A RunStylesDialog source replaces both showing the dialog and applying it; only the
        // default path calls Apply here, and only when the dialog was accepted.
        if (FSources.RunStylesDialog) FSources.RunStylesDialog(dialog);
        else if (dialog.exec() == QDialog::Accepted) dialog.Apply();
      },
      [] { app::NotifyRunStyleTemplatesChange(); });
  // An edited font changes neither the sheet's pointer nor its template count, so Sync could go on
  // showing the old samples for up to half a second. Invalidating the timer makes the next line
  // read them at once.
  FGalleryRead.invalidate();
  Sync();
}

void TVlxFormatControlsHost::FocusEditor() {
  if (VUvazIrovEdit* editor = EditorWidget()) editor->setFocus(Qt::OtherFocusReason);
}

// A Runner, when set, takes over the whole execution; the logging below covers only the direct
// call.
void TVlxFormatControlsHost::RunAction(app::TVlxAction& anAction) {
  if (FSources.Runner) {
    FSources.Runner(anAction);
    return;
  }
  try {
    anAction.Execute();
  } catch (...) {
    LogFailure(qUtf8Printable(anAction.Name()));
  }
}

void TVlxFormatControlsHost::ApplyFontName() {
  // Leaves when Sync is writing to the box, or when there is no editor to receive the font.
  if (FUpdatingFontCombo || !FControls.Editor()) return;
  try {
    FControls.ApplyFontName(FFontName->currentText());
  } catch (...) {
    LogFailure("The font name box");
  }
  FocusEditor();
}

void TVlxFormatControlsHost::ApplyFontSize() {
  if (FUpdatingFontCombo || !FControls.Editor()) return;
  try {
    if (FControls.ApplyFontSize(FFontSize->currentText()) == app::TVlxFormatControls::TSizeResult::Beep) {
      // A refused size returns before FocusEditor, so the user stays in the box and can correct
      // the text. Success and a logged failure both go back to the editor.
      FSources.Beep();
      return;
    }
  } catch (...) {
    LogFailure("The font size box");
  }
  FocusEditor();
}

// A missing action counts as unconstrained.
bool TVlxFormatControlsHost::ConstrainProportions() const {
  app::TVlxAction* action = FRibbon.Actions().Find(ConstrainProportionsActionName());
  return action && action->Checked();
}

// Copies a picture's values into the boxes, the two sizes alone when aSizeOnly is set. It needs
// both picture groups, so with either one missing it does nothing.
void TVlxFormatControlsHost::FillPicture(const app::TVlxPictureInfo& anInfo, bool aSizeOnly) {
  if (!FWidth || !FPadding) return;
  // The former value is restored at the end instead of false, so a call made while the flag is
  // already set does not lift the guard early.
  const bool was = FUpdatingPictureTools;
  FUpdatingPictureTools = true;
  FWidth->setValue(anInfo.Width);
  FHeight->setValue(anInfo.Height);
  if (!aSizeOnly) {
    // setText moves the cursor to the end and clears the undo history, so it is skipped while the
    // text is already right, as it is when the user has just typed it.
    if (FAltText->text() != anInfo.AltText) FAltText->setText(anInfo.AltText);
    FPadding->setValue(anInfo.Padding);
    FMarginsLeftRight->setValue(anInfo.MarginLeftRight);
    FMarginsTopBottom->setValue(anInfo.MarginTopBottom);
  }
  FUpdatingPictureTools = was;
}

// Reads the picture under the caret again and refills the sizes; with the caret elsewhere the
// boxes stay as they are.
void TVlxFormatControlsHost::RefillPictureSize() {
  if (const std::optional<app::TVlxPictureInfo> info = FControls.PictureAtCaret()) FillPicture(*info, true);
}

void TVlxFormatControlsHost::Sync() {
  // Changing controls can run event loops or signals that lead back here; a nested call returns at
  // once and leaves the work to the outer one.
  if (FSyncing) return;
  FSyncing = true;
  // The destructor clears the flag on every way out, exceptions included. A flag left set would
  // stop all later passes.
  struct TDone {
    bool& Flag;
    ~TDone() { Flag = false; }
  } done{FSyncing};
  VUvazIrovEdit* widget = EditorWidget();
  // The controls that change the document work while an editor takes changes.
  const bool editable = widget && widget->Editor().CanChange();
  // A control is null when the ribbon lacks its group. The state is set only when it differs,
  // since this runs at each idle moment.
  for (QWidget* control : std::initializer_list<QWidget*>{FFontName, FFontSize, FStyles, FTableButton})
    if (control && control->isEnabled() != editable) control->setEnabled(editable);
  // The font boxes show the caret's font, unless the user is typing in one.
  if (FFontName && widget) {
    // Without a font at the caret both boxes keep what they show.
    if (const std::optional<app::TVlxFontFormat> font = FControls.CaretFont()) {
      // While this is set, ApplyFontName and ApplyFontSize return at once, so a value shown here
      // is not applied to the text.
      FUpdatingFontCombo = true;
      if (!FFontName->hasFocus() && FFontName->currentText() != font->Name) FFontName->setCurrentText(font->Name);
      const QString size = app::FontSizeText(font->SizeDouble);
      if (!FFontSize->hasFocus() && FFontSize->currentText() != size) FFontSize->setCurrentText(size);
      FUpdatingFontCombo = false;
    }
  }
  if (FStyles) {
    vlx::model::TZVStyle* styles = FSources.Styles ? FSources.Styles() : nullptr;
    if (!styles && widget) styles = widget->Editor().Style();
    // The items are read again for another sheet or another count of templates, else at most
    // twice a second.
    const int count = styles ? styles->StyleTemplates().Count() : -1;
    // An invalid timer means the items were not read yet or ShowStylesDialog asked for a new
    // reading. A template changed in place, with the same sheet and count, shows up once 500 ms
    // have passed since the last reading and a pass runs.
    if (styles != FGallerySheet || count != FGalleryCount || !FGalleryRead.isValid() || FGalleryRead.elapsed() >= 500) {
      FGallerySheet = styles;
      FGalleryCount = count;
      FGalleryRead.start();
      FStyles->SetItems(app::StyleGalleryItems(styles));
    }
    // Outside the time limit above, so the selected style follows the caret at each pass.
    FStyles->SelectStyleTemplateWithId(FControls.CurrentStyleTemplateId());
  }
  // The picture tools while the caret is on a picture.
  const bool inPicture = widget && FControls.PictureAtCaret().has_value();
  // The tab and the toggle change only when the caret enters or leaves a picture, not at each
  // pass.
  if (inPicture != FInPicture) {
    FInPicture = inPicture;
    FRibbon.SetContextVisible(QStringLiteral("Picture Tools"), inPicture);
    if (app::TVlxAction* constrain = FRibbon.Actions().Find(ConstrainProportionsActionName()))
      constrain->SetEnabled(inPicture);
  }
  app::TVlxPictureInfo info;
  // The order of the tests matters: the values are taken only when the caret is on a picture, and
  // the boxes are filled only if TakePictureToShow has something to show.
  if (inPicture && FControls.TakePictureToShow(info)) FillPicture(info, false);
}

// Builds the menu for a point in viewport coordinates: spelling entries first if a misspelled word
// lies there, then the visible actions. The menu is a child of the editor, but the caller is
// expected to delete it after use, as eventFilter does.
QMenu* TVlxFormatControlsHost::BuildEditorContextMenu(VUvazIrovEdit& aEditor, const QPoint& aViewport) {
  auto* menu = new QMenu(&aEditor);
  menu->setObjectName(QStringLiteral("ZVPopupMenu"));
  // The entries capture this guarded pointer and not the reference, so they can tell when the
  // editor has been destroyed before they run.
  QPointer<VUvazIrovEdit> editor(&aEditor);
  // The misspelled word at the point.
  vlx::model::TCustomZVData* data = nullptr;
  int itemNo = -1, offset = 0;
  QString word;
  VUvazIrov::TSpellingMark at;
  if (aEditor.PositionAtClient(aViewport, data, itemNo, offset)) {
    for (const VUvazIrov::TSpellingMark& mark : aEditor.LiveSpellingMarks()) {
      // A mark without a document of its own belongs to the editor's top document.
      vlx::model::TCustomZVData* markData = mark.Data ? mark.Data : &aEditor.Editor().RVData();
      // The offset may lie anywhere from the word's start to just past its end: a mark with From 3
      // and Length 4 matches offsets 3 to 7.
      if (markData == data && mark.ItemNo == itemNo && offset >= mark.From && offset <= mark.From + mark.Length) {
        at = mark;
        // From counts from 1 and mid from 0, hence the minus one: From 3 and Length 4 take the
        // characters at indexes 2 to 5.
        word = data->GetItemTextW(itemNo).mid(mark.From - 1, mark.Length);
        break;
      }
    }
  }
  import::TVlxSpellChecker* checker = FSources.SpellChecker ? FSources.SpellChecker() : nullptr;
  // The spelling block needs both a marked word and a checker; otherwise the menu starts with the
  // actions.
  if (!word.isEmpty() && checker) {
    const QStringList suggestions = app::ContextMenuSuggestions(checker->Suggestions(word));
    for (const QString& suggestion : suggestions)
      menu->addAction(suggestion, menu, [editor, at, data, suggestion] {
        if (!editor) return;
        editing::TCustomZediVeruEdit& e = editor->Editor();
        // The word of the top document or of the edited cell only.
        if (data != &e.InnermostDocument()) return;
        // Selects the misspelled word, so that the typed suggestion takes its place. From 3 with
        // Length 4 selects offsets 3 to 7.
        e.SetSelection(at.ItemNo, at.From, at.ItemNo, at.From + at.Length);
        editor->TypeText(suggestion);
      });
    // A disabled entry tells the user that the word was checked but no suggestion was found.
    if (suggestions.isEmpty()) menu->addAction(QStringLiteral("(No Spelling Suggestions)"))->setEnabled(false);
    menu->addSeparator();
    menu->addAction(QStringLiteral("Add to Dictionary"), menu, [editor, checker, word] {
      // The checker learns the word before the editor validates it, and the repaint comes last so
      // that the viewport shows the new marks. The word is stored even if the editor is gone.
      checker->AddWord(word);
      if (editor) {
        editor->Editor().LiveSpelling().Validate(word);
        editor->viewport()->update();
      }
    });
    menu->addAction(QStringLiteral("Ignore All"), menu, [editor, checker, word] {
      // Same order as for the dictionary entry, but the word is passed to the checker's Ignore and
      // not to AddWord.
      checker->Ignore(word);
      if (editor) {
        editor->Editor().LiveSpelling().Validate(word);
        editor->viewport()->update();
      }
    });
    menu->addSeparator();
  }
  // The editor's dialogs, then the window's entries.
  QStringList names = {QStringLiteral("zvActionFontEx"), QStringLiteral("zvActionParagraph"),
                       QStringLiteral("zvActionParaList"), QStringLiteral("zvActionInsertHyperlink")};
  names << app::EditorContextMenuActions();
  bool separatorDue = false;
  for (const QString& name : names) {
    if (name.isEmpty()) {
      // An empty name asks for a separator, which is held back until the next visible action. So
      // hidden or unknown actions cannot leave a separator at the top or the end of this part, or
      // two in a row.
      separatorDue = !menu->isEmpty();
      continue;
    }
    app::TVlxAction* action = FRibbon.Actions().Find(name);
    if (!action) continue;
    try {
      // Runs the action's rule now, since the visibility, caption and enabled state are read just
      // below. If the rule throws, the entry uses the state the action already had.
      action->Update();
    } catch (...) {
      LogFailure(qUtf8Printable(name));
    }
    if (!action->Visible()) continue;
    if (separatorDue) menu->addSeparator();
    separatorDue = false;
    QAction* item = menu->addAction(QString(action->Caption()).replace(QStringLiteral("&&"), QStringLiteral("&")), menu,
                                    [this, action] { RunAction(*action); });
    item->setObjectName(name);
    item->setEnabled(action->Enabled());
  }
  return menu;
}

// Handles context menu requests for the editors and returns false for everything else, which lets
// Qt deliver the event as usual.
bool TVlxFormatControlsHost::eventFilter(QObject* aWatched, QEvent* aEvent) {
  if (aEvent->type() != QEvent::ContextMenu) return false;
  auto* widget = qobject_cast<QWidget*>(aWatched);
  VUvazIrovEdit* editor = nullptr;
  // Climbs from the watched widget to the nearest editor, the widget itself included. An object
  // that is not a widget gives null, and the loop does not start.
  for (QWidget* w = widget; w && !editor; w = w->parentWidget()) editor = qobject_cast<VUvazIrovEdit*>(w);
  // Only the editor itself or its viewport; its own fields keep their menus.
  if (!editor || (widget != editor && widget != editor->viewport())) return false;
  auto* event = static_cast<QContextMenuEvent*>(aEvent);
  // The event's position is relative to the watched widget, which may be the editor or its
  // viewport, while the menu and the caret need viewport coordinates.
  const QPoint viewport = editor->viewport()->mapFrom(widget, event->pos());
  editor->setFocus(Qt::MouseFocusReason);
  // An existing selection is kept so that the menu's commands can act on it; without one the caret
  // goes to the clicked point first.
  if (!editor->Editor().SelectionExists()) editor->MoveCaretTo(viewport);
  // Owns the menu through the modal exec and deletes it on leaving, so menus do not pile up as
  // children of the editor.
  std::unique_ptr<QMenu> menu(BuildEditorContextMenu(*editor, viewport));
  menu->exec(event->globalPos());
  // True ends the event here, so the editor's default menu does not follow.
  return true;
}

// The host becomes a child of the ribbon, which deletes it; the caller gets a pointer to use while
// the ribbon exists, not an object to free.
TVlxFormatControlsHost* AttachFormatControls(TVlxRibbon& aRibbon, TVlxFormatControlsSources aSources) {
  return new TVlxFormatControlsHost(aRibbon, std::move(aSources));
}

}  // namespace vlx::ui
