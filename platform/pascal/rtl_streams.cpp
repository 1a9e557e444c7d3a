// The classes unit: the stream classes.
#include "platform/pascal/rtl_classes_internal.h"

namespace vlx::pascal::rtlclasses {

// A growable byte buffer with a cursor. Seek may leave FPos past the end of FData, and Read then
// gives nothing. The script methods below also read and replace FData directly, so code that
// replaces it has to set FPos as well.
struct TMemStream : TStreamImpl {
  QByteArray FData;
  qint64 FPos = 0;
  qint64 Read(char* p, qint64 n) override {
    // The length left turns negative when FPos is past the end, and the outer max makes that 0, so
    // FPos stays put. With 10 bytes, FPos 8 and n 5 the result is 2.
    const qint64 k = std::max<qint64>(0, std::min(n, FData.size() - FPos));
    if (k > 0) std::memcpy(p, FData.constData() + FPos, size_t(k));
    FPos += k;
    return k;
  }
  qint64 Write(const char* p, qint64 n) override {
    // Bytes under the cursor are overwritten and the buffer grows just for the part beyond its
    // end: 10 bytes, FPos 8 and n 5 give a size of 13.
    if (FPos + n > FData.size()) FData.resize(FPos + n);
    std::memcpy(FData.data() + FPos, p, size_t(n));
    FPos += n;
    return n;
  }
  qint64 Seek(qint64 off, int origin) override {
    // Origin 1 counts from the position, 2 from the end and any other value from the start. On 10
    // bytes, Seek(-3, 2) gives 7. A target below 0 becomes 0, while one past the end is kept.
    const qint64 base = origin == 1 ? FPos : origin == 2 ? FData.size() : 0;
    FPos = std::max<qint64>(0, base + off);
    return FPos;
  }
  qint64 Size() override { return FData.size(); }
  void SetSize(qint64 n) override {
    // The limit is 1 GiB, itself still allowed. The check comes before the resize, so a refused
    // size leaves content and position as they were.
    if (n < 0 || n > (qint64(1) << 30))
      throw EStreamError(QStringLiteral("Out of memory while expanding memory stream"));
    FData.resize(n);
    // Shrinking pulls the cursor back to the new end; growing leaves it alone.
    if (FPos > n) FPos = n;
  }
};

struct TStringStreamImpl : TMemStream {};
struct TResourceStreamImpl : TMemStream {};

// A stream over a QFile. The position lives in the QFile, so users of the same QFile object share
// it. FHandle stays -1 unless the stream was made from a handle.
struct TFileStreamImpl : TStreamImpl {
  QFile* FFile = nullptr;  // owned when FOwn
  bool FOwn = false;
  int FHandle = -1;
  ~TFileStreamImpl() override {
    // Deleting a QFile also closes it, so a stream on a borrowed file must leave FOwn false.
    if (FOwn) delete FFile;
  }
  qint64 Read(char* p, qint64 n) override {
    const qint64 r = FFile->read(p, n);
    // QFile reports an error as -1. Callers add up byte counts, so it becomes 0 here, and
    // ReadBuffer and CopyFrom raise when fewer bytes arrive than they asked for.
    return r < 0 ? 0 : r;
  }
  qint64 Write(const char* p, qint64 n) override {
    const qint64 r = FFile->write(p, n);
    return r < 0 ? 0 : r;
  }
  qint64 Seek(qint64 off, int origin) override {
    const qint64 base = origin == 1 ? FFile->pos() : origin == 2 ? FFile->size() : 0;
    const qint64 np = std::max<qint64>(0, base + off);
    FFile->seek(np);
    // The position is read back from the file, so after a refused seek the caller gets the real
    // one and not the wanted one.
    return FFile->pos();
  }
  qint64 Size() override { return FFile->size(); }
  void SetSize(qint64 n) override {
    if (!FFile->resize(n)) throw EStreamError(QStringLiteral("Stream size cannot be changed"));
  }
};

// Fetches argument i as a stream for the methods that cannot work without one; a missing stream
// ends in an exception, so callers use the result unchecked.
TStreamImpl* StreamArg(A& a, int i) {
  auto* s = ArgObj<TStreamImpl>(a, i);
  if (!s) throw rtl::EArgumentException(QStringLiteral("A stream is required"));
  return s;
}

// Untyped buffers: a string takes or gives its characters as bytes, an ordinal its bytes.
QByteArray BufferBytes(const TValue& buf, qint64 count) {
  QByteArray b;
  // Latin-1 gives one byte per character, which keeps Count equal to the number of characters.
  if (buf.IsString()) b = buf.S().toLatin1();
  else {
    // An ordinal is laid out low byte first in 8 bytes and then cut to count: 0x1234 with a count
    // of 2 gives 34 12.
    const std::int64_t v = buf.AsInt();
    for (int i = 0; i < 8; ++i) b += char((v >> (8 * i)) & 0xFF);
  }
  // A count above what the value holds is not padded, so the result can be shorter than count;
  // WriteBuffer relies on that to notice it.
  if (count < b.size()) b.truncate(count);
  return b;
}
void SetBuffer(TValue& buf, const QByteArray& bytes) {
  // The string is replaced as a whole, so its new length is the number of bytes read.
  if (buf.IsString()) buf.SetStr(QString::fromLatin1(bytes));
  else {
    std::int64_t v = 0;
    // The reverse of BufferBytes: low byte first, bytes after the eighth ignored. Missing high
    // bytes stay 0 and there is no sign extension, so a single FF byte gives 255. The cast to
    // uint8_t keeps a negative char from filling the upper bits.
    for (int i = 0; i < bytes.size() && i < 8; ++i) v |= std::int64_t(std::uint8_t(bytes[i])) << (8 * i);
    buf.SetInt(v);
  }
}

// Reads from the current position to the end, not from the start; callers that want the whole
// stream seek to 0 first.
QByteArray ReadAll(TStreamImpl* s) {
  QByteArray out;
  char buf[65536];
  qint64 n;
  while ((n = s->Read(buf, sizeof buf)) > 0) out.append(buf, n);
  return out;
}

}  // namespace vlx::pascal::rtlclasses

