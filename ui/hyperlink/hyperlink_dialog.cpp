/*
 * Builds a modal form that keeps no link data of its own: user input goes through Guarded to
 * FController, and Refresh copies the controller's fields back into the controls. Process drives
 * one use: Setup, the modal loop, Closed, then the results if the dialog was accepted. Showing and
 * hiding the window call the controller's Shown and Hidden in between. FRefreshing separates the
 * two directions, so that values written by Refresh are not taken for input. The topic tree shows
 * the controller's tree through a proxy, so indexes are mapped at that border. One static object
 * at the end ties the dialog to the window's action and creates a fresh dialog for each request.
 */
#include "ui/hyperlink/hyperlink_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/actions/action.h"
#include "app/actions/action_images.h"
#include "app/trees/tree_models.h"
#include "ui/editor/editor_dialogs.h"
#include "ui/icons/icon_lists.h"
#include "ui/kit/failure_handler.h"

namespace vlx::ui {

namespace {

// The node pictures of the topic tree from the window's topic icons.
class TTopicPictures : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;
  // Only the decoration role is changed: the number the source gives under vtrImage becomes an
  // icon of the topic list. The icon set is asked for at each call, so one that is set later is
  // picked up at the next paint. Without a set or a valid number the node gets an empty variant
  // and is drawn without a picture.
  QVariant data(const QModelIndex& anIndex, int aRole) const override {
    if (aRole == Qt::DecorationRole) {
      const TVlxIcons* icons = WindowIcons();
      const QVariant image = QIdentityProxyModel::data(anIndex, app::vtrImage);
      return icons && image.isValid() ? QVariant(icons->List(TVlxIconListKind::TopicIcons).Icon(image.toInt())) : QVariant();
    }
    return QIdentityProxyModel::data(anIndex, aRole);
  }
};

// One above Qt::UserRole, because the gallery items keep their name under Qt::UserRole itself.
constexpr int kDescriptionRole = Qt::UserRole + 1;

// A gallery item: its picture, the caption in bold and the description below it.
class TGalleryDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // The style draws the item's background and selection, then the picture, caption and description
  // are painted over it by hand. The offsets here have to agree with those in sizeHint, or the
  // description is cut off.
  void paint(QPainter* aPainter, const QStyleOptionViewItem& anOption, const QModelIndex& anIndex) const override {
    QStyleOptionViewItem option = anOption;
    initStyleOption(&option, anIndex);
    const QString caption = option.text;
    // The caption is kept above before the option is emptied; with text and icon left in, the
    // style would draw them a second time under the hand-made ones.
    option.text.clear();
    option.icon = QIcon();
    QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &option, aPainter, option.widget);
    const QRect inner = option.rect.adjusted(4, 4, -4, -4);
    const QIcon icon = anIndex.data(Qt::DecorationRole).value<QIcon>();
    const bool selected = option.state & QStyle::State_Selected;
    icon.paint(aPainter, QRect(inner.left(), inner.top(), 24, 24), Qt::AlignCenter,
               option.state & QStyle::State_Enabled ? QIcon::Normal : QIcon::Disabled);
    // The text starts 32 pixels in: 24 for the picture and 8 as a gap.
    const QRect text = inner.adjusted(32, 0, 0, 0);
    // The view uses one painter for its items, so the pen and font set here must not leak into the
    // next one.
    aPainter->save();
    aPainter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    QFont bold = option.font;
    bold.setBold(true);
    aPainter->setFont(bold);
    // The bold font's own height places the caption; the description starts one pixel below it and
    // wraps in what is left of the item.
    const int line = QFontMetrics(bold).height();
    aPainter->drawText(QRect(text.left(), text.top(), text.width(), line), Qt::AlignLeft | Qt::AlignVCenter, caption);
    aPainter->setFont(option.font);
    aPainter->drawText(text.adjusted(0, line + 1, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                       anIndex.data(kDescriptionRole).toString());
    aPainter->restore();
  }
  // The height depends on the wrapped description, so the width is settled first. In the gallery
  // of 210 pixels the width is 202, and the text wraps at 202 - 44 = 158: the two margins of 4,
  // the picture column of 32 and 4 to spare. A line height of 16 and a description of two lines,
  // 32 high, give 8 + 16 + 1 + 32 + 4 = 61.
  QSize sizeHint(const QStyleOptionViewItem& anOption, const QModelIndex& anIndex) const override {
    const int width = anOption.widget ? anOption.widget->width() - 8 : 200;
    const QFontMetrics metrics(anOption.font);
    // At least 40 pixels remain for the text, so a very narrow list still gives a usable wrapping
    // width. The 1000 is just a roomy height for the measurement.
    const QRect description = metrics.boundingRect(QRect(0, 0, std::max(width - 44, 40), 1000), Qt::TextWordWrap,
                                                   anIndex.data(kDescriptionRole).toString());
    return QSize(width, 8 + metrics.height() + 1 + description.height() + 4);
  }
};

