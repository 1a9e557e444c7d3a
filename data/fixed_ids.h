// The fixed ids of the root topic, the root keyword, the default ("Complete") status and the parent
// of the project's root rows.
#pragma once

namespace vlx::data {

inline constexpr const char16_t* RootTopicId = u"923BBCA384CB4BD1B935C8C7AA8AB7CC";
inline constexpr const char16_t* RootKeywordId = u"C674637898DE49E3BB4167F6BFCE2FEB";
inline constexpr const char16_t* DefaultStatusId = u"921423C5A2124942A3A5AD9457115AB4";
inline constexpr const char16_t* VlxIdRootParent = u"B83B441ACA1447F09375D76FE462A435";

}  // namespace vlx::data
