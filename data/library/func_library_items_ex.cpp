/*
 * Produces the picture of a library item for the editor or a running report generator, stores a
 * picture as an item's content, and sets variables by name. GetItemContentGraphic looks at the
 * running generator first and then branches on the item's source. Where a picture cannot be shown,
 * the editor mostly gets a drawn frame that says why, while a report gets a blank bitmap or null.
 * Access to items goes through Items(), and drawing, recognising and loading go through the
 * graphics service and TVlxGraphic.
 */
#include "data/library/func_library_items_ex.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include "data/connection/service_access.h"
#include "data/library/func_library_items.h"
#include "data/session/data_session.h"
#include "platform/rtl/format.h"
#include "platform/rtl/log_categories.h"
#include "services/graphics.h"
#include "services/utils.h"
#include "shared/stringres/vlx_resstrings.h"

namespace vlx::data {

using dataset::TMemDataTable;
using services::TVlxGraphic;
using services::TVlxGraphicClass;

namespace {

// False also when no generator runs at all, which the code below treats as a request from the
// editor.
bool IsReport(const TVlxDataSession& aSession) {
  const IVlxRunningGenerator* generator = aSession.RunningGenerator();
  return generator && generator->IsReportGenerator();
}

std::unique_ptr<TVlxGraphic> Blank() {
  QImage image(1, 1, QImage::Format_RGB32);
  // QImage leaves the pixels of a new image uninitialised, so the fill is what makes it blank.
  image.fill(Qt::white);
  return TVlxGraphic::FromImage(image);
}

constexpr services::TVlxColor clWindowText = services::TVlxColor(0xFF000008);

}  // namespace

TVlxLibraryItemsEx::TVlxLibraryItemsEx(TVlxDataSession& aSession, TMemDataTable* aDataTable)
    : TVlxFuncBase(aSession, aDataTable),
      FSvcGraphics(FindService<services::IVlxCliServiceGraphics>()),
      FSvcUtils(TryService<services::IVlxCliServiceUtils>()) {
  // FSvcGraphics is used below without a null check, so it must be set once the constructor ends.
  if (!FSvcGraphics) FSvcGraphics = std::make_shared<services::TVlxCliServiceGraphics>();
}

// Defined here, where TVlxLibraryItems is a complete type: the header only declares it, and the
// unique_ptr member needs the full type to delete it.
TVlxLibraryItemsEx::~TVlxLibraryItemsEx() = default;

// The session is asked on each call, so its shared instance is used as soon as there is one. The
// private instance is made on first need and then kept.
TVlxLibraryItems& TVlxLibraryItemsEx::Items() {
  if (Session().VlxLibraryItems) return *Session().VlxLibraryItems;
  if (!FOwnItems) FOwnItems = std::make_unique<TVlxLibraryItems>(Session(), FDataTable);
  return *FOwnItems;
}

QString TVlxLibraryItemsEx::FilterCaptionString(const QString& aCaption) { return FilterLibraryCaption(aCaption); }

void TVlxLibraryItemsEx::SetVariableValueByName(const QString& aVariableName, const QString& aVariableValue) {
  FrameVoid(Title(QStringLiteral("SetVariableValueByName"), {aVariableName, aVariableValue}), [&] {
    TVlxLibraryItems& items = Items();
    QString id;
    for (const TVlxLibraryItemsInfo& info : items.GetItemList({likVariable}))
      if (info.Caption == aVariableName) {
        id = info.Id;
        break;
      }
    if (id.isEmpty()) {
      id = items.CreateItem();
      // An empty id means that no item was made, so there is nothing to name or fill and the value
      // is dropped.
      if (id.isEmpty()) return;
      items.SetItemKind(id, likVariable);
      items.SetItemCaption(id, aVariableName);
    }
    items.SetItemContentFromText(id, aVariableValue);
  });
}

std::unique_ptr<TVlxGraphic> TVlxLibraryItemsEx::Placeholder(const QString& aTitle, const QString& aDescription,
                                                             int aWidth, int aHeight, bool aDeleted) {
  const int w = aWidth > 0 ? aWidth : 320, h = aHeight > 0 ? aHeight : 200;
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  // The icon hook is optional; without it the frame is drawn with a null icon list.
  const services::TVlxImageList* icons =
      Session().VlxLibraryPictureHooks.LargeImageList ? Session().VlxLibraryPictureHooks.LargeImageList() : nullptr;
  // The corners are inclusive: a width of 320 runs from 0 to 319. The last two colours are what
  // tells a deleted item from one that merely cannot be shown.
  FSvcGraphics->DrawLibItemFrame(painter, aTitle, aDescription, 0, 0, w - 1, h - 1, 96, icons, 32, 0xECF6FD,
                                 aDeleted ? 0xB2B2F2 : 0xA3D7EB, aDeleted ? 0x0000FF : clWindowText, services::dsNormal,
                                 false);
  // Painting has to be finished before the image is handed on.
  painter.end();
  return TVlxGraphic::FromImage(image);
}

std::unique_ptr<TVlxGraphic> TVlxLibraryItemsEx::GetItemContentGraphic(const QString& anItemId,
                                                                       int anEditorDisplayWidth,
                                                                       int anEditorDisplayHeight) {
  if (const IVlxRunningGenerator* generator = Session().RunningGenerator();
      generator && generator->IsHtmlScriptGenerator())
    return nullptr;
  const QString title = ClassName() + QStringLiteral(".GetItemContentGraphic(\"") + anItemId + QStringLiteral("\", ") +
                        QString::number(anEditorDisplayWidth) + QStringLiteral(", ") +
                        QString::number(anEditorDisplayHeight) + u')';
  return Frame<std::unique_ptr<TVlxGraphic>>(title, nullptr, [&]() -> std::unique_ptr<TVlxGraphic> {
    TVlxLibraryItems& items = Items();
    const QString caption = items.GetItemCaption(anItemId);
    const int source = items.GetItemSource(anItemId);
    const bool report = IsReport(Session());
    const QString picture = VlxTranslate("Picture");
    // The format is recognised from the bytes alone, so a wrong or missing file extension does not
    // matter.
    auto recognised = [&](const QByteArray& aBytes, TVlxGraphicClass& aClass) {
      QString ext;
      return FSvcGraphics->FindGraphicClass(aBytes.constData(), aBytes.size(), aClass, ext);
    };
    // The exception being handled, as an error line of the running generator's log.
    auto logException = [this] {
      IVlxRunningGenerator* generator = Session().RunningGenerator();
      if (!generator) return;
      try {
        // A bare throw raises the exception in flight again to find its type. It works only while
        // a catch block is active; called elsewhere it would end the program.
        throw;
      } catch (const std::exception& e) {
        generator->LogExceptionLine(e);
      } catch (...) {
        rtl::WarnCurrentException(rtl::lcData(), "TVlxLibraryItemsEx.LogException");
      }
    };
    switch (source) {
      case lisExternalFile: {
        const QString path = items.GetItemUrlFileAbsolute(anItemId);
        const bool exists = QFileInfo(path).isFile();
        // The editor's frame for a linked file, titled for example "FILE NOT FOUND: Logo
        // (Picture)" in English, with the stored file name below it.
        auto missing = [&](const char* aState) {
          return Placeholder(
              rtl::Format(QStringLiteral("%s: %s (%s)"), {VlxTranslate(aState).toUpper(), caption, picture}),
              items.GetItemUrlFile(anItemId), anEditorDisplayWidth, anEditorDisplayHeight, false);
        };
        if (!exists) {
          if (!report) return missing("File Not Found");
          // A missing file does not stop a report: it leaves a warning in the generator's log and
          // a blank picture in the output.
          if (IVlxRunningGenerator* generator = Session().RunningGenerator())
            generator->Log(rtl::Format(VlxTranslate("An error occurred while including external library item \"%s\". "
                                                    "The linked file doesn't exist on this system."),
                                       {caption}),
                           TVlxGeneratorLogType::ltWarning);
          return Blank();
        }
        try {
          QFile file(path);
          if (!file.open(QIODevice::ReadOnly))
            throw rtl::EInOutError(
                rtl::Format(QStringLiteral("Cannot open file \"%s\". %s"), {path, file.errorString()}));
          const QByteArray bytes = file.readAll();
          // An empty file is named as broken in the editor, whereas content of an unknown format
          // gives null there as well as in a report.
          if (bytes.isEmpty()) return report ? nullptr : missing("Broken");
          TVlxGraphicClass cls;
          if (!recognised(bytes, cls)) return nullptr;
          return TVlxGraphic::LoadFromBytes(cls, bytes);
        } catch (...) {
          // Reached when the file cannot be opened or when loading a recognised picture throws.
          // The exception ends here and turns into a log line and a substitute picture.
          logException();
          return report ? Blank() : missing("Invalid");
        }
      }
      // The link is not fetched: the editor shows its address in a frame.
      case lisUrlLink:
        if (report) return Blank();
        return Placeholder(rtl::Format(QStringLiteral("%s (%s)"), {caption, picture}), items.GetItemUrlLink(anItemId),
                           anEditorDisplayWidth, anEditorDisplayHeight, false);
      case lisIncluded: {
        const std::optional<QByteArray> content = items.GetItemContent(anItemId);
        TVlxGraphicClass cls;
        // Missing, empty and unrecognised content all give null here, in the editor too, so the
        // caller has to expect null for an included item.
        if (!content || content->isEmpty() || !recognised(*content, cls)) return nullptr;
        return TVlxGraphic::LoadFromBytes(cls, *content);
      }
      // A source that is none of the three above is taken to mean that the item no longer exists.
      default:
        if (report) return Blank();
        return Placeholder(VlxTranslate("Associated library item has been deleted"),
                           VlxTranslate("This item can safely be removed or replaced by another one"),
                           anEditorDisplayWidth, anEditorDisplayHeight, true);
    }
  });
}

bool TVlxLibraryItemsEx::SetItemContentGraphic(const QString& anItemId, const TVlxGraphic* aGraphic) {
  // Refused before anything is written, so the content stored so far stays.
  if (!aGraphic) return false;
  return Frame<bool>(Title(QStringLiteral("SetItemContentGraphic"), {anItemId}), false,
                     [&] { return Items().SetItemContent(anItemId, aGraphic->SaveToStream()); });
}

}  // namespace vlx::data