// The label belongs to aParent. The font is copied from the label and changed in its weight alone,
// so family and size still follow the application.
QLabel* Heading(const QString& aText, QWidget* aParent) {
  auto* label = new QLabel(aText, aParent);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  return label;
}

// Returns the pointer it was given with its own type, so a control can be created, named and
// stored in its field in one expression.
template <class T>
T* Named(T* aWidget, const char* aName, const QString& anAccessibleName) {
  aWidget->setObjectName(QString::fromLatin1(aName));
  aWidget->setAccessibleName(anAccessibleName);
  return aWidget;
}

// QLineEdit::setText moves the cursor to the end and drops the selection and undo history even for
// equal text. A keystroke can come back here through the controller and Refresh, so without the
// comparison typing in the middle of a text would throw the cursor to the end.
void SetText(QLineEdit* anEdit, const QString& aText) {
  if (anEdit->text() != aText) anEdit->setText(aText);
}

}  // namespace

// ---- the topic tree ----

TVlxHyperlinkTopicView::TVlxHyperlinkTopicView(app::TVlxHyperlinkTopicTree& aTree, QWidget* aParent)
    : QTreeView(aParent), FTree(aTree) {
  // The view's indexes belong to this proxy and those of FTree to the source model. Each passage
  // between the two needs mapToSource or mapFromSource; a plain pass-through would hand a model a
  // foreign index.
  auto* pictures = new TTopicPictures(this);
  pictures->setSourceModel(&FTree);
  setModel(pictures);
  setHeaderHidden(true);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setDragDropMode(QAbstractItemView::NoDragDrop);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSortingEnabled(false);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  // The view follows the copy's expansion, and the copy the branches the user opens.
  FTree.OnExpansionChanged = [this, pictures](const QModelIndex& anIndex, bool isExpanded) {
    // QTreeView emits expanded and collapsed only when the state really changes. The echo through
    // the two handlers below therefore ends here: a branch that is already open is opened again
    // without a signal.
    setExpanded(pictures->mapFromSource(anIndex), isExpanded);
  };
  connect(this, &QTreeView::expanded, this, [this, pictures](const QModelIndex& anIndex) {
    FTree.SetExpanded(pictures->mapToSource(anIndex), true);
  });
  connect(this, &QTreeView::collapsed, this, [this, pictures](const QModelIndex& anIndex) {
    FTree.SetExpanded(pictures->mapToSource(anIndex), false);
  });
}

// Letters typed in quick succession are joined into one search text. With "t" and then "o" inside
// the platform's input interval the second search is for "to"; after a longer pause it is for "o"
// alone.
void TVlxHyperlinkTopicView::keyboardSearch(const QString& aSearch) {
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  if (now - FSearchAt > QApplication::keyboardInputInterval()) FSearch.clear();
  FSearchAt = now;
  // A new search starts after the current node; a longer text goes on from it.
  const bool skip = FSearch.isEmpty();
  FSearch += aSearch;
  auto* pictures = static_cast<QIdentityProxyModel*>(model());
  // The search runs on the source model, so the current index is mapped first. The skip flag lets
  // a letter repeated after the pause move on to another node instead of finding the current one
  // again.
  const QModelIndex found = FTree.FindCaption(FSearch, pictures->mapToSource(currentIndex()), skip);
  // Without a match the current node stays, but the text is kept: a further letter within the
  // interval extends the text that failed.
  if (!found.isValid()) return;
  // The ancestors are opened through FTree and not through the view, so that the copy records the
  // state; the callback set in the constructor passes it on to the view.
  for (QModelIndex p = found.parent(); p.isValid(); p = p.parent()) FTree.SetExpanded(p, true);
  const QModelIndex shown = pictures->mapFromSource(found);
  // Changing the current index also tells the dialog's currentChanged handler, which is how a
  // found topic reaches the controller.
  setCurrentIndex(shown);
  scrollTo(shown);
}

// The tree model is offered the typed text first and the base class gets what it leaves. The order
// matters: QTreeView would otherwise use the key itself, for its own key bindings or for
// keyboardSearch. Keys with Ctrl, and those typed during editing, go straight to the base class.
void TVlxHyperlinkTopicView::keyPressEvent(QKeyEvent* anEvent) {
  if (!(anEvent->modifiers() & Qt::ControlModifier) && state() != EditingState) {
    auto* pictures = static_cast<QIdentityProxyModel*>(model());
    if (FTree.HandleKey(anEvent->text(), pictures->mapToSource(currentIndex()))) {
      anEvent->accept();
      return;
    }
  }
  QTreeView::keyPressEvent(anEvent);
}

