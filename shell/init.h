// Fills the process-wide container with every option holder and service, in a fixed order.
#pragma once

namespace vlx::di {
class TContainer;
}

namespace vlx::shell {

class TVlxCliInit {
 public:
  TVlxCliInit() = delete;
  // Registers every option holder and service in aContainer, then builds it.
  static void BuildDiContainer(di::TContainer& aContainer);
  static void BuildDiContainer();  // the global container
};

}  // namespace vlx::shell
