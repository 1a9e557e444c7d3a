#include "generation/output_writer_p.h"

#include <utility>

namespace vlx::generation {

namespace {
// The writer is woken when this much is queued (or on a drain): not once per small page.
constexpr int kWakeOperations = 32;
constexpr qsizetype kWakeSize = 256 * 1024;
// The generator waits while this much is queued and not yet written.
constexpr qsizetype kMaxQueuedSize = 64 * 1024 * 1024;
}  // namespace

TVlxOutputWriter::~TVlxOutputWriter() {
  {
    const std::lock_guard<std::mutex> guard(FLock);
    FStop = true;
  }
  FWork.notify_one();
  if (FThread.joinable()) FThread.join();
}

void TVlxOutputWriter::Write(std::shared_ptr<QFile> aFile, const QString& aText, const QByteArray& aBytes,
                             const QString& aName) {
  const qsizetype size = aText.isNull() ? aBytes.size() : aText.size();
  Queue(TOperation{std::move(aFile), aText, aBytes, aName, false}, size);
}

void TVlxOutputWriter::Close(std::shared_ptr<QFile> aFile) { Queue(TOperation{std::move(aFile), {}, {}, {}, true}, 0); }

void TVlxOutputWriter::Queue(TOperation anOperation, qsizetype aSize) {
  bool wake = false;
  {
    std::unique_lock<std::mutex> held(FLock);
    if (!FThread.joinable()) FThread = std::thread([this] { Run(); });
    if (FQueuedSize + aSize > kMaxQueuedSize && FQueuedSize > 0) {
      FWork.notify_one();
      FDone.wait(held, [this, aSize] { return FQueuedSize + aSize <= kMaxQueuedSize || FQueuedSize == 0; });
    }
    FQueue.push_back(std::move(anOperation));
    FQueuedSize += aSize;
    wake = FWriterWaits && (int(FQueue.size()) >= kWakeOperations || FQueuedSize >= kWakeSize);
  }
  if (wake) FWork.notify_one();
}

QStringList TVlxOutputWriter::Drain() {
  std::unique_lock<std::mutex> held(FLock);
  if (!FThread.joinable()) return std::exchange(FFailed, {});
  FWork.notify_one();
  FDone.wait(held, [this] { return FQueue.empty() && !FBusy; });
  return std::exchange(FFailed, {});
}

void TVlxOutputWriter::Run() {
  std::unique_lock<std::mutex> held(FLock);
  for (;;) {
    if (FQueue.empty()) {
      FBusy = false;
      FDone.notify_all();
      if (FStop) return;
      FWriterWaits = true;
      FWork.wait(held, [this] { return !FQueue.empty() || FStop; });
      FWriterWaits = false;
      continue;
    }
    std::deque<TOperation> taken;
    taken.swap(FQueue);
    FBusy = true;
    held.unlock();
    QStringList failed;
    qsizetype written = 0;
    for (TOperation& operation : taken) {
      if (operation.Close) {
        operation.File.reset();
        continue;
      }
      const QByteArray bytes = operation.Text.isNull() ? operation.Bytes : operation.Text.toUtf8();
      written += operation.Text.isNull() ? operation.Bytes.size() : operation.Text.size();
      if (operation.File->write(bytes) != bytes.size()) failed << operation.Name;
    }
    // The last reference to a closed file goes here, on this thread.
    taken.clear();
    held.lock();
    FFailed << failed;
    FQueuedSize -= written;
    FDone.notify_all();
  }
}

}  // namespace vlx::generation
