// The component stream: the binary form ("TPF0") in which objects store their properties.
//
// Design note. A stream is the signature "TPF0", then a root object: its class name and object
// name as short strings (a length byte and UTF-8), its properties (each a short-string name and a
// value), an end byte, its child objects and an end byte. A value starts with a TValueType byte
// (0..21); the writer picks the smallest integer and string kind that holds the value. A property of
// a nested object is written under a path ("T.Color", "T.VisibleBorders.Left"); collections are
// values of their own (vaCollection, then one property list per item, then an end byte).
//
// What a class streams is described by a table (TClassInfo): per property its name, kind, getter,
// setter and stored rule (by default: stored when it differs from its default), in declaration
// order after the parent class's. Properties a table cannot describe are "defined properties": the
// object's DefineProperties names them with their own read and write routines, and they follow the
// published ones. Identifier values (enumeration names, colour, charset and cursor names) go
// through TIdentMap. Objects are created from a class name in the data only when that name is in a
// TClassRegistry the caller passes; nothing else is ever instantiated.
//
// Reading is defensive: every length and count is checked against the bytes that remain before
// anything is allocated, nesting is bounded by the process-wide read limits, and damaged data raises
// EReadError (unknown properties go to the reader's error handler first), never a crash.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/rtl/streams.h"

namespace vlx::componentstream {

using vlx::rtl::EReadError;
using vlx::rtl::EWriteError;
VLX_DECLARE_EXCEPTION(EClassNotFound, vlx::rtl::EStreamError)

enum class TValueType : std::uint8_t {
  vaNull,
  vaList,
  vaInt8,
  vaInt16,
  vaInt32,
  vaExtended,
  vaString,
  vaIdent,
  vaFalse,
  vaTrue,
  vaBinary,
  vaSet,
  vaLString,
  vaNil,
  vaCollection,
  vaSingle,
  vaCurrency,
  vaDate,
  vaWString,
  vaInt64,
  vaUTF8String,
  vaDouble
};

// Names for integer values, compared case-insensitively (ASCII).
class TIdentMap {
 public:
  struct TEntry {
    std::int64_t Value;
    const char* Name;
  };
  TIdentMap(std::initializer_list<TEntry> aEntries) : FEntries(aEntries) {}
  // An enumeration or set: the names stand for 0, 1, 2, ... in order.
  static TIdentMap Ordinals(std::initializer_list<const char*> aNames);
  bool IntToIdent(std::int64_t aValue, QString& aName) const;
  bool IdentToInt(const QString& aName, std::int64_t& aValue) const;
  const std::vector<TEntry>& Entries() const { return FEntries; }

 private:
  TIdentMap() = default;
  std::vector<TEntry> FEntries;
};

// The platform's colour, charset and cursor names.
const TIdentMap& ColorIdents();
const TIdentMap& CharsetIdents();
const TIdentMap& CursorIdents();

// Low-level writer of values. Writing a short string longer than 255 UTF-8 bytes raises EWriteError.
class TBinaryWriter {
 public:
  explicit TBinaryWriter(vlx::rtl::TStream& aStream) : FStream(aStream) {}
  vlx::rtl::TStream& Stream() { return FStream; }

  void WriteSignature();
  void WriteValue(TValueType aValue);
  void WriteShortString(const QString& s);
  // aHead and aTail as one short string (a property's path and its name).
  void WriteShortString(const QString& aHead, const QString& aTail);
  void WriteInteger(std::int64_t aValue);
  void WriteBoolean(bool aValue);
  // 6 or 12 for ASCII, 20 when UTF-8 is shorter than UTF-16, else 18 (and always 18 for text with
  // unpaired surrogates, which UTF-8 cannot carry).
  void WriteString(const QString& s);
  void WriteIdent(const QString& s);
  void WriteBinary(const QByteArray& aBytes);
  void WriteSet(const QStringList& aMembers);
  void WriteExtended(double aValue);
  void WriteDouble(double aValue);
  void WriteSingle(float aValue);
  void WriteCurrency(std::int64_t aTenThousandths);
  void WriteDate(double aValue);
  void WriteListBegin() { WriteValue(TValueType::vaList); }
  void WriteListEnd() { WriteValue(TValueType::vaNull); }

 protected:
  void Raw(const void* aData, std::int64_t aCount) { FStream.WriteBuffer(aData, aCount); }

 private:
  // A value type and a little-endian number.
  template <class T>
  void WriteFixed(TValueType aType, T aValue);
  vlx::rtl::TStream& FStream;
};

// Low-level reader of values. Every read checks the value type ("Invalid property value") and the
// bytes that remain ("Stream read error"); nothing is allocated for a length the data cannot hold.
class TBinaryReader {
 public:
  explicit TBinaryReader(vlx::rtl::TStream& aStream) : FStream(aStream) {}
  vlx::rtl::TStream& Stream() { return FStream; }

