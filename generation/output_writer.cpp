#include "generation/output_writer_p.h"

#include <utility>

namespace vlx::generation {

void TVlxOutputWriter::Create(std::shared_ptr<QFile> aFile, bool aRemove, const QByteArray& aBom,
                              const QString& aName) {
  FQueue.Post(
      [this, file = std::move(aFile), aRemove, aBom, aName]() mutable {
        if (aRemove && !QFile::remove(file->fileName())) FUndeleted << file->fileName();
        if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            (!aBom.isEmpty() && file->write(aBom) != aBom.size()))
          FFailed << aName;
        file.reset();
      },
      0);
}

void TVlxOutputWriter::Reopen(std::shared_ptr<QFile> aFile, const QString& aName) {
  FQueue.Post(
      [this, file = std::move(aFile), aName]() mutable {
        if (!file->open(QIODevice::WriteOnly | QIODevice::Append)) FFailed << aName;
        file.reset();
      },
      0);
}

void TVlxOutputWriter::Write(std::shared_ptr<QFile> aFile, const QString& aText, const QByteArray& aBytes,
                             const QString& aName) {
  const qsizetype size = aText.isNull() ? aBytes.size() : aText.size();
  FQueue.Post(
      [this, file = std::move(aFile), aText, aBytes, aName]() mutable {
        const QByteArray bytes = aText.isNull() ? aBytes : aText.toUtf8();
        // A file that could not be made was named when it failed.
        if (file->isOpen() && file->write(bytes) != bytes.size()) FFailed << aName;
        // Let go here: the file's last holder, the closing, then closes and frees it on this thread.
        file.reset();
      },
      size);
}

void TVlxOutputWriter::Close(std::shared_ptr<QFile> aFile) {
  // Closed in its turn, after the file's queued writes: its bytes are in the file before it is
  // opened again. The last reference goes on the writer thread.
  FQueue.Post(
      [file = std::move(aFile)]() mutable {
        file->close();
        file.reset();
      },
      0);
}

void TVlxOutputWriter::AppendLine(std::shared_ptr<QFile> aLog, const QByteArray& aLine) {
  FQueue.Post(
      [log = std::move(aLog), aLine]() mutable {
        log->write(aLine);
        log->flush();
        log.reset();
      },
      aLine.size());
}

QStringList TVlxOutputWriter::Drain() {
  FQueue.Drain();
  return std::exchange(FFailed, {});
}

}  // namespace vlx::generation
