// A container with the shell's real services whose console writes into a string.
#pragma once

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include "platform/di/container.h"
#include "services/options/options.h"
#include "shell/command_line.h"
#include "shell/console.h"
#include "shell/init.h"
#include "shell/logging.h"

namespace vlx::shell::testing {

// Gives each test a fresh service container and gathers what its console prints in one string.
// SetUp points the home folder at a temporary one, fills the container and routes console output
// into FOutput. The accessors resolve services by interface from that same container, and Parse
// hands arguments to its command line object.
class ShellFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before the container is built, so a service that looks up HOME while it is being made
    // already gets the temporary folder.
    qputenv("HOME", FHome.path().toUtf8());
    TVlxCliInit::BuildDiContainer(FContainer);
    auto console = std::dynamic_pointer_cast<TVlxCliServiceConsole>(Console());
    // Each piece is appended, so FOutput holds everything written since SetUp; clear it to check
    // only later output.
    console->Terminal().SetOutput([this](const QString& s) { FOutput += s; }, false);
  }

  std::shared_ptr<services::IVlxCliOptionsGlobal> Global() {
    return FContainer.Resolve<services::IVlxCliOptionsGlobal>();
  }
  std::shared_ptr<services::IVlxCliOptionsBuild> Build() { return FContainer.Resolve<services::IVlxCliOptionsBuild>(); }
  std::shared_ptr<services::IVlxCliOptionsScript> Script() {
    return FContainer.Resolve<services::IVlxCliOptionsScript>();
  }
  std::shared_ptr<IVlxCliServiceConsole> Console() { return FContainer.Resolve<IVlxCliServiceConsole>(); }
  std::shared_ptr<services::IVlxCliServiceLogging> Logging() {
    return FContainer.Resolve<services::IVlxCliServiceLogging>();
  }
  std::shared_ptr<TVlxCliServiceCommandLine> CommandLine() {
    return std::dynamic_pointer_cast<TVlxCliServiceCommandLine>(FContainer.Resolve<IVlxCliServiceCommandLine>());
  }
  bool Parse(const QStringList& aArguments) { return CommandLine()->ParseArguments(aArguments); }

  QTemporaryDir FHome;
  di::TContainer FContainer;
  QString FOutput;
};

}  // namespace vlx::shell::testing
