/*
 * Builds and runs the modal editor of one library item as a thin view over a controller that holds
 * the item's state. Data goes round in a loop: ReadInputs copies the widgets into the controller,
 * a controller step works on it, and Refresh writes the controller's state back into the widgets
 * and previews. FRefreshing marks the time in which Refresh fills the widgets, so that the signals
 * this raises are not taken for edits. The gallery picks a page of a stacked widget, and the page
 * numbers of the controller serve as the stack's indexes. ShowModal fills the widgets first, runs
 * the dialog and then tells the controller that it has closed.
 */
#include "ui/library/library_item_dialog.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "document/model/zvstyle.h"
#include "editing/editing_session.h"
#include "editing/editor/zediveru.h"
#include "editing/items/imagemap_text.h"
#include "editing/vlx_editor.h"
#include "ui/editor/zediveru_view.h"
#include "ui/icons/icon_lists.h"
#include "ui/kit/failure_handler.h"

namespace vlx::ui {

using app::TVlxLibraryItemPage;

// A read-only picture with a centred caption while it has none, taking file drops the controller
// accepts.
class TVlxLibraryItemPreviewLabel : public QLabel {
 public:
  // The controller is kept by reference and has to outlive the label. isImageMapView is handed
  // back to the controller with each drop query and drop, so that it can tell the two previews
  // apart.
  TVlxLibraryItemPreviewLabel(app::TVlxLibraryItemEditor& aController, bool isImageMapView, QWidget* aParent)
      : QLabel(aParent), FController(aController), FImageMapView(isImageMapView) {
    setAlignment(Qt::AlignCenter);
    // The minimum also bounds the scaling in ShowPicture: with at least 260 x 200 the box for the
    // picture is at least 252 x 192 and can't become empty or negative.
    setMinimumSize(260, 200);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setFrameShape(QFrame::StyledPanel);
    setAcceptDrops(true);
  }
  // The picture of aBytes (else anIcon, else aCaption), with an image map's shapes drawn over it.
  void ShowPicture(const QByteArray& aBytes, const QPixmap& anIcon, const QString& aCaption,
                   const QList<editing::TVlxImageMapShape>& aShapes = {}) {
    // The sources are tried in order. Empty bytes, or bytes that don't decode, leave the pixmap
    // null, which skips the shapes and falls through to the icon and then to the caption.
    QPixmap picture;
    if (!aBytes.isEmpty()) picture.loadFromData(aBytes);
    if (!picture.isNull() && !aShapes.isEmpty()) {
      // The shapes are painted before any scaling because their coordinates are pixels of the
      // full-size picture; scaled afterwards, they shrink together with it and stay in place.
      QPainter painter(&picture);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setPen(QPen(QColor(255, 128, 128), 1));
      painter.setBrush(QColor(255, 128, 128, 125));
      for (const editing::TVlxImageMapShape& shape : aShapes) {
        using K = editing::TVlxImageMapShape::TKind;
        // Rectangles and circles are both held as a box of left, top, width and height, so a
        // circle is the ellipse that fills its box. Any other kind is drawn from its list of
        // points.
        if (shape.Kind == K::Rectangle) painter.drawRect(shape.Left, shape.Top, shape.Width, shape.Height);
        else if (shape.Kind == K::Circle) painter.drawEllipse(shape.Left, shape.Top, shape.Width, shape.Height);
        else painter.drawPolygon(QPolygon(shape.Points.toVector()));
      }
    }
    if (picture.isNull()) picture = anIcon;
    // Pictures are shrunk to fit but not enlarged, with 8 pixels kept free for the frame. In a
    // label of 260 x 200 the box is 252 x 192, so a picture of 400 x 100 becomes 252 x 63, while
    // one of 100 x 50 stays as it is.
    if (!picture.isNull() && (picture.width() > width() - 8 || picture.height() > height() - 8))
      picture = picture.scaled(size() - QSize(8, 8), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    setPixmap(picture);
    // QLabel shows either a pixmap or a text, and setting one drops the other, so the text may be
    // set only when there is no picture.
    if (picture.isNull()) setText(aCaption);
    setAccessibleDescription(picture.isNull() ? aCaption : QString());
  }

 protected:
  void dragEnterEvent(QDragEnterEvent* anEvent) override {
    // The decision is made once, when the drag enters, and kept in FAccepted for the move and drop
    // events that follow; the controller isn't asked again for every mouse move.
    FAccepted = anEvent->mimeData()->hasUrls() && FController.AcceptsDrop(Files(anEvent->mimeData()), FImageMapView);
    if (FAccepted) anEvent->acceptProposedAction();
    else anEvent->ignore();
  }
  void dragMoveEvent(QDragMoveEvent* anEvent) override {
    if (FAccepted) anEvent->acceptProposedAction();
    else anEvent->ignore();
  }
  void dropEvent(QDropEvent* anEvent) override {
    if (!FAccepted) return;
    const QStringList files = Files(anEvent->mimeData());
    anEvent->acceptProposedAction();
    // An exception must not leave an event handler and run through Qt's event loop, so a failed
    // drop is reported here under the name of the preview that took it.
    try {
      FController.Drop(files, FImageMapView);
    } catch (...) {
      HandleUiFailure(FImageMapView ? QStringLiteral("TwinLibraryItem.dropTargetImgMapDrop")
                                    : QStringLiteral("TwinLibraryItem.dropTargetIncludedDrop"));
    }
  }

 private:
  // Links that don't point to local files are left out, so dragging a web address gives an empty
  // list, and the controller decides on that.
  static QStringList Files(const QMimeData* aData) {
    QStringList files;
    for (const QUrl& url : aData->urls())
      if (url.isLocalFile()) files << url.toLocalFile();
    return files;
  }
  app::TVlxLibraryItemEditor& FController;
  bool FImageMapView;
  bool FAccepted = false;
};

namespace {

struct TGalleryEntry {
  TVlxLibraryItemPage Page;
  const char* Caption;
  const char* Description;
};

// The order is part of the contract: EntryOf uses a page's number as the index, so the rows must
// follow the enumerators of TVlxLibraryItemPage. A new page needs its row at the same position
// here and its block at the same position in the constructor.
const TGalleryEntry GalleryEntries[] = {
    {TVlxLibraryItemPage::Included, "Include File", "File is saved within the project archive"},
    {TVlxLibraryItemPage::External, "External File", "File is loaded at generation time"},
    {TVlxLibraryItemPage::Url, "URL", "Display a URL at viewing time"},
    {TVlxLibraryItemPage::Variable, "Variable Value", "Specify the value of the variable"},
    {TVlxLibraryItemPage::Html, "HTML Code", "Specify HTML code"},
    {TVlxLibraryItemPage::Snippet, "Snippet Content", "Specify the content of the snippet"},
    {TVlxLibraryItemPage::Folder, "Folder", "Container for various library items"},
    {TVlxLibraryItemPage::ImageMap, "Image map", "Edit image map's shapes and settings"},
    {TVlxLibraryItemPage::Barcode, "Barcode", "Display barcode or QR code"},
};

// There is no range check; aPage has to be one of the pages in the table.
const TGalleryEntry& EntryOf(TVlxLibraryItemPage aPage) { return GalleryEntries[int(aPage)]; }

// Returns the widget with its own type, so that creating, naming and storing it fit in one
// expression.
template <class T>
T* Named(T* aWidget, const char* aName, const QString& anAccessibleName) {
  aWidget->setObjectName(QString::fromLatin1(aName));
  aWidget->setAccessibleName(anAccessibleName);
  return aWidget;
}

// Setting a line edit's text moves the cursor to the end and clears its undo history, even when
// the text is equal. The comparison lets Refresh run while the user is typing without disturbing
// the field.
void SetText(QLineEdit* anEdit, const QString& aText) {
  if (anEdit->text() != aText) anEdit->setText(aText);
}

// "Title|*.a;*.b|..." as Qt's filter list.
QString QtFilter(const QString& aFilter) {
  // Titles and patterns alternate: "Pictures|*.png;*.jpg|All|*.*" becomes "Pictures (*.png
  // *.jpg);;All (*.*)". A last title without a pattern is dropped, and an empty filter gives an
  // empty string.
  const QStringList parts = aFilter.split(u'|');
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2)
    out << parts[i] + QStringLiteral(" (") + QString(parts[i + 1]).replace(u';', u' ') + u')';
  return out.join(QStringLiteral(";;"));
}

// Kinds outside 1 to 10 get the picture at index 0. Without window icons the pixmap is null, and
// the preview then shows its caption.
QPixmap KindPixmap(int aKind) {
  const TVlxIcons* icons = WindowIcons();
  return icons ? icons->List(TVlxIconListKind::LibraryIcons).Icon(aKind >= 1 && aKind <= 10 ? aKind : 0).pixmap(128, 128)
               : QPixmap();
}

}  // namespace

// The snippet control is built on the raw pointer of FSnippetStyle. Members are initialised in the
// order of their declaration, so the class has to declare the style before the control; that order
// also destroys the control first.
TwinLibraryItem::TwinLibraryItem(data::TVlxDataSession& aSession, QWidget* aParent)
    : TVlxDialogBase(QStringLiteral("winLibraryItem"), QString(), QString(), aParent),
      FController(aSession),
      FSession(aSession),
      FSnippetStyle(std::make_unique<model::TZVStyle>()),
      FSnippetControl(std::make_unique<editing::TCustomZediVeruEdit>(FSnippetStyle.get())) {
  FController.SetView(this);
  auto* body = new QVBoxLayout(Body());

  auto* nameRow = new QHBoxLayout;
  auto* nameLabel = new QLabel(QStringLiteral("Library item name"), Body());
  FName = Named(new QLineEdit(Body()), "edItemName", nameLabel->text());
  FName->setMaxLength(45);
  nameLabel->setBuddy(FName);
  nameRow->addWidget(nameLabel);
  nameRow->addWidget(FName, 1);
  body->addLayout(nameRow);

  auto* split = new QHBoxLayout;
  auto* galleryBox = new QVBoxLayout;
  galleryBox->addWidget(new QLabel(QStringLiteral("Customize item"), Body()));
  FGallery = Named(new QListWidget(Body()), "galCustomizeItem", QStringLiteral("Customize item"));
  FGallery->setFixedWidth(220);
  FGallery->setSpacing(2);
  FGallery->setWordWrap(true);
  FGallery->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  galleryBox->addWidget(FGallery, 1);
  split->addLayout(galleryBox);

  auto* right = new QVBoxLayout;
  // Each block below adds one page through Page(), and the order of the blocks gives the indexes
  // that Refresh selects with int(c.Page()). Moving a block makes the dialog show the wrong page.
  FPages = Named(new QStackedWidget(Body()), "pcItemSettings", QStringLiteral("Item settings"));
  right->addWidget(FPages, 1);

  // Included.
  {
    QWidget* page =
        Page(QStringLiteral("Include a file within the project archive. Note: the more files are included, "
                            "the larger the project archive becomes."));
    auto* bar = new QHBoxLayout;
    FIncludeFile = ToolButton(page, "actnIncludedIncludeFile", QStringLiteral("Include file..."),
                              QStringLiteral("Include / Replace file"), [this] { FController.IncludeFile(); });
    FRemoveFile = ToolButton(page, "actnIncludedRemoveFile", QStringLiteral("Remove file..."),
                             QStringLiteral("Remove file from project"), [this] { FController.RemoveFile(); });
    // The empty step leaves the button without a click handler, because a click opens its menu
    // instead.
    FIncludedActions = ToolButton(page, "actnIncludedActions", QStringLiteral("Actions"), QString(), {});
    auto* menu = new QMenu(FIncludedActions);
    QAction* exportFile = menu->addAction(QStringLiteral("Export file..."));
    exportFile->setToolTip(QStringLiteral("Export file to disk"));
    // Menu actions don't call ReadInputs, unlike the steps of ToolButton; the text fields have
    // already been copied to the controller while they were edited.
    connect(exportFile, &QAction::triggered, this,
            [this] { Guarded("TwinLibraryItem.actnIncludedExportFileExecute", [this] { FController.ExportFile(); }); });
    FConvertToImageMap = menu->addAction(QStringLiteral("Convert to image map..."));
    FConvertToImageMap->setToolTip(QStringLiteral("Convert the picture to an image map"));
    connect(FConvertToImageMap, &QAction::triggered, this, [this] {
      Guarded("TwinLibraryItem.actnIncludedConvertToImgMapExecute", [this] { FController.ConvertToImageMap(); });
    });
    FIncludedActions->setMenu(menu);
    FIncludedActions->setPopupMode(QToolButton::InstantPopup);
    bar->addWidget(FIncludeFile);
    bar->addWidget(FRemoveFile);
    bar->addWidget(FIncludedActions);
    bar->addStretch();
    // The cast holds because Page() gives its page a QVBoxLayout; addLayout and addStretch aren't
    // part of the QLayout that layout() returns.
    static_cast<QVBoxLayout*>(page->layout())->addLayout(bar);
    FIncludedPreview = new TVlxLibraryItemPreviewLabel(FController, false, page);
    Named(FIncludedPreview, "imgIncluded", QStringLiteral("Included file"));
    page->layout()->addWidget(FIncludedPreview);
  }
  // External.
  {
    QWidget* page =
        Page(QStringLiteral("Include a file from a drive or a network location at generation time. "
                            "Specified path can be absolute or relative to the project's location."));
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("File path:"), page);
    FExternalPath = Named(new QLineEdit(page), "edExternalPath", label->text());
    FExternalPath->setMaxLength(512);
    label->setBuddy(FExternalPath);
    row->addWidget(label);
    row->addWidget(FExternalPath, 1);
    row->addWidget(ToolButton(page, "btnExternalPath", QStringLiteral("..."), QStringLiteral("Browse"),
                              [this] { FController.BrowseExternalPath(); }));
    static_cast<QVBoxLayout*>(page->layout())->addLayout(row);
    static_cast<QVBoxLayout*>(page->layout())->addStretch();
  }
  // URL.
  {
    QWidget* page =
        Page(QStringLiteral("Specify the network or online location to display at viewing time. Note: only "
                            "compatible with CHM and HTML documentation formats as well as some ePub "
                            "readers."));
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("URL:"), page);
    FUrl = Named(new QLineEdit(page), "edURL", label->text());
    FUrl->setMaxLength(512);
    label->setBuddy(FUrl);
    row->addWidget(label);
    row->addWidget(FUrl, 1);
    auto* show = Named(new QPushButton(QStringLiteral("Show URL"), page), "btnShowUrl", QStringLiteral("Show URL"));
    connect(show, &QPushButton::clicked, this, [this] {
      Guarded("TwinLibraryItem.edURLPropertiesButtonClick", [this] {
        // This is a plain push button, not one made by ToolButton(), so it has to copy the inputs
        // itself before the controller uses the URL.
        ReadInputs();
        FController.ShowUrl();
      });
    });
    row->addWidget(show);
    static_cast<QVBoxLayout*>(page->layout())->addLayout(row);
    FVideoNote = new QLabel(QStringLiteral("Enter a URL with one of the following domain names to generate the "
                                           "appropriate embed code: YouTube.com; Vimeo.com."),
                            page);
    FVideoNote->setWordWrap(true);
    page->layout()->addWidget(FVideoNote);
    static_cast<QVBoxLayout*>(page->layout())->addStretch();
  }
  // Variable.
  {
    QWidget* page =
        Page(QStringLiteral("Placeholder for textual content: placing a variable in multiple topics and "
                            "updating its value will update each instance of that variable."));
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("Value:"), page);
    FVariableValue = Named(new QLineEdit(page), "edVariableValue", label->text());
    label->setBuddy(FVariableValue);
    row->addWidget(label);
    row->addWidget(FVariableValue, 1);
    static_cast<QVBoxLayout*>(page->layout())->addLayout(row);
    static_cast<QVBoxLayout*>(page->layout())->addStretch();
  }
  // HTML code.
  {
    QWidget* page =
        Page(QStringLiteral("Custom HTML / CSS / Javascript code. Note: only compatible with CHM and HTML "
                            "documentation formats as well as some ePub readers."));
    auto* label = new QLabel(QStringLiteral("HTML Code:"), page);
    FHtmlCode = Named(new QPlainTextEdit(page), "edHtmlCodeValue", label->text());
    FHtmlCode->setFont(QFont(QStringLiteral("Courier New")));
    FHtmlCode->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    page->layout()->addWidget(label);
    page->layout()->addWidget(FHtmlCode);
  }
  // Snippet.
  {
    QWidget* page =
        Page(QStringLiteral("Snippets are reusable pieces of rich text content, including formatted text, "
                            "tables, images, variables..."));
    auto* bar = new QHBoxLayout;
    bar->addWidget(ToolButton(page, "actnSnippetUpdate", QStringLiteral("Update snippet..."),
                              QStringLiteral("Update snippet content"), [this] { FController.UpdateSnippet(); }));
    FSnippetClear = ToolButton(page, "actnSnippetClear", QStringLiteral("Clear snippet"),
                               QStringLiteral("Clear snippet content"), [this] { FController.ClearSnippet(); });
    bar->addWidget(FSnippetClear);
    bar->addStretch();
    static_cast<QVBoxLayout*>(page->layout())->addLayout(bar);
    // The control is made read-only and set up before the view is created over it. The view refers
    // to the control, which this dialog owns, and the destructor depends on that.
    FSnippetControl->ReadOnly = true;
    FController.SetUpSnippetViewer(*FSnippetControl);
    FSnippetViewer = new VUvazIrov(*FSnippetControl, page);
    Named(FSnippetViewer, "zvSnippet", QStringLiteral("Snippet content"));
    page->layout()->addWidget(FSnippetViewer);
  }
  // Folder.
  {
    QWidget* page =
        Page(QStringLiteral("Folders can contain any library item including sub-folders. They can't be "
                            "placed in topics."));
    FFolderExport = ToolButton(page, "actnFolderExportContent", QStringLiteral("Export Content..."), QString(),
                               [this] { FController.ExportFolderContent(); });
    page->layout()->addWidget(FFolderExport);
    static_cast<QVBoxLayout*>(page->layout())->addStretch();
  }
  // Image map.
  {
    QWidget* page =
        Page(QStringLiteral("Image with clickable shapes linking to topics, files or online content. Note: "
                            "only compatible with CHM and HTML documentation formats as well as some ePub "
                            "readers."));
    auto* bar = new QHBoxLayout;
    // The file buttons of this page run the same controller steps as those of the included page,
    // and Refresh keeps the captions and enabled states of both sets equal.
    FImgMapIncludeFile = ToolButton(page, "actnImgMapIncludeFile", QStringLiteral("Include file..."),
                                    QStringLiteral("Include / Replace file"), [this] { FController.IncludeFile(); });
    FImgMapRemoveFile = ToolButton(page, "actnImgMapRemoveFile", QStringLiteral("Remove file..."),
                                   QStringLiteral("Remove file from project"), [this] { FController.RemoveFile(); });
    FImgMapUpdate = ToolButton(page, "actnImgMapUpdate", QStringLiteral("Update image map..."),
                               QStringLiteral("Update image map's shapes"), [this] { FController.UpdateImageMap(); });
    FImgMapActions = ToolButton(page, "actnImgMapActions", QStringLiteral("Actions"), QString(), {});
    auto* menu = new QMenu(FImgMapActions);
    QAction* exportFile = menu->addAction(QStringLiteral("Export file..."));
    exportFile->setToolTip(QStringLiteral("Export file to disk"));
    connect(exportFile, &QAction::triggered, this,
            [this] { Guarded("TwinLibraryItem.actnImgMapExportFileExecute", [this] { FController.ExportFile(); }); });
    QAction* toPicture = menu->addAction(QStringLiteral("Convert to picture..."));
    toPicture->setToolTip(QStringLiteral("Convert the image map to a picture"));
    connect(toPicture, &QAction::triggered, this, [this] {
      Guarded("TwinLibraryItem.actnImgMapConvertToPictureExecute", [this] { FController.ConvertToPicture(); });
    });
    FImgMapActions->setMenu(menu);
    FImgMapActions->setPopupMode(QToolButton::InstantPopup);
    for (QToolButton* b : {FImgMapIncludeFile, FImgMapRemoveFile, FImgMapUpdate, FImgMapActions}) bar->addWidget(b);
    bar->addStretch();
    static_cast<QVBoxLayout*>(page->layout())->addLayout(bar);
    FImageMapPreview = new TVlxLibraryItemPreviewLabel(FController, true, page);
    Named(FImageMapPreview, "imgImageMap", QStringLiteral("Image map"));
    page->layout()->addWidget(FImageMapPreview);
  }
  // Barcode.
  {
    QWidget* page = Page(QStringLiteral("Barcode or QR code represent data in a visual, machine-readable form."));
    page->layout()->addWidget(ToolButton(page, "actnBarcodeUpdate", QStringLiteral("Update barcode..."),
                                         QStringLiteral("Update barcode content"),
                                         [this] { FController.UpdateBarcode(); }));
    FBarcode = Named(new QLabel(page), "imgBarcode", QStringLiteral("Barcode"));
    FBarcode->setAlignment(Qt::AlignCenter);
    FBarcode->setMinimumSize(260, 200);
    FBarcode->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    FBarcode->setFrameShape(QFrame::StyledPanel);
    page->layout()->addWidget(FBarcode);
  }

  // The movie's size.
  FProperties = new QWidget(Body());
  // The size panel sits beside the stacked pages, not inside one, so Refresh shows or hides it on
  // its own by MoviePropertiesVisible.
  FProperties->setObjectName(QStringLiteral("pnlProperties"));
  auto* props = new QHBoxLayout(FProperties);
  props->setContentsMargins(0, 0, 0, 0);
  props->addWidget(new QLabel(QStringLiteral("Properties"), FProperties));
  // The tuples hold the addresses of the member pointers, so the loop creates each spin box and
  // stores it in FWidth or FHeight. The suffix is for display; ReadInputs takes cleanText, which
  // turns "320 px" into "320".
  for (auto [spin, caption, name] :
       {std::tuple{&FWidth, "Width", "edWidth"}, std::tuple{&FHeight, "Height", "edHeight"}}) {
    auto* label = new QLabel(QString::fromLatin1(caption), FProperties);
    *spin = Named(new QSpinBox(FProperties), name, label->text());
    (*spin)->setRange(-99999, 99999);
    (*spin)->setSuffix(QStringLiteral(" px"));
    label->setBuddy(*spin);
    props->addWidget(label);
    props->addWidget(*spin);
  }
  props->addStretch();
  right->addWidget(FProperties);
  split->addLayout(right, 1);
  body->addLayout(split, 1);

  FProgress = Named(new QProgressBar(this), "pbProgress", QStringLiteral("Progress"));
  FProgress->setVisible(false);
  Footer()->insertWidget(0, FProgress, 1);

  OkButton()->setObjectName(QStringLiteral("btnOk"));
  CancelButton()->setObjectName(QStringLiteral("btnCancel"));
  // Drops whatever connections the base class made from OK to this dialog. If one stayed, a click
  // could close the dialog without asking CloseQuery.
  disconnect(OkButton(), nullptr, this, nullptr);
  connect(OkButton(), &QPushButton::clicked, this, [this] {
    Guarded("TwinLibraryItem.FormCloseQuery", [this] {
      // CloseQuery has to judge the current inputs, so they are read first. When it returns false
      // or throws, accept isn't reached and the dialog stays open.
      ReadInputs();
      if (FController.CloseQuery()) accept();
    });
  });
  connect(FGallery, &QListWidget::currentRowChanged, this, [this](int aRow) {
    // Refresh also changes the current row, and clearing the list reports row -1; neither is a
    // choice of the user.
    if (aRow < 0 || FRefreshing) return;
    Guarded("TwinLibraryItem.galCustomizeItemItemClick", [this, aRow] {
      // The page comes from the item's data and not from the row, since the list holds just the
      // pages of the item's kind and a row number needn't match a page number.
      FController.SetPage(TVlxLibraryItemPage(FGallery->item(aRow)->data(Qt::UserRole).toInt()));
      Refresh();
    });
  });
  // textEdited is raised by the user's typing and not by setText, so these connections need no
  // check of FRefreshing. The plain text edit below has no such signal: its textChanged also fires
  // when Refresh sets the code.
  for (QLineEdit* edit : {FName, FExternalPath, FUrl, FVariableValue})
    connect(edit, &QLineEdit::textEdited, this, [this] { ReadInputs(); });
  connect(FHtmlCode, &QPlainTextEdit::textChanged, this, [this] {
    if (!FRefreshing) ReadInputs();
  });
  resize(760, 520);
}