  // EReadError "Invalid stream format" when the signature is missing.
  void ReadSignature();
  TValueType ReadValue();
  TValueType NextValue();
  // Looks at the next byte without judging it: in a property list that byte is a name's length,
  // which may be any value.
  bool EndOfList();
  void CheckValue(TValueType aValue);
  void ReadListBegin() { CheckValue(TValueType::vaList); }
  void ReadListEnd() { CheckValue(TValueType::vaNull); }
  QString ReadShortString();
  // vaInt8, vaInt16, vaInt32 (and vaInt64 for ReadInt64).
  std::int32_t ReadInteger();
  std::int64_t ReadInt64();
  bool ReadBoolean();
  QString ReadString();
  // vaIdent, and the names of vaFalse, vaTrue, vaNil and vaNull.
  QString ReadIdent();
  QByteArray ReadBinary();
  QStringList ReadSet();
  // vaExtended, vaDouble, vaSingle or an integer.
  double ReadFloat();
  // Ten-thousandths; vaCurrency or an integer.
  std::int64_t ReadCurrency();
  double ReadDate();
  // Passes over one value of any kind (lists and collections with their content).
  void SkipValue();
  // Nesting depth of lists, collections and objects being read.
  int& Depth() { return FDepth; }

 protected:
  void Raw(void* aData, std::int64_t aCount);

 private:
  std::int32_t ReadLength();
  // A 4-byte length and that many bytes.
  QByteArray ReadCountedBytes();
  vlx::rtl::TStream& FStream;
  int FDepth = 0;
};

class TReader;
class TWriter;
class TStreamable;

// What DefineProperties receives: a defined property is a name with its own read and write routines.
class TFiler {
 public:
  using TReadProc = std::function<void(TReader&)>;
  using TWriteProc = std::function<void(TWriter&)>;
  using TStreamProc = std::function<void(vlx::rtl::TStream&)>;
  virtual ~TFiler() = default;
  // aHasData decides whether the writer writes the property.
  virtual void DefineProperty(const QString& aName, const TReadProc& aRead, const TWriteProc& aWrite,
                              bool aHasData) = 0;
  // A binary value: the writer collects what aWrite writes; the reader hands aRead a stream of it.
  virtual void DefineBinaryProperty(const QString& aName, const TStreamProc& aRead, const TStreamProc& aWrite,
                                    bool aHasData) = 0;
  virtual bool IsReading() const = 0;
};

enum class TPropKind {
  pkInteger,
  pkInt64,
  pkEnum,
  pkSet,
  pkBoolean,
  pkMapped,
  pkString,
  pkExtended,
  pkDouble,
  pkSingle,
  pkCurrency,
  pkDate,
  pkObject,
  pkCollection
};

// One published property. Ordinal kinds (integers, enumerations by ordinal, sets as bit masks,
// booleans, mapped integers, currency in ten-thousandths) use GetOrd/SetOrd; floats GetFloat/SetFloat;
// strings GetStr/SetStr. Objects and collections: GetObject answers the sub-object for writing
// (nullptr: nothing is written), ObjectForRead the one to read into (made on demand).
struct TPropInfo {
  QString Name;
  TPropKind Kind = TPropKind::pkInteger;
  const TIdentMap* Map = nullptr;
  std::function<std::int64_t(const TStreamable&)> GetOrd;
  std::function<void(TStreamable&, std::int64_t)> SetOrd;
  std::function<double(const TStreamable&)> GetFloat;
  std::function<void(TStreamable&, double)> SetFloat;
  std::function<QString(const TStreamable&)> GetStr;
  std::function<void(TStreamable&, const QString&)> SetStr;
  std::function<const TStreamable*(const TStreamable&)> GetObject;
  std::function<TStreamable*(TStreamable&)> ObjectForRead;
  // When set, decides alone whether the property is written; otherwise a property with a default
  // is written when it differs from it, one without is always written.
  std::function<bool(const TStreamable&)> Stored;
  std::optional<std::int64_t> DefaultOrd;
  std::optional<double> DefaultFloat;
  std::optional<QString> DefaultStr;
};

class TClassInfo {
 public:
  using TFactory = std::function<std::unique_ptr<TStreamable>()>;
  TClassInfo(QString aName, const TClassInfo* aParent = nullptr, TFactory aFactory = {});

  const QString& Name() const { return FName; }
  const TClassInfo* Parent() const { return FParent; }
  TPropInfo& AddProperty(TPropInfo aProperty);
  // Parent's properties first, then own, in declaration order.
  std::vector<const TPropInfo*> AllProperties() const;
  // The class's own properties, without the parent's.
  const std::vector<TPropInfo>& OwnProperties() const { return FProperties; }
  // Case-insensitive; own properties first, then the parent's.
  const TPropInfo* FindProperty(const QString& aName) const;
  bool InheritsFrom(const TClassInfo& aOther) const;
  // nullptr for a class without a factory.
  std::unique_ptr<TStreamable> Create() const;

 private:
  QString FName;
  const TClassInfo* FParent;
  TFactory FFactory;
  std::vector<TPropInfo> FProperties;
};

// Classes that may be created from a name in the data. Lookups are case-insensitive (ASCII).
class TClassRegistry {
 public:
  // Registering a class twice (or another class under a taken name) is ignored.
  void Register(const TClassInfo& aInfo);
  void Unregister(const TClassInfo& aInfo);
  const TClassInfo* Find(const QString& aName) const;
  // The registry of the program's own streamable classes.
  static TClassRegistry& Global();

