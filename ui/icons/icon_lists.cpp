#include "ui/icons/icon_lists.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>

#include "app/actions/action_images.h"
#include "document/model/zvtypes.h"
#include "platform/rtl/exception.h"

namespace vlx::ui {

namespace {

// One row of a lookup table from image index to theme name. The rows may stand in any order and
// leave gaps, because ActionSources searches the table by Index and not by position.
struct TNamed {
  int Index;
  const char* ThemeName;
};

// The action images the theme provides; the others are stand-ins until their actions come.
constexpr TNamed ActionImages[] = {
    {app::aiNewProject, "document-new"},
    {app::aiOpenProject, "document-open"},
    {app::aiSave, "document-save"},
    {app::aiSaveAs, "document-save-as"},
    {app::aiClose, "document-close"},
    {app::aiVacuumProject, "run-build-clean"},
    {app::aiExit, "application-exit"},
    {app::aiServerConnect, "network-connect"},
    {app::aiServerDisconnect, "network-disconnect"},
    {app::aiPictureMissing, "image-missing"},
    {app::aiPanelToc, "view-list-tree"},
    {app::aiPanelLibrary, "bookmarks"},
    {app::aiKeyword, "tag"},
    {app::aiProject, "project-development"},
    {app::aiPanelKeywords, "tag"},
    {app::aiImport, "document-import"},
    {app::aiPanelTopicProperties, "document-properties"},
    {app::aiDictionaries, "tools-check-spelling"},
    {app::aiAnalyze, "view-statistics"},
    {app::aiScript, "text-x-script"},
    {app::aiPanelFindResults, "edit-find"},
    {app::aiTable, "insert-table"},
    {app::aiWebServerWarning, "dialog-warning"},
    {app::aiFolder, "folder"},
    {app::aiWebServer, "network-server"},
    {app::aiHyperlink, "insert-link"},
    {app::aiTocAdd, "list-add"},
    {app::aiTocAddChild, "format-indent-more"},
    {app::aiTocAddBefore, "edit-table-insert-row-above"},
    {app::aiTocAddAfter, "edit-table-insert-row-below"},
    {app::aiTocDelete, "edit-delete"},
    {app::aiTocRename, "edit-rename"},
    {app::aiMoveUp, "arrow-up"},
    {app::aiMoveDown, "arrow-down"},
    {app::aiMoveLeft, "arrow-left"},
    {app::aiMoveRight, "arrow-right"},
    {app::aiTocSetDefaultIcon, "view-restore"},
    {app::aiHistoryPrevious, "go-previous"},
    {app::aiHistoryNext, "go-next"},
    {app::aiKeywordAdd, "tag-new"},
    {app::aiKeywordAddChild, "format-indent-more"},
    {app::aiKeywordDelete, "tag-delete"},
    {app::aiKeywordRename, "edit-rename"},
    {app::aiKeywordMoveLeft, "arrow-left"},
    {app::aiKeywordMoveRight, "arrow-right"},
    {app::aiKeywordAssociation, "insert-link"},
    {app::aiKeywordAssociatedTopics, "view-list-details"},
    {app::aiLibraryAddImage, "insert-image"},
    {app::aiLibraryAddFolder, "folder-new"},
    {app::aiLibraryAddDocument, "document-new"},
    {app::aiLibraryAddMovie, "video-x-generic"},
    {app::aiLibraryAddVariable, "code-variable"},
    {app::aiLibraryAddHtmlCode, "text-html"},
    {app::aiLibraryAddSnippet, "insert-text"},
    {app::aiLibraryAddImageMap, "image-x-generic"},
    {app::aiLibraryAddBarcode, "view-barcode-qr"},
    {app::aiLibraryEdit, "document-properties"},
    {app::aiLibraryDelete, "edit-delete"},
    {app::aiLibraryRename, "edit-rename"},
    {app::aiCopy, "edit-copy"},
    {app::aiCut, "edit-cut"},
    {app::aiPaste, "edit-paste"},
    {app::aiSearchClearResults, "edit-clear-list"},
    {app::aiSearchLocate, "find-location"},
    {app::aiProjectOptions, "configure"},
    {app::aiUndo, "edit-undo"},
    {app::aiRedo, "edit-redo"},
    // The editor actions' images (app/actions/action_images.cpp).
    {160, "format-text-bold"},
    {161, "format-text-italic"},
    {162, "format-text-underline"},
    {163, "format-text-strikethrough"},
    {164, "format-text-subscript"},
    {165, "format-text-superscript"},
    {166, "format-font-size-more"},
    {167, "format-font-size-less"},
    {168, "edit-clear-all"},
    {169, "format-text-uppercase"},
    {170, "draw-text"},
    {171, "format-list-unordered"},
    {172, "format-list-ordered"},
    {173, "view-list-text"},
    {174, "format-justify-left"},
    {175, "format-justify-center"},
    {176, "format-justify-right"},
    {177, "format-justify-fill"},
    {178, "format-indent-less"},
    {179, "format-indent-more"},
    {180, "format-line-spacing-normal"},
    {181, "format-line-spacing-double"},
    {182, "format-line-spacing-triple"},
    {183, "document-properties"},
    {184, "edit-select-all"},
    {185, "character-set"},
    {186, "insert-horizontal-rule"},
    {187, "insert-math-expression"},
    {188, "insert-page-break"},
    {189, "edit-delete"},
    {196, "table"},
    {197, "select-rectangular"},
    {198, "edit-select"},
    {199, "edit-select"},
    {200, "edit-select"},
    {201, "edit-delete"},
    {202, "edit-table-insert-row-above"},
    {203, "edit-table-insert-row-below"},
    {204, "edit-table-delete-row"},
    {205, "edit-table-insert-column-left"},
    {206, "edit-table-insert-column-right"},
    {207, "edit-table-delete-column"},
    {208, "edit-table-cell-merge"},
    {209, "edit-table-cell-split"},
    {210, "align-vertical-top"},
    {211, "align-vertical-center"},
    {212, "align-vertical-bottom"},
    {213, "format-border-set-left"},
    {214, "format-border-set-top"},
    {215, "format-border-set-right"},
    {216, "format-border-set-bottom"},
    {217, "format-border-set-all"},
    {218, "format-border-set-none"},
    {221, "align-horizontal-left"},
    {222, "align-horizontal-center"},
    {223, "align-horizontal-right"},
    {224, "align-horizontal-left"},
    {225, "align-horizontal-center"},
    {226, "align-horizontal-right"},
    {227, "align-horizontal-left"},
    {228, "align-horizontal-center"},
    {229, "align-horizontal-right"},
    {230, "edit-reset"},
    {231, "zoom-original"},
    {232, "align-vertical-baseline"},
    {233, "distribute-vertical-center"},
    {234, "align-vertical-top"},
    {235, "align-vertical-center"},
    {236, "align-vertical-bottom"},
    {237, "align-horizontal-left-out"},
    {238, "align-horizontal-right-out"},
    {239, "insert-image"},
    {240, "document-import"},
    {241, "document-import"},
    {242, "insert-page-break"},
    {243, "code-context"},
    {244, "anchor"},
    {245, "format-border-style"},
    {246, "text-flow-into-frame"},
    {247, "text-flow-into-frame"},
    {249, "text-wrap"},
    {250, "text-unflow"},
    {251, "format-break-node"},
    {252, "format-text-code"},
    {253, "edit-paste-style"},
    {254, "system-search"},
    {255, "view-split-top-bottom"},
    {256, "story-editor"},
    {257, "view-sort-ascending"},
    {259, "lock"},
};

// The topic icons: 0 a closed topic with children, 1 an open one, 8 a topic without children, 42
// the root topic; the others are the icons a user may choose.
constexpr const char* TopicIcons[43] = {
    "folder",           "folder-open",         "help-about",        "dialog-information", "dialog-warning",
    "emblem-important", "favorite",            "bookmarks",         "text-x-generic",     "text-html",
    "image-x-generic",  "video-x-generic",     "audio-x-generic",   "application-pdf",    "text-x-script",
    "help-contents",    "help-hint",           "help-whatsthis",         "flag",               "tag",
    "view-calendar",    "mail-message",        "user-identity",     "system-users",       "preferences-system",
    "configure",        "document-properties", "edit-find",         "go-next",            "go-previous",
    "go-up",            "go-down",             "list-add",          "list-remove",        "dialog-ok",
    "dialog-cancel",    "network-server",      "computer",          "drive-harddisk",     "globe",
    "chronometer",      "document-encrypted",  "go-home",
};

// The library icons by item kind (0 the library itself), 11 and 12 the overlays of an item kept in
// an outside file and at an address.
constexpr const char* LibraryIcons[13] = {
    "folder-documents",  "image-x-generic", "video-x-generic", "text-x-generic", "text-plain",
    "code-variable",     "text-html",       "code-context",    "text-x-generic", "image-x-generic",
    "view-barcode",      "emblem-symbolic-link", "globe",
};

// The compiled-help topic icons.
constexpr const char* ChmIcons[11] = {
    "folder",        "folder-open",     "text-x-generic", "help-about",     "help-contents",
    "text-html",     "image-x-generic", "globe",          "mail-message",   "emblem-important",
    "bookmarks",
};

// The theme's folders that hold icons, searched in order.
constexpr const char* Contexts[] = {"actions", "places", "mimetypes", "status", "devices",
                                    "apps",    "categories", "emblems", "preferences"};

QString ThemeSvg(const QString& aThemeFolder, const char* aName, int aSize) {
  if (aThemeFolder.isEmpty() || !aName) return QString();
  // The size asked for first, then the nearest: a vector icon scales well either way.
  std::vector<int> sizes = {16, 22, 24, 32, 48, 64};
  // Orders the sizes by their distance from the one wanted; being stable, the sort leaves the
  // smaller first on a tie. For 32 the order is 32, 24, 22, 16, 48, 64: both 16 and 48 are 16
  // away.
  std::stable_sort(sizes.begin(), sizes.end(), [aSize](int a, int b) { return std::abs(a - aSize) < std::abs(b - aSize); });
  const QString file = QString::fromLatin1(aName) + QStringLiteral(".svg");
  // Size is the outer loop, so an icon of a better size in a late context wins over one of a worse
  // size in an early context.
  for (int size : sizes)
    for (const char* context : Contexts) {
      // A missing file has size 0, so the test below sorts out missing and empty files alike
      // before anything is opened.
      QFile svg(aThemeFolder + u'/' + QString::fromLatin1(context) + u'/' + QString::number(size) + u'/' + file);
      // Icons of the theme are small; a larger file is none of them.
      if (svg.size() > 0 && svg.size() < 256 * 1024 && svg.open(QIODevice::ReadOnly)) return QString::fromUtf8(svg.readAll());
    }
  return QString();
}

// A stand-in: a rounded square in a colour of its index with a white dot.
QString StandInSvg(int anIndex) {
  const int hue = (anIndex * 47) % 360;
  const QColor fill = QColor::fromHsv(hue, 120, 200);
  return QStringLiteral(
             "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 16 16\">"
             "<rect x=\"1.5\" y=\"1.5\" width=\"13\" height=\"13\" rx=\"2.5\" fill=\"%1\" stroke=\"%2\"/>"
             "<circle cx=\"8\" cy=\"8\" r=\"2.5\" fill=\"#ffffff\"/></svg>")
      .arg(fill.name(), fill.darker(140).name());
}

// The colour buttons' templates: a glyph over a bar (text and highlight) or over a filled page
// (paragraph background) in #CCCCCC, outlined in #999999.
QString ColorButtonTemplate(int anIndex) {
  // Both placeholder colours are later found as plain text by ColorizeTemplate and must be written
  // as they are there. The glyphs use a third colour, which stays as it is. For other indexes the
  // result is empty, and ActionSources relies on that.
  const QString head = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 16 16\">");
  const QString bar = QStringLiteral("<rect x=\"1.5\" y=\"12.5\" width=\"13\" height=\"3\" fill=\"#CCCCCC\" stroke=\"#999999\"/>");
  switch (anIndex) {
    case app::aiTextColor:
      return head + QStringLiteral("<path d=\"M7 1h2l4 10h-2l-1-2.5H6L5 11H3zM6.6 7h2.8L8 3.4z\" fill=\"#232629\"/>") + bar +
             QStringLiteral("</svg>");
    case app::aiHighlightColor:
      return head +
             QStringLiteral("<path d=\"M10.5 1 14 4.5 8 10.5H5.5v-2.5zM4.5 9.5 6 11l-1 1H2.5z\" fill=\"#232629\"/>") + bar +
             QStringLiteral("</svg>");
    case app::aiParagraphColor:
      return head +
             QStringLiteral("<rect x=\"1.5\" y=\"1.5\" width=\"13\" height=\"13\" fill=\"#CCCCCC\" stroke=\"#999999\"/>"
                            "<path d=\"M4 4h8v1H4zM4 7h8v1H4zM4 10h5v1H4z\" fill=\"#232629\"/></svg>");
    default: return QString();
  }
}

// Returns a null image when the text cannot be read or Qt has no SVG image plugin; callers have to
// expect that.
QImage DrawSvg(const QString& aSvg, int aSize) {
  QByteArray bytes = aSvg.toUtf8();
  // The buffer works on bytes without copying it, so the array has to live as long as the reader
  // does.
  QBuffer buffer(&bytes);
  QImageReader reader(&buffer, "svg");
  // Set before reading, so the drawing is rendered at the final size instead of being scaled as
  // pixels afterwards.
  reader.setScaledSize(QSize(aSize, aSize));
  QImage image = reader.read();
  if (image.isNull()) return image;
  return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// A check box as the style draws it; a plain box without a widget application.
QImage CheckBoxImage(bool isChecked) {
  QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  // A style is available only from a QApplication. A plain core or GUI application fails the cast
  // and gets the drawn box below.
  if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance())) {
    QStyleOptionButton option;
    // The indicator is limited to the 16 pixels of the image and centred: one of 14 gets an offset
    // of (16 - 14) / 2 = 1. The limit keeps a style with larger boxes from being cut off.
    const int size = std::min(16, application->style()->pixelMetric(QStyle::PM_IndicatorWidth));
    option.rect = QRect((16 - size) / 2, (16 - size) / 2, size, size);
    option.state = QStyle::State_Enabled | (isChecked ? QStyle::State_On : QStyle::State_Off);
    application->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter);
  } else {
    painter.setPen(QColor(0x60, 0x60, 0x60));
    painter.setBrush(Qt::white);
    painter.drawRect(2, 2, 11, 11);
    if (isChecked) {
      painter.setPen(QPen(QColor(0x23, 0x26, 0x29), 2));
      painter.drawPolyline(QPolygon({QPoint(4, 8), QPoint(7, 11), QPoint(12, 4)}));
    }
  }
  return image;
}