// The viewer refers to the snippet control, a member that is destroyed before the QWidget base
// class deletes its children. Deleting the viewer here makes it go first; left to its parent, it
// would outlive the control.
TwinLibraryItem::~TwinLibraryItem() { delete FSnippetViewer; }

// Adds a page at the next index of the stack, headed by its description, and returns it with a
// vertical layout to fill.
QWidget* TwinLibraryItem::Page(const QString& aDescription) {
  auto* page = new QWidget(FPages);
  auto* layout = new QVBoxLayout(page);
  auto* description = new QLabel(aDescription, page);
  description->setWordWrap(true);
  layout->addWidget(description);
  FPages->addWidget(page);
  return page;
}

// Makes a text button and, when a step is given, connects a click that reads the inputs before it
// runs the step, so that the controller works on what the fields show.
QToolButton* TwinLibraryItem::ToolButton(QWidget* aParent, const char* aName, const QString& aCaption,
                                         const QString& aHint, const std::function<void()>& aStep) {
  auto* button = Named(new QToolButton(aParent), aName, aCaption);
  button->setText(aCaption);
  button->setToolTip(aHint);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  // An empty std::function throws when called, so a button without a step gets no connection.
  if (aStep) {
    // The failure title is built from the object name: "actnSnippetClear" gives
    // "TwinLibraryItem.actnSnippetClearExecute". Renaming a button therefore changes the title of
    // its failures.
    const QString title = QStringLiteral("TwinLibraryItem.%1Execute").arg(QString::fromLatin1(aName));
    connect(button, &QToolButton::clicked, this, [this, title, aStep] {
      try {
        ReadInputs();
        aStep();
      } catch (...) {
        HandleUiFailure(title);
      }
    });
  }
  return button;
}

