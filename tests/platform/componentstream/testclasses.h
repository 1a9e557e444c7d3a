// Small streamable classes that exercise every kind of property the codec knows.
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

#include "platform/componentstream/componentstream.h"

namespace vlx::componentstream::test {

inline constexpr std::int64_t kWindowText = -16777208;

struct TTestBorders : TStreamable {
  bool Left = true, Right = true, Top = true, Bottom = true;
  static const TClassInfo& Info();
  const TClassInfo& StreamClass() const override { return Info(); }
};

struct TTestItem : TStreamable {
  QString Caption;
  std::int64_t Value = 0;
  static const TClassInfo& Info();
  const TClassInfo& StreamClass() const override { return Info(); }
};

struct TTestItems : TStreamCollection {
  std::vector<std::unique_ptr<TTestItem>> Items;
  static const TClassInfo& Info();
  const TClassInfo& StreamClass() const override { return Info(); }
  int ItemCount() const override { return static_cast<int>(Items.size()); }
  const TStreamable& ItemAt(int aIndex) const override { return *Items[aIndex]; }
  TStreamable& AddItem() override { return *Items.emplace_back(std::make_unique<TTestItem>()); }
  void ClearItems() override { Items.clear(); }
};

enum class TTestStyle { tsPlain, tsRaised, tsLowered };

// A root object with every property kind, a nested object, a collection, defined properties and
// children.
struct TTestShape : TStreamable {
  std::int64_t Width = 0;
  std::int64_t Big = 0;
  std::int64_t Color = kWindowText;
  std::int64_t Charset = 1;
  std::int64_t Cursor = 0;
  TTestStyle Style = TTestStyle::tsPlain;
  std::int64_t Options = 0;  // bits: ooBold, ooItalic, ooHidden
  bool Visible = true;
  QString Text;
  double Ratio = 0;
  double Scale = 0;
  double Small = 0;
  std::int64_t Price = 0;
  double When = 0;
  std::unique_ptr<TTestBorders> Borders;  // made on demand
  TTestItems Items;
  // Defined properties: "Data" (binary), "Numbers" (a list), "Legacy" (read only), "Marker" (nil).
  QByteArray Data;
  std::vector<std::int64_t> Numbers;
  std::int64_t Legacy = 0;
  bool Marker = false;
  QString Name;
  std::vector<std::unique_ptr<TTestShape>> Children;
  int LoadedCalls = 0;

  static const TClassInfo& Info();
  const TClassInfo& StreamClass() const override { return Info(); }
  void DefineProperties(TFiler& aFiler) override;
  QString StreamName() const override { return Name; }
  void SetStreamName(const QString& aName) override { Name = aName; }
  std::vector<const TStreamable*> StreamChildren() const override;
  void AdoptChild(std::unique_ptr<TStreamable> aChild) override;
  void Loaded() override { ++LoadedCalls; }
};

// The registry that knows TTestShape (children are created through it).
TClassRegistry& TestRegistry();

}  // namespace vlx::componentstream::test
