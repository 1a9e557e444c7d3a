/*
 * Saves a tree of objects to a binary stream and builds it again, driven by property tables
 * attached to each class. An object is written as its class name, its own name, a list of
 * properties and a list of children, each list closed by an end mark, and the reader takes these
 * in the same order. Properties of nested objects are flattened into dotted paths, whose prefix
 * the writer keeps in FPropPath. The reader gathers the objects it has read in FLoaded and calls
 * Loaded() on them only when the outermost object of the call is complete. Data that fits no table
 * entry goes through DefineProperties, which serves both directions by way of a filer.
 */
#include "platform/componentstream/componentstream.h"

#include <limits>

#include "platform/rtl/readlimits.h"
#include "platform/rtl/strings.h"

namespace vlx::componentstream {

// ---- classes ----

TClassInfo::TClassInfo(QString aName, const TClassInfo* aParent, TFactory aFactory)
    : FName(std::move(aName)), FParent(aParent), FFactory(std::move(aFactory)) {}

// Returns the stored entry and not the argument, so the caller can go on filling it in.
TPropInfo& TClassInfo::AddProperty(TPropInfo aProperty) {
  FProperties.push_back(std::move(aProperty));
  return FProperties.back();
}

// Ancestors' properties come first, in the same order in which WriteClassProperties writes them.
// The pointers refer to entries owned by the class descriptions.
std::vector<const TPropInfo*> TClassInfo::AllProperties() const {
  std::vector<const TPropInfo*> result = FParent ? FParent->AllProperties() : std::vector<const TPropInfo*>();
  for (const TPropInfo& p : FProperties) result.push_back(&p);
  return result;
}

// Searches from this class up to the root, so a property redeclared in a derived class hides the
// inherited one.
const TPropInfo* TClassInfo::FindProperty(const QString& aName) const {
  for (const TClassInfo* info = this; info; info = info->FParent)
    for (const TPropInfo& p : info->FProperties)
      if (vlx::rtl::SameText(p.Name, aName)) return &p;
  return nullptr;
}

// Compares addresses, not names, so there must be one TClassInfo object per class. A class counts
// as inheriting from itself.
bool TClassInfo::InheritsFrom(const TClassInfo& aOther) const {
  for (const TClassInfo* info = this; info; info = info->FParent)
    if (info == &aOther) return true;
  return false;
}

// A class without a factory gives null, which CreateNamed reports in the same way as an unknown
// class.
std::unique_ptr<TStreamable> TClassInfo::Create() const { return FFactory ? FFactory() : nullptr; }

// The first registration of a name wins and a later one is ignored without a message. The registry
// keeps only the address, so aInfo must stay alive until it is unregistered.
void TClassRegistry::Register(const TClassInfo& aInfo) {
  if (!Find(aInfo.Name())) FClasses.push_back(&aInfo);
}

// Removes by address: unregistering a description that Register ignored leaves the registered
// namesake in place.
void TClassRegistry::Unregister(const TClassInfo& aInfo) { std::erase(FClasses, &aInfo); }

const TClassInfo* TClassRegistry::Find(const QString& aName) const {
  for (const TClassInfo* info : FClasses)
    if (vlx::rtl::SameText(info->Name(), aName)) return info;
  return nullptr;
}

// Built on first use, so classes can register themselves during static initialisation whatever the
// order of the source files.
TClassRegistry& TClassRegistry::Global() {
  static TClassRegistry registry;
  return registry;
}

// The default for classes that take no children. The parameter owns the child, so the child is
// destroyed when the exception leaves; ReadChildren relies on this when it cleans up.
void TStreamable::AdoptChild(std::unique_ptr<TStreamable>) {
  throw EReadError(QStringLiteral("Unexpected child object"));
}

// ---- writing ----

namespace {

// Collects the defined properties of one object for writing.
class TWriteFiler : public TFiler {
 public:
  explicit TWriteFiler(TWriter& aWriter) : FWriter(aWriter) {}
  void DefineProperty(const QString& aName, const TReadProc&, const TWriteProc& aWrite, bool aHasData) override {
    // Leaves before the name is written, since a name without a value after it would put the
    // reader out of step.
    if (!aHasData || !aWrite) return;
    FWriter.WritePropName(aName);
    aWrite(FWriter);
  }
  void DefineBinaryProperty(const QString& aName, const TStreamProc&, const TStreamProc& aWrite,
                            bool aHasData) override {
    if (!aHasData || !aWrite) return;
    // The routine writes to memory first because WriteBinary needs the complete block.
    vlx::rtl::TBytesStream data;
    // Room for a small value at once, not grown write by write.
    data.Reserve(256);
    aWrite(data);
    FWriter.WritePropName(aName);
    FWriter.WriteBinary(data.Bytes());
  }
  bool IsReading() const override { return false; }

