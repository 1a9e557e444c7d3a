// Options of the model's text dump ("model", written only) in the format registry.
#pragma once

namespace vlx::formats {

struct TZVModelWriteOptions {
  static constexpr const char* Format = "model";
};

}  // namespace vlx::formats
