// The classes unit: TComponent.
#include "platform/pascal/rtl_classes_internal.h"

namespace vlx::pascal::rtlclasses {

// Implements component ownership for scripts: an owner lists its children in FComponents, and a
// child points back through FOwner. InsertIntoOwner and RemoveFromOwner keep the two sides in
// step, and the constructor, the destructor and the Insert and Remove methods go through them.
// Destroying a component frees its children first and then takes it out of its own owner's list.
// Lookups pass through CompOf, which treats a freed object as absent.
struct TComponentImpl : TPersistentImpl {
  TValue FOwner;
  std::vector<TValue> FComponents;
  QString FName;
  std::int64_t FDesignInfo = 0;
  bool FDestroying = false;
};

// The FFreed test matters because a TValue can still refer to an object after it was freed; such
// an owner or child then counts as none.
TComponentImpl* CompOf(const TValue& v) {
  const TObjectObj* o = AsObject(v);
  return o && o->FHost && !o->FFreed ? dynamic_cast<TComponentImpl*>(static_cast<TRtlObject*>(o->FHost)) : nullptr;
}

void RemoveFromOwner(const TValue& self, TComponentImpl* c) {
  if (TComponentImpl* o = CompOf(c->FOwner)) RemoveIdentity(o->FComponents, self);
  c->FOwner.Clear();
}

// With nil or a non-component as owner, the component simply stays without one.
void InsertIntoOwner(const TValue& self, TComponentImpl* c, const TValue& owner) {
  if (TComponentImpl* o = CompOf(owner)) {
    o->FComponents.push_back(self);
    c->FOwner = owner;
  }
}

void DestroyComponents(TRuntime& rt, TComponentImpl* c) {
  // Tests the list afresh on each round, since destructors run in between and may change it.
  // Children go last to first: A, B, C are freed as C, B, A.
  while (!c->FComponents.empty()) {
    TValue child = c->FComponents.back();
    c->FComponents.pop_back();
    // The child is already off the list, so clearing its owner keeps its destructor from searching
    // this list again.
    if (TComponentImpl* cc = CompOf(child)) cc->FOwner.Clear();
    FreeObject(rt, child);
  }
}

THostClassDef ComponentClass() {
  THostClassDef d;
  d.FName = QStringLiteral("TComponent");
  d.FParent = QStringLiteral("TPersistent");
  auto falseFn = [](A& a) { a.SetResult(false); };
  d.FMethods = {
      M("constructor Create(AOwner: TComponent); virtual;",
        [](A& a) {
          auto* c = new TComponentImpl;
          Init(a, c);
          InsertIntoOwner(a.Self(), c, a.Arg(0));
        }),
      M("destructor Destroy; override;",
        [](A& a) {
          if (auto* c = CompOf(a.Self())) {
            // Set before the children go, so that their destructors can already see the state in
            // ComponentState.
            c->FDestroying = true;
            DestroyComponents(a.Runtime(), c);
            RemoveFromOwner(a.Self(), c);
          }
        }),
      M("procedure BeforeDestruction; override;",
        [](A& a) {
          if (auto* c = CompOf(a.Self())) c->FDestroying = true;
        }),
      M("procedure DestroyComponents;", [](A& a) { DestroyComponents(a.Runtime(), Me<TComponentImpl>(a)); }),
      M("procedure Destroying;", [](A& a) { Me<TComponentImpl>(a)->FDestroying = true; }),
      M("function ExecuteAction(Action: TBasicAction): Boolean; virtual;", falseFn),
      M("function FindComponent(const AName: string): TComponent;",
        [](A& a) {
          for (const TValue& v : Me<TComponentImpl>(a)->FComponents)
            if (TComponentImpl* cc = CompOf(v); cc && !cc->FName.isEmpty() && rtl::SameText(cc->FName, a.Str(0))) {
              a.SetResult(v);
              return;
            }
          a.SetResult(TValue());
        }),
      M("procedure FreeNotification(AComponent: TComponent);", [](A&) {}),
      M("procedure RemoveFreeNotification(AComponent: TComponent);", [](A&) {}),
      M("procedure FreeOnRelease;", [](A&) {}),
      M("function GetParentComponent: TComponent; virtual;", [](A& a) { a.SetResult(TValue()); }),
      M("function GetNamePath: string; override;", [](A& a) { a.SetResult(Me<TComponentImpl>(a)->FName); }),
      M("function HasParent: Boolean; virtual;", falseFn),
      M("procedure InsertComponent(AComponent: TComponent);",
        [](A& a) {
          TValue child = a.Arg(0);
          TComponentImpl* cc = CompOf(child);
          if (!cc) return;
          // Leaving the old owner first keeps a component in one list at a time. Inserting it
          // again into the same owner moves it to the end.
          RemoveFromOwner(child, cc);
          InsertIntoOwner(child, cc, a.Self());
        }),
      M("procedure RemoveComponent(AComponent: TComponent);",
        [](A& a) {
          TValue child = a.Arg(0);
          // A component that belongs to another owner is left alone.
          if (TComponentImpl* cc = CompOf(child); cc && SameIdentity(cc->FOwner, a.Self())) RemoveFromOwner(child, cc);
        }),
      M("function SafeCallException(ExceptObject: TObject; ExceptAddr: Pointer): HResult; virtual;",
        [](A& a) { a.SetResult(std::int64_t(std::int32_t(0x8000FFFF))); }),
      M("function UpdateAction(Action: TBasicAction): Boolean; virtual;", falseFn),
  };
  d.FProperties = {
      P(
          "Components[Index: Integer]: TComponent",
          [](A& a) {
            auto* c = Me<TComponentImpl>(a);
            if (a.Int(0) < 0 || a.Int(0) >= std::int64_t(c->FComponents.size())) ListIndexError(a.Int(0));
            a.SetResult(c->FComponents[size_t(a.Int(0))]);
          },
          nullptr, "Component"),
      P("ComponentCount: Integer", [](A& a) { a.SetResult(std::int64_t(Me<TComponentImpl>(a)->FComponents.size())); }),
      P(
          "ComponentIndex: Integer",
          [](A& a) {
            TComponentImpl* o = CompOf(Me<TComponentImpl>(a)->FOwner);
            // -1 means that there is no owner.
            a.SetResult(o ? IndexOfIdentity(o->FComponents, a.Self()) : -1);
          },
          [](A& a) {
            TComponentImpl* o = CompOf(Me<TComponentImpl>(a)->FOwner);
            if (!o) return;
            // Out-of-range positions are clamped instead of raising an error: among three
            // components, 10 becomes 2 and -5 becomes 0.
            MoveIdentity(o->FComponents, a.Self(),
                         std::clamp<std::int64_t>(a.Int(0), 0, std::int64_t(o->FComponents.size()) - 1));
          }),
      P("ComponentState: TComponentState",
        [](A& a) {
          auto* s = new TSetObj;
          TValue v = TValue::Heap(s);
          // Set member 3 is present once destruction has begun, whether through Destroying,
          // BeforeDestruction or the destructor.
          if (Me<TComponentImpl>(a)->FDestroying) s->Include(3);
          a.SetResult(v);
        }),
      P("ComponentStyle: TComponentStyle",
        [](A& a) {
          auto* s = new TSetObj;
          TValue v = TValue::Heap(s);
          // The style is the same fixed set for all components and does not depend on the
          // instance.
          s->Include(0);
          s->Include(1);
          a.SetResult(v);
        }),
      P(
          "DesignInfo: Longint", [](A& a) { a.SetResult(Me<TComponentImpl>(a)->FDesignInfo); },
          [](A& a) { Me<TComponentImpl>(a)->FDesignInfo = a.Int(0); }),
      P("Owner: TComponent", [](A& a) { a.SetResult(Me<TComponentImpl>(a)->FOwner); }),
  };
  return d;
}

}  // namespace vlx::pascal::rtlclasses
