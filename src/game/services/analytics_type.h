#pragma once
// Which providers AnalyticsMgr::Initilize registers.
namespace tombeck {

enum class AnalyticsType { Firebase = 0, Builtin = 1, All = 2 };

}  // namespace tombeck