 private:
  std::vector<const TClassInfo*> FClasses;
};

// Base of every streamed object.
class TStreamable {
 public:
  virtual ~TStreamable() = default;
  virtual const TClassInfo& StreamClass() const = 0;
  // Names the defined properties (call the parent's first to keep its order).
  virtual void DefineProperties(TFiler& aFiler) {}
  // The object name written after the class name of a root or child object.
  virtual QString StreamName() const { return {}; }
  virtual void SetStreamName(const QString& aName) {}
  // Child objects written after the properties of a root or child object.
  virtual std::vector<const TStreamable*> StreamChildren() const { return {}; }
  // A child read from the stream; the default refuses it (EReadError "Unexpected child object").
  virtual void AdoptChild(std::unique_ptr<TStreamable> aChild);
  // After the whole stream was read, for the root and its children.
  virtual void Loaded() {}
};

// A collection value: a list of items of one class.
class TStreamCollection : public TStreamable {
 public:
  virtual int ItemCount() const = 0;
  virtual const TStreamable& ItemAt(int aIndex) const = 0;
  virtual TStreamable& AddItem() = 0;
  virtual void ClearItems() = 0;
};

// Writes objects. SkipChildren leaves child objects out (an empty child list is written).
class TWriter : public TBinaryWriter {
 public:
  explicit TWriter(vlx::rtl::TStream& aStream) : TBinaryWriter(aStream) {}
  bool SkipChildren = false;

  // Signature, then the object as a root.
  void WriteRootComponent(const TStreamable& aRoot);
  // Class name, name, properties, end, children, end.
  void WriteComponent(const TStreamable& aObject);
  // The published properties that are stored, then the defined ones, under the current path.
  void WriteProperties(const TStreamable& aObject);
  // A collection value.
  void WriteCollection(const TStreamCollection& aCollection);
  // The name of a property under the current path (for defined properties written by hand).
  void WritePropName(const QString& aName);

 private:
  void WriteProperty(const TStreamable& aObject, const TPropInfo& aProperty);
  // The stored properties of aClass's parents, then its own.
  void WriteClassProperties(const TStreamable& aObject, const TClassInfo& aClass);
  QString FPropPath;
};

// Reads objects. Classes are created only through the registry given.
class TReader : public TBinaryReader {
 public:
  // aHandled true skips the property (its value was already passed over).
  using TErrorHandler = std::function<void(TReader& aReader, const QString& aMessage, bool& aHandled)>;

  explicit TReader(vlx::rtl::TStream& aStream, const TClassRegistry& aRegistry = TClassRegistry::Global())
      : TBinaryReader(aStream), FRegistry(aRegistry) {}
  void SetOnError(TErrorHandler aHandler) { FOnError = std::move(aHandler); }

  // Reads the root into aRoot (the class name in the stream is not used to create anything).
  void ReadRootComponent(TStreamable& aRoot);
  // Creates the root from the registry; EClassNotFound "Class <name> not found" otherwise.
  std::unique_ptr<TStreamable> ReadRootComponentCreate();
  // An object embedded in a value (written with WriteComponent, no signature): into aObject, or
  // created from the registry. Loaded() runs for it and its children once they are read.
  void ReadComponent(TStreamable& aObject);
  std::unique_ptr<TStreamable> ReadComponentCreate();
  // Properties up to the end byte, which is consumed.
  void ReadProperties(TStreamable& aObject);
  void ReadProperty(TStreamable& aObject);
  // A collection value into aCollection (emptied first).
  void ReadCollection(TStreamCollection& aCollection);
  // The last part of the property path being read.
  const QString& PropName() const { return FPropName; }

 private:
  void ReadPrefix();
  std::unique_ptr<TStreamable> CreateNamed(const QString& aClassName);
  void ReadObjectBody(TStreamable& aObject);
  void FinishLoading(std::size_t aFirst);
  void ReadBodyAndFinish(TStreamable& aObject);
  void ReadChildren(TStreamable& aParent);
  void ReadPropValue(TStreamable& aObject, const TPropInfo& aProperty);
  bool ReadDefinedProperty(TStreamable& aObject, const QString& aName);
  void PropertyError(const QString& aName);
  std::vector<TStreamable*> FLoaded;
  const TClassRegistry& FRegistry;
  TErrorHandler FOnError;
  QString FPropName;
};

// The whole stream of one object as bytes, and back.
QByteArray ComponentToBytes(const TStreamable& aRoot, bool aSkipChildren = false);
void BytesToComponent(const QByteArray& aBytes, TStreamable& aRoot, const TReader::TErrorHandler& aOnError = {});

// 80-bit extended floats as the stream stores them (little-endian, 10 bytes).
void DoubleToExtended(double aValue, unsigned char aBytes[10]);
double ExtendedToDouble(const unsigned char aBytes[10]);

}  // namespace vlx::componentstream