// The stretching has to be off while the content is measured, since a stretched last section takes
// the viewport's width whatever it holds. Content 180 wide in a viewport of 300 turns stretching
// back on and fills it; content 420 wide keeps its width and can be scrolled sideways.
void TVlxHyperlinkTopicView::FitCaptionColumn() {
  header()->setStretchLastSection(false);
  resizeColumnToContents(0);
  if (columnWidth(0) < viewport()->width()) header()->setStretchLastSection(true);
}

// A new width can turn the one case of FitCaptionColumn into the other, so the column is fitted
// again once the base class has done its part.
void TVlxHyperlinkTopicView::resizeEvent(QResizeEvent* anEvent) {
  QTreeView::resizeEvent(anEvent);
  FitCaptionColumn();
}

// ---- the dialog ----

TwinHyperlink::TwinHyperlink(data::TVlxDataSession& aSession, model::TZVStyle* aStyleTemplates,
                             const QAbstractItemModel* aContents, app::TVlxHyperlinkEditor::THost aHost,
                             QWidget* aParent)
    : TVlxDialogBase(QStringLiteral("winHyperlink"), QStringLiteral("Insert / Edit hyperlink settings"),
                     QStringLiteral("Specify the kind of hyperlinks and its associated properties."), aParent),
      FController(aSession, aStyleTemplates, aContents, std::move(aHost)) {
  SetHeaderImage(app::aiHyperlink);
  auto* grid = new QGridLayout(Body());

  // The gallery of the four kinds.
  auto* galleryBox = new QVBoxLayout;
  galleryBox->addWidget(Heading(QStringLiteral("Link to..."), Body()));
  FGallery = Named(new QListWidget(Body()), "galLinkTo", QStringLiteral("Link to..."));
  struct TItem {
    const char* Name;
    const char* Caption;
    const char* Description;
    int Icon;
  };
  // The order is part of the contract: the row is cast to TVlxHyperlinkPage when an item is chosen
  // and is also the index in FPages, so the enum, this table and the addWidget calls below must
  // agree. The numbers index the topic icons, for example 28 for "go-next" and 39 for "globe".
  static const TItem items[] = {
      {"galItemLinkSpecificTopic", "Specific Topic", "Link to a specific topic in the current help file", 8},
      {"galItemLinkNavigation", "Navigation", "Navigate to a topic relative to the current one", 28},
      {"galItemLinkInternetEmail", "Internet / E-Mail", "Create an hyperlink to an online resource", 39},
      {"galItemLinkFile", "File", "Link to a specific file available on the system", 38},
  };
  const TVlxIcons* icons = WindowIcons();
  for (const TItem& item : items) {
    // Passing FGallery as the parent appends the item and hands it to the list, which deletes it.
    auto* entry = new QListWidgetItem(QString::fromLatin1(item.Caption), FGallery);
    entry->setData(kDescriptionRole, QString::fromLatin1(item.Description));
    entry->setData(Qt::AccessibleTextRole, QString::fromLatin1(item.Caption));
    entry->setData(Qt::AccessibleDescriptionRole, QString::fromLatin1(item.Description));
    entry->setData(Qt::UserRole, QString::fromLatin1(item.Name));
    entry->setToolTip(QString::fromLatin1(item.Description));
    // Without a window icon set the entry stays usable with its text alone.
    if (icons) entry->setIcon(icons->List(TVlxIconListKind::TopicIcons).Icon(item.Icon));
  }
  // A view does not take ownership of its delegate, so FGallery is made its parent here.
  FGallery->setItemDelegate(new TGalleryDelegate(FGallery));
  FGallery->setIconSize(QSize(24, 24));
  FGallery->setSpacing(2);
  FGallery->setFixedWidth(210);
  galleryBox->addWidget(FGallery);

  FPages = Named(new QStackedWidget(Body()), "pcHyperlink", QStringLiteral("Hyperlink"));
  // The page functions create their widgets as children of FPages, so it must exist by now. They
  // also fill the fields that Refresh uses without a null check.
  FPages->addWidget(TopicPage());
  FPages->addWidget(NavigationPage());
  FPages->addWidget(InternetPage());
  FPages->addWidget(FilePage());

  // Label and field share a panel so that Refresh can hide the pair with one call; the style row
  // below is built the same way.
  FTextPanel = new QWidget(Body());
  FTextPanel->setObjectName(QStringLiteral("pnlText"));
  auto* textRow = new QHBoxLayout(FTextPanel);
  textRow->setContentsMargins(0, 0, 0, 0);
  auto* textLabel = new QLabel(QStringLiteral("Displayed text"), FTextPanel);
  FDisplayedText = Named(new QLineEdit(FTextPanel), "edDisplayedText", textLabel->text());
  textLabel->setBuddy(FDisplayedText);
  textRow->addWidget(textLabel);
  textRow->addWidget(FDisplayedText, 1);
  FStylePanel = new QWidget(Body());
  FStylePanel->setObjectName(QStringLiteral("pnlStyle"));
  auto* styleRow = new QHBoxLayout(FStylePanel);
  styleRow->setContentsMargins(0, 0, 0, 0);
  auto* styleLabel = new QLabel(QStringLiteral("Style"), FStylePanel);
  FStyle = Named(new QComboBox(FStylePanel), "cmbStyle", styleLabel->text());
  styleLabel->setBuddy(FStyle);
  styleRow->addWidget(styleLabel);
  styleRow->addWidget(FStyle, 1);
  // The two rows have separate layouts, so an equal minimum width is what lines up their fields.
  textLabel->setMinimumWidth(90);
  styleLabel->setMinimumWidth(90);

  // The gallery spans the three rows on the left, while pages, text and style are stacked on the
  // right. Only the row of the pages stretches.
  grid->addLayout(galleryBox, 0, 0, 3, 1);
  grid->addWidget(FPages, 0, 1);
  grid->addWidget(FTextPanel, 1, 1);
  grid->addWidget(FStylePanel, 2, 1);
  grid->setRowStretch(0, 1);
  grid->setColumnStretch(1, 1);

  FClearLink = Named(new QPushButton(QStringLiteral("Clear link"), this), "btnClearLink", QStringLiteral("Clear link"));
  Footer()->insertWidget(0, FClearLink);
  OkButton()->setObjectName(QStringLiteral("btnOk"));
  CancelButton()->setObjectName(QStringLiteral("btnCancel"));
  // OK closes only when the controller's checks pass.
  disconnect(OkButton(), nullptr, this, nullptr);
  // When Accept returns false, or throws and the failure is handled in Guarded, accept() is not
  // reached and the dialog stays open with its input.
  connect(OkButton(), &QPushButton::clicked, this, [this] {
    Guarded("TwinHyperlink.FormCloseQuery", [this] {
      if (FController.Accept()) accept();
    });
  });
  // Clearing also ends in accept(), so Process returns true and copies the controller's results
  // out just as after OK.
  connect(FClearLink, &QPushButton::clicked, this, [this] {
    Guarded("TwinHyperlink.btnClearLinkClick", [this] {
      if (FController.ClearLink()) accept();
    });
  });
  // The list reports row -1 when it has no current item; that is no page and must not reach the
  // cast.
  connect(FGallery, &QListWidget::currentRowChanged, this, [this](int aRow) {
    if (aRow >= 0) Guarded("TwinHyperlink.galLinkToItemClick", [&] { FController.ChoosePage(app::TVlxHyperlinkPage(aRow)); });
  });
  // textEdited is emitted for the user's typing and not for setText, so text written by Refresh
  // does not come back from here.
  connect(FDisplayedText, &QLineEdit::textEdited, this, [this](const QString& aText) {
    Guarded("TwinHyperlink.edDisplayedTextPropertiesChange", [&] { FController.TypeDisplayedText(aText); });
  });
  // This signal also fires when Refresh empties and refills the list. Guarded drops those calls,
  // otherwise the chosen style would be overwritten by the index of a half-filled box.
  connect(FStyle, &QComboBox::currentIndexChanged, this, [this](int anIndex) {
    Guarded("TwinHyperlink.cmbStyleChange", [&] { FController.ChooseStyle(anIndex); });
  });
  // Connected last, because Refresh touches the controls of all four pages and both panels and
  // would meet null pointers before they are built.
  FController.Changed = [this] { Refresh(); };
  resize(720, 480);
}