TVlxKitImageList::TSource NamedSource(const QString& aThemeFolder, int anIndex, const char* aThemeName, int aSize) {
  TVlxKitImageList::TSource source;
  source.Svg = ThemeSvg(aThemeFolder, aThemeName, aSize);
  source.FromTheme = !source.Svg.isEmpty();
  if (!source.FromTheme) source.Svg = StandInSvg(anIndex);
  return source;
}

// Taking the array by reference lets the compiler supply its length, so a list has as many entries
// as its table and an entry's position is its icon number.
template <std::size_t N>
std::vector<TVlxKitImageList::TSource> Sources(const QString& aThemeFolder, const char* const (&aNames)[N], int aSize) {
  std::vector<TVlxKitImageList::TSource> sources;
  for (std::size_t i = 0; i < N; ++i) sources.push_back(NamedSource(aThemeFolder, int(i), aNames[i], aSize));
  return sources;
}

// Produces one source for each number below ActionImageCount, table row or not, so that an
// action's image index can be used directly as the position in the list.
std::vector<TVlxKitImageList::TSource> ActionSources(const QString& aThemeFolder, int aSize) {
  std::vector<TVlxKitImageList::TSource> sources;
  for (int i = 0; i < app::ActionImageCount; ++i) {
    const char* name = nullptr;
    // The search does not stop at a match, so if an index stood in the table twice the later row
    // would count.
    for (const TNamed& named : ActionImages)
      if (named.Index == i) name = named.ThemeName;
    TVlxKitImageList::TSource source = NamedSource(aThemeFolder, i, name, aSize);
    // The colour buttons' templates replace whatever was found before, even a theme icon, since a
    // theme picture would lack the placeholder colours. They count as not from the theme.
    if (const QString colorButton = ColorButtonTemplate(i); !colorButton.isEmpty()) source = {colorButton, {}, false};
    sources.push_back(std::move(source));
  }
  return sources;
}

}  // namespace

