// The module "vlx6svg.so": SVG text drawn onto pixels through Qt Svg (see svg_icon.h).
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include "data/tagsstatus/svg_icon.h"

// C linkage and default visibility keep the function findable in the module under its plain name.
extern "C" __attribute__((visibility("default"))) bool VlxRenderSvg(const char* aSvg, qsizetype aSize, uchar* aBits,
                                                                    int aWidth, int aHeight, qsizetype aBytesPerLine) {
  try {
    QSvgRenderer renderer(QByteArray::fromRawData(aSvg, aSize));
    if (!renderer.isValid()) return false;
    // Wraps the caller's buffer without copying it, so the painter writes straight into aBits,
    // which must stay valid until the call returns.
    QImage image(aBits, aWidth, aHeight, aBytesPerLine, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    return true;
  } catch (...) {
    return false;
  }
}