// FController is a member and is destroyed after this body. Its callback captures this, so it is
// taken away first and no late change can call Refresh on a dialog that is being torn down.
TwinHyperlink::~TwinHyperlink() { FController.Changed = nullptr; }

// The gate between the controls and the controller. While Refresh is running, signals are echoes
// of its own settings and are dropped. Otherwise the step runs at once, which is why callers may
// capture their arguments by reference. Exceptions end here, since they must not travel through
// Qt's signal and event handling; the title tells the failure handler where they came from.
void TwinHyperlink::Guarded(const char* aTitle, const std::function<void()>& aStep) {
  if (FRefreshing) return;
  try {
    aStep();
  } catch (...) {
    HandleUiFailure(QString::fromLatin1(aTitle));
  }
}

// The tree starts disabled and is enabled in showEvent, while the anchor box follows
// AnchorsEnabled in Refresh. Both signals carry a choice to the controller and change no other
// control themselves.
QWidget* TwinHyperlink::TopicPage() {
  auto* page = new QWidget(FPages);
  page->setObjectName(QStringLiteral("tsHyperlinkTopic"));
  auto* box = new QVBoxLayout(page);
  box->setContentsMargins(0, 0, 0, 0);
  auto* treeLabel = Heading(QStringLiteral("Topic to link to..."), page);
  FTopicTree = Named(new TVlxHyperlinkTopicView(FController.Topics(), page), "tvTopicLink", treeLabel->text());
  FTopicTree->setEnabled(false);
  auto* anchorLabel = Heading(QStringLiteral("Anchor to link to..."), page);
  FAnchors = Named(new QComboBox(page), "cmbAnchorLink", anchorLabel->text());
  FAnchors->setEnabled(false);
  box->addWidget(treeLabel);
  box->addWidget(FTopicTree, 1);
  box->addWidget(anchorLabel);
  box->addWidget(FAnchors);
  // The selection model exists from setModel in the view's constructor; setting another model
  // later would replace it and leave this connection on the old one. The id is read through the
  // proxy by its role, and an invalid index gives an empty id.
  connect(FTopicTree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& aCurrent) {
    Guarded("TwinHyperlink.tvTopicLinkFocusedNodeChanged",
            [&] { FController.FocusTopic(aCurrent.data(app::vtrId).toString()); });
  });
  // The index is -1 when the box has no current entry, and it is passed on as such.
  connect(FAnchors, &QComboBox::currentIndexChanged, this, [this](int anIndex) {
    Guarded("TwinHyperlink.cmbAnchorLinkChange", [&] { FController.ChooseAnchor(anIndex); });
  });
  return page;
}

