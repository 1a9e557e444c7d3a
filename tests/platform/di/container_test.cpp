/*
 * Runs the service container over small services declared here, covering lifetimes, injection,
 * refusals and the process-wide locator. The order of calls is fixed: types are registered against
 * an interface, Build closes that phase, and only then can Resolve hand out services. Resolving
 * constructs the object and then calls its Inject, whose fields may resolve further services. The
 * leaf and middle services write to a shared event list, which is how the order of creation and
 * release is checked.
 */
#include "platform/di/container.h"

#include <gtest/gtest.h>

#include "shared/vlx_service.h"

using namespace vlx;
using namespace vlx::di;

namespace {

// Null unless a test wants the record, so services created elsewhere log nothing. It points to a
// local list and must be reset before that list goes.
std::vector<QString>* gEvents = nullptr;

class ILeaf : public virtual IVlxService {};
class IMiddle : public virtual IVlxService {
 public:
  virtual std::shared_ptr<ILeaf> Leaf() const = 0;
};
class ITransient : public virtual IVlxService {};
class ISelfish : public virtual IVlxService {};

class TVlxCliServiceLeaf : public TVlxService, public ILeaf {
  VLX_CLASS_NAME(TVlxCliServiceLeaf)
 public:
  TVlxCliServiceLeaf() {
    if (gEvents) gEvents->push_back(QStringLiteral("create leaf"));
  }
  ~TVlxCliServiceLeaf() override {
    if (gEvents) gEvents->push_back(QStringLiteral("free leaf"));
  }
};

class TVlxCliServiceMiddle : public TVlxService, public IMiddle {
  VLX_CLASS_NAME(TVlxCliServiceMiddle)
 public:
  TVlxCliServiceMiddle() {
    if (gEvents) gEvents->push_back(QStringLiteral("create middle"));
  }
  ~TVlxCliServiceMiddle() override {
    if (gEvents) gEvents->push_back(QStringLiteral("free middle"));
  }
  // Asking for the field is what makes the container resolve the leaf, so "create leaf" is logged
  // after "inject middle".
  void Inject(TInjector& aInjector) {
    // The constructor has run; fields are filled now.
    if (gEvents) gEvents->push_back(QStringLiteral("inject middle"));
    aInjector.Field(FLeaf);
  }
  std::shared_ptr<ILeaf> Leaf() const override { return FLeaf; }

