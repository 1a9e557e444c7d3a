// The classes unit of the script run-time library: lists, bits, persistent objects and
// collections, string lists, streams, the text parser and components.
#include "platform/pascal/rtl_classes_internal.h"

namespace vlx::pascal {

namespace {

using namespace rtlclasses;

// Classes registered by RegisterClass, for the current run only.
QHash<QString, TClassInfo*>& RegisteredClasses() {
  // The map outlives a run because it is static, so it is emptied on the first access under a new
  // run id. Callers therefore have to go through this function each time and not keep the
  // reference from one run to the next.
  static QHash<QString, TClassInfo*> map;
  static std::uint64_t run = 0;
  if (run != CurrentRunId()) {
    // The stored class pointers belong to the previous run. Without this step FindClass could
    // return a class that the current script never registered.
    map.clear();
    run = CurrentRunId();
  }
  return map;
}

}  // namespace

void RegisterClassesUnit(TPascalRegistry& reg) {
  // Calling this twice on one registry leaves the first registration alone, because everything
  // below runs only when the "classes" mark was not yet set.
  if (reg.TestAndSet(QStringLiteral("classes"))) return;
  // Each step below may use only names that earlier steps have put into the registry, so the order
  // matters. The bare "= class;" lines declare classes ahead of their definitions, which lets
  // later declarations name them before RegisterClass completes them. MaxListSize counts items
  // while TPointerList gives index bounds, hence 134217727 against an upper bound of 134217726.
  reg.RegisterDeclarations(QStringLiteral(
      "const\n"
      "  MaxListSize = 134217727; soFromBeginning = 0; soFromCurrent = 1; soFromEnd = 2; fmCreate = $FF00;\n"
      "  toEOF = #0; toSymbol = #1; toString = #2; toInteger = #3; toFloat = #4; toWString = #5;\n"
      "type\n"
      "  TAlignment = (taLeftJustify, taRightJustify, taCenter);\n"
      "  TLeftRight = taLeftJustify..taRightJustify;\n"
      "  TBiDiMode = (bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly);\n"
      "  TShiftStateItem = (ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble);\n"
      "  TShiftState = set of TShiftStateItem;\n"
      "  THelpContext = -MaxLongint..MaxLongint;\n"
      "  TDuplicates = (dupIgnore, dupAccept, dupError);\n"
      "  TComponent = class;\n"
      "  TStream = class;\n"
      "  TFiler = class;\n"
      "  TReader = class;\n"
      "  TWriter = class;\n"
      "  TPointerList = array[0..134217726] of Pointer;\n"
      "  PPointerList = ^TPointerList;\n"
      "  TListSortCompare = function(Item1, Item2: Pointer): Integer;\n"
      "  TListNotification = (lnAdded, lnExtracted, lnDeleted);\n"
      "  TPoint = record X, Y: Integer; end;\n"
      "  TRect = record Left, Top, Right, Bottom: Integer; end;\n"));
  // TFiler has to come first in the list, since the other two name it as their parent. It gets an
  // empty parent name itself.
  for (const char* name : {"TFiler", "TReader", "TWriter"}) {
    THostClassDef d;
    d.FName = QString::fromLatin1(name);
    d.FParent = QString::fromLatin1(name) == QLatin1String("TFiler") ? QString() : QStringLiteral("TFiler");
    reg.RegisterClass(d);
  }
  reg.RegisterClass(ListClass());
  reg.RegisterClass(BitsClass());
  reg.RegisterClass(PersistentClass());
  // A "class of" type needs its base class, so this text follows the registration of TPersistent.
  // TCollection is announced here because its items are registered before it.
  reg.RegisterDeclarations(QStringLiteral("type TPersistentClass = class of TPersistent; TCollection = class;"));
  reg.RegisterClass(CollectionItemClass());
  reg.RegisterDeclarations(QStringLiteral("type TCollectionItemClass = class of TCollectionItem;"));
  reg.RegisterClass(CollectionClass());
  reg.RegisterClass(StreamClass());
  reg.RegisterClass(StringsClass(false));
  // TStringListSortCompare takes a TStringList parameter, so that class is declared ahead in the
  // same text. The StringsClass(true) step then supplies its definition.
  reg.RegisterDeclarations(
      QStringLiteral("type TStringList = class; TStringListSortCompare = function(List: TStringList; Index1, Index2: "
                     "Integer): Integer;"));
  reg.RegisterClass(StringsClass(true));
  reg.RegisterClass(HandleStreamClass());
  reg.RegisterClass(FileStreamClass());
  reg.RegisterClass(CustomMemoryStreamClass());
  reg.RegisterClass(MemoryStreamClass());
  reg.RegisterClass(StringStreamClass());
  reg.RegisterClass(ResourceStreamClass());
  reg.RegisterClass(ParserClass());
  {
    THostClassDef d;
    d.FName = QStringLiteral("TBasicAction");
    d.FParent = QStringLiteral("TComponent");
    // TBasicAction derives from TComponent, which is completed below; register it after.
    reg.RegisterDeclarations(QStringLiteral(
        "type\n"
        "  TComponentStateItem = (csLoading, csReading, csWriting, csDestroying, csDesigning, csAncestor, csUpdating,\n"
        "    csFixups, csFreeNotification, csInline, csDesignInstance);\n"
        "  TComponentState = set of TComponentStateItem;\n"
        "  TComponentStyleItem = (csInheritable, csCheckPropAvail, csSubComponent, csTransient);\n"
        "  TComponentStyle = set of TComponentStyleItem;\n"
        "  TBasicAction = class;\n"));
    // The state and style sets and the forward TBasicAction are in the registry by now, so the
    // component's declarations can refer to them.
    reg.RegisterClass(ComponentClass());
    reg.RegisterClass(d);
  }
  // The lookups work only after the first declaration block, which defines both records. The
  // lambdas capture the type pointers by value, so a call needs no lookup by name, but the types
  // must live as long as the registered routines.
  const TType* pointType = reg.FindType(QStringLiteral("TPoint"));
  const TType* rectType = reg.FindType(QStringLiteral("TRect"));
  reg.RegisterRoutine(QStringLiteral("function Point(AX, AY: Integer): TPoint;"), [pointType](A& a) {
    TValue r = NewRecordValue(pointType);
    // Fields are addressed by their position in the record declaration: 0 is X and 1 is Y.
    RecordField(r, 0) = TValue::Int(a.Int(0));
    RecordField(r, 1) = TValue::Int(a.Int(1));
    a.SetResult(r);
  });
  reg.RegisterRoutine(QStringLiteral("function Rect(ALeft, ATop, ARight, ABottom: Integer): TRect;"), [rectType](A& a) {
    TValue r = NewRecordValue(rectType);
    // The parameters are in the same order as the fields Left, Top, Right and Bottom, so one index
    // serves both. Reordering either list would mix up the edges.
    for (int i = 0; i < 4; ++i) RecordField(r, i) = TValue::Int(a.Int(i));
    a.SetResult(r);
  });
  reg.RegisterRoutine(QStringLiteral("function Bounds(ALeft, ATop, AWidth, AHeight: Integer): TRect;"),
                      [rectType](A& a) {
                        TValue r = NewRecordValue(rectType);
                        RecordField(r, 0) = TValue::Int(a.Int(0));
                        RecordField(r, 1) = TValue::Int(a.Int(1));
                        // Width and height become edges: Bounds(10, 20, 30, 40) yields Left 10,
                        // Top 20, Right 40 and Bottom 60.
                        RecordField(r, 2) = TValue::Int(a.Int(0) + a.Int(2));
                        RecordField(r, 3) = TValue::Int(a.Int(1) + a.Int(3));
                        a.SetResult(r);
                      });
  reg.RegisterRoutine(QStringLiteral("procedure RegisterClass(AClass: TPersistentClass);"), [](A& a) {
    // Lower-case keys make later lookups independent of case. A nil class is ignored, and a second
    // class whose name differs only in case replaces the first.
    if (TClassInfo* c = a.Arg(0).C()) RegisteredClasses().insert(c->FName.toLower(), c);
  });
  reg.RegisterRoutine(QStringLiteral("procedure UnRegisterClass(AClass: TPersistentClass);"), [](A& a) {
    // Removing a class that is not in the map does nothing.
    if (TClassInfo* c = a.Arg(0).C()) RegisteredClasses().remove(c->FName.toLower());
  });
  reg.RegisterRoutine(QStringLiteral("function FindClass(const ClassName: string): TPersistentClass;"), [](A& a) {
    TClassInfo* c = RegisteredClasses().value(a.Str(0).toLower(), nullptr);
    // An unknown name is an error here, reported as the script wrote it. GetClass does the same
    // lookup but returns a nil class instead.
    if (!c) throw EClassNotFound(QStringLiteral("Class %1 not found").arg(a.Str(0)));
    a.SetResult(TValue::Class(c));
  });
  reg.RegisterRoutine(QStringLiteral("function GetClass(const AClassName: string): TPersistentClass;"),
                      [](A& a) { a.SetResult(TValue::Class(RegisteredClasses().value(a.Str(0).toLower(), nullptr))); });
}

}  // namespace vlx::pascal