// Runs a step for a Qt signal or event and reports any exception, so that none passes through Qt's
// event loop. HandleUiFailure is called inside the catch block, while the exception is still the
// current one. The caller can't tell that a step failed.
void TwinLibraryItem::Guarded(const char* aTitle, const std::function<void()>& aStep) {
  try {
    aStep();
  } catch (...) {
    HandleUiFailure(QString::fromLatin1(aTitle));
  }
}

void TwinLibraryItem::ReadInputs() {
  // While Refresh is at work some widgets still hold old values, and reading them would overwrite
  // the newer ones in the controller.
  if (FRefreshing) return;
  FController.Name = FName->text();
  FController.ExternalPath = FExternalPath->text();
  FController.Url = FUrl->text();
  FController.VariableValue = FVariableValue->text();
  FController.HtmlCode = FHtmlCode->toPlainText();
  FController.MovieWidth = FWidth->cleanText();
  FController.MovieHeight = FHeight->cleanText();
}

void TwinLibraryItem::Refresh() {
  // Filling the widgets raises signals that could lead back here; a nested call returns at once.
  if (FRefreshing) return;
  FRefreshing = true;
  app::TVlxLibraryItemEditor& c = FController;
  setWindowTitle(c.WindowCaption());
  // The header shows the kind's picture of the library tree.
  if (const TVlxIcons* icons = WindowIcons())
    SetHeaderPicture(icons->List(TVlxIconListKind::LibraryIcons)
                         .Icon(c.LibraryItemKind() >= 1 && c.LibraryItemKind() <= 10 ? c.LibraryItemKind() : 0)
                         .pixmap(48, 48));
  if (auto* title = findChild<QLabel*>(QStringLiteral("lblTitle"))) title->setText(c.Title());
  if (auto* subtitle = findChild<QLabel*>(QStringLiteral("lblSubtitle"))) subtitle->setText(c.Subtitle());
  SetText(FName, c.Name);
  SetText(FExternalPath, c.ExternalPath);
  SetText(FUrl, c.Url);
  SetText(FVariableValue, c.VariableValue);
  // As with the line edits, equal text is left alone: setPlainText would reset the cursor and the
  // undo history.
  if (FHtmlCode->toPlainText() != c.HtmlCode) FHtmlCode->setPlainText(c.HtmlCode);
  // The controller keeps the sizes as text; an empty or non-numeric one shows as 0.
  FWidth->setValue(c.MovieWidth.toInt());
  FHeight->setValue(c.MovieHeight.toInt());
  // The gallery: the kind's entries, the shown page checked.
  const QList<TVlxLibraryItemPage> pages = app::LibraryItemPagesOfKind(c.LibraryItemKind());
  // The list is rebuilt only when its pages differ from those of the kind. Refresh also runs from
  // the list's own row signal, and clearing it there would delete the item just chosen. When the
  // counts differ, "same" is false from the start, so item(i) isn't asked for a row that doesn't
  // exist.
  bool same = FGallery->count() == pages.size();
  for (int i = 0; same && i < pages.size(); ++i) same = FGallery->item(i)->data(Qt::UserRole).toInt() == int(pages[i]);
  if (!same) {
    FGallery->clear();
    for (TVlxLibraryItemPage page : pages) {
      const TGalleryEntry& entry = EntryOf(page);
      auto* item = new QListWidgetItem(
          QString::fromLatin1(entry.Caption) + u'\n' + QString::fromLatin1(entry.Description), FGallery);
      item->setData(Qt::UserRole, int(page));
      // Gives screen readers the caption alone instead of the two lines of the item's text.
      item->setData(Qt::AccessibleTextRole, QString::fromLatin1(entry.Caption));
      item->setToolTip(QString::fromLatin1(entry.Description));
    }
  }
  // A page outside the kind's list gives -1, which leaves no row current. The signal this raises
  // is ignored because FRefreshing is still set.
  FGallery->setCurrentRow(int(pages.indexOf(c.Page())));
  FPages->setCurrentIndex(int(c.Page()));
  FProperties->setVisible(c.MoviePropertiesVisible());
  FVideoNote->setVisible(c.MoviePropertiesVisible());
  // The toolbars.
  const QString include = c.IncludeFileCaption();
  for (QToolButton* b : {FIncludeFile, FImgMapIncludeFile}) {
    b->setText(include);
    b->setAccessibleName(include);
  }
  for (QToolButton* b : {FRemoveFile, FIncludedActions, FImgMapRemoveFile, FImgMapUpdate, FImgMapActions})
    b->setEnabled(c.FileActionsEnabled());
  FConvertToImageMap->setVisible(c.ConvertToImageMapVisible());
  FSnippetClear->setEnabled(c.SnippetClearEnabled());
  FFolderExport->setEnabled(c.FolderExportEnabled());
  // A conversion: the inputs off, the progress shown.
  const bool busy = c.Converting();
  // OK and Cancel are switched off along with the inputs; closeEvent and reject cover the other
  // ways out while a conversion runs.
  for (QWidget* w : std::initializer_list<QWidget*>{FName, FGallery, FPages, FProperties, OkButton(), CancelButton()})
    w->setEnabled(!busy);
  FProgress->setVisible(busy);
  // A range of 0 to 0 would turn the bar into Qt's endless busy indicator, so the maximum is at
  // least 1.
  FProgress->setRange(0, std::max(c.ProgressMax(), 1));
  FProgress->setValue(c.ProgressPosition());
  FRefreshing = false;
  ShowPreviews();
}

