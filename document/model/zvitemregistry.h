// The registry of item kinds: a style number maps to a factory function that makes an empty item
// bound to a document. The built-in kinds are served before the registry.
#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "document/model/zvitem.h"

namespace vlx::model {

class TCustomZVData;

// One kind of item: its name (for messages and the program's tables) and how to make one.
struct TZVItemClass {
  QString Name;
  std::function<std::unique_ptr<TCustomZVItemInfo>(TCustomZVData*)> Create;
};

// EZediVeruError "Can't register ZediVeru item type - this StyleNo is already registered" for -9
// and above, and for a number held by another class; the same class again is a no-op.
void RegisterItemClass(std::int32_t aStyleNo, const TZVItemClass& aItemClass);
// Every entry of the class.
void UnregisterItemClass(const TZVItemClass& aItemClass);
// The class registered for a number, nullptr when none.
const TZVItemClass* RegisteredItemClass(std::int32_t aStyleNo);
// A new empty item with StyleNo set to the number asked; nullptr for an unknown negative number.
std::unique_ptr<TCustomZVItemInfo> CreateItemByStyleNo(std::int32_t aStyleNo, TCustomZVData* aZVData);

// The class of text items (initially the model's text item).
const TZVItemClass& TextItemClass();
void SetTextItemClass(const TZVItemClass* aItemClass);

}  // namespace vlx::model