// The six buttons come from one table and share the page as parent, which makes them exclusive
// among themselves. Each is kept with its choice in FNavigation, so that Refresh can find the
// button to mark.
QWidget* TwinHyperlink::NavigationPage() {
  auto* page = new QWidget(FPages);
  page->setObjectName(QStringLiteral("tsHyperlinkNavigation"));
  auto* grid = new QGridLayout(page);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->addWidget(Heading(QStringLiteral("Navigate to..."), page), 0, 0, 1, 2);
  struct TChoice {
    app::TVlxNavigationChoice Choice;
    const char* Name;
  };
  static const TChoice choices[] = {
      {app::TVlxNavigationChoice::Default, "rbNavigationDefault"}, {app::TVlxNavigationChoice::First, "rbNavigationFirst"},
      {app::TVlxNavigationChoice::Last, "rbNavigationLast"},       {app::TVlxNavigationChoice::Parent, "rbNavigationParent"},
      {app::TVlxNavigationChoice::Previous, "rbNavigationPrevious"}, {app::TVlxNavigationChoice::Next, "rbNavigationNext"},
  };
  // Row 0 holds the heading. The six choices take rows 1 to 6, and row 7, the value left after the
  // loop, receives the spare height.
  int row = 1;
  for (const TChoice& c : choices) {
    const QString caption = app::TVlxHyperlinkEditor::NavigationCaption(c.Choice);
    auto* button = Named(new QRadioButton(caption, page), c.Name, caption);
    grid->addWidget(button, row, 0);
    FNavigation.emplace_back(c.Choice, button);
    // The choice is copied into the handler, which outlives this pass of the loop. The clicked
    // signal is not emitted by setChecked, so marking a button in Refresh does not count as a
    // choice.
    connect(button, &QRadioButton::clicked, this, [this, choice = c.Choice] {
      Guarded("TwinHyperlink.rbNavigationClick", [&] { FController.ChooseNavigation(choice); });
    });
    // These two choices alone get a second control, placed beside the button in its row. Refresh
    // uses both check boxes unconditionally, so the table must keep both entries.
    if (c.Choice == app::TVlxNavigationChoice::Previous || c.Choice == app::TVlxNavigationChoice::Next) {
      const bool previous = c.Choice == app::TVlxNavigationChoice::Previous;
      auto* sibling = Named(new QCheckBox(QStringLiteral("Sibling topic only"), page),
                            previous ? "cbNavigationPreviousSibling" : "cbNavigationNextSibling",
                            QStringLiteral("Sibling topic only"));
      grid->addWidget(sibling, row, 1);
      (previous ? FPreviousSibling : FNextSibling) = sibling;
      connect(sibling, &QCheckBox::clicked, this, [this, previous](bool isChecked) {
        Guarded("TwinHyperlink.cbNavigationSiblingClick", [&] {
          if (previous) FController.SetPreviousSibling(isChecked);
          else FController.SetNextSibling(isChecked);
        });
      });
    }
    ++row;
  }
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(row, 1);
  return page;
}