void TwinLibraryItem::ShowPreviews() {
  const app::TVlxLibraryItemPreview included = FController.IncludedPreview();
  // Movies and documents show their kind's picture of the library tree.
  FIncludedPreview->ShowPicture(included.Picture,
                                included.IconIndex >= 0 ? KindPixmap(FController.LibraryItemKind()) : QPixmap(),
                                included.Caption);
  // The image map preview is redrawn for kind 9 alone; for other kinds it keeps its last content.
  if (FController.LibraryItemKind() == 9)
    FImageMapPreview->ShowPicture(FController.ImageMapPicture(), QPixmap(), QStringLiteral("(No file included)"),
                                  editing::LoadImageMapFromText(FController.ImageMapData()));
  // The label is emptied first, so an old barcode can't remain. Missing or undecodable bytes leave
  // the pixmap null and show the "(Empty)" text.
  FBarcode->clear();
  QPixmap barcode;
  if (!FController.BarcodePicture().isEmpty()) barcode.loadFromData(FController.BarcodePicture(), "PNG");
  if (barcode.isNull()) FBarcode->setText(QStringLiteral("(Empty)"));
  else FBarcode->setPixmap(barcode);
  // Refresh runs often, so the snippet is loaded again only when its version has changed. The view
  // is told after the load, once the control holds the new content.
  if (FShownSnippetVersion != FController.SnippetVersion()) {
    FShownSnippetVersion = FController.SnippetVersion();
    FController.LoadSnippetPreview(*FSnippetControl);
    FSnippetViewer->DocumentChanged();
  }
}