 private:
  std::shared_ptr<ILeaf> FLeaf;
};

class TVlxServiceTransient : public TVlxService, public ITransient {
  VLX_CLASS_NAME(TVlxServiceTransient)
};

class TSelfish : public TVlxService, public ISelfish {
  VLX_CLASS_NAME(TSelfish)
 public:
  // The field asks for the very interface being resolved, the shortest possible cycle.
  void Inject(TInjector& aInjector) { aInjector.Field(FSelf); }
  std::shared_ptr<ISelfish> FSelf;
};

TEST(Container, SingletonsAreSharedAndInjectedAfterConstruction) {
  std::vector<QString> events;
  gEvents = &events;
  {
    // The inner block ends the container while gEvents is still set; otherwise the two "free"
    // events would be lost. m1 and m2 go before it, so the container drops the last references.
    TContainer c;
    c.RegisterType<TVlxCliServiceLeaf, ILeaf>(TLifetime::Singleton);
    c.RegisterType<TVlxCliServiceMiddle, IMiddle>(TLifetime::Singleton);
    c.RegisterType<TVlxServiceTransient, ITransient>(TLifetime::Transient);
    c.Build();
    auto m1 = c.Resolve<IMiddle>();
    auto m2 = c.Resolve<IMiddle>();
    EXPECT_EQ(m1, m2);
    EXPECT_EQ(m1->Leaf(), c.Resolve<ILeaf>());
    // Both temporaries live until the end of the statement, so two separate objects cannot share
    // an address.
    EXPECT_NE(c.Resolve<ITransient>(), c.Resolve<ITransient>());
    EXPECT_EQ(m1->ServiceName(), QStringLiteral("Middle"));
    EXPECT_EQ(c.Resolve<ITransient>()->ServiceName(), QStringLiteral("Transient"));
    EXPECT_EQ(c.RegistrationOrder().size(), 3u);
    // The order is recorded by interface, not by implementing class.
    EXPECT_EQ(c.RegistrationOrder()[0], std::type_index(typeid(ILeaf)));
  }
  gEvents = nullptr;
  // Created lazily in the order asked for; freed newest first when the container goes.
  std::vector<QString> expected = {QStringLiteral("create middle"), QStringLiteral("inject middle"),
                                   QStringLiteral("create leaf"), QStringLiteral("free middle"),
                                   QStringLiteral("free leaf")};
  EXPECT_EQ(events, expected);
}

TEST(Container, RefusesUnknownDuplicateAndCircularRegistrations) {
  TContainer c;
  c.RegisterType<TVlxCliServiceLeaf, ILeaf>(TLifetime::Singleton);
  // The extra parentheses keep the comma between the template arguments from splitting the macro's
  // argument.
  EXPECT_THROW((c.RegisterType<TVlxCliServiceLeaf, ILeaf>(TLifetime::Singleton)), EDiContainerException);
  EXPECT_THROW(c.Resolve<ILeaf>(), EDiContainerException);  // not built yet
  c.RegisterType<TSelfish, ISelfish>(TLifetime::Singleton);
  c.Build();
  // IMiddle was never registered here, while ISelfish is registered but needs itself; both raise
  // the same exception type.
  EXPECT_THROW(c.Resolve<IMiddle>(), EDiContainerException);
  EXPECT_THROW(c.Resolve<ISelfish>(), EDiContainerException);
}

// The process container: the locator raises naming the interface it was asked for, before the
// container is built and when nothing is registered for it; FindService answers null for both.
TEST(ServiceLocator, AMissingServiceRaisesWithItsNameAndFindServiceAnswersNull) {
  TContainer& global = GlobalContainer();
  // This container outlives the test, so it is cleared here and again at the end to keep
  // registrations from leaking between tests.
  global.Clear();
  // Returns the message of the container's exception, or a marker text if none came, so a missing
  // exception shows up as a failed comparison.
  auto message = [](auto aResolve) {
    try {
      aResolve();
    } catch (const EDiContainerException& e) {
      return e.Message();
    }
    return QStringLiteral("(nothing raised)");
  };
  EXPECT_EQ(message([] { ServiceLocator<ILeaf>(); }),
            QStringLiteral("The container is not built yet: no service for interface (anonymous namespace)::ILeaf"));
  EXPECT_EQ(FindService<ILeaf>(), nullptr);
  global.RegisterType<TVlxCliServiceLeaf, ILeaf>(TLifetime::Singleton);
  global.Build();
  EXPECT_EQ(message([] { ServiceLocator<IMiddle>(); }),
            QStringLiteral("No registration for interface (anonymous namespace)::IMiddle"));
  EXPECT_EQ(FindService<IMiddle>(), nullptr);
  ASSERT_NE(FindService<ILeaf>(), nullptr);
  EXPECT_EQ(FindService<ILeaf>(), ServiceLocator<ILeaf>());
  global.Clear();
}

// Prefixes match without regard to case, but the rest keeps its own: "tvlxcliservicelogging" gives
// "logging". If no prefix matches, or nothing follows it, the name is "Global".
TEST(ServiceName, DropsTheFirstMatchingPrefix) {
  struct {
    const char* ClassName;
    const char* Tag;
  } cases[] = {
      {"TVlxCliServiceLogging", "Logging"},
      {"TVlxCliServiceScripter_Pax", "Scripter_Pax"},
      {"TVlxCliServiceApplication", "Application"},
      {"TVlxServiceFoo", "Foo"},
      {"TVlxSvrServiceProject", "Project"},
      {"tvlxcliservicelogging", "logging"},
      {"TVlxService", "Global"},
      {"TVlxCliService", "Global"},
      {"TSomethingElse", "Global"},
      {"", "Global"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ServiceNameFromClassName(QString::fromLatin1(c.ClassName)), QString::fromLatin1(c.Tag)) << c.ClassName;
}

}  // namespace
