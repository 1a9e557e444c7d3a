// Tidy-up that runs when a scope ends, however it ends: a return, a failure raised, or a failed
// assertion going through. The action must not raise.
#pragma once

#include <utility>

namespace vlx::rtl {

template <class F>
class [[nodiscard]] TScopeExit {
 public:
  explicit TScopeExit(F aAction) : FAction(std::move(aAction)) {}
  ~TScopeExit() { FAction(); }
  TScopeExit(const TScopeExit&) = delete;
  TScopeExit& operator=(const TScopeExit&) = delete;

 private:
  F FAction;
};

}  // namespace vlx::rtl