 private:
  TWriter& FWriter;
};

// An explicit Stored predicate decides alone. Otherwise a property is left out only if it has a
// default and equals it exactly: with a default of 0, the value 0 is skipped and 5 is written.
// Without a default it is written whatever its value. The object being read must therefore start
// out with the same defaults, because omitted properties are not set.
bool IsStored(const TStreamable& aObject, const TPropInfo& p) {
  if (p.Stored) return p.Stored(aObject);
  switch (p.Kind) {
    case TPropKind::pkExtended:
    case TPropKind::pkDouble:
    case TPropKind::pkSingle:
    case TPropKind::pkDate: return !p.DefaultFloat || p.GetFloat(aObject) != *p.DefaultFloat;
    case TPropKind::pkString: return !p.DefaultStr || p.GetStr(aObject) != *p.DefaultStr;
    case TPropKind::pkObject:
    // Nested objects are always visited; each of their own properties then goes through this test
    // itself.
    case TPropKind::pkCollection: return true;
    // The remaining kinds, currency among them, are compared through their integer form.
    default: return !p.DefaultOrd || p.GetOrd(aObject) != *p.DefaultOrd;
  }
}

// Turns set bits into names: bits 5 (binary 101) with a map numbered 0, 1, 2 gives the first and
// third names. The range test comes before the shift because shifting a 64-bit value by a negative
// count or by 64 and more is undefined. Names come out in map order.
QStringList SetMembers(std::int64_t aBits, const TIdentMap& aMap) {
  QStringList members;
  for (const TIdentMap::TEntry& entry : aMap.Entries())
    if (entry.Value >= 0 && entry.Value < 64 && (aBits >> entry.Value) & 1) members << QLatin1String(entry.Name);
  return members;
}

}  // namespace

// FPropPath is either empty or ends in a dot, so prefix and name join to a path such as
// "Font.Size".
void TWriter::WritePropName(const QString& aName) { WriteShortString(FPropPath, aName); }

void TWriter::WriteRootComponent(const TStreamable& aRoot) {
  WriteSignature();
  WriteComponent(aRoot);
}

void TWriter::WriteComponent(const TStreamable& aObject) {
  WriteShortString(aObject.StreamClass().Name());
  WriteShortString(aObject.StreamName());
  const QString oldPath = FPropPath;
  // Paths are relative to the object that holds them, so an object written while a prefix is in
  // force must start with an empty one. The old prefix is restored for the caller.
  FPropPath.clear();
  WriteProperties(aObject);
  FPropPath = oldPath;
  WriteListEnd();
  if (!SkipChildren)
    for (const TStreamable* child : aObject.StreamChildren())
      if (child) WriteComponent(*child);
  // Closes the child list even when SkipChildren is set, because ReadChildren expects the end mark
  // in either case.
  WriteListEnd();
}

void TWriter::WriteClassProperties(const TStreamable& aObject, const TClassInfo& aClass) {
  // Base class first, so inherited properties are set before those of the derived class when the
  // stream is read.
  if (aClass.Parent()) WriteClassProperties(aObject, *aClass.Parent());
  for (const TPropInfo& p : aClass.OwnProperties())
    if (IsStored(aObject, p)) WriteProperty(aObject, p);
}

void TWriter::WriteProperties(const TStreamable& aObject) {
  WriteClassProperties(aObject, aObject.StreamClass());
  TWriteFiler filer(*this);
  // DefineProperties is not const because it also serves reading. With this filer only write
  // routines are called.
  const_cast<TStreamable&>(aObject).DefineProperties(filer);
}

void TWriter::WriteCollection(const TStreamCollection& aCollection) {
  WriteValue(TValueType::vaCollection);
  const QString oldPath = FPropPath;
  // The reader resolves item properties against the item itself, so the collection's own prefix
  // must not appear in them.
  FPropPath.clear();
  for (int i = 0; i < aCollection.ItemCount(); ++i) {
    WriteListBegin();
    WriteProperties(aCollection.ItemAt(i));
    WriteListEnd();
  }
  FPropPath = oldPath;
  WriteListEnd();
}

// A nested object leaves no value of its own in the stream, only its properties under a longer
// prefix. A collection is one value holding a list per item. A missing nested object or collection
// returns before any name is written.
void TWriter::WriteProperty(const TStreamable& aObject, const TPropInfo& p) {
  if (p.Kind == TPropKind::pkObject) {
    const TStreamable* sub = p.GetObject ? p.GetObject(aObject) : nullptr;
    if (!sub) return;
    const QString oldPath = FPropPath;
    FPropPath += p.Name + u'.';
    WriteProperties(*sub);
    FPropPath = oldPath;
    return;
  }
  if (p.Kind == TPropKind::pkCollection) {
    const auto* sub = dynamic_cast<const TStreamCollection*>(p.GetObject ? p.GetObject(aObject) : nullptr);
    if (!sub) return;
    WritePropName(p.Name);
    WriteCollection(*sub);
    return;
  }
  WritePropName(p.Name);
  switch (p.Kind) {
    case TPropKind::pkInteger:
    case TPropKind::pkInt64: WriteInteger(p.GetOrd(aObject)); break;
    case TPropKind::pkBoolean: WriteBoolean(p.GetOrd(aObject) != 0); break;
    case TPropKind::pkEnum:
    case TPropKind::pkMapped: {
      QString name;
      if (p.Map && p.Map->IntToIdent(p.GetOrd(aObject), name)) WriteIdent(name);
      else WriteInteger(p.GetOrd(aObject));
      break;
    }
    case TPropKind::pkSet: WriteSet(p.Map ? SetMembers(p.GetOrd(aObject), *p.Map) : QStringList()); break;
    case TPropKind::pkString: WriteString(p.GetStr(aObject)); break;
    case TPropKind::pkExtended: WriteExtended(p.GetFloat(aObject)); break;
    case TPropKind::pkDouble: WriteDouble(p.GetFloat(aObject)); break;
    case TPropKind::pkSingle: WriteSingle(static_cast<float>(p.GetFloat(aObject))); break;
    case TPropKind::pkCurrency: WriteCurrency(p.GetOrd(aObject)); break;
    case TPropKind::pkDate: WriteDate(p.GetFloat(aObject)); break;
    // Both kinds returned above; they are listed to keep the switch complete.
    case TPropKind::pkObject:
    case TPropKind::pkCollection: break;
  }
}

// ---- reading ----

namespace {

[[noreturn]] void InvalidObjectValue() { throw EReadError(QStringLiteral("Invalid property value")); }

// Finds the defined property being read and runs its read routine.
class TReadFiler : public TFiler {
 public:
  TReadFiler(TReader& aReader, const QString& aName) : FReader(aReader), FName(aName) {}
  // DefineProperties offers all its properties in turn and this picks the one whose name is in the
  // stream. After a match, further offers are ignored, so the value is consumed once.
  void DefineProperty(const QString& aName, const TReadProc& aRead, const TWriteProc&, bool) override {
    if (FFound || !aRead || !vlx::rtl::SameText(aName, FName)) return;
    FFound = true;
    aRead(FReader);
  }
  void DefineBinaryProperty(const QString& aName, const TStreamProc& aRead, const TStreamProc&, bool) override {
    if (FFound || !aRead || !vlx::rtl::SameText(aName, FName)) return;
    FFound = true;
    // The whole block is taken from the stream first, so a routine that reads too little of it
    // does not disturb the position of the next property.
    vlx::rtl::TBytesStream data(FReader.ReadBinary());
    aRead(data);
  }
  bool IsReading() const override { return true; }
  bool Found() const { return FFound; }

