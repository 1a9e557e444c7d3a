/*
 * Runs Pascal script code at its lowest level: it manages heap objects, calls script and host
 * routines, turns failures into script exceptions and does Variant arithmetic. A call uses a frame
 * of slots, with the result in slot 0, Self in slot 1 and arguments from slot 2; TCallExpr::Eval
 * and the helpers for host code fill it and pass it to InvokeRoutine. Objects are
 * reference-counted and also linked into one live list, stamped with the current run id, so
 * ReleaseObjectsOfRun can empty those of a finished run. Freeing an object explicitly empties and
 * marks it, and CheckObject raises on later use. InitStackLimit must run on the thread that
 * executes the script.
 */
#include "platform/pascal/runtime.h"

#include <pthread.h>
#include <sys/auxv.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

#include "platform/pascal/compiler.h"
#include "platform/pascal/host.h"
#include "platform/rtl/format.h"
#include "platform/rtl/log_categories.h"
#include "platform/rtl/strings.h"

extern "C" void* __libc_stack_end;  // glibc: the stack pointer the program started with

namespace vlx::pascal {

// ---- heap objects

namespace {
std::vector<THeapObj*> gPendingDeletes;
bool gDraining = false;
// Newest first. The list holds no references, so the constructor and destructor of TObjectObj
// alone keep it in step with what exists.
TObjectObj* gLiveHead = nullptr;
// Copied into each object at construction; objects made before the first SetCurrentRunId carry 0.
std::uint64_t gRunId = 0;
}  // namespace

// A destructor that releases further heap objects comes back here, so nested calls only queue
// their object and the outermost one deletes it in the loop. A list of 100000 linked nodes is thus
// torn down one by one instead of by recursion that deep.
void THeapObj::Destroy(THeapObj* o) {
  if (gDraining) {
    gPendingDeletes.push_back(o);
    return;
  }
  gDraining = true;
  delete o;
  while (!gPendingDeletes.empty()) {
    // The entry is taken off before the delete, because that delete may push new entries and
    // reallocate the vector.
    THeapObj* p = gPendingDeletes.back();
    gPendingDeletes.pop_back();
    delete p;
  }
  gDraining = false;
}

TObjectObj::TObjectObj(TClassInfo* aClass) : THeapObj(TKind::hkObject), FClass(aClass), FRunId(gRunId) {
  FNextLive = gLiveHead;
  if (gLiveHead) gLiveHead->FPrevLive = this;
  gLiveHead = this;
}

// The first object in the list has no predecessor, so its removal moves the head. A host object is
// deleted only if a deleter came with it; without one the host keeps ownership.
TObjectObj::~TObjectObj() {
  if (FPrevLive) FPrevLive->FNextLive = FNextLive;
  else gLiveHead = FNextLive;
  if (FNextLive) FNextLive->FPrevLive = FPrevLive;
  if (FHost && FHostDeleter) FHostDeleter(FHost);
}

// Empties the object but leaves its shell alive for the references that still point to it. The
// fields and the host pointer are detached and FFreed is set before any foreign code runs, so a
// deleter that reaches this object again finds it already freed. The old field values are released
// last, when the local vector goes out of scope.
void TObjectObj::FreeInstance() {
  std::vector<TValue> fields;
  fields.swap(FFields);
  void* host = FHost;
  void (*deleter)(void*) = FHostDeleter;
  FHost = nullptr;
  FHostDeleter = nullptr;
  FFreed = true;
  if (host && deleter) deleter(host);
}

void SetCurrentRunId(std::uint64_t aRunId) { gRunId = aRunId; }
std::uint64_t CurrentRunId() { return gRunId; }

// Breaks reference cycles between the objects of a run, which counting alone would never release.
// Clearing fields can delete other objects and unlink them, so the walk first collects references
// and changes nothing; these also keep each object alive until its own turn.
void ReleaseObjectsOfRun(std::uint64_t aRunId) {
  std::vector<TValue> keep;
  for (TObjectObj* o = gLiveHead; o; o = o->FNextLive)
    if (o->FRunId == aRunId && !o->FFields.empty()) keep.push_back(TValue::Heap(o));
  for (TValue& v : keep) {
    TObjectObj* o = AsObject(v);
    std::vector<TValue> fields;
    fields.swap(o->FFields);
    fields.clear();
    o->FFields.resize(0);
  }
}

// ---- values

std::int64_t TValue::AsInt() const {
  // Never raises: text that is not a number, and kinds without a numeric reading, give 0. Floats
  // go to the nearest integer, with ties to even in the default rounding mode, so 2.5 gives 2 and
  // 3.5 gives 4.
  switch (FKind) {
    case TValueKind::vkInt:
    case TValueKind::vkBool:
    case TValueKind::vkChar: return FInt;
    case TValueKind::vkFloat:
    case TValueKind::vkCurrency: {
      if (!std::isfinite(FFloat)) return 0;
      // Beyond the range: its nearest end.
      const double rounded = std::nearbyint(FFloat);
      // The highest Int64, 2^63 - 1, has no exact double, so the test is against 2^63 itself. The
      // lowest, -2^63, is exact and may reach the cast, hence the strict comparison below.
      if (rounded >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
      if (rounded < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
      return std::int64_t(rounded);
    }
    case TValueKind::vkString: {
      std::int64_t v = 0;
      return rtl::TryStrToInt64(FStr, v) ? v : 0;
    }
    default: return 0;
  }
}

double TValue::AsFloat() const {
  switch (FKind) {
    case TValueKind::vkInt:
    case TValueKind::vkBool:
    case TValueKind::vkChar: return double(FInt);
    case TValueKind::vkFloat:
    case TValueKind::vkCurrency: return FFloat;
    case TValueKind::vkString: return FStr.toDouble();
    default: return 0;
  }
}

QString TValue::AsString() const {
  switch (FKind) {
    case TValueKind::vkInt: return QString::number(FInt);
    case TValueKind::vkBool: return FInt ? QStringLiteral("True") : QStringLiteral("False");
    case TValueKind::vkChar: return QString(QChar(char16_t(FInt)));
    case TValueKind::vkFloat: return rtl::FloatToStr(FFloat);
    case TValueKind::vkCurrency: return rtl::FloatToStrF(FFloat, rtl::TFloatFormat::ffGeneral, 19, 4);
    case TValueKind::vkString: return FStr;
    default: return QString();
  }
}

// Makes room for a frame of n slots that does not fit in the current chunk. A frame must be
// contiguous, so the rest of that chunk stays unused. Chunks are added, not resized, so pointers
// into live slots stay valid. After a chunk of 512, a request for 10 slots gets 1024, and one for
// 3000 gets exactly 3000.
void TValueStack::NextChunk(int n) {
  // small first chunk (a run that makes few calls stays cheap), then doubling up to 64K slots
  const size_t grow = FSizes.empty() ? 512 : std::min<size_t>(FSizes.back() * 2, 65536);
  const size_t want = std::max<size_t>(size_t(n), grow);
  const size_t next = FChunks.empty() ? 0 : FChunk + 1;
  if (next >= FChunks.size()) {
    FChunks.push_back(std::make_unique<TValue[]>(want));
    FSizes.push_back(want);
  } else if (FSizes[next] < size_t(n)) {
    FChunks[next] = std::make_unique<TValue[]>(want);
    FSizes[next] = want;
  }
  FChunk = next;
  FTop = FChunks[next].get();
  FEnd = FTop + FSizes[next];
}

// ---- errors

TValue NewException(TRuntime& rt, const QString& aClassName, const QString& aMessage) {
  const TSystem& sys = System();
  // Built-in classes win over those found through FFindClass. A found class that does not descend
  // from Exception is refused, and an unknown name falls back to Exception itself, so the result
  // is an exception object whose field 0 can take the message.
  TClassInfo* cls = sys.FExceptionClasses.value(aClassName.toLower(), nullptr);
  if (!cls && rt.FFindClass) {
    cls = rt.FFindClass(aClassName);
    if (cls && !cls->InheritsFrom(sys.FException)) cls = nullptr;
  }
  if (!cls) cls = sys.FException;
  TValue v = NewObject(cls);
  AsObject(v)->FFields[0] = TValue::Str(aMessage);
  return v;
}

// Gives an empty string for nil, for an object that is no exception and for one whose fields were
// already released.
QString ExceptionObjMessage(const TValue& aObj) {
  const TObjectObj* o = AsObject(aObj);
  if (!o || !o->FClass->InheritsFrom(System().FException) || o->FFields.empty()) return QString();
  return StrOf(o->FFields[0]);
}

QString ExceptionObjClassName(const TValue& aObj) {
  const TObjectObj* o = AsObject(aObj);
  return o ? o->FClass->FName : QString();
}

// The hook runs before the throw, while the script's frames are still in place and the module and
// line point at the failing statement. Errors raised during compilation do not reach it.
void RaiseScriptObj(TRuntime& rt, TValue aObj) {
  TScriptError err{std::move(aObj), rt.FModule, rt.FLine};
  if (rt.FOnException && !rt.FInCompile) rt.FOnException(err);
  throw err;
}

void RaiseScript(TRuntime& rt, const QString& aClassName, const QString& aMessage) {
  RaiseScriptObj(rt, NewException(rt, aClassName, aMessage));
}

// Returns the error for the caller to throw. The hook has already been told here, so passing the
// result through RaiseScriptObj would report it twice.
TScriptError ErrorFromHost(TRuntime& rt, const std::exception* e) {
  QString cls = QStringLiteral("Exception");
  QString msg;
  if (auto* own = dynamic_cast<const rtl::Exception*>(e)) {
    cls = own->ClassName();
    msg = own->Message();
  } else if (dynamic_cast<const std::bad_alloc*>(e)) {
    cls = QStringLiteral("EOutOfMemory");
    msg = QStringLiteral("Out of memory");
  } else {
    msg = QString::fromUtf8(e->what());
  }
  TScriptError err{NewException(rt, cls, msg), rt.FModule, rt.FLine};
  if (rt.FOnException && !rt.FInCompile) rt.FOnException(err);
  return err;
}

namespace {

// The bounds glibc gives: for the main thread it reads /proc/self/maps, a line per mapping.
TStackBounds GlibcStackBounds() {
  // If the query fails, the address stays null and the size 0, which InitStackLimit takes as an
  // unknown stack.
  pthread_attr_t attr;
  void* addr = nullptr;
  size_t size = 0;
  if (pthread_getattr_np(pthread_self(), &attr) == 0) {
    pthread_attr_getstack(&attr, &addr, &size);
    pthread_attr_destroy(&attr);
  }
  return {static_cast<const char*>(addr), size};
}

// The main thread's stack ends one pointer above the program's file name, which the kernel puts
// at its top, and reaches down the stack size limit from there (as glibc counts it).
TStackBounds MainThreadStackBounds() {
  const auto* name = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
  rlimit limit{};
  if (!name || getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return GlibcStackBounds();
  const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
  // Adds the name, its terminator and the one pointer above it, then rounds up to a page. With
  // 4096-byte pages, a 15-character name at an address ending in fe0 ends at ff8, so the top is
  // the next multiple of 4096.
  const std::uintptr_t top = (std::uintptr_t(name) + std::strlen(name) + 1 + sizeof(void*) + page - 1) & ~(page - 1);
  // The address of a local is a witness: it must lie between the computed top and the limit below
  // it, or the computation does not fit this process and glibc is asked instead. The middle test
  // keeps the subtraction from wrapping.
  const std::uintptr_t here = std::uintptr_t(&limit);
  if (here >= top || limit.rlim_cur > top || here < top - limit.rlim_cur) return GlibcStackBounds();
  // glibc's size stops at the page above the start of the arguments and the environment.
  const std::uintptr_t start = (std::uintptr_t(__libc_stack_end) & ~(page - 1)) + page;
  if (start > top || top - start >= limit.rlim_cur) return GlibcStackBounds();
  // With a limit of 8 MiB and 8 KiB between start and top, the low end is top - 8 MiB and the size
  // 8184 KiB, so low end plus size gives start.
  return {reinterpret_cast<const char*>(top - limit.rlim_cur), size_t(limit.rlim_cur - (top - start))};
}

}  // namespace

// On Linux the thread id equals the process id only in the main thread. The result is kept per
// thread, so a stack limit changed after the first call has no effect here.
TStackBounds ThreadStackBounds() {
  thread_local const TStackBounds bounds =
      pid_t(syscall(SYS_gettid)) == getpid() ? MainThreadStackBounds() : GlibcStackBounds();
  return bounds;
}

void InitStackLimit(TRuntime& rt) {
  const TStackBounds bounds = ThreadStackBounds();
  if (!bounds.FLow || bounds.FSize == 0) {
    rt.FStackLimit = nullptr;
    return;
  }
  // The reserve at the low end leaves room for host code and for building the exception. A stack
  // of 8 MiB keeps 1 MiB, one of 512 KiB keeps 128 KiB.
  const size_t margin = bounds.FSize >= 4 * 1024 * 1024 ? 1024 * 1024 : bounds.FSize / 4;
  rt.FStackLimit = bounds.FLow + margin;
}

void RaiseStackOverflow(TRuntime& rt) {
  RaiseScript(rt, QStringLiteral("EStackOverflow"), QStringLiteral("Stack overflow"));
}

// Never returns null: nil and freed objects both raise, with different messages. The result is
// borrowed from v, which must outlive its use.
TObjectObj* CheckObject(TRuntime& rt, const TValue& v) {
  TObjectObj* o = AsObject(v);
  if (!o) RaiseScript(rt, QStringLiteral("EAccessViolation"), QStringLiteral("Access violation: the object is nil"));
  if (o->FFreed)
    RaiseScript(rt, QStringLiteral("EAccessViolation"), QStringLiteral("Access violation: the object was freed"));
  return o;
}

// ---- aggregates and defaults

TValue DefaultValue(const TType* t) {
  // An unknown type gives an empty value, and so do the kinds without a case below. Records and
  // static arrays are built recursively, down to their innermost fields.
  if (!t) return TValue();
  switch (t->FKind) {
    case TTypeKind::tkInteger:
    case TTypeKind::tkEnum: return TValue::Int(0);
    case TTypeKind::tkBoolean: return TValue::Bool(false);
    case TTypeKind::tkChar: return TValue::Char(0);
    case TTypeKind::tkFloat: return t->FFloatKind == TFloatKind::fkCurrency ? TValue::Currency(0) : TValue::Float(0);
    case TTypeKind::tkString: return TValue::Str(QString());
    case TTypeKind::tkRecord: {
      auto* ag = new TAggregate(t);
      // The value takes hold of the aggregate before it is filled, so it is released if building
      // an item throws.
      TValue v = TValue::Heap(ag);
      ag->FItems.reserve(t->FFields.size());
      for (const TField& f : t->FFields) ag->FItems.push_back(DefaultValue(f.FType));
      return v;
    }
    case TTypeKind::tkStaticArray: {
      auto* ag = new TAggregate(t);
      TValue v = TValue::Heap(ag);
      // Both bounds are inclusive: 1 to 10 gives 10 elements. Bounds that would give a negative
      // count become a huge unsigned one and end in the same bad_alloc as an oversized array.
      const size_t n = size_t(t->FHigh - t->FLow + 1);
      if (n > 4 * 1024 * 1024) throw std::bad_alloc();
      const TType* e = t->FBase;
      // Copying one default would put the same aggregate into every slot, so elements that are
      // records or static arrays are each built anew.
      if (e->IsValueAggregate()) {
        ag->FItems.reserve(n);
        for (size_t i = 0; i < n; ++i) ag->FItems.push_back(DefaultValue(e));
      } else {
        ag->FItems.assign(n, DefaultValue(e));
      }
      return v;
    }
    default: return TValue();
  }
}

// Call this before writing through v. It gives records and static arrays their value semantics by
// copying on write: after b := a both share one aggregate, and the first write to b replaces it in
// b while a keeps the old one. The pointer is valid only as long as v holds that aggregate.
TAggregate* WritableAggregate(TValue* v, const TType* aType) {
  TAggregate* ag = AsAggregate(*v);
  if (!ag) {
    *v = DefaultValue(aType);
    ag = AsAggregate(*v);
    if (!ag) {
      // a dynamic array or other reference: an empty aggregate
      ag = new TAggregate(aType);
      *v = TValue::Heap(ag);
    }
    return ag;
  }
  // Dynamic arrays are references, so they are changed in place even when shared. The copy is
  // shallow: nested aggregates are now shared by both parents and split in turn when they are
  // written.
  if (ag->RefCount() > 1 && ag->FType && ag->FType->IsValueAggregate()) {
    auto* copy = new TAggregate(ag->FType);
    copy->FItems = ag->FItems;
    *v = TValue::Heap(copy);
    return copy;
  }
  return ag;
}

// ---- objects

TValue NewObject(TClassInfo* c) {
  c->EnsureMembers();  // its virtual methods, before a call dispatches through them
  // The slot types are worked out once per class, from its own members and those of its ancestors,
  // since an object holds the inherited fields too. A slot that no member claims keeps a null type
  // and starts empty.
  if (!c->FFieldTypesReady) {
    c->FFieldTypes.assign(size_t(c->FFieldCount), nullptr);
    for (const TClassInfo* k = c; k; k = k->FParent)
      for (auto it = k->FMembers.constBegin(); it != k->FMembers.constEnd(); ++it)
        if (it->FKind == TMember::TKind::mkField && it->FField.FSlot < c->FFieldCount)
          c->FFieldTypes[size_t(it->FField.FSlot)] = it->FField.FType;
    c->FFieldTypesReady = true;
  }
  auto* o = new TObjectObj(c);
  TValue v = TValue::Heap(o);
  o->FFields.reserve(size_t(c->FFieldCount));
  for (const TType* t : c->FFieldTypes) o->FFields.push_back(DefaultValue(t));
  return v;
}

namespace {
// The index of the inherited virtual destructor is looked up once and then read from the table of
// each class, which yields its override. System() must therefore be complete before the first
// call; a failed lookup would be remembered as -1.
TRoutine* DestroyRoutine(TClassInfo* c) {
  static int index = [] {
    const TMember* m = System().FTObject->Find(QStringLiteral("destroy"));
    return m && !m->FMethods.empty() ? m->FMethods[0]->FVmtIndex : -1;
  }();
  return index >= 0 && index < int(c->FVmt.size()) ? c->FVmt[size_t(index)] : nullptr;
}
}  // namespace

// Freeing nil does nothing, freeing twice raises. If the destructor raises, the exception leaves
// before FreeInstance and the object stays unfreed; FreeFailedInstance covers that case for
// constructors.
void FreeObject(TRuntime& rt, const TValue& aObj) {
  TObjectObj* o = AsObject(aObj);
  if (!o) return;
  if (o->FFreed) RaiseScript(rt, QStringLiteral("EInvalidPointer"), QStringLiteral("Invalid pointer operation"));
  if (o->FHost && !o->FHostDeleter) return;  // a host object the script does not own
  // aObj may refer to a variable or field that the destructor clears, so this reference holds the
  // object until FreeInstance is done.
  TValue keep = aObj;
  if (TRoutine* d = DestroyRoutine(o->FClass)) {
    TFrameGuard g(rt, std::max(d->FFrameSize, 2));
    g.FSlots[1] = keep;
    InvokeRoutine(rt, d, g.FSlots, nullptr);
  }
  o->FreeInstance();
}

// A constructor that raised: its destructor runs on the half-built object, then it is freed;
// the constructor's exception is the one that goes on.
void FreeFailedInstance(TRuntime& rt, const TValue& aObj) {
  TObjectObj* o = AsObject(aObj);
  if (!o || o->FFreed) return;
  try {
    FreeObject(rt, aObj);
  } catch (...) {
    rtl::WarnCurrentException(rtl::lcPlatform(), "FreeFailedInstance");
  }
  // Reached unfreed when the destructor raised or when FreeObject left a host-owned object alone.
  // FreeInstance then drops the host pointer and deletes the host object only if there is a
  // deleter.
  if (!o->FFreed) o->FreeInstance();
}

bool SameIdentity(const TValue& a, const TValue& b) {
  if (a.Kind() == TValueKind::vkClass || b.Kind() == TValueKind::vkClass) return a.C() == b.C();
  const TObjectObj* x = AsObject(a);
  const TObjectObj* y = AsObject(b);
  // Two separate script objects that wrap the same host object count as the same.
  if (x && y) return x == y || (x->FHost && x->FHost == y->FHost);
  if (a.IsHeap() || b.IsHeap()) {
    // Procedure values match when routine and Self match, even if they are separate heap objects.
    if (const TProcObj* p = AsProc(a))
      if (const TProcObj* q = AsProc(b)) return p->FRoutine == q->FRoutine && SameIdentity(p->FSelf, q->FSelf);
    return a.H() == b.H();
  }
  // An empty value equals only another empty value here, not the integer 0.
  if (a.IsEmpty() || b.IsEmpty()) return a.IsEmpty() && b.IsEmpty();
  return a.I() == b.I();
}

// ---- calls

void CallHost(TRuntime& rt, TRoutine* r, TValue* slots) {
  TCallArgs args(rt, r, slots);
  try {
    r->FHost(args);
  } catch (TScriptError&) {
    throw;
  } catch (const std::exception& e) {
    throw ErrorFromHost(rt, &e);
  }
}

// The caller has filled the slots and must restore the module and line afterwards. The result is
// moved out of slot 0, so it can be read once. A host routine gets no static link.
TValue InvokeRoutine(TRuntime& rt, TRoutine* r, TValue* slots, TFrame* aStaticLink) {
  if (r->IsHost()) {
    CallHost(rt, r, slots);
    return std::move(slots[0]);
  }
  if (!r->FBody || r->FAbstract) RaiseScript(rt, QStringLiteral("EAbstractError"), QStringLiteral("Abstract Error"));
  TFrame nf{slots, aStaticLink, &rt};
  r->FBody->Exec(nf);
  return std::move(slots[0]);
}

// Settles the routine and Self first, then evaluates the arguments into a new frame, then runs it.
// The routine comes from a procedure value, from the call site, or from the method table of the
// actual class when the call is virtual or constructs an object.
TValue TCallExpr::Eval(TFrame& f) {
  TRuntime& rt = *f.FRt;
  CheckStack(rt);
  TRoutine* r = FSite.FRoutine;
  TValue self;
  bool constructing = false;
  if (FProcValue) {
    TValue pv = FProcValue->Eval(f);
    const TProcObj* po = AsProc(pv);
    if (!po)
      RaiseScript(rt, QStringLiteral("EAccessViolation"), QStringLiteral("Access violation: call of a nil procedure"));
    r = po->FRoutine;
    self = po->FSelf;
  } else if (FSelf) {
    self = FSelf->Eval(f);
    if (FConstruct) {
      TClassInfo* cls = self.C();
      if (!cls)
        RaiseScript(rt, QStringLiteral("EAccessViolation"),
                    QStringLiteral("Access violation: constructor of a nil class"));
      cls->EnsureMembers();
      // The class is known only at run time when it comes from a class reference, so its own
      // override of the constructor is taken.
      if (r->FVmtIndex >= 0 && r->FVmtIndex < int(cls->FVmt.size())) r = cls->FVmt[size_t(r->FVmtIndex)];
      self = NewObject(cls);
      constructing = true;
    } else if (r->FIsClassMethod) {
      TClassInfo* cls = self.C();
      if (!cls) {
        // A class method may be called through an instance, whose class is then used. With no
        // class found, CheckObject raises for nil or freed. A script routine gets the class as
        // Self, while a host routine gets the object as it was.
        if (const TObjectObj* o = AsObject(self); o && !o->FFreed) cls = o->FClass;
        if (!cls) CheckObject(rt, self);
        if (!r->IsHost()) self = TValue::Class(cls);
      }
      cls->EnsureMembers();
      if (FVirtual && r->FVmtIndex < int(cls->FVmt.size())) r = cls->FVmt[size_t(r->FVmtIndex)];
    } else {
      // Routines marked for it accept nil and do nothing; the arguments are not evaluated in that
      // case.
      if (self.IsEmpty() && r->FNilSelfOk) return TValue();
      TObjectObj* o = CheckObject(rt, self);
      if (FVirtual && r->FVmtIndex < int(o->FClass->FVmt.size())) r = o->FClass->FVmt[size_t(r->FVmtIndex)];
    }
  }
  const size_t nargs = FSite.FArgs.size();
  // The frame must hold the result, Self and all arguments even if the routine declares less: a
  // size of 3 with two arguments gives 4 slots.
  TFrameGuard g(rt, std::max<int>(r->FFrameSize, int(2 + nargs)));
  TValue* slots = g.FSlots;
  FillArgs(FSite, f, slots);
  slots[1] = self;
  TFrame* link = nullptr;
  // A negative count means the routine needs no enclosing frame. 0 links to the calling frame
  // itself, as for a routine nested directly in the caller, 1 to that frame's parent, and so on.
  if (FSite.FHops >= 0) {
    link = &f;
    for (int i = 0; i < FSite.FHops && link; ++i) link = link->FParent;
  }
  const int savedModule = rt.FModule, savedLine = rt.FLine;
  if (constructing) {
    try {
      InvokeRoutine(rt, r, slots, link);
    } catch (...) {
      // The failed object is cleaned up before the constructor's exception goes on, since the
      // caller never receives a reference to it.
      FreeFailedInstance(rt, self);
      throw;
    }
    rt.FModule = savedModule;
    rt.FLine = savedLine;
    // A constructor yields the new object, whatever its slot 0 holds.
    return self;
  }
  TValue result = InvokeRoutine(rt, r, slots, link);
  rt.FModule = savedModule;
  rt.FLine = savedLine;
  if (FInheritedCtor) return TValue();
  return result;
}

TValue InvokeProcValue(TRuntime& rt, const TValue& aProc, std::vector<TValue> aArgs) {
  CheckStack(rt);
  const TProcObj* po = AsProc(aProc);
  if (!po)
    RaiseScript(rt, QStringLiteral("EAccessViolation"), QStringLiteral("Access violation: call of a nil procedure"));
  TRoutine* r = po->FRoutine;
  TFrameGuard g(rt, std::max<int>(r->FFrameSize, int(2 + aArgs.size())));
  for (size_t i = 0; i < aArgs.size() && i < r->FSig.FParams.size(); ++i) {
    // By-reference parameters point into aArgs, this call's own vector. It outlives the call, but
    // what the routine writes there does not reach the caller.
    if (r->FSig.FParams[i].IsByRef()) g.FSlots[2 + i] = TValue::Ref(&aArgs[i]);
    else g.FSlots[2 + i] = aArgs[i];
  }
  g.FSlots[1] = po->FSelf;
  const int savedModule = rt.FModule, savedLine = rt.FLine;
  TValue r2 = InvokeRoutine(rt, r, g.FSlots, nullptr);
  rt.FModule = savedModule;
  rt.FLine = savedLine;
  return r2;
}

namespace {
// Picks the first overload that accepts the number of arguments, without looking at their types.
// Two parameters of which one is required match one or two arguments. A virtual match is then
// replaced by the override in c.
TRoutine* FindMethod(TClassInfo* c, const QString& aName, size_t aArgs) {
  const TMember* m = c->Find(aName.toLower());
  if (!m || m->FKind != TMember::TKind::mkMethod) return nullptr;
  for (TRoutine* r : m->FMethods)
    if (r->FSig.FParams.size() >= aArgs && size_t(r->FSig.RequiredCount()) <= aArgs) {
      if (r->FVmtIndex >= 0 && r->FVmtIndex < int(c->FVmt.size())) return c->FVmt[size_t(r->FVmtIndex)];
      return r;
    }
  return nullptr;
}

// Missing arguments take the declared defaults. FindMethod has already made sure that there are
// not more arguments than parameters and that the required ones are present.
TValue CallWithSelf(TRuntime& rt, TRoutine* r, const TValue& self, std::vector<TValue>& args) {
  CheckStack(rt);
  TFrameGuard g(rt, std::max<int>(r->FFrameSize, int(2 + r->FSig.FParams.size())));
  for (size_t i = 0; i < r->FSig.FParams.size(); ++i) {
    if (i >= args.size()) g.FSlots[2 + i] = r->FSig.FParams[i].FDefault;
    else if (r->FSig.FParams[i].IsByRef()) g.FSlots[2 + i] = TValue::Ref(&args[i]);
    else g.FSlots[2 + i] = args[i];
  }
  g.FSlots[1] = self;
  const int savedModule = rt.FModule, savedLine = rt.FLine;
  TValue res = InvokeRoutine(rt, r, g.FSlots, nullptr);
  rt.FModule = savedModule;
  rt.FLine = savedLine;
  return res;
}
}  // namespace

TValue ConstructInstance(TRuntime& rt, TClassInfo* aClass, const QString& aName, std::vector<TValue> aArgs) {
  TRoutine* r = FindMethod(aClass, aName, aArgs.size());
  // Checked before the object exists, so a wrong name leaves nothing to clean up.
  if (!r || r->FKind != TRoutineKind::rkConstructor)
    RaiseScript(rt, QStringLiteral("EAbstractError"),
                QStringLiteral("%1 has no constructor %2").arg(aClass->FName, aName));
  TValue obj = NewObject(aClass);
  try {
    CallWithSelf(rt, r, obj, aArgs);
  } catch (...) {
    FreeFailedInstance(rt, obj);
    throw;
  }
  return obj;
}

TValue InvokeMethod(TRuntime& rt, const TValue& aObj, const QString& aName, std::vector<TValue> aArgs) {
  TObjectObj* o = CheckObject(rt, aObj);
  // The search starts at the object's actual class, so overrides and methods of descendants are
  // found.
  TRoutine* r = FindMethod(o->FClass, aName, aArgs.size());
  if (!r)
    RaiseScript(rt, QStringLiteral("EAbstractError"),
                QStringLiteral("%1 has no method %2").arg(o->FClass->FName, aName));
  return CallWithSelf(rt, r, aObj, aArgs);
}

TValue TIntFnExpr::Eval(TFrame& f) {
  const std::int64_t v = FFn(f);
  switch (FType->FKind) {
    case TTypeKind::tkBoolean: return TValue::Bool(v != 0);
    case TTypeKind::tkChar: return TValue::Char(char16_t(v));
    default: return TValue::Int(v);
  }
}

TValue TFloatFnExpr::Eval(TFrame& f) {
  const double v = FFn(f);
  return FType->FFloatKind == TFloatKind::fkCurrency ? TValue::Currency(v) : TValue::Float(v);
}

// ---- Variants

namespace {
QString VariantTypeName(const TValue& v) {
  switch (v.Kind()) {
    case TValueKind::vkEmpty: return QStringLiteral("Empty");
    case TValueKind::vkInt: return QStringLiteral("Int64");
    case TValueKind::vkBool: return QStringLiteral("Boolean");
    case TValueKind::vkChar: return QStringLiteral("String");
    case TValueKind::vkFloat: return QStringLiteral("Double");
    case TValueKind::vkCurrency: return QStringLiteral("Currency");
    case TValueKind::vkString: return QStringLiteral("String");
    default: return QStringLiteral("Unknown");
  }
}

[[noreturn]] void CannotConvert(TRuntime& rt, const TValue& v, const QString& target) {
  RaiseScript(rt, QStringLiteral("EVariantError"),
              QStringLiteral("Could not convert variant of type (%1) into type (%2)").arg(VariantTypeName(v), target));
}

double VariantNumber(TRuntime& rt, const TValue& v) {
  if (v.IsString() || v.Kind() == TValueKind::vkChar) {
    bool ok = false;
    const double d = rtl::Trim(v.AsString()).toDouble(&ok);
    if (!ok) CannotConvert(rt, v, QStringLiteral("Double"));
    return d;
  }
  if (v.IsHeap()) CannotConvert(rt, v, QStringLiteral("Double"));
  return v.AsFloat();
}

// Empty is included so that arithmetic between it and an integer stays Int64 instead of turning
// into Double.
bool IsIntLike(const TValue& v) {
  return v.Kind() == TValueKind::vkInt || v.Kind() == TValueKind::vkBool || v.Kind() == TValueKind::vkEmpty;
}
}  // namespace

// Unlike the TValue conversions, text and heap values that do not fit raise EVariantError instead
// of giving 0. Kinds without a case pass through unchanged.
TValue VariantTo(TRuntime& rt, const TValue& v, const TType* t) {
  switch (t->FKind) {
    case TTypeKind::tkInteger:
    case TTypeKind::tkEnum: {
      if (v.IsString()) {
        std::int64_t r = 0;
        if (!rtl::TryStrToInt64(rtl::Trim(v.S()), r)) CannotConvert(rt, v, QStringLiteral("Integer"));
        return TValue::Int(r);
      }
      if (v.IsHeap()) CannotConvert(rt, v, QStringLiteral("Integer"));
      if (v.IsFloat()) return TValue::Int(std::int64_t(std::nearbyint(v.F())));
      return TValue::Int(v.I());
    }
    case TTypeKind::tkBoolean:
      if (v.IsString()) {
        // The words match in either case; other text must be an integer, so "10" is True and "yes"
        // raises.
        if (rtl::SameText(v.S(), QStringLiteral("True"))) return TValue::Bool(true);
        if (rtl::SameText(v.S(), QStringLiteral("False"))) return TValue::Bool(false);
        std::int64_t r = 0;
        if (rtl::TryStrToInt64(v.S(), r)) return TValue::Bool(r != 0);
        CannotConvert(rt, v, QStringLiteral("Boolean"));
      }
      if (v.IsHeap()) CannotConvert(rt, v, QStringLiteral("Boolean"));
      return TValue::Bool(v.IsFloat() ? v.F() != 0 : v.I() != 0);
    case TTypeKind::tkChar: {
      if (v.IsString()) return TValue::Char(v.S().isEmpty() ? 0 : v.S()[0].unicode());
      return TValue::Char(char16_t(v.AsInt()));
    }
    case TTypeKind::tkFloat: return TValue::Float(VariantNumber(rt, v));
    case TTypeKind::tkString: {
      if (v.IsHeap()) CannotConvert(rt, v, QStringLiteral("String"));
      return TValue::Str(v.AsString());
    }
    default: return v;
  }
}

TValue VariantBinary(TRuntime& rt, TTok op, const TValue& a, const TValue& b) {
  const bool as = a.IsString() || a.Kind() == TValueKind::vkChar;
  const bool bs = b.IsString() || b.Kind() == TValueKind::vkChar;
  switch (op) {
    case TTok::tEq:
    case TTok::tNe:
    case TTok::tLt:
    case TTok::tLe:
    case TTok::tGt:
    case TTok::tGe: {
      int c;
      // Two texts compare as text, so "10" is less than "9". With a number on one side both become
      // numbers, so "10" is greater than 9, and text that does not parse raises.
      if (as && bs) c = QString::compare(a.AsString(), b.AsString());
      else if (a.IsEmpty() && b.IsEmpty()) c = 0;
      else {
        const double x = VariantNumber(rt, a), y = VariantNumber(rt, b);
        c = x < y ? -1 : x > y ? 1 : 0;
      }
      const TCmpOp cop = CmpOpOf(op);
      return TValue::Bool(Compare(cop, c, 0));
    }
    case TTok::tPlus:
      // Only two texts are joined: "1" + "2" is "12", while "1" + 2 falls through to arithmetic
      // and gives 3 as a Double.
      if (as && bs) return TValue::Str(a.AsString() + b.AsString());
      [[fallthrough]];
    case TTok::tMinus:
    case TTok::tStar:
      if (IsIntLike(a) && IsIntLike(b)) {
        const std::int64_t x = a.I(), y = b.I();
        return TValue::Int(op == TTok::tPlus ? x + y : op == TTok::tMinus ? x - y : x * y);
      } else {
        const double x = VariantNumber(rt, a), y = VariantNumber(rt, b);
        return TValue::Float(op == TTok::tPlus ? x + y : op == TTok::tMinus ? x - y : x * y);
      }
    case TTok::tSlash: {
      const double x = VariantNumber(rt, a), y = VariantNumber(rt, b);
      if (y == 0) RaiseScript(rt, QStringLiteral("EZeroDivide"), QStringLiteral("Floating point division by zero"));
      return TValue::Float(x / y);
    }
    case TTok::kDiv:
    case TTok::kMod:
    case TTok::kShl:
    case TTok::kShr: {
      // Fractions are cut off toward zero here, where VariantTo rounds: 7.9 div 2 is 7 div 2,
      // which is 3.
      const std::int64_t x = std::int64_t(VariantNumber(rt, a)), y = std::int64_t(VariantNumber(rt, b));
      if ((op == TTok::kDiv || op == TTok::kMod) && y == 0)
        RaiseScript(rt, QStringLiteral("EDivByZero"), QStringLiteral("Division by zero"));
      if (op == TTok::kDiv) return TValue::Int(y == -1 ? -x : x / y);
      // The remainder by -1 is 0 for every x, and computing it for the lowest Int64 would trap on
      // x86.
      if (op == TTok::kMod) return TValue::Int(y == -1 ? 0 : x % y);
      // C++ leaves shifts of a 64-bit value by a negative count or by more than 63 undefined, so
      // these give 0.
      if (y < 0 || y > 63) return TValue::Int(0);
      // Going through unsigned makes the right shift fill with zeros: -1 shr 63 is 1, not -1.
      return TValue::Int(op == TTok::kShl ? std::int64_t(std::uint64_t(x) << y) : std::int64_t(std::uint64_t(x) >> y));
    }
    case TTok::kAnd:
    case TTok::kOr:
    case TTok::kXor: {
      // Two Booleans give a Boolean; any other pair is combined bit by bit as integers, so 6 xor 3
      // is 5.
      if (a.Kind() == TValueKind::vkBool && b.Kind() == TValueKind::vkBool) {
        const bool x = a.I() != 0, y = b.I() != 0;
        return TValue::Bool(op == TTok::kAnd ? (x && y) : op == TTok::kOr ? (x || y) : (x != y));
      }
      const std::int64_t x = std::int64_t(VariantNumber(rt, a)), y = std::int64_t(VariantNumber(rt, b));
      return TValue::Int(op == TTok::kAnd ? (x & y) : op == TTok::kOr ? (x | y) : (x ^ y));
    }
    default: RaiseScript(rt, QStringLiteral("EVariantError"), QStringLiteral("Invalid variant operation"));
  }
}

// Text is read as a Boolean first, so not "12" is False. A number has its bits inverted instead:
// not 5 is -6, and a float is rounded before that.
TValue VariantNot(TRuntime& rt, const TValue& v) {
  if (v.Kind() == TValueKind::vkBool) return TValue::Bool(v.I() == 0);
  if (v.IsString()) {
    TValue b = VariantTo(rt, v, System().T.Boolean);
    return TValue::Bool(b.I() == 0);
  }
  return TValue::Int(~v.AsInt());
}

}  // namespace vlx::pascal