// FImages takes its length from FSources, because aSources has been moved from by then; FSources
// therefore has to be declared before it. The two stay equally long, and a null image means "not
// drawn yet".
TVlxKitImageList::TVlxKitImageList(int aSize, std::vector<TSource> aSources)
    : FSize(aSize), FSources(std::move(aSources)), FImages(FSources.size()) {}

// Draws on the first request and answers from the cache afterwards. An index outside the list
// gives a null image.
QImage TVlxKitImageList::Image(int anIndex) const {
  if (anIndex < 0 || anIndex >= Count()) return QImage();
  // A reference into the cache, so the assignments below fill it although the method is const.
  QImage& image = FImages[std::size_t(anIndex)];
  if (image.isNull()) {
    const TSource& source = FSources[std::size_t(anIndex)];
    // An entry without SVG text has its picture in Raster already, as the keyword list's check
    // boxes do.
    image = source.Svg.isEmpty() ? source.Raster : DrawSvg(source.Svg, FSize);
    // A source the plugin cannot draw (or no plugin) shows the stand-in, drawn by hand.
    if (image.isNull()) {
      image = QImage(FSize, FSize, QImage::Format_ARGB32_Premultiplied);
      image.fill(Qt::transparent);
      QPainter painter(&image);
      painter.setPen(QColor(0x60, 0x60, 0x60));
      painter.setBrush(QColor::fromHsv((anIndex * 47) % 360, 120, 200));
      painter.drawRoundedRect(QRectF(1.5, 1.5, FSize - 3, FSize - 3), FSize / 6.0, FSize / 6.0);
    }
  }
  return image;
}

