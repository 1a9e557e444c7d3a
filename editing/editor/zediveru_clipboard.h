// The clipboard the editor controls copy to and paste from, behind a small interface: the window
// installs the system clipboard's, headless runs have none (copy and paste then do nothing).
//
// Forms by MIME type: our stored form (ZVF with its styles and the pictures' bodies), RTF, HTML
// and text as UTF-8, a picture as PNG. Pasted data never makes the editor read a file it names:
// RTF is read with no base folder, and clipboard HTML loses its source address (pictures then come
// only from "data:" addresses).
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

namespace vlx::editing {

inline constexpr const char* kZVFMimeType = "application/x-zediveru-zvf";
inline constexpr const char* kRTFMimeType = "text/rtf";
inline constexpr const char* kHTMLMimeType = "text/html";
inline constexpr const char* kImageMimeType = "image/png";
inline constexpr const char* kTextMimeType = "text/plain";

using TZVClipboardForms = QMap<QString, QByteArray>;

class IZVClipboard {
 public:
  virtual ~IZVClipboard() = default;
  // The bytes of one form; empty when the clipboard holds none of it.
  virtual QByteArray Data(const QString& aMimeType) = 0;
  // Replaces the whole content by these forms.
  virtual void SetData(const TZVClipboardForms& aForms) = 0;
};

// Installs aClipboard (not owned; nullptr: none) for every editor control.
void SetEditorClipboard(IZVClipboard* aClipboard);
IZVClipboard* EditorClipboard();

// Clipboard HTML with the source address of its "Version:" header blanked (offsets unchanged):
// the import then has no base folder to read pictures from.
QByteArray WithoutSourceURL(const QByteArray& aHtml);

}  // namespace vlx::editing
