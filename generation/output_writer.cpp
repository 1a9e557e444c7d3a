#include "generation/output_writer_p.h"

#include <utility>

namespace vlx::generation {

void TVlxOutputWriter::Write(std::shared_ptr<QFile> aFile, const QString& aText, const QByteArray& aBytes,
                             const QString& aName) {
  const qsizetype size = aText.isNull() ? aBytes.size() : aText.size();
  FQueue.Post(
      [this, file = std::move(aFile), aText, aBytes, aName] {
        const QByteArray bytes = aText.isNull() ? aBytes : aText.toUtf8();
        if (file->write(bytes) != bytes.size()) FFailed << aName;
      },
      size);
}

void TVlxOutputWriter::Close(std::shared_ptr<QFile> aFile) {
  // The last reference goes on the writer thread, after the file's queued writes.
  FQueue.Post([file = std::move(aFile)]() mutable { file.reset(); }, 0);
}

QStringList TVlxOutputWriter::Drain() {
  FQueue.Drain();
  return std::exchange(FFailed, {});
}

}  // namespace vlx::generation
