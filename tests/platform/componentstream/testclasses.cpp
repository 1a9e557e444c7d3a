/*
 * Describes the test classes to the component stream as tables of named properties, each with a
 * getter, a setter and a default. Each Info() owns one static description that is handed out by
 * reference. The descriptions of the borders, the item and the shape are filled by a builder on
 * the first call, while the collection's stays without properties. What does not fit a plain
 * property goes through TTestShape::DefineProperties, and nested shapes go through StreamChildren
 * when writing and AdoptChild when reading. TestRegistry ties this together by registering the
 * shape's description.
 */
#include "testclasses.h"

#include "platform/componentstream/classbuilder.h"

namespace vlx::componentstream::test {

const TClassInfo& TTestBorders::Info() {
  static TClassInfo info(QStringLiteral("TTestBorders"));
  // The initialiser of this static runs once, on the first call and after info is constructed, so
  // the properties are added a single time and later calls return the finished description.
  static const bool built = [] {
    TClassBuilder<TTestBorders>(info)
        .Boolean(
            QStringLiteral("Left"), [](const TTestBorders& o) { return o.Left; },
            [](TTestBorders& o, bool v) { o.Left = v; }, true)
        .Boolean(
            QStringLiteral("Right"), [](const TTestBorders& o) { return o.Right; },
            [](TTestBorders& o, bool v) { o.Right = v; }, true)
        .Boolean(
            QStringLiteral("Top"), [](const TTestBorders& o) { return o.Top; },
            [](TTestBorders& o, bool v) { o.Top = v; }, true)
        .Boolean(
            QStringLiteral("Bottom"), [](const TTestBorders& o) { return o.Bottom; },
            [](TTestBorders& o, bool v) { o.Bottom = v; }, true);
    return true;
  }();
  (void)built;
  return info;
}

const TClassInfo& TTestItem::Info() {
  // No factory is passed, because items are made by TTestItems::AddItem and not by class name.
  static TClassInfo info(QStringLiteral("TTestItem"));
  static const bool built = [] {
    TClassBuilder<TTestItem>(info)
        .String(
            QStringLiteral("Caption"), [](const TTestItem& o) { return o.Caption; },
            [](TTestItem& o, const QString& v) { o.Caption = v; }, QString())
        .Integer(
            QStringLiteral("Value"), [](const TTestItem& o) { return o.Value; },
            [](TTestItem& o, std::int64_t v) { o.Value = v; }, 0);
    return true;
  }();
  (void)built;
  return info;
}

const TClassInfo& TTestItems::Info() {
  // The collection has no properties of its own. Its contents are reached through ItemCount,
  // ItemAt, AddItem and ClearItems.
  static TClassInfo info(QStringLiteral("TTestItems"));
  return info;
}

namespace {
const TIdentMap& StyleNames() {
  // The order must follow TTestStyle, since the getter and setter cast between the enum and its
  // number: tsLowered is 2 in both.
  static const TIdentMap map = TIdentMap::Ordinals({"tsPlain", "tsRaised", "tsLowered"});
  return map;
}
const TIdentMap& OptionNames() {
  // Here a name's position is its bit number in Options, so ooHidden at position 2 stands for the
  // value 4.
  static const TIdentMap map = TIdentMap::Ordinals({"ooBold", "ooItalic", "ooHidden"});
  return map;
}
}  // namespace

const TClassInfo& TTestShape::Info() {
  // The lambda is the factory for a shape when only its class is known, as for children read from
  // a stream.
  static TClassInfo info(QStringLiteral("TTestShape"), nullptr, [] { return std::make_unique<TTestShape>(); });
  static const bool built = [] {
    using S = TTestShape;
    // Each default below equals the member's initial value in the class, such as kWindowText for
    // Color and true for Visible. Keep the two in step: a property left out of a stream because it
    // has its default would otherwise read back as something else.
    TClassBuilder<S>(info)
        .Integer(
            QStringLiteral("Width"), [](const S& o) { return o.Width; }, [](S& o, std::int64_t v) { o.Width = v; }, 0)
        .Int64(
            QStringLiteral("Big"), [](const S& o) { return o.Big; }, [](S& o, std::int64_t v) { o.Big = v; }, 0)
        .Mapped(
            QStringLiteral("Color"), ColorIdents(), [](const S& o) { return o.Color; },
            [](S& o, std::int64_t v) { o.Color = v; }, kWindowText)
        .Mapped(
            QStringLiteral("Charset"), CharsetIdents(), [](const S& o) { return o.Charset; },
            [](S& o, std::int64_t v) { o.Charset = v; }, 1)
        .Mapped(
            QStringLiteral("Cursor"), CursorIdents(), [](const S& o) { return o.Cursor; },
            [](S& o, std::int64_t v) { o.Cursor = v; }, 0)
        .Enum(
            QStringLiteral("Style"), StyleNames(), [](const S& o) { return static_cast<std::int64_t>(o.Style); },
            [](S& o, std::int64_t v) { o.Style = static_cast<TTestStyle>(v); }, 0)
        .Set(
            QStringLiteral("Options"), OptionNames(), [](const S& o) { return o.Options; },
            [](S& o, std::int64_t v) { o.Options = v; }, 0)
        .Boolean(
            QStringLiteral("Visible"), [](const S& o) { return o.Visible; }, [](S& o, bool v) { o.Visible = v; }, true)
        .String(
            QStringLiteral("Text"), [](const S& o) { return o.Text; }, [](S& o, const QString& v) { o.Text = v; },
            QString())
        .Float(
            TPropKind::pkExtended, QStringLiteral("Ratio"), [](const S& o) { return o.Ratio; },
            [](S& o, double v) { o.Ratio = v; }, 0.0)
        .Float(
            TPropKind::pkDouble, QStringLiteral("Scale"), [](const S& o) { return o.Scale; },
            [](S& o, double v) { o.Scale = v; }, 0.0)
        .Float(
            TPropKind::pkSingle, QStringLiteral("Small"), [](const S& o) { return o.Small; },
            [](S& o, double v) { o.Small = v; }, 0.0)
        .Currency(
            QStringLiteral("Price"), [](const S& o) { return o.Price; }, [](S& o, std::int64_t v) { o.Price = v; }, 0)
        .Float(
            TPropKind::pkDate, QStringLiteral("When"), [](const S& o) { return o.When; },
            [](S& o, double v) { o.When = v; }, 0.0)
        .Object(
            QStringLiteral("Borders"), [](const S& o) -> const TStreamable* { return o.Borders.get(); },
            [](S& o) -> TStreamable* {
              // Only the mutable accessor creates the borders. The const one returns null when
              // there are none, so looking at a shape does not change it.
              if (!o.Borders) o.Borders = std::make_unique<TTestBorders>();
              return o.Borders.get();
            })
        .Collection(
            QStringLiteral("Items"), [](const S& o) -> const TStreamable* { return &o.Items; },
            [](S& o) -> TStreamable* { return &o.Items; })
        .Stored([](const S& o) { return o.Items.ItemCount() > 0; });
    return true;
  }();
  (void)built;
  return info;
}

void TTestShape::DefineProperties(TFiler& aFiler) {
  // The last argument tells whether there is anything to write, so empty Data is left out. The
  // read callback takes everything that remains in the stream it is given and therefore needs no
  // length of its own.
  aFiler.DefineBinaryProperty(
      QStringLiteral("Data"), [this](vlx::rtl::TStream& s) { Data = s.ReadRest(); },
      [this](vlx::rtl::TStream& s) { s.WriteBytes(Data); }, !Data.isEmpty());
  aFiler.DefineProperty(
      QStringLiteral("Numbers"),
      [this](TReader& r) {
        // Reading replaces the old numbers. Without this, a second read into the same shape would
        // append to them.
        Numbers.clear();
        r.ReadListBegin();
        while (!r.EndOfList()) Numbers.push_back(r.ReadInt64());
        // The loop stops in front of the end marker, and this call consumes it so that the next
        // property starts at the right place.
        r.ReadListEnd();
      },
      [this](TWriter& w) {
        w.WriteListBegin();
        for (std::int64_t n : Numbers) w.WriteInteger(n);
        w.WriteListEnd();
      },
      !Numbers.empty());
  // There is no write callback and the flag is false, so Legacy is accepted from a stream but not
  // written back.
  aFiler.DefineProperty(
      QStringLiteral("Legacy"), [this](TReader& r) { Legacy = r.ReadInteger(); }, {}, false);
  aFiler.DefineProperty(
      QStringLiteral("Marker"),
      [this](TReader& r) {
        // Marker has no content beyond a nil value. Its presence in the stream is what sets the
        // flag, and it is written only when the flag is true.
        r.CheckValue(TValueType::vaNil);
        Marker = true;
      },
      [](TWriter& w) { w.WriteValue(TValueType::vaNil); }, Marker);
}

std::vector<const TStreamable*> TTestShape::StreamChildren() const {
  std::vector<const TStreamable*> result;
  // The pointers are borrowed: Children keeps ownership, and they hold only while those shapes
  // live.
  for (const auto& child : Children) result.push_back(child.get());
  return result;
}

void TTestShape::AdoptChild(std::unique_ptr<TStreamable> aChild) {
  // The type is checked while aChild still owns the object, so a refused child is destroyed as the
  // exception leaves.
  auto* shape = dynamic_cast<TTestShape*>(aChild.get());
  if (!shape) throw EReadError(QStringLiteral("Unexpected child object"));
  aChild.release();
  Children.emplace_back(shape);
}

TClassRegistry& TestRegistry() {
  static TClassRegistry registry = [] {
    TClassRegistry r;
    // Only the shape needs registering, because borders and items are created by the objects that
    // hold them.
    r.Register(TTestShape::Info());
    return r;
  }();
  return registry;
}

}  // namespace vlx::componentstream::test
