// Images in page content streams: each distinct rendering of a picture is written once as an
// image object and placed with "Do"; direct JPEG streams are written as they are; the page
// background (colour and picture) and page thumbnails.
#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <cmath>

#include "pdf/pwpdfengine.h"

namespace vlx::pdf {

using namespace content;

namespace {

// The colour value that stands for no background colour; WritePageBackground then leaves out the
// filled rectangle.
constexpr std::int32_t kClNone = 0x1FFFFFFF;

// Rows top to bottom of red, green and blue bytes; transparent pixels over white.
QByteArray RgbBytes(const QImage& aImage) {
  QImage image = aImage;
  if (image.hasAlphaChannel()) {
    QImage over(image.size(), QImage::Format_RGB32);
    over.fill(Qt::white);
    QPainter painter(&over);
    painter.drawImage(0, 0, image);
    painter.end();
    image = over;
  }
  image = image.convertToFormat(QImage::Format_RGB888);
  QByteArray bytes;
  // QImage pads its scan lines to four bytes, while the PDF stream wants the rows packed. A
  // picture 5 pixels wide gives 15 bytes of a 16-byte line, so the rows are copied one by one.
  const int rowBytes = image.width() * 3;
  bytes.reserve(rowBytes * image.height());
  for (int y = 0; y < image.height(); ++y)
    bytes.append(reinterpret_cast<const char*>(image.constScanLine(y)), rowBytes);
  return bytes;
}

bool IsCcitt(TpwOutputImageFormat aFormat) {
  return aFormat == TpwOutputImageFormat::ifCCITT3 || aFormat == TpwOutputImageFormat::ifCCITT4;
}

}  // namespace

// Tells whether this variant, already written for a picture, can also serve aObject. ImageWidth
// and ImageHeight are the item sizes that AddImageVariant stored; the original sizes are those of
// the picture itself.
bool TpwPDFImageSettings::IsEqual(const TpwImageItem& aObject, int aOriginalWidth, int aOriginalHeight) const {
  const TpwImageSettings& other = aObject.Settings;
  if (OutputImageFormat() != other.OutputImageFormat()) return false;
  // The quality counts only for JPEG, since the other formats do not use it.
  if (OutputImageFormat() == TpwOutputImageFormat::ifJPEG && JPEGQuality != other.JPEGQuality) return false;
  if (ImagePixelFormat != other.ImagePixelFormat || SourceDPI() != other.SourceDPI() || AutoSize != other.AutoSize)
    return false;
  // When just one of the two is stretched, the size of the unstretched one is compared with the
  // original picture, and one equal side is enough.
  if (Stretch != other.Stretch) {
    if (Stretch) return aOriginalWidth == aObject.Width || aOriginalHeight == aObject.Height;
    return aOriginalWidth == ImageWidth || aOriginalHeight == ImageHeight;
  }
  // Both are stretched: ImagePlacement scales the image object to each item's own size, so
  // different sizes can share it.
  if (Stretch) return true;
  // Centring makes no difference when the item is exactly as large as the picture, so only then
  // may a centred and an uncentred item share a variant.
  if (Center != other.Center)
    return ImageWidth == aObject.Width && ImageHeight == aObject.Height && aOriginalWidth == ImageWidth &&
           aOriginalHeight == ImageHeight;
  return ImageWidth == aObject.Width && ImageHeight == aObject.Height;
}

// Compares the encoding only. The picture index is left out, so ThumbnailPageEntry checks it
// separately.
bool TpwPDFThumbnailItem::IsEqual(const TpwPDFThumbnailItem& aOther) const {
  if (ImagePixelFormat != aOther.ImagePixelFormat || OutputImageFormat != aOther.OutputImageFormat) return false;
  return OutputImageFormat != TpwOutputImageFormat::ifJPEG || JPEGQuality == aOther.JPEGQuality;
}

bool TpwCustomPDFEngine::IsImageFormatSupported(TpwOutputImageFormat aFormat, QString& aDescription) {
  aDescription.clear();
  if (aFormat == TpwOutputImageFormat::ifBMP || aFormat == TpwOutputImageFormat::ifJPEG) return true;
  // The fax formats need the monochrome encoder of the extended engine.
  if (IsCcitt(aFormat) && HasMonochromeEncoder()) return true;
  aDescription = QStringLiteral("The PDF Engine does not support image format");
  return false;
}

// Builds the complete image object. aFilter carries its own leading slash and may be empty for
// plain data; aColorSpace comes without the slash and may have further entries after the name, as
// the fax formats use it for /DecodeParms.
QByteArray TpwCustomPDFEngine::ImageObjectText(int aObjNo, const QByteArray& aName, int aWidth, int aHeight,
                                               const QByteArray& aColorSpace, const QByteArray& aFilter,
                                               const QByteArray& aData, int aBitsPerComponent) const {
  // Encryption is tied to the object number and comes before the header is built, because /Length
  // must count the bytes really written.
  const QByteArray data = EncryptStreamData(aData, aObjNo);
  return QByteArray::number(aObjNo) + " 0 obj\r\n<< /Type/XObject/Subtype/Image/Name/" + aName + "/Width " +
         QByteArray::number(aWidth) + "/Height " + QByteArray::number(aHeight) + "/BitsPerComponent " +
         QByteArray::number(aBitsPerComponent) + aFilter + "/ColorSpace/" + aColorSpace + "/Length " +
         QByteArray::number(data.size()) + ">>\r\nstream\r\n" + data + "\r\nendstream\r\nendobj\r\n";
}

// Returns the operators that place an image object. PDF draws an image into a unit square, so the
// matrix has to carry the item's full size in points as well as its position.
QByteArray TpwCustomPDFEngine::ImagePlacement(const TpwImageItem& aItem, const QByteArray& aName) {
  const double S = ScreenPPI();
  const double kx = InputXRes() / S, ky = InputYRes() / S, p = PixelToPointMultiplier();
  double W = std::abs(aItem.Width), H = std::abs(aItem.Height);
  // A zero side would make the matrix singular, so it is drawn one unit wide or high.
  if (W == 0) W = 1;
  if (H == 0) H = 1;
  const int page = CurrentPage();
  QByteArray text;
  const int inclination = aItem.Settings.Inclination;
  // Full turns such as 360 or -720 take the plain path. The image origin is its lower-left corner,
  // hence the Y of the item's lower edge.
  if (inclination % 360 == 0) {
    text = "\r\nq\r\n" + N(kx * W * p) + " 0 0 " + N(ky * H * p) + ' ' + N(ToPdfX(aItem.X)) + ' ' +
           N(ToPdfY(page, aItem.Y + H)) + " cm\r\n";
  } else {
    // The picture turns about the top-left corner of DisplayRect. The offset of its lower-left
    // corner from that point is taken as a distance and an angle, and the inclination is added to
    // the angle. With dx 0, dy 50 and 90 degrees, the corner moves from 50 below the pivot to 50
    // right of it.
    const TpwRect& r = aItem.DisplayRect;
    const double dx = aItem.X - r.Left, dy = aItem.Y + aItem.Height - r.Top;
    const double d = std::hypot(dx, dy);
    const double a = DegToRad(inclination);
    const double f = dy > 0 ? a + std::atan(dx / dy) : a + M_PI;
    // Each cm applies before those written earlier, so the unit square is scaled first, then
    // rotated and last moved. Another order would skew or misplace the picture.
    text = "\r\nq 1 0 0 1 " + N(ToPdfX(std::sin(f) * d + r.Left)) + ' ' + N(ToPdfY(page, std::cos(f) * d + r.Top)) +
           " cm\r" + N(std::cos(a)) + ' ' + N(std::sin(a)) + ' ' + N(-std::sin(a)) + ' ' + N(std::cos(a)) +
           " 0 0 cm\r" + N(kx * W * p) + ' ' + N(0) + ' ' + N(0) + ' ' + N(ky * H * p) + " 0 0 cm\r";
  }
  // The opacity state is set between q and Q, so it ends with this picture.
  if (aItem.Settings.Opacity() < 100) text += GetOpacityState(aItem.Settings.Opacity()) + kCrLf;
  text += '/' + aName + " Do\r\nQ";
  return text;
}

// Draws the brush fill and the border lines of the item's DisplayRect, turned by the same angle
// and about the same point as the picture in ImagePlacement.
QByteArray TpwCustomPDFEngine::ImageFrame(const TpwImageItem& aItem) {
  const TpwRect& r = aItem.DisplayRect;
  const double a = DegToRad(aItem.Settings.Inclination);
  const double w = r.Width() * PixelToPointMultiplier(), h = r.Height() * PixelToPointMultiplier();
  const int page = CurrentPage();
  const double x0 = ToPdfX(r.Left), y0 = ToPdfY(page, r.Top);
  // The rectangle turned about its top-left corner.
  auto corner = [&](double u, double v) {
    // u runs along the top edge and v down the side; PDF's y axis points up, so v is subtracted.
    // At 90 degrees the top-right corner (w, 0) lands at x0, y0 + w, straight above the pivot.
    return N(x0 + u * std::cos(a) + v * std::sin(a)) + ' ' + N(y0 + u * std::sin(a) - v * std::cos(a));
  };
  const QByteArray lt = corner(0, 0), rt = corner(w, 0), rb = corner(w, h), lb = corner(0, h);
  const QByteArray path = lt + " m " + rt + " l " + rb + " l " + lb + " l " + lt + " l";
  QByteArray text;
  const TBrush& brush = aItem.Brush;
  if (brush.Style == TZVBrushStyle::bsSolid) {
    text += "\r\nq\r\n" + GetCSForFill(Components(brush.Color)) + kCrLf + path + "\r\nf\r\nQ";
  } else if (brush.Style != TZVBrushStyle::bsClear) {
    text += "\r\nq\r\n" + HatchPatternFill(brush) + "\r\nn\r\n" + path + "\r\nh\r\nf\r\nQ";
  }
  if (aItem.Pen.Style != TZVPenStyle::psClear) {
    text += "\r\nq\r\n" + PenWidthAndDash(aItem.Pen) + '\r' + GetCSForStroke(Components(aItem.Pen.Color)) + ' ';
    const TpwFrame& f = aItem.Frame;
    // With all four sides the outline is closed and stroked as one path, which joins the corners.
    // Otherwise each chosen side is a separate line.
    if (f.IsLeft && f.IsTop && f.IsRight && f.IsBottom) {
      text += path + " s Q";
    } else {
      if (f.IsLeft) text += lb + " m " + lt + " l ";
      if (f.IsTop) text += lt + " m " + rt + " l ";
      if (f.IsRight) text += rt + " m " + rb + " l ";
      if (f.IsBottom) text += rb + " m " + lb + " l ";
      text += "S\r\nQ";
    }
  }
  return text;
}

// Places the item's picture and writes a new image object only when no earlier variant fits. A
// variant's position in its list is part of the image name, so entries must keep their places
// while those names are in use.
void TpwCustomPDFEngine::RenderImage(TpwImageItem& aItem) {
  if (!ItemsToRender(TpwItemsToRenderKind::irImage)) return;
  TpwGraphicPtr graphic = GetImageResource(aItem.IndexNo);
  if (!graphic) return;
  if (!aItem.IsFromMetafile && graphic->Image.isNull() && graphic->Encoded.isEmpty()) return;
  const TpwOutputImageFormat format = aItem.Settings.OutputImageFormat();
  const std::size_t index = std::size_t(aItem.IndexNo);
  // The list of lists grows before the reference is taken; growing it afterwards could move the
  // entries and leave the reference dangling.
  if (FImageVariants.size() <= index) FImageVariants.resize(index + 1);
  std::vector<TpwPDFImageSettings>& variants = FImageVariants[index];
  QByteArray name;
  // With images kept as resources, a metafile picture takes the first variant without comparing
  // any settings.
  if (Preferences().UseImagesAsResources() && aItem.IsFromMetafile && !variants.empty()) {
    name = ImageName(aItem.IndexNo, 0);
  } else {
    for (std::size_t k = 0; k < variants.size() && name.isEmpty(); ++k)
      if (variants[k].IsEqual(aItem, graphic->Width(), graphic->Height())) name = ImageName(aItem.IndexNo, int(k));
  }
  if (name.isEmpty()) {
    // Rendering and encoding come before AddImageVariant. If either fails, no variant is recorded,
    // and later items cannot pick a name whose object was not written.
    const QImage bitmap = ImageItemToBitmap(aItem);
    if (bitmap.isNull()) return;
    QByteArray data, filter, colorSpace = "DeviceRGB";
    int bits = 8;
    if (format == TpwOutputImageFormat::ifJPEG) {
      data = BitmapToJpegStream(bitmap, aItem.Settings.JPEGQuality);
      filter = "/Filter/DCTDecode";
    } else if (IsCcitt(format)) {
      const std::unique_ptr<QByteArray> encoded = EncodeMonochromeImage(bitmap, format);
      if (!encoded) throw EUnsupportedGraphics(QStringLiteral("The PDF Engine does not support image format"));
      data = *encoded;
      filter = "/Filter[/CCITTFaxDecode]";
      bits = 1;
      // The decode parameters travel in the colour space text. A /K of 0 means one-dimensional
      // Group 3 coding and -1 means Group 4; /Columns and /Rows must match the bitmap that was
      // encoded.
      colorSpace = "DeviceGray /DecodeParms [<</K " +
                   QByteArray(format == TpwOutputImageFormat::ifCCITT3 ? "0" : "-1") + " /Columns " +
                   QByteArray::number(bitmap.width()) + " /Rows " + QByteArray::number(bitmap.height()) + " >>]";
    } else {
      data = CompressData(RgbBytes(bitmap));
      // The filter is named only when compression is on; otherwise the entry stays empty and a
      // reader takes the bytes as plain samples.
      if (Compression.Enabled) filter = "/Filter/FlateDecode";
    }
    // The new variant is appended, so its sequence is the last index: a third variant of picture 3
    // is named Img3_2.
    const int objNo = AddImageVariant(aItem, variants);
    name = ImageName(aItem.IndexNo, int(variants.size()) - 1);
    // A JPEG of one row is declared with two. The page background and the thumbnails follow the
    // same rule, so the three places must stay alike.
    const int h = bitmap.height() == 1 && format == TpwOutputImageFormat::ifJPEG ? 2 : bitmap.height();
    AddPageImageObject(objNo, ImageObjectText(objNo, name, bitmap.width(), h, colorSpace, filter, data, bits));
    RegisterResource(TpwResourceKind::rkXObject, name, objNo);
  }
  QByteArray text;
  // The frame comes first so that the picture covers the frame's fill.
  if (aItem.Settings.IsFrame) text += ImageFrame(aItem) + kCrLf;
  text += ImagePlacement(aItem, name);
  AppendContent(text);
}

// Records the item's settings and size for later IsEqual calls and returns a fresh object number.
// The caller must write an image object under that number.
int TpwCustomPDFEngine::AddImageVariant(const TpwImageItem& aItem, std::vector<TpwPDFImageSettings>& aVariants) {
  TpwPDFImageSettings variant(aItem.Settings);
  variant.ObjNo = NewObjectNumber();
  variant.DisplayWidth = aItem.DisplayRect.Width();
  variant.DisplayHeight = aItem.DisplayRect.Height();
  variant.ImageWidth = aItem.Width;
  variant.ImageHeight = aItem.Height;
  aVariants.push_back(variant);
  return variant.ObjNo;
}

QByteArray TpwCustomPDFEngine::ImageName(int aIndex, int aSequence) {
  // The underscore keeps index 1 with sequence 12 apart from index 11 with sequence 2.
  return "Img" + QByteArray::number(aIndex) + '_' + QByteArray::number(aSequence);
}

// Writes the item's JPEG bytes unchanged, without looking for an earlier variant to share. Its
// variant is the first in the list, so the name ends in _0.
void TpwCustomPDFEngine::RenderImageStream(TpwImageStream& aItem) {
  if (!ItemsToRender(TpwItemsToRenderKind::irImage) || aItem.IndexNo < 0) return;
  const std::size_t index = std::size_t(aItem.IndexNo);
  FImageVariants.resize(index + 1);
  FImageVariants[index].clear();
  const int objNo = AddImageVariant(aItem, FImageVariants[index]);
  const QByteArray name = ImageName(aItem.IndexNo, 0);
  // The reader tells grey from colour from the header, without decoding the pixels.
  QByteArray stream = aItem.Stream;
  // The buffer only points to the local array, so the array must live as long as the reader.
  QBuffer buffer(&stream);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "jpeg");
  const bool grey = reader.imageFormat() == QImage::Format_Grayscale8 || reader.imageFormat() == QImage::Format_Mono;
  AddPageImageObject(objNo, ImageObjectText(objNo, name, aItem.ImageWidth, aItem.ImageHeight,
                                            grey ? "DeviceGray" : "DeviceRGB", "/Filter/DCTDecode", aItem.Stream));
  RegisterResource(TpwResourceKind::rkXObject, name, objNo);
  AppendContent(ImagePlacement(aItem, name));
}