 private:
  TReader& FReader;
  QString FName;
  bool FFound = false;
};

}  // namespace

// The prefix byte is optional and TWriter above writes none. A byte with its upper four bits set
// is a prefix; any other is already the start of the class name and is put back. For example 0xF2
// has bit 0x02 set, so an integer follows and is dropped, while 0x07 is returned to the stream.
void TReader::ReadPrefix() {
  std::uint8_t flags = 0;
  if (Stream().Remaining() < 1) throw EReadError(QStringLiteral("Stream read error"));
  Stream().ReadBuffer(&flags, 1);
  if ((flags & 0xF0) != 0xF0) {
    Stream().Seek(-1, vlx::rtl::TSeekOrigin::soCurrent);
    return;
  }
  if (flags & 0x02) ReadInteger();  // the child position of an inherited form
}

std::unique_ptr<TStreamable> TReader::CreateNamed(const QString& aClassName) {
  const TClassInfo* info = FRegistry.Find(aClassName);
  std::unique_ptr<TStreamable> object = info ? info->Create() : nullptr;
  if (!object) throw EClassNotFound(QStringLiteral("Class %1 not found").arg(aClassName));
  return object;
}

// Runs Loaded() for the entries from aFirst on. With two outer objects waiting and three read by
// this call, entries 2 to 4 are run and the first two stay.
void TReader::FinishLoading(std::size_t aFirst) {
  // Objects read by this call (an embedded object's loading does not run the outer ones early).
  std::vector<TStreamable*> loaded(FLoaded.begin() + static_cast<std::ptrdiff_t>(aFirst), FLoaded.end());
  // Shortened before the calls, since a Loaded() that reads through this reader adds to the same
  // list.
  FLoaded.resize(aFirst);
  for (TStreamable* object : loaded) object->Loaded();
}

void TReader::ReadRootComponent(TStreamable& aRoot) {
  ReadSignature();
  ReadComponent(aRoot);
}

std::unique_ptr<TStreamable> TReader::ReadRootComponentCreate() {
  ReadSignature();
  return ReadComponentCreate();
}

void TReader::ReadComponent(TStreamable& aObject) {
  ReadPrefix();
  ReadShortString();  // the class is the caller's object
  ReadBodyAndFinish(aObject);
}

// The new object belongs to this function until it returns, so a failed read destroys it.
std::unique_ptr<TStreamable> TReader::ReadComponentCreate() {
  ReadPrefix();
  std::unique_ptr<TStreamable> object = CreateNamed(ReadShortString());
  ReadBodyAndFinish(*object);
  return object;
}

// The mark taken here separates this call's objects from those of an outer read still in progress.
// Loaded() runs only after the complete tree has been read, so objects can then rely on one
// another's properties.
void TReader::ReadBodyAndFinish(TStreamable& aObject) {
  const std::size_t first = FLoaded.size();
  try {
    ReadObjectBody(aObject);
  } catch (...) {
    FLoaded.resize(first);  // objects of a failed read get no Loaded() call
    throw;
  }
  FinishLoading(first);
}

void TReader::ReadObjectBody(TStreamable& aObject) {
  // Each level of children recurses, so the depth limit stops a damaged stream before it exhausts
  // the stack.
  vlx::rtl::TNestingGuard guard(Depth(), vlx::rtl::ReadLimits().MaxStreamNesting);
  aObject.SetStreamName(ReadShortString());
  ReadProperties(aObject);
  // Entered before the children are read, which makes Loaded() run for a parent before its
  // children.
  FLoaded.push_back(&aObject);
  ReadChildren(aObject);
}

// A child is read completely, with its own children, before the parent adopts it. AdoptChild
// therefore sees its name and properties already set, but Loaded() has not yet run.
void TReader::ReadChildren(TStreamable& aParent) {
  while (!EndOfList()) {
    ReadPrefix();
    std::unique_ptr<TStreamable> child = CreateNamed(ReadShortString());
    // Taken before the body is read, so a refusal also drops the entries of the child's
    // descendants, which would otherwise be dangling pointers.
    const std::size_t first = FLoaded.size();
    ReadObjectBody(*child);
    try {
      aParent.AdoptChild(std::move(child));
    } catch (...) {
      FLoaded.resize(first);  // the refused child is gone
      throw;
    }
  }
  ReadListEnd();
}

void TReader::ReadProperties(TStreamable& aObject) {
  while (!EndOfList()) ReadProperty(aObject);
  ReadListEnd();
}

void TReader::PropertyError(const QString& aName) {
  // The value is skipped before the handler is asked, so that reading can go on at the next
  // property if the handler accepts the error. Without a handler, an unknown property ends the
  // read.
  SkipValue();
  const QString message = QStringLiteral("Property %1 does not exist").arg(aName);
  bool handled = false;
  if (FOnError) FOnError(*this, message, handled);
  if (!handled) throw EReadError(message);
}

bool TReader::ReadDefinedProperty(TStreamable& aObject, const QString& aName) {
  TReadFiler filer(*this, aName);
  aObject.DefineProperties(filer);
  return filer.Found();
}

// Follows a dotted path: for "Font.Size" the loop moves from aObject to its Font object, and Size
// is then looked up there. Table properties take precedence over those from DefineProperties.
void TReader::ReadProperty(TStreamable& aObject) {
  const QString path = ReadShortString();
  const QStringList parts = path.split(u'.');
  TStreamable* instance = &aObject;
  for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
    const TPropInfo* p = instance->StreamClass().FindProperty(parts[i]);
    TStreamable* sub =
        (p && p->Kind == TPropKind::pkObject && p->ObjectForRead) ? p->ObjectForRead(*instance) : nullptr;
    // The path has been read in full, so only its value is left to skip, whichever part of the
    // path failed.
    if (!sub) {
      FPropName = parts[i];
      PropertyError(FPropName);
      return;
    }
    instance = sub;
  }
  // Splitting an empty path still yields one empty part, so back() is valid here.
  FPropName = parts.back();
  if (const TPropInfo* p = instance->StreamClass().FindProperty(FPropName)) {
    ReadPropValue(*instance, *p);
    return;
  }
  if (!FPropName.isEmpty() && ReadDefinedProperty(*instance, FPropName)) return;
  PropertyError(FPropName);
}