// Returns 1 for OK and 2 for any other way of closing. The controller hears of the closing in both
// cases, and a failure there is reported without changing the result.
int TwinLibraryItem::ShowModal() {
  Refresh();
  const int result = exec() == QDialog::Accepted ? 1 : 2;
  Guarded("TwinLibraryItem.FormClose", [this] { FController.Closed(); });
  return result;
}

void TwinLibraryItem::showEvent(QShowEvent* anEvent) {
  TVlxDialogBase::showEvent(anEvent);
  FName->selectAll();
  FName->setFocus();
  // Runs last, when ShowModal has already filled the widgets and the name has the focus, so the
  // controller's step starts from a complete dialog.
  Guarded("TwinLibraryItem.FormShow", [this] { FController.Shown(); });
}

void TwinLibraryItem::closeEvent(QCloseEvent* anEvent) {
  // A conversion rewrites the topics: the dialog stays.
  if (FController.Converting()) {
    anEvent->ignore();
    return;
  }
  TVlxDialogBase::closeEvent(anEvent);
}

// Escape comes here without a close event, so the check in closeEvent alone wouldn't keep the
// dialog open during a conversion.
void TwinLibraryItem::reject() {
  if (FController.Converting()) return;
  TVlxDialogBase::reject();
}

void TwinLibraryItem::FocusName() {
  FName->setFocus();
  FName->selectAll();
}