namespace vlx::pascal {

QByteArray ScriptStreamBytes(TObjectObj& aStream) {
  using namespace rtlclasses;
  // The host pointer is taken as TRtlObject first, since the dynamic_cast needs a polymorphic type
  // to start from; it gives null when the object is some other class.
  auto* s = aStream.FHost ? dynamic_cast<TStreamImpl*>(static_cast<TRtlObject*>(aStream.FHost)) : nullptr;
  if (!s) throw rtl::EArgumentException(QStringLiteral("A stream is required"));
  if (auto* m = dynamic_cast<TMemStream*>(s)) {
    // Leaves the position at the end, where the reading branch below leaves it for other streams.
    m->FPos = m->FData.size();
    return m->FData;  // shared, copied only when the script writes to it again
  }
  s->Seek(0, 0);
  return ReadAll(s);
}

}  // namespace vlx::pascal

namespace vlx::pascal::rtlclasses {

THostClassDef StreamClass() {
  THostClassDef d;
  d.FName = QStringLiteral("TStream");
  d.FDeleter = &DeleteRtl;
  auto read = [](A& a) {
    auto* s = Me<TStreamImpl>(a);
    // The buffer is allocated before reading, so the count is held between 0 and 2^30.
    const qint64 n = std::max<std::int64_t>(0, std::min<std::int64_t>(a.Int(1), 1 << 30));
    QByteArray b(n, 0);
    const qint64 got = s->Read(b.data(), n);
    // Trimmed to what arrived before it is stored, so a short read does not hand the script
    // padding zeros.
    b.truncate(got);
    SetBuffer(a.Arg(0), b);
    return got;
  };
  auto write = [](A& a) {
    auto* s = Me<TStreamImpl>(a);
    const QByteArray b = BufferBytes(a.Arg(0), a.Int(1));
    return s->Write(b.constData(), b.size());
  };
  auto noComponents = [](A&) { NotSupported(QStringLiteral("Component streaming is not available to scripts")); };
  // Methods reach the stream through the virtual calls of TStreamImpl, so the derived script
  // classes inherit them unchanged. Create gives a plain TStream a memory buffer.
  d.FMethods = {
      M("constructor Create;", [](A& a) { Init(a, new TMemStream); }),
      M("function Read(var Buffer; Count: Longint): Longint; virtual;", [read](A& a) { a.SetResult(read(a)); }),
      M("function Write(const Buffer; Count: Longint): Longint; virtual;", [write](A& a) { a.SetResult(write(a)); }),
      M("function Seek(Offset: Longint; Origin: Word): Longint; virtual;",
        [](A& a) { a.SetResult(Me<TStreamImpl>(a)->Seek(a.Int(0), int(a.Int(1)))); }),
      M("procedure ReadBuffer(var Buffer; Count: Longint);",
        [read](A& a) {
          // Compared with the count asked for, not the clamped one, so a negative count raises
          // too. The buffer already holds the bytes that did arrive.
          if (read(a) != a.Int(1)) throw EReadError(QStringLiteral("Stream read error"));
        }),
      M("procedure WriteBuffer(const Buffer; Count: Longint);",
        [write](A& a) {
          // Bytes that fitted are already written when this raises. An ordinal supplies at most 8,
          // so a larger count ends here.
          if (write(a) != a.Int(1)) throw EWriteError(QStringLiteral("Stream write error"));
        }),
      M("function CopyFrom(Source: TStream; Count: Int64): Int64;",
        [](A& a) {
          auto* s = Me<TStreamImpl>(a);
          TStreamImpl* src = StreamArg(a, 0);
          qint64 count = a.Int(1);
          // A count of 0 means the whole source from its start; any other count copies from the
          // source's current position.
          if (count == 0) {
            src->Seek(0, 0);
            count = src->Size();
          }
          char buf[65536];
          qint64 done = 0;
          while (done < count) {
            // The last chunk is cut to what is still wanted, so the source is not read beyond
            // count: 70000 bytes go as 65536 and 4464.
            const qint64 n = src->Read(buf, std::min<qint64>(sizeof buf, count - done));
            // Without this a source that ends early would loop forever. Chunks copied before it
            // stay in the target.
            if (n <= 0) throw EReadError(QStringLiteral("Stream read error"));
            s->Write(buf, n);
            done += n;
          }
          a.SetResult(std::int64_t(done));
        }),
      M("function ReadComponent(Instance: TComponent): TComponent;", noComponents),
      M("function ReadComponentRes(Instance: TComponent): TComponent;", noComponents),
      M("procedure WriteComponent(Instance: TComponent);", noComponents),
      M("procedure WriteResourceHeader(const ResName: string; out FixupInfo: Integer);", noComponents),
      M("procedure FixupResourceHeader(FixupInfo: Integer);", noComponents),
      M("procedure ReadResHeader;", noComponents),
  };
  // Seek by 0 from the current position moves nothing and returns where the stream stands, which
  // serves as the Position getter.
  d.FProperties = {
      P(
          "Position: Int64", [](A& a) { a.SetResult(std::int64_t(Me<TStreamImpl>(a)->Seek(0, 1))); },
          [](A& a) { Me<TStreamImpl>(a)->Seek(a.Int(0), 0); }),
      P(
          "Size: Int64", [](A& a) { a.SetResult(std::int64_t(Me<TStreamImpl>(a)->Size())); },
          [](A& a) { Me<TStreamImpl>(a)->SetSize(a.Int(0)); }),
  };
  return d;
}

THostClassDef HandleStreamClass() {
  THostClassDef d;
  d.FName = QStringLiteral("THandleStream");
  d.FParent = QStringLiteral("TStream");
  d.FMethods = {
      M("constructor Create(AHandle: Integer);",
        [](A& a) {
          QFile* f = rtlimpl::HandleFile(int(a.Int(0)));
          if (!f) throw EFOpenError(QStringLiteral("Invalid file handle %1").arg(a.Int(0)));
          auto* s = new TFileStreamImpl;
          // The QFile belongs to the handle table, so FOwn stays false and destroying the stream
          // leaves the file open.
          s->FFile = f;
          s->FHandle = int(a.Int(0));
          Init(a, s);
        }),
  };
  d.FProperties = {P("Handle: Integer", [](A& a) { a.SetResult(std::int64_t(Me<TFileStreamImpl>(a)->FHandle)); })};
  return d;
}

THostClassDef FileStreamClass() {
  THostClassDef d;
  d.FName = QStringLiteral("TFileStream");
  d.FParent = QStringLiteral("THandleStream");
  d.FMethods = {
      M("constructor Create(const FileName: string; Mode: Word);",
        [](A& a) {
          const QString name = a.Str(0);
          const int mode = int(a.Int(1));
          // Held by unique_ptr until opening succeeds, so the exceptions below free the QFile.
          auto f = std::make_unique<QFile>(name);
          bool ok;
          // A high byte of FF in Mode asks for a new file, emptying one that exists; the low byte
          // is then ignored.
          if ((mode & 0xFF00) == 0xFF00) {
            ok = f->open(QIODevice::ReadWrite | QIODevice::Truncate);
            if (!ok)
              throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2")
                                      .arg(QFileInfo(name).absoluteFilePath(), f->errorString()));
          } else {
            // Only the low two bits choose the access, so a mode of 0x42 gives 2, read and write.
            // ExistingOnly makes a missing file an error instead of creating it.
            const int rw = mode & 3;
            ok = f->open(rw == 1   ? (QIODevice::WriteOnly | QIODevice::ExistingOnly)
                         : rw == 2 ? (QIODevice::ReadWrite | QIODevice::ExistingOnly)
                                   : QIODevice::ReadOnly);
            if (!ok)
              throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2")
                                    .arg(QFileInfo(name).absoluteFilePath(), f->errorString()));
          }
          auto* s = new TFileStreamImpl;
          s->FFile = f.release();
          // Set together with release(): from here the stream's destructor deletes the QFile.
          s->FOwn = true;
          Init(a, s);
        }),
  };
  return d;
}