// The two radio buttons share the page as parent, so marking one releases the other. They just
// report the kind of link to the controller; which fields are enabled for it is decided in
// Refresh.
QWidget* TwinHyperlink::InternetPage() {
  auto* page = new QWidget(FPages);
  page->setObjectName(QStringLiteral("tsHyperlinkInternet"));
  auto* grid = new QGridLayout(page);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->addWidget(Heading(QStringLiteral("Internet / E-Mail link..."), page), 0, 0, 1, 2);
  FInternetLink = Named(new QRadioButton(QStringLiteral("Internet link :"), page), "rbInternetLink", QStringLiteral("Internet link"));
  FUrl = Named(new QLineEdit(page), "edInternetUrl", QStringLiteral("Internet link"));
  FNewWindow = Named(new QCheckBox(QStringLiteral("Open link in a new window"), page), "cbInternetNewWindow",
                     QStringLiteral("Open link in a new window"));
  FEmailLink = Named(new QRadioButton(QStringLiteral("E-mail address :"), page), "rbEmailLink", QStringLiteral("E-mail address"));
  FEmailAddress = Named(new QLineEdit(page), "edEmailAddress", QStringLiteral("E-mail address"));
  // Kept in a field, unlike the heading, because Refresh disables it together with the subject
  // box.
  FSubjectLabel = new QLabel(QStringLiteral("Subject :"), page);
  FEmailSubject = Named(new QLineEdit(page), "edEmailSubject", QStringLiteral("Subject"));
  FSubjectLabel->setBuddy(FEmailSubject);
  grid->addWidget(FInternetLink, 1, 0);
  grid->addWidget(FUrl, 1, 1);
  grid->addWidget(FNewWindow, 2, 1);
  grid->addWidget(FEmailLink, 3, 0);
  grid->addWidget(FEmailAddress, 3, 1);
  grid->addWidget(FSubjectLabel, 4, 0, Qt::AlignRight);
  grid->addWidget(FEmailSubject, 4, 1);
  grid->setColumnStretch(1, 1);
  // The empty row takes the spare height and keeps the controls together at the top.
  grid->setRowStretch(5, 1);
  connect(FInternetLink, &QRadioButton::clicked, this,
          [this] { Guarded("TwinHyperlink.rbInternetLinkClick", [&] { FController.ChooseEmailLink(false); }); });
  connect(FEmailLink, &QRadioButton::clicked, this,
          [this] { Guarded("TwinHyperlink.rbEmailLinkClick", [&] { FController.ChooseEmailLink(true); }); });
  // textChanged also fires for setText, unlike the textEdited used for the displayed text. It is
  // the FRefreshing test in Guarded that keeps values written by Refresh from coming back as
  // edits.
  connect(FUrl, &QLineEdit::textChanged, this, [this](const QString& aText) {
    Guarded("TwinHyperlink.edInternetUrlPropertiesChange", [&] { FController.EditUrl(aText); });
  });
  connect(FNewWindow, &QCheckBox::clicked, this, [this](bool isChecked) {
    Guarded("TwinHyperlink.cbInternetNewWindowClick", [&] { FController.SetNewWindow(isChecked); });
  });
  connect(FEmailAddress, &QLineEdit::textChanged, this, [this](const QString& aText) {
    Guarded("TwinHyperlink.edEmailAddressPropertiesChange", [&] { FController.EditEmailAddress(aText); });
  });
  connect(FEmailSubject, &QLineEdit::textChanged, this, [this](const QString& aText) {
    Guarded("TwinHyperlink.edEmailSubjectPropertiesChange", [&] { FController.EditEmailSubject(aText); });
  });
  return page;
}

// The browse button writes nothing into the path field. It asks the controller to browse, and a
// new path appears when Refresh next copies FilePath.
QWidget* TwinHyperlink::FilePage() {
  auto* page = new QWidget(FPages);
  page->setObjectName(QStringLiteral("tsHyperlinkFile"));
  auto* grid = new QGridLayout(page);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->addWidget(Heading(QStringLiteral("File link..."), page), 0, 0, 1, 3);
  auto* pathLabel = new QLabel(QStringLiteral("File Path :"), page);
  FFilePath = Named(new QLineEdit(page), "edFilePath", QStringLiteral("File Path"));
  pathLabel->setBuddy(FFilePath);
  FFileButton = Named(new QToolButton(page), "edFilePathButton", QStringLiteral("Browse"));
  FFileButton->setText(QStringLiteral("..."));
  FRelative = Named(new QCheckBox(QStringLiteral("Relative path"), page), "cbFilePathRelative", QStringLiteral("Relative path"));
  auto* info = new QLabel(
      QStringLiteral("When deploying the documentation, the linked file must be deployed too. Relative links are "
                     "relative to the exported documentation's directory. Click to learn more..."),
      page);
  info->setObjectName(QStringLiteral("lblFileInfo"));
  info->setWordWrap(true);
  grid->addWidget(pathLabel, 1, 0);
  grid->addWidget(FFilePath, 1, 1);
  grid->addWidget(FFileButton, 1, 2);
  grid->addWidget(FRelative, 2, 1, 1, 2);
  grid->addWidget(info, 3, 0, 1, 3);
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(4, 1);
  connect(FFilePath, &QLineEdit::textChanged, this, [this](const QString& aText) {
    Guarded("TwinHyperlink.edFilePathPropertiesChange", [&] { FController.EditFilePath(aText); });
  });
  connect(FFileButton, &QToolButton::clicked, this,
          [this] { Guarded("TwinHyperlink.edFilePathPropertiesButtonClick", [&] { FController.BrowseFile(); }); });
  connect(FRelative, &QCheckBox::clicked, this, [this](bool isChecked) {
    Guarded("TwinHyperlink.cbFilePathRelativeClick", [&] { FController.SetRelativePath(isChecked); });
  });
  return page;
}