// ---- page background

void TpwCustomPDFEngine::WritePageBackground() {
  // Without page information the size is zero: the colour rectangle is then empty and the picture
  // is left out.
  const TpwPageInfo* info = PageInfo(CurrentPage());
  const double W = info ? info->Width : 0, H = info ? info->Height : 0;
  const double S = ScreenPPI();
  const double kx = InputXRes() / S, ky = InputYRes() / S;
  // The q and the closing Q keep the background's colour and pattern from reaching the page's own
  // drawing.
  QByteArray text = "\r\nq\r\n";
  if (BackgroundColor() != kClNone)
    text += GetCSForFill(Components(BackgroundColor())) + " n " + N(0) + ' ' + N(0) + ' ' + N(W * kx) + ' ' +
            N(H * ky) + " re f \r\n";
  const QImage& picture = BackgroundImage();
  if (!picture.isNull() && picture.width() > 0 && picture.height() > 0 && W > 0 && H > 0) {
    double pw = picture.width(), ph = picture.height();
    // A picture larger than the page is fitted to it, keeping its proportions.
    if (pw > W || ph > H) {
      // The smaller ratio makes both sides fit. A picture of 1000 by 500 on a page of 500 by 800
      // gets min(0.5, 1.6) = 0.5 and becomes 500 by 250.
      const double scale = std::min(W / pw, H / ph);
      pw *= scale;
      ph *= scale;
    }
    using D = TpwBackgroundDisplayType;
    const D type = BackgroundImageDisplayType();
    // Distances from the page's lower-left corner; zero serves the left and bottom positions. On a
    // page 600 wide, a picture 200 wide starts at 200 when centred and at 400 when placed right.
    double left = 0, bottom = 0;
    if (type == D::dtTopCenter || type == D::dtCenter || type == D::dtBottomCenter) left = W / 2 - pw / 2;
    else if (type == D::dtTopRight || type == D::dtCenterRight || type == D::dtBottomRight) left = W - pw;
    if (type == D::dtCenterLeft || type == D::dtCenter || type == D::dtCenterRight) bottom = H / 2 - ph / 2;
    else if (type == D::dtTopLeft || type == D::dtTopCenter || type == D::dtTopRight) bottom = H - ph;
    left = std::max(0.0, left);
    bottom = std::max(0.0, bottom);
    // The picture is written once per document, on the first page that needs it. Its rectangle is
    // kept along with it, and later pages fill that same rectangle.
    if (FBGImageObj < 0) {
      FBackgroundImageLeft = left;
      // This field holds the distance from the bottom edge of the page, not from the top.
      FBackgroundImageTop = bottom;
      FBackgroundImageWidth = pw;
      FBackgroundImageHeight = ph;
      QByteArray data, filter;
      if (ImageSettings().OutputImageFormat() == TpwOutputImageFormat::ifBMP) {
        data = CompressData(RgbBytes(picture));
        if (Compression.Enabled) filter = "/Filter/FlateDecode";
      } else {
        data = BitmapToJpegStream(picture, ImageSettings().JPEGQuality);
        filter = "/Filter/DCTDecode";
      }
      FBGImageObj = NewObjectNumber();
      const int h = picture.height() == 1 && filter.contains("DCT") ? 2 : picture.height();
      AddPageImageObject(FBGImageObj,
                         ImageObjectText(FBGImageObj, "Img0", picture.width(), h, "DeviceRGB", filter, data));
      RegisterResource(TpwResourceKind::rkXObject, "Img0", FBGImageObj);
    }
    // A tiled picture repeats over the whole page.
    const bool tile = type == D::dtTile;
    const double rl = tile ? 0 : FBackgroundImageLeft, rb = tile ? 0 : FBackgroundImageTop;
    const double rw = tile ? W : FBackgroundImageWidth, rh = tile ? H : FBackgroundImageHeight;
    // Fills the rectangle with pattern PI, which PrepareContentResources registers once
    // FBGImageObj has been set.
    text += "/CSP cs /PI scn n " + N(rl * kx) + ' ' + N(rb * ky) + ' ' + N(rw * kx) + ' ' + N(rh * ky) + " re f";
  }
  AppendContent(text + "\r\nQ ");
}