THostClassDef CustomMemoryStreamClass() {
  THostClassDef d;
  d.FName = QStringLiteral("TCustomMemoryStream");
  d.FParent = QStringLiteral("TStream");
  d.FMethods = {
      M("constructor Create;", [](A& a) { Init(a, new TMemStream); }),
      M("procedure SaveToStream(Stream: TStream);",
        [](A& a) {
          auto* m = Me<TMemStream>(a);
          // The whole content goes out whatever FPos is.
          StreamArg(a, 0)->Write(m->FData.constData(), m->FData.size());
        }),
      M("procedure SaveToFile(const FileName: string);",
        [](A& a) {
          QFile f(a.Str(0));
          if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(a.Str(0), f.errorString()));
          f.write(Me<TMemStream>(a)->FData);
        }),
  };
  d.FProperties = {P("Memory: Pointer", [](A&) {
    NotSupported(QStringLiteral("TCustomMemoryStream.Memory gives raw memory, which scripts cannot reach"));
  })};
  return d;
}

THostClassDef MemoryStreamClass() {
  THostClassDef d;
  d.FName = QStringLiteral("TMemoryStream");
  d.FParent = QStringLiteral("TCustomMemoryStream");
  d.FMethods = {
      M("constructor Create;", [](A& a) { Init(a, new TMemStream); }),
      M("procedure Clear;",
        [](A& a) {
          auto* m = Me<TMemStream>(a);
          m->FData.clear();
          m->FPos = 0;
        }),
      M("procedure LoadFromStream(Stream: TStream);",
        [](A& a) {
          auto* m = Me<TMemStream>(a);
          TStreamImpl* src = StreamArg(a, 0);
          // Loading takes the whole source, so it is rewound first, and the old content is
          // replaced and not appended to.
          src->Seek(0, 0);
          m->FData = ReadAll(src);
          m->FPos = 0;
        }),
      M("procedure LoadFromFile(const FileName: string);",
        [](A& a) {
          QFile f(a.Str(0));
          // Opening is tried before the stream is touched, so a failure keeps the old content.
          if (!f.open(QIODevice::ReadOnly))
            throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(a.Str(0), f.errorString()));
          auto* m = Me<TMemStream>(a);
          m->FData = f.readAll();
          m->FPos = 0;
        }),
      M("procedure SetSize(NewSize: Longint);", [](A& a) { Me<TMemStream>(a)->SetSize(a.Int(0)); }),
  };
  return d;
}