// Copies in one direction, from the fields to the controls, and decides nothing itself. A call
// that arrives during a run returns at once, and FRefreshing also makes Guarded drop the signals
// caused here.
void TwinHyperlink::Refresh() {
  if (FRefreshing) return;
  FRefreshing = true;
  const app::TVlxHyperlinkFields& f = FController.Fields();
  setWindowTitle(f.Caption);
  // One number serves as gallery row and as stack index.
  const int page = int(f.Page);
  if (FGallery->currentRow() != page) FGallery->setCurrentRow(page);
  FPages->setCurrentIndex(page);

  // The controller names the topic by id. It is looked up in the source tree and then mapped to
  // the proxy, since the view compares and accepts proxy indexes only.
  const QModelIndex focused = static_cast<QIdentityProxyModel*>(FTopicTree->model())
                                  ->mapFromSource(FController.Topics().IndexOfId(f.FocusedTopic));
  // The tree is touched only when the current node differs, so a refresh for some other input does
  // not scroll away from what the user is looking at.
  if (FTopicTree->currentIndex() != focused) {
    if (focused.isValid()) {
      FTopicTree->setCurrentIndex(focused);
      FTopicTree->scrollTo(focused);
    } else {
      // An invalid index means there is no such topic in the tree: selection and current node are
      // both removed.
      FTopicTree->selectionModel()->clear();
    }
  }
  QStringList shown;
  // The box is refilled only when its texts differ from the wanted ones, so an ordinary refresh
  // does not rebuild it.
  for (int i = 0; i < FAnchors->count(); ++i) shown << FAnchors->itemText(i);
  if (shown != f.Anchors) {
    FAnchors->clear();
    FAnchors->addItems(f.Anchors);
  }
  // Set after the refill, because clearing and filling a box move its current index: adding to an
  // empty one selects entry 0. An index of -1 leaves it without a choice.
  FAnchors->setCurrentIndex(f.AnchorIndex);
  FAnchors->setEnabled(f.AnchorsEnabled);

  // Marking the wanted button releases the one marked before, through their exclusiveness.
  for (auto& [choice, button] : FNavigation) button->setChecked(f.Navigation == choice);
  // Qt refuses to uncheck the marked button of an exclusive group. If "Next" was marked, the loop
  // above leaves it so, and this one lifts the exclusiveness, unchecks the button and restores it.
  // Without this step an old choice would stay visible although none is set.
  if (f.Navigation == app::TVlxNavigationChoice::None) {
    for (auto& entry : FNavigation) {
      entry.second->setAutoExclusive(false);
      entry.second->setChecked(false);
      entry.second->setAutoExclusive(true);
    }
  }
  FPreviousSibling->setChecked(f.PreviousSibling);
  FPreviousSibling->setEnabled(f.PreviousSiblingEnabled);
  FNextSibling->setChecked(f.NextSibling);
  FNextSibling->setEnabled(f.NextSiblingEnabled);

  // Works in both directions in spite of the exclusiveness. From Internet to e-mail the first call
  // is refused and the second marks e-mail, releasing the other; from e-mail to Internet the first
  // call does the whole change.
  FInternetLink->setChecked(!f.EmailLink);
  FEmailLink->setChecked(f.EmailLink);
  SetText(FUrl, f.Url);
  FNewWindow->setChecked(f.NewWindow);
  SetText(FEmailAddress, f.EmailAddress);
  SetText(FEmailSubject, f.EmailSubject);
  // Just the fields of the chosen kind can be edited; those of the other keep their text and are
  // disabled.
  FUrl->setEnabled(!f.EmailLink);
  FNewWindow->setEnabled(!f.EmailLink);
  FEmailAddress->setEnabled(f.EmailLink);
  FSubjectLabel->setEnabled(f.EmailLink);
  FEmailSubject->setEnabled(f.EmailLink);

  SetText(FFilePath, f.FilePath);
  FRelative->setChecked(f.RelativePath);

  FTextPanel->setVisible(f.TextVisible);
  SetText(FDisplayedText, f.DisplayedText);
  FDisplayedText->setEnabled(f.TextEnabled);
  FStylePanel->setVisible(f.StyleVisible);
  // The style box follows the rule of the anchors: compare, refill if different, then set the
  // index.
  QStringList styles;
  for (int i = 0; i < FStyle->count(); ++i) styles << FStyle->itemText(i);
  if (styles != f.Styles) {
    FStyle->clear();
    FStyle->addItems(f.Styles);
  }
  FStyle->setCurrentIndex(f.StyleIndex);
  FClearLink->setVisible(f.ClearLinkVisible);
  FClearLink->setEnabled(f.ClearLinkEnabled);
  // Lowered at the very end, when the last control has been set and its signals have been
  // delivered.
  FRefreshing = false;
}

