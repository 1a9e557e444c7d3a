// File attachments: files from disk embedded uncompressed, each with a file specification,
// listed in the catalog's name dictionary under "EmbeddedFiles".
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "pdf/pwpdfengine.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/environment.h"

namespace vlx::pdf {

namespace {

const QByteArray kCrLf = QByteArrayLiteral("\r\n");

}  // namespace

// An empty argument, or a call before the document has started, drops the request without a
// warning. The file is not opened yet: WriteAttachments reads it, so it has to stay in place until
// then. A file without a description goes through the other overload.
void TpwCustomPDFEngine::AttachFile(const QString& aAttachmentFilepath, const QString& aAttachmentName,
                                    const QString& aDescription) {
  if (aAttachmentFilepath.isEmpty() || aAttachmentName.isEmpty() || aDescription.isEmpty()) return;
  if (!IsDocumentStarted()) return;
  FAttachments.push_back({aAttachmentName, aAttachmentFilepath, aDescription});
}

void TpwCustomPDFEngine::AttachFile(const QString& aAttachmentFilepath, const QString& aAttachmentName) {
  if (aAttachmentFilepath.isEmpty() || aAttachmentName.isEmpty()) return;
  if (!IsDocumentStarted()) return;
  FAttachments.push_back({aAttachmentName, aAttachmentFilepath, QString()});
}

// Returns the "/Names" entry for the catalog, or empty text when no file is left to embed. A
// missing file only adds a warning, but one that exists and cannot be read throws, possibly after
// the objects of earlier files were written.
QByteArray TpwCustomPDFEngine::WriteAttachments() {
  FEmbeddedFileNames.clear();
  // Only files that exist are embedded; the others are reported and left out.
  std::vector<const TpwAttachment*> present;
  // The list holds pointers into FAttachments, which therefore must not change until the method
  // ends.
  for (const TpwAttachment& a : FAttachments) {
    if (QFileInfo(QDir(a.Folder).filePath(a.Name)).isFile()) present.push_back(&a);
    else
      FWarnings << QStringLiteral("The attached file \"%1\" was not found and is left out")
                       .arg(QDir(a.Folder).filePath(a.Name));
  }
  if (present.empty()) return {};
  // Numbers are taken only after the early return, so a document without attachments reserves none
  // that would stay unwritten.
  const int namesDictionary = NewObjectNumber();
  const int namesArray = NewObjectNumber();
  // Name-tree keys sort as text: numbers are zero-padded to the width of the largest one.
  const int width = present.size() >= 10 ? int(QString::number(present.size()).size()) : 1;
  QByteArray entries;
  // Read once, so all files share the time of writing as their "/ModDate"; it is not the file's
  // own time.
  const QByteArray date = FormatCreationTime(vlx::rtl::DateTimeToQDateTime(vlx::rtl::Environment().Now()));
  for (std::size_t c = 0; c < present.size(); ++c) {
    const TpwAttachment& a = *present[c];
    QFile file(QDir(a.Folder).filePath(a.Name));
    if (!file.open(QIODevice::ReadOnly))
      throw EpwStreamReadError(
          QStringLiteral("The attached file \"%1\" could not be read: %2").arg(file.fileName(), file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
      throw EpwStreamReadError(
          QStringLiteral("The attached file \"%1\" could not be read: %2").arg(file.fileName(), file.errorString()));
    const int spec = NewObjectNumber();
    const int embedded = NewObjectNumber();
    // "/Size" is the length before encryption, while "/Length" below counts the bytes really
    // written.
    const QByteArray size = QByteArray::number(bytes.size());
    // The encryption key in PDF can depend on the object number, so each string and stream is
    // passed the number of the object that holds it.
    const QByteArray data = EncryptStreamData(bytes, embedded);
    // The false leaves the object open, because the stream and "endobj" still have to follow it.
    WriteObject("/Type /EmbeddedFile/Length " + QByteArray::number(data.size()) + "/Params <</ModDate " +
                    PdfByteString(date, embedded) + "/Size " + size + ">>" + kCrLf,
                embedded, false);
    WriteRaw("stream" + kCrLf + data + kCrLf + "endstream" + kCrLf + "endobj" + kCrLf);
    QByteArray body = "/F" + PdfString(a.Name, spec) + "/Type/Filespec/EF<</F " + Ref(embedded) + "/UF " +
                      Ref(embedded) + ">>" + kCrLf + "/AFRelationship/Alternative/UF" + PdfString(a.Name, spec);
    if (!a.Description.isEmpty()) body += " /Desc" + PdfString(a.Description, spec);
    WriteObject(body + kCrLf, spec, true);
    // With 12 files the keys run from "Untitled Object01" to "Untitled Object12"; without the
    // zero, number 10 would sort before number 2.
    const QByteArray key = "Untitled Object" + QByteArray::number(qulonglong(c + 1)).rightJustified(width, '0');
    entries += PdfByteString(key, namesArray) + " " + Ref(spec);
    if (c + 1 < present.size()) entries += " ";
    FEmbeddedFileNames << a.Name;
  }
  WriteObject("<</Names[" + entries + "]>>", namesArray, true);
  WriteObject("<</EmbeddedFiles " + Ref(namesArray) + ">>", namesDictionary, true);
  return " /Names " + Ref(namesDictionary);
}

void TpwExPDFEngine::AttachFile(const QString& aAttachmentFilepath, const QString& aAttachmentName,
                                const QString& aDescription) {
  TpwCustomPDFEngine::AttachFile(AttachmentFolder(aAttachmentFilepath, aAttachmentName), aAttachmentName, aDescription);
}

void TpwExPDFEngine::AttachFile(const QString& aAttachmentFilepath, const QString& aAttachmentName) {
  TpwCustomPDFEngine::AttachFile(AttachmentFolder(aAttachmentFilepath, aAttachmentName), aAttachmentName);
}

// For the name "a.txt", the path "/in/A.TXT" gives "/in", "/in" stays as it is, and a bare "a.txt"
// gives ".".
QString TpwExPDFEngine::AttachmentFolder(const QString& aPath, const QString& aName) {
  // A full path to the file gives its folder; any other path is the folder itself.
  const QFileInfo info(aPath);
  if (info.fileName().compare(aName, Qt::CaseInsensitive) == 0) {
    const QString folder = info.path();
    return folder.isEmpty() ? QStringLiteral(".") : folder;
  }
  return aPath;
}

}  // namespace vlx::pdf