THostClassDef StringStreamClass() {
  THostClassDef d;
  d.FName = QStringLiteral("TStringStream");
  d.FParent = QStringLiteral("TStream");
  d.FMethods = {
      M("constructor Create(const AString: string);",
        [](A& a) {
          auto* s = new TStringStreamImpl;
          // The text is held as UTF-8, so Size, Position and Count are in bytes: a string of one
          // "é" has size 2.
          s->FData = a.Str(0).toUtf8();
          Init(a, s);
        }),
      M("function ReadString(Count: Longint): string;",
        [](A& a) {
          auto* s = Me<TMemStream>(a);
          // Count is in bytes. It is cut to what is left, and a position past the end gives an
          // empty string.
          const qint64 n = std::max<qint64>(0, std::min<qint64>(a.Int(0), s->FData.size() - s->FPos));
          a.SetResult(QString::fromUtf8(s->FData.mid(s->FPos, n)));
          s->FPos += n;
        }),
      M("procedure WriteString(const AString: string);",
        [](A& a) {
          // Written at the current position, overwriting what is there. This is UTF-8, while Write
          // stores a string buffer as Latin-1.
          const QByteArray b = a.Str(0).toUtf8();
          Me<TMemStream>(a)->Write(b.constData(), b.size());
        }),
  };
  d.FProperties = {P("DataString: string", [](A& a) { a.SetResult(QString::fromUtf8(Me<TMemStream>(a)->FData)); })};
  return d;
}

THostClassDef ResourceStreamClass() {
  THostClassDef d;
  d.FName = QStringLiteral("TResourceStream");
  d.FParent = QStringLiteral("TCustomMemoryStream");
  // Both constructors end here, so a script gets an ordinary exception it can handle. Argument 1
  // is the resource's name or number.
  auto refuse = [](A& a) {
    throw EResNotFound(QStringLiteral("Resource %1 not found: this system has no module resources").arg(a.Str(1)));
  };
  d.FMethods = {
      M("constructor Create(Instance: THandle; const ResName: string; ResType: PChar);", refuse),
      M("constructor CreateFromID(Instance: THandle; ResID: Integer; ResType: PChar);", refuse),
      M("function Write(const Buffer; Count: Longint): Longint; override;",
        [](A&) { throw EStreamError(QStringLiteral("Can't write to a read-only resource stream")); }),
  };
  return d;
}

}  // namespace vlx::pascal::rtlclasses
