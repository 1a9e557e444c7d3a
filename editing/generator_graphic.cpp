/*
 * Answers questions about a library picture's size and type from values taken once, and goes back
 * to the library when pixels or bytes are wanted. Setting the id reads the stored bytes, decodes
 * them and keeps only the facts; Image and Data later repeat the same read and decode through
 * FetchPicture. Data holds on to its result until the id changes or another placeholder is
 * assigned. A picture that cannot be read or recognized comes through as null and ends as the
 * default facts, the red diagonal or empty bytes.
 */
#include "editing/generator_graphic.h"

#include <QFile>
#include <QPainter>

#include "data/connection/service_access.h"
#include "data/library/func_library_items.h"
#include "data/session/data_session.h"
#include "document/model/zvgraphics.h"
#include "platform/rtl/streams.h"
#include "services/graphics.h"

namespace vlx::editing {

using namespace vlx::model;

namespace {

// The stored bytes of an item's picture: its included content or its linked file (an address has
// none). Read from the library directly: the display picture is not made while HTML is exported.
QByteArray LibraryPictureBytes(data::TVlxDataSession* aSession, const QString& aId) {
  // A missing session, a closed project, an empty id and a file that does not open all give empty
  // bytes, which callers treat as no picture.
  data::TVlxProjectScope* project = aSession ? aSession->FindProjectScope() : nullptr;
  if (aId.isEmpty() || !project) return {};
  data::TVlxLibraryItems& items = project->LibraryItems();
  switch (items.GetItemSource(aId)) {
    case data::lisIncluded: return items.GetItemContent(aId).value_or(QByteArray());
    case data::lisExternalFile: {
      QFile file(items.GetItemUrlFileAbsolute(aId));
      return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    default: return {};
  }
}

// The graphic of the type the model's handler detects in the bytes; nullptr for none or no bytes.
std::unique_ptr<TZVGraphic> GraphicOfBytes(const QByteArray& aBytes) {
  if (aBytes.isEmpty()) return nullptr;
  vlx::rtl::TBytesStream stream(aBytes);
  return vlx::model::GlobalGraphicHandler().LoadFromStream(stream);
}

}  // namespace

QImage MissingPictureImage() {
  QImage image(50, 50, QImage::Format_RGB32);
  // A new QImage has undefined pixels, so it must be filled before the line is drawn.
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setPen(QColor(255, 0, 0));
  painter.drawLine(0, 0, 49, 49);
  return image;
}

// One shared object, built on first use, so placeholders can be compared by class address. Its
// factory makes them without a session; such a one finds no picture until Assign brings a session
// from another placeholder.
const TZVGraphicClass& TVlxGeneratorGraphic::PlaceholderClass() {
  static const TZVGraphicClass cls(
      QStringLiteral("TVlxGeneratorGraphic"), &GraphicBaseClass(),
      [] { return std::make_unique<TVlxGeneratorGraphic>(); }, QString());
  return cls;
}

TVlxGeneratorGraphic::TVlxGeneratorGraphic(data::TVlxDataSession* aSession)
    : TZVGraphic(PlaceholderClass()), FSession(aSession) {
  Reset();
}

// Leaves the id and the fetched bytes alone; SetAssociatedLibItemId deals with those itself.
void TVlxGeneratorGraphic::Reset() {
  FCachedGraphicClass = nullptr;
  FCachedGraphicExt.clear();
  FCachedGraphicKind = TZVGraphicType::zvgtOther;
  FCachedHeight = 50;
  FCachedWidth = 50;
}

void TVlxGeneratorGraphic::SetAssociatedLibItemId(const QString& aId) {
  // Setting the same id again does not look at the library, even if its picture has changed since.
  // Setting an empty id in between forces a new look.
  if (aId == FAssociatedLibItemId) return;
  FAssociatedLibItemId = aId;
  FFetched = false;
  FFetchedData.clear();
  const QByteArray bytes = LibraryPictureBytes(FSession, aId);
  const std::unique_ptr<TZVGraphic> graphic = GraphicOfBytes(bytes);
  if (!graphic) {
    Reset();
    return;
  }
  FCachedHeight = graphic->Height();
  FCachedWidth = graphic->Width();
  FCachedGraphicClass = &graphic->GraphicClass();
  FCachedGraphicKind = GlobalGraphicHandler().GetGraphicType(*graphic);
  services::TVlxGraphicClass cls;
  QString ext;
  const auto graphics = data::TryService<services::IVlxCliServiceGraphics>();
  // The service's answer comes first. The model class's default extension serves both when there
  // is no service and when the service does not know the bytes.
  if (graphics && graphics->FindGraphicClass(bytes.constData(), bytes.size(), cls, ext)) FCachedGraphicExt = ext;
  else FCachedGraphicExt = graphic->GraphicClass().DefaultExt();
  if (FCachedGraphicExt.startsWith(u'.')) FCachedGraphicExt.remove(0, 1);
}

std::unique_ptr<TZVGraphic> TVlxGeneratorGraphic::FetchPicture() const {
  return GraphicOfBytes(LibraryPictureBytes(FSession, FAssociatedLibItemId));
}

QImage TVlxGeneratorGraphic::Image() const {
  const std::unique_ptr<TZVGraphic> picture = FetchPicture();
  if (picture) {
    const QImage image = picture->Image();
    // A picture that loads but yields no image is drawn like a missing one.
    if (!image.isNull()) return image;
  }
  return MissingPictureImage();
}

const QByteArray& TVlxGeneratorGraphic::Data() const {
  if (!FFetched) {
    // Set before the fetch, so an absent picture is remembered too and not looked up on every
    // call. The returned reference is to the member, whose content changes with a new id.
    FFetched = true;
    const std::unique_ptr<TZVGraphic> picture = FetchPicture();
    FFetchedData = picture ? picture->Data() : QByteArray();
  }
  return FFetchedData;
}

void TVlxGeneratorGraphic::Assign(const TZVGraphic& aSource) {
  const auto* other = dynamic_cast<const TVlxGeneratorGraphic*>(&aSource);
  if (!other) {
    TZVGraphic::Assign(aSource);
    return;
  }
  // Without this test, assigning a placeholder to itself would throw away its fetched bytes.
  if (other == this) return;
  FSession = other->FSession;
  FAssociatedLibItemId = other->FAssociatedLibItemId;
  FCachedGraphicClass = other->FCachedGraphicClass;
  FCachedGraphicExt = other->FCachedGraphicExt;
  FCachedGraphicKind = other->FCachedGraphicKind;
  FCachedHeight = other->FCachedHeight;
  FCachedWidth = other->FCachedWidth;
  // The source's fetched bytes are not taken over; the copy fetches its own with the session and
  // id it has just received.
  FFetched = false;
  FFetchedData.clear();
}

}  // namespace vlx::editing
