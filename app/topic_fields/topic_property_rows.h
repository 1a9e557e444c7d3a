// The names of the topic properties grid's categories and system rows, shared by the properties
// model, the panel and the tree edits that write back to a row.
#pragma once

namespace vlx::app {

inline constexpr const char* TopicGroupSystemRow = "vlx_grp_5y5t3m_vlx";
inline constexpr const char* TopicGroupCustomRow = "vlx_grp_cu5t0m_vlx";
inline constexpr const char* TopicAliasesRow = "vlx_sys_h3lpaliases_vlx";
inline constexpr const char* TopicDescriptionRow = "vlx_sys_d35cr1pt10n_vlx";
inline constexpr const char* TopicHelpIdRow = "vlx_sys_h31p1d_vlx";
inline constexpr const char* TopicHelpContextRow = "vlx_sys_h31pctx_vlx";

}  // namespace vlx::app