// Lets the dialog repaint during long work. Clicks and keys are held back until normal event
// handling resumes, so the user can't start another step in the middle of this one.
void TwinLibraryItem::ProcessMessages() { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

QString TwinLibraryItem::ChooseOpenFile(const app::TVlxFileDialogRequest& aRequest) {
  // An installed answer replaces the system dialog. Without one, cancelling gives an empty string.
  if (OpenFileAnswer) return OpenFileAnswer(aRequest);
  return QFileDialog::getOpenFileName(this, QString(), aRequest.InitialDir, QtFilter(aRequest.Filter));
}

QString TwinLibraryItem::ChooseSaveFile(const app::TVlxFileDialogRequest& aRequest, const QString& aFileName) {
  if (SaveFileAnswer) return SaveFileAnswer(aRequest, aFileName);
  // A dialog object is used because the static getSaveFileName has no default suffix. With the
  // suffix "png", a typed name "map" becomes "map.png".
  QFileDialog dialog(this, QString(), aRequest.InitialDir, QtFilter(aRequest.Filter));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(aRequest.DefaultExt);
  dialog.selectFile(aFileName);
  return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                 : QString();
}

QString TwinLibraryItem::ChooseFolder(const QString& aTitle) {
  // Follows the same pattern as the file choices: an installed answer comes first, and a cancelled
  // dialog gives an empty string.
  if (FolderAnswer) return FolderAnswer(aTitle);
  return QFileDialog::getExistingDirectory(this, aTitle);
}

}  // namespace vlx::ui
