/*
 * Round-trips a list of objects of two different classes through TWriter and TReader by way of
 * TZVCollectionBuilder. The two small types describe one property apiece, and Registry() joins
 * their class infos so that the reader can make an item from the class name in the stream. One
 * builder wraps the list for writing; another collects the items read and hands them over in
 * BuildCollection. The second test reads with a registry that lacks the written class and expects
 * an error.
 */
#include "document/model/zvcollectionbuilder.h"

#include <gtest/gtest.h>

#include "document/model/zvtypes.h"
#include "platform/componentstream/classbuilder.h"

using namespace vlx::model;
using namespace vlx::componentstream;

namespace {

struct TTextObject : TStreamable {
  QString Text;
  static const TClassInfo& Info() {
    static TClassInfo info(QStringLiteral("TTextObject"), nullptr, [] { return std::make_unique<TTextObject>(); });
    // The comma expression runs the property registration and yields true, so this function-local
    // static makes it happen once, on the first call, after info exists.
    static const bool built = (TClassBuilder<TTextObject>(info).String(
                                   QStringLiteral("Text"), [](const TTextObject& o) { return o.Text; },
                                   [](TTextObject& o, const QString& v) { o.Text = v; }, QString()),
                               true);
    (void)built;
    return info;
  }
  const TClassInfo& StreamClass() const override { return Info(); }
};

struct TCountObject : TStreamable {
  std::int64_t Count = 0;
  static const TClassInfo& Info() {
    static TClassInfo info(QStringLiteral("TCountObject"), nullptr, [] { return std::make_unique<TCountObject>(); });
    static const bool built = (TClassBuilder<TCountObject>(info).Integer(
                                   QStringLiteral("Count"), [](const TCountObject& o) { return o.Count; },
                                   [](TCountObject& o, std::int64_t v) { o.Count = v; }, 0),
                               true);
    (void)built;
    return info;
  }
  const TClassInfo& StreamClass() const override { return Info(); }
};

const TClassRegistry& Registry() {
  static TClassRegistry registry = [] {
    TClassRegistry r;
    r.Register(TTextObject::Info());
    r.Register(TCountObject::Info());
    return r;
  }();
  return registry;
}

}  // namespace

TEST(ModelCollectionBuilder, StreamsMixedClassesByName) {
  TZVObjectList objects;
  auto text = std::make_unique<TTextObject>();
  text->Text = QStringLiteral("note");
  objects.push_back(std::move(text));
  auto count = std::make_unique<TCountObject>();
  count->Count = 42;
  objects.push_back(std::move(count));

  vlx::rtl::TBytesStream stream;
  TWriter writer(stream);
  // Names and strings carry a length byte: 0D is 13 for ItemClassName, 0B is 11 for TTextObject,
  // 09 is 9 for Item.Text and 04 is 4 for note.
  writer.WriteCollection(TZVCollectionBuilder(objects, Registry()));
  // Per item: the class name, then its properties under "Item.".
  EXPECT_TRUE(stream.Bytes().contains("\x0DItemClassName\x06\x0BTTextObject\x09Item.Text\x06\x04note"));

  // Writing left the position behind the last byte, so the stream is rewound before reading.
  stream.SetPosition(0);
  TReader reader(stream, Registry());
  TZVCollectionBuilder builder(Registry());
  reader.ReadCollection(builder);
  TZVObjectList loaded;
  loaded.push_back(std::make_unique<TTextObject>());  // emptied by BuildCollection
  builder.BuildCollection(loaded);
  ASSERT_EQ(loaded.size(), 2u);
  // ASSERT ends the test on a wrong class, so the static_cast below is valid when reached.
  ASSERT_TRUE(dynamic_cast<TTextObject*>(loaded[0].get()));
  EXPECT_EQ(static_cast<TTextObject*>(loaded[0].get())->Text, QStringLiteral("note"));
  ASSERT_TRUE(dynamic_cast<TCountObject*>(loaded[1].get()));
  EXPECT_EQ(static_cast<TCountObject*>(loaded[1].get())->Count, 42);
}

TEST(ModelCollectionBuilder, UnregisteredClassesAreRefused) {
  TZVObjectList objects;
  objects.push_back(std::make_unique<TTextObject>());
  vlx::rtl::TBytesStream stream;
  TWriter writer(stream);
  writer.WriteCollection(TZVCollectionBuilder(objects, Registry()));
  stream.SetPosition(0);
  TClassRegistry onlyCounts;
  onlyCounts.Register(TCountObject::Info());
  TReader reader(stream, onlyCounts);
  TZVCollectionBuilder builder(onlyCounts);
  try {
    reader.ReadCollection(builder);
    // FAIL records the failure and returns from the test instead of throwing, so the handler below
    // does not swallow it.
    FAIL();
  } catch (const EZediVeruError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Unknown collection item class in DocObjects: TTextObject"));
  }
}