// ---- thumbnails

void TpwCustomPDFEngine::AddThumbnailImage(const TpwGraphic& aGraphic, int aPageNo) {
  if (!IsDocumentStarted()) return;
  // The picture joins the document's images first; a negative index means it was not taken, and no
  // thumbnail is set.
  const int index = AddImage(aGraphic, Preferences().UseImagesAsResources());
  if (index >= 0) AddThumbnailImage(index, aPageNo);
}

void TpwCustomPDFEngine::AddThumbnailImage(int aIndex, int aPageNo) {
  if (!IsDocumentStarted()) return;
  // The image settings are copied now, so changing them later does not affect this thumbnail.
  TpwPDFThumbnailItem item;
  item.OutputImageFormat = ImageSettings().OutputImageFormat();
  item.ImagePixelFormat = ImageSettings().ImagePixelFormat;
  item.JPEGQuality = ImageSettings().JPEGQuality;
  item.IndexNo = aIndex;
  // When pages are processed one by one, a page keeps its first thumbnail, as its entry may
  // already be written. Otherwise a later call replaces the earlier one.
  if (Preferences().ProcessAfterEachPage() && FThumbnails.count(aPageNo)) return;
  FThumbnails[aPageNo] = item;
}

// Returns the page's /Thumb entry, or nothing if the page has no thumbnail. Pages with the same
// picture and encoding share one object; a number of 0 means that no match was found and a new
// object is needed.
QByteArray TpwCustomPDFEngine::ThumbnailPageEntry() {
  auto found = FThumbnails.find(CurrentPage());
  if (found == FThumbnails.end()) return {};
  TpwPDFThumbnailItem& item = found->second;
  for (const TpwPDFThumbnailItem& written : FThumbnailObjects)
    if (written.IndexNo == item.IndexNo && written.IsEqual(item)) item.ObjNo = written.ObjNo;
  if (item.ObjNo == 0) {
    item.ObjNo = NewObjectNumber();
    // The picture may be released with the page: keep it for the end of the document.
    TpwGraphicPtr graphic = GetImageResource(item.IndexNo);
    FThumbnailPictures[item.ObjNo] = graphic ? graphic->Image : QImage();
    // Added only after the number is set, because later pages copy the number from this list and
    // WriteThumbnailObjects writes from it.
    FThumbnailObjects.push_back(item);
  }
  return "/Thumb " + QByteArray::number(item.ObjNo) + " 0 R";
}

