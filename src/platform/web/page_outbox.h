#pragma once
// The browser's analytics outbox (engine/analytics/outbox.h): the page's
// "analytics" store, rows {uuid, event} under "outbox:<uuid>" and the cap's
// count under "outbox-dropped".
#include <memory>

#include "engine/analytics/outbox.h"

namespace engine::analytics {

std::unique_ptr<Outbox> OpenPageOutbox();

}  // namespace engine::analytics