// Empty for an index outside the list and also for an entry that exists as a raster only.
QString TVlxKitImageList::SvgSource(int anIndex) const {
  return anIndex >= 0 && anIndex < Count() ? FSources[std::size_t(anIndex)].Svg : QString();
}

// The icon holds its own pixmap. One handed out before ReplaceSvg keeps the old picture, so users
// of a colour button have to ask for the icon again after a change.
QIcon TVlxKitImageList::Icon(int anIndex) const {
  const QImage image = Image(anIndex);
  return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

bool TVlxKitImageList::IsThemeImage(int anIndex) const {
  return anIndex >= 0 && anIndex < Count() && FSources[std::size_t(anIndex)].FromTheme;
}

// Replaces the source and empties the cache entry together; without the second step Image would go
// on returning the old drawing. The entry no longer counts as a theme image, and an index outside
// the list is ignored.
void TVlxKitImageList::ReplaceSvg(int anIndex, const QString& aSvg) {
  if (anIndex < 0 || anIndex >= Count()) return;
  FSources[std::size_t(anIndex)] = {aSvg, {}, false};
  FImages[std::size_t(anIndex)] = QImage();
}

QString TVlxIcons::DefaultThemeFolder() {
  // Qt's search paths, and the data folders' icons where the platform names none (offscreen).
  QStringList paths = QIcon::themeSearchPaths();
  for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
    paths.append(QDir(data).filePath(QStringLiteral("icons")));
  for (const QString& path : paths) {
    const QString folder = QDir(path).filePath(QStringLiteral("breeze"));
    // The index file is the test, so a folder of the right name without it is passed over.
    if (QFile::exists(folder + QStringLiteral("/index.theme"))) return folder;
  }
  return QString();
}

TVlxIcons::TVlxIcons(const QString& aThemeFolder) {
  // The same action images twice, at 16 and at 32 pixels, under the same indexes. Each size is
  // looked up by itself, so the theme can supply different drawings for the two.
  FLists.emplace_back(16, ActionSources(aThemeFolder, 16));
  FLists.emplace_back(32, ActionSources(aThemeFolder, 32));
  FLists.emplace_back(16, Sources(aThemeFolder, TopicIcons, 16));
  // The keyword tree's: 0 a keyword list, 1 and 2 a keyword not linked and linked to the current
  // topic, 3 a keyword.
  const TVlxKitImageList& small = FLists.front();
  std::vector<TVlxKitImageList::TSource> keywords;
  // Takes the text and theme mark already found for the action image, so the files are not
  // searched again.
  keywords.push_back({small.SvgSource(app::aiPanelKeywords), {}, small.IsThemeImage(app::aiPanelKeywords)});
  // The check boxes come from the widget style and have no SVG text. The empty first field is what
  // makes Image use the raster.
  keywords.push_back({QString(), CheckBoxImage(false), false});
  keywords.push_back({QString(), CheckBoxImage(true), false});
  keywords.push_back({small.SvgSource(app::aiKeyword), {}, small.IsThemeImage(app::aiKeyword)});
  // The reference to the first list is not used from here on. FLists grows again now, and a later
  // use would depend on its elements staying in place.
  FLists.emplace_back(16, std::move(keywords));
  FLists.emplace_back(16, Sources(aThemeFolder, LibraryIcons, 16));
  FLists.emplace_back(24, Sources(aThemeFolder, ChmIcons, 24));
  // The templates are saved while the lists still hold them. DrawColorButton overwrites the list
  // entries, and after the first colour there would be no placeholder left to replace.
  for (int index : {int(app::aiHighlightColor), int(app::aiTextColor), int(app::aiParagraphColor)})
    FTemplates.push_back({index, List(TVlxIconListKind::SmallImages).SvgSource(index),
                          List(TVlxIconListKind::LargeImages).SvgSource(index)});
}

QIcon TVlxIcons::ActionIcon(int anIndex, bool isLarge) const {
  return List(isLarge ? TVlxIconListKind::LargeImages : TVlxIconListKind::SmallImages).Icon(anIndex);
}

// Small and large templates are kept separately. An index other than the three colour buttons
// gives an empty text.
QString TVlxIcons::ColorTemplate(int anIndex, bool isLarge) const {
  for (const TTemplates& t : FTemplates)
    if (t.Index == anIndex) return isLarge ? t.Large : t.Small;
  return QString();
}

namespace {
// Returns the pointer by reference, so setter and reader share one variable. As a local static it
// is null until something is set.
const TVlxIcons*& WindowIconsSlot() {
  static const TVlxIcons* icons = nullptr;
  return icons;
}
}  // namespace

// Just the pointer is stored. The caller has to keep the set alive while it is installed, or pass
// nullptr before destroying it.
void SetWindowIcons(const TVlxIcons* anIcons) { WindowIconsSlot() = anIcons; }
const TVlxIcons* WindowIcons() { return WindowIconsSlot(); }

// Gives a null pixmap without an icon set or for an index outside the list, so a caller needs no
// test of its own beforehand.
QPixmap HeaderImage(int anIndex) {
  const TVlxIcons* icons = WindowIconsSlot();
  if (!icons) return QPixmap();
  const TVlxKitImageList& list = icons->List(TVlxIconListKind::LargeImages);
  if (anIndex < 0 || anIndex >= list.Count()) return QPixmap();
  return QPixmap::fromImage(list.Image(anIndex));
}

// Red sits in the low byte of the colour and blue in the third, the reverse of the written form.
// 0x336699 gives 99, 66, 33 and so "#996633". Each part is padded to two digits, since black would
// otherwise come out as "#000".
QString ColorText(services::TVlxColor aColor) {
  const services::TVlxColor rgb = services::ResolveColor(aColor);
  return QStringLiteral("#%1%2%3")
      .arg(rgb & 0xFF, 2, 16, QLatin1Char('0'))
      .arg((rgb >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
      .arg((rgb >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
      .toUpper();
}

// Works by text replacement on a copy, so the template can be used again for the next colour. Case
// is ignored because hex digits may be written either way, and a text without the placeholders
// comes back unchanged.
QString ColorizeTemplate(const QString& aTemplate, services::TVlxColor aColor, services::TVlxColor aShade) {
  QString result = aTemplate;
  result.replace(QStringLiteral("#CCCCCC"), ColorText(aColor), Qt::CaseInsensitive);
  result.replace(QStringLiteral("#999999"), ColorText(aShade), Qt::CaseInsensitive);
  return result;
}

void DrawColorButton(TVlxIcons& anIcons, services::IVlxCliServiceGraphics& aGraphics, int anImageIndex,
                     services::TVlxColor aColor, bool isText) {
  // Other images have no template; going on would replace them with an empty source.
  if (anImageIndex != app::aiHighlightColor && anImageIndex != app::aiTextColor && anImageIndex != app::aiParagraphColor)
    throw rtl::Exception(QStringLiteral("Internal Error: Unknown color icon index."));
  services::TVlxColor color = aColor;
  // "No colour" still needs something to show: black for text, light grey for the other two. This
  // comes before ResolveColor, so that the resolved value and its shade both start from the
  // substitute.
  if (color == model::clNone) color = isText ? 0 : 0xEEEEEE;
  color = services::ResolveColor(color);
  const services::TVlxColor shade = aGraphics.ColorDarkenOrLighten(color, 70);
  // Starts from the saved template and not from the list's present picture, which may already
  // carry an earlier colour. Both sizes are replaced, so a small and a large button show the same
  // colour.
  anIcons.List(TVlxIconListKind::SmallImages)
      .ReplaceSvg(anImageIndex, ColorizeTemplate(anIcons.ColorTemplate(anImageIndex, false), color, shade));
  anIcons.List(TVlxIconListKind::LargeImages)
      .ReplaceSvg(anImageIndex, ColorizeTemplate(anIcons.ColorTemplate(anImageIndex, true), color, shade));
}

// Works without an installed icon set, and looks for the theme folder and draws anew at each call,
// so a caller that needs the image often should keep it. Unlike TVlxKitImageList::Image it has no
// hand-drawn substitute: if the SVG cannot be rendered the image is null.
QImage ThemeImage(const char* aName, int aSize, int aStandInIndex) {
  QString svg = ThemeSvg(TVlxIcons::DefaultThemeFolder(), aName, aSize);
  if (svg.isEmpty()) svg = StandInSvg(aStandInIndex);
  return DrawSvg(svg, aSize);
}

}  // namespace vlx::ui
