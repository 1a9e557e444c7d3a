/*
 * Carries the editor's data between its own set of forms, keyed by MIME type, and Qt's clipboard
 * or drag data. Both readers go through FormOf and writing goes through MimeDataOf, so the
 * clipboard and a drag treat text and pictures alike.
 */
#include "ui/editor/zediveru_clipboard_qt.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

namespace vlx::ui {

namespace {
// Null when the process has no GUI application object, as in a console run, so callers have to
// test the result.
QClipboard* SystemClipboard() {
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

// One form of the data (text as its text).
QByteArray FormOf(const QMimeData* mime, const QString& aMimeType) {
  if (!mime) return {};
  if (aMimeType == QLatin1String(vlx::editing::kTextMimeType)) return mime->hasText() ? mime->text().toUtf8() : QByteArray();
  QByteArray bytes = mime->data(aMimeType);
  // A picture another program copied may come only as the clipboard's image.
  if (bytes.isEmpty() && aMimeType == QLatin1String(vlx::editing::kImageMimeType) && mime->hasImage()) {
    const QImage image = qvariant_cast<QImage>(mime->imageData());
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A null image or a failed save clears the buffer, so a partly written picture is not
    // returned.
    if (image.isNull() || !image.save(&buffer, "PNG")) bytes.clear();
  }
  return bytes;
}

}  // namespace

QByteArray TZVSystemClipboard::Data(const QString& aMimeType) {
  QClipboard* clipboard = SystemClipboard();
  return FormOf(clipboard ? clipboard->mimeData() : nullptr, aMimeType);
}

QByteArray TZVMimeSource::Data(const QString& aMimeType) { return FormOf(&FData, aMimeType); }

void TZVSystemClipboard::SetData(const vlx::editing::TZVClipboardForms& aForms) {
  QClipboard* clipboard = SystemClipboard();
  if (!clipboard) return;
  // QClipboard takes ownership of the mime data, hence the release.
  clipboard->setMimeData(MimeDataOf(aForms).release());
}

std::unique_ptr<QMimeData> MimeDataOf(const vlx::editing::TZVClipboardForms& aForms) {
  auto mime = std::make_unique<QMimeData>();
  for (auto it = aForms.begin(); it != aForms.end(); ++it) {
    if (it.key() == QLatin1String(vlx::editing::kTextMimeType)) {
      mime->setText(QString::fromUtf8(it.value()));
      continue;
    }
    mime->setData(it.key(), it.value());
    if (it.key() == QLatin1String(vlx::editing::kImageMimeType)) {
      const QImage image = QImage::fromData(it.value(), "PNG");
      // Bytes that do not decode as PNG stay under their MIME type but add no image.
      if (!image.isNull()) mime->setImageData(image);
    }
  }
  return mime;
}

void InstallSystemEditorClipboard() {
  // Static, so the pointer handed to the editor controls stays valid after this call.
  static TZVSystemClipboard system;
  if (!vlx::editing::EditorClipboard() && SystemClipboard()) vlx::editing::SetEditorClipboard(&system);
}

}  // namespace vlx::ui
