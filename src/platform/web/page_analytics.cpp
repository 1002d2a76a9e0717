/*
 * Sends the engine's analytics lines to a JavaScript function of the page while a PageAnalytics
 * object lives; its destructor puts an empty sink in place.
 */
#include "platform/web/page_analytics.h"

#include <emscripten/emscripten.h>

#include <string>

#include "engine/analytics/analytics.h"

// clang-format off
EM_JS(void, tombeck_analytics_line, (const char* line), { Module.tombeckAnalytics(UTF8ToString(line)); });
// clang-format on

namespace platform {

PageAnalytics::PageAnalytics() {
  engine::analytics::Analytics::SetLineSink([](const std::string& line) { tombeck_analytics_line(line.c_str()); });
}

PageAnalytics::~PageAnalytics() { engine::analytics::Analytics::SetLineSink({}); }

}  // namespace platform