void TReader::ReadCollection(TStreamCollection& aCollection) {
  vlx::rtl::TNestingGuard guard(Depth(), vlx::rtl::ReadLimits().MaxStreamNesting);
  CheckValue(TValueType::vaCollection);
  // The stored items replace the existing ones.
  aCollection.ClearItems();
  std::int64_t count = 0;
  while (!EndOfList()) {
    const TValueType next = NextValue();
    // An item may be preceded by an integer, which is read and ignored; WriteCollection does not
    // write one.
    if (next == TValueType::vaInt8 || next == TValueType::vaInt16 || next == TValueType::vaInt32) ReadInteger();
    // Checked before the item is added, so a damaged stream cannot grow the collection past the
    // limit.
    if (++count > vlx::rtl::ReadLimits().MaxListCount)
      throw EReadError(QStringLiteral("Stored count %1 of collection items exceeds the data").arg(count));
    TStreamable& item = aCollection.AddItem();
    ReadListBegin();
    while (!EndOfList()) ReadProperty(item);
    ReadListEnd();
  }
  ReadListEnd();
}

// Each kind must consume its value even if the property has no setter, or the next name would be
// read from the middle of it. Values that do not fit the property raise an error.
void TReader::ReadPropValue(TStreamable& aObject, const TPropInfo& p) {
  switch (p.Kind) {
    case TPropKind::pkInteger:
      if (p.SetOrd) p.SetOrd(aObject, ReadInteger());
      else SkipValue();
      return;
    case TPropKind::pkInt64:
      if (p.SetOrd) p.SetOrd(aObject, ReadInt64());
      else SkipValue();
      return;
    case TPropKind::pkBoolean: {
      const bool value = ReadBoolean();
      if (p.SetOrd) p.SetOrd(aObject, value ? 1 : 0);
      return;
    }
    case TPropKind::pkEnum:
    case TPropKind::pkMapped: {
      std::int64_t value = 0;
      const TValueType next = NextValue();
      if (next == TValueType::vaIdent) {
        if (!p.Map || !p.Map->IdentToInt(ReadIdent(), value)) InvalidObjectValue();
      } else if (p.Kind == TPropKind::pkMapped || next == TValueType::vaInt8 || next == TValueType::vaInt16 ||
                 next == TValueType::vaInt32) {
        value = ReadInteger();
        QString name;
        // An enumeration with a map accepts only numbers that the map names, whereas a mapped
        // integer may be any number.
        if (p.Kind == TPropKind::pkEnum && p.Map && !p.Map->IntToIdent(value, name)) InvalidObjectValue();
      } else {
        // vaFalse / vaTrue name the members of a boolean-like enumeration.
        if (!p.Map || !p.Map->IdentToInt(ReadIdent(), value)) InvalidObjectValue();
      }
      if (p.SetOrd) p.SetOrd(aObject, value);
      return;
    }
    case TPropKind::pkSet: {
      std::int64_t bits = 0;
      for (const QString& member : ReadSet()) {
        std::int64_t bit = 0;
        if (!p.Map || !p.Map->IdentToInt(member, bit) || bit < 0 || bit >= 64) InvalidObjectValue();
        // The cast makes the shift 64 bits wide, as bits above 31 are allowed. Members 0 and 3
        // give 1 | 8 = 9, and a repeated member changes nothing.
        bits |= std::int64_t(1) << bit;
      }
      if (p.SetOrd) p.SetOrd(aObject, bits);
      return;
    }
    case TPropKind::pkString: {
      const QString value = ReadString();
      if (p.SetStr) p.SetStr(aObject, value);
      return;
    }
    case TPropKind::pkExtended:
    case TPropKind::pkDouble:
    case TPropKind::pkSingle: {
      const double value = ReadFloat();
      if (p.SetFloat) p.SetFloat(aObject, value);
      return;
    }
    case TPropKind::pkDate: {
      const double value = ReadDate();
      if (p.SetFloat) p.SetFloat(aObject, value);
      return;
    }
    case TPropKind::pkCurrency: {
      const std::int64_t value = ReadCurrency();
      if (p.SetOrd) p.SetOrd(aObject, value);
      return;
    }
    case TPropKind::pkCollection: {
      // Nil leaves the present collection as it is, unlike an empty stored collection, which
      // clears it.
      if (NextValue() == TValueType::vaNil) {
        ReadValue();
        return;
      }
      auto* sub = dynamic_cast<TStreamCollection*>(p.ObjectForRead ? p.ObjectForRead(aObject) : nullptr);
      if (!sub) InvalidObjectValue();
      ReadCollection(*sub);
      return;
    }
    case TPropKind::pkObject:
      // A nested object is written through its properties' paths; only "nil" stands for it directly.
      if (NextValue() == TValueType::vaNil) {
        ReadValue();
        return;
      }
      InvalidObjectValue();
  }
}

QByteArray ComponentToBytes(const TStreamable& aRoot, bool aSkipChildren) {
  vlx::rtl::TBytesStream stream;
  TWriter writer(stream);
  writer.SkipChildren = aSkipChildren;
  writer.WriteRootComponent(aRoot);
  return stream.Bytes();
}

// Fills an existing object and does not compare its class with the stored class name. If reading
// throws, properties already set on aRoot keep their new values.
void BytesToComponent(const QByteArray& aBytes, TStreamable& aRoot, const TReader::TErrorHandler& aOnError) {
  vlx::rtl::TBytesStream stream(aBytes);
  TReader reader(stream);
  // An empty handler is allowed and makes unknown properties throw.
  reader.SetOnError(aOnError);
  reader.ReadRootComponent(aRoot);
}

}  // namespace vlx::componentstream