// Runs inside exec, after Process has called Setup, so Shown finds the request in place. The
// column is fitted last, when the controller has had its chance to change the tree.
void TwinHyperlink::showEvent(QShowEvent* anEvent) {
  TVlxDialogBase::showEvent(anEvent);
  Guarded("TwinHyperlink.FormShow", [this] {
    FTopicTree->setEnabled(true);
    FController.Shown();
    FTopicTree->FitCaptionColumn();
  });
}

// Mirrors showEvent in reverse: the tree is disabled and the controller told before the base class
// handles the hiding.
void TwinHyperlink::hideEvent(QHideEvent* anEvent) {
  Guarded("TwinHyperlink.FormHide", [this] {
    FTopicTree->setEnabled(false);
    FController.Hidden();
  });
  TVlxDialogBase::hideEvent(anEvent);
}

// The order is fixed: the controller gets the request before the window appears, and Closed runs
// for either outcome before the results are read. aStyleName may be null; it is written only for a
// request with HasAction.
bool TwinHyperlink::Process(const app::TVlxHyperlinkRequest& aRequest, QString& aText, QString& aTarget,
                            QString* aStyleName) {
  FController.Setup(aRequest);
  const int result = exec();
  FController.Closed();
  if (result != QDialog::Accepted) return false;
  if (aStyleName && aRequest.HasAction) *aStyleName = FController.ResultStyleName();
  aText = FController.ResultText();
  aTarget = FController.ResultTarget();
  return true;
}

namespace {

// Holds what the action needs whenever it is triggered. The handlers in Action capture this, so
// the object must stay at its address and must not be copied or moved.
struct TWindowHyperlinkAction {
  data::TVlxDataSession* Session = nullptr;
  TVlxHyperlinkWindowSide Side;
  // Becomes null when the window is destroyed, so a later dialog gets no parent instead of a
  // dangling one.
  QPointer<QWidget> Window;
  app::TVlxHyperlinkAction Action{
      [] { return WindowDefaultEditor(); },
      [this]() -> model::TZVStyle* { return Side.StyleTemplates ? Side.StyleTemplates() : nullptr; },
      [this](const app::TVlxHyperlinkRequest& aRequest, QString& aText, QString& aTarget, QString& aStyle) {
        // Before the first installation there is no session, and the request ends like a cancelled
        // dialog.
        if (!Session) return false;
        // A dialog on the stack for each request, so no input is left over from the one before.
        // Templates and contents are asked for now rather than at installation, and so follow the
        // project currently open. An unset function counts as nullptr.
        TwinHyperlink dialog(*Session, Side.StyleTemplates ? Side.StyleTemplates() : nullptr,
                             Side.Contents ? Side.Contents() : nullptr, Side.Host, Window);
        return dialog.Process(aRequest, aText, aTarget, &aStyle);
      }};
};

// Created at the first call and never moved afterwards, which keeps the captured this valid.
TWindowHyperlinkAction& WindowHyperlinkAction() {
  static TWindowHyperlinkAction action;
  return action;
}

}  // namespace

// A further call replaces session, side and window in the same object, and the action already in
// the list uses them from then on. The session is kept by pointer and not owned. Registering
// happens just when aList has no such action, so repeated calls add no duplicate.
void InstallHyperlinkAction(app::TVlxActionList& aList, data::TVlxDataSession& aSession, TVlxHyperlinkWindowSide aSide,
                            QWidget* aWindow) {
  TWindowHyperlinkAction& w = WindowHyperlinkAction();
  w.Session = &aSession;
  w.Side = std::move(aSide);
  w.Window = aWindow;
  if (!aList.Find(QStringLiteral("zvActionInsertHyperlink"))) w.Action.Register(aList);
}

}  // namespace vlx::ui