// Writes the objects that the page entries already refer to, using the pictures kept under their
// object numbers.
void TpwCustomPDFEngine::WriteThumbnailObjects() {
  for (const TpwPDFThumbnailItem& item : FThumbnailObjects) {
    const QImage picture = FThumbnailPictures[item.ObjNo];
    QByteArray data, filter;
    if (item.OutputImageFormat == TpwOutputImageFormat::ifJPEG) {
      data = BitmapToJpegStream(picture, item.JPEGQuality);
      filter = "/Filter/DCTDecode";
    } else {
      data = CompressData(RgbBytes(picture));
      if (Compression.Enabled) filter = "/Filter/FlateDecode";
    }
    const int h =
        item.OutputImageFormat == TpwOutputImageFormat::ifJPEG && picture.height() == 1 ? 2 : picture.height();
    // As in ImageObjectText, the length is taken from the encrypted bytes.
    const QByteArray encrypted = EncryptStreamData(data, item.ObjNo);
    WriteObject("/Width " + QByteArray::number(picture.width()) + "/Height " + QByteArray::number(h) +
                    "/ColorSpace /DeviceRGB /BitsPerComponent 8 /Length " + QByteArray::number(encrypted.size()) +
                    filter + kCrLf,
                item.ObjNo, false);
    // Completes the object begun by WriteObject, so nothing else may be written between the two
    // calls.
    WriteRaw("stream\r\n" + encrypted + "\r\nendstream\r\nendobj\r\n");
  }
}

}  // namespace vlx::pdf
