/*
 * Shows the delivery's sending state on a toggle at each enable and passes toggle changes back;
 * without a toggle, both steps are skipped.
 */
#include "game/services/analytics_switch.h"

#include "engine/analytics/analytics_delivery.h"
#include "engine/ui/toggle.h"

namespace tombeck {

using engine::analytics::AnalyticsDelivery;

void AnalyticsSwitch::OnEnable() {
  if (toggle) toggle->SetIsOn(AnalyticsDelivery::IsSendingOn());
}

void AnalyticsSwitch::Start() {
  if (toggle) toggle->onValueChanged.Add([](bool on) { AnalyticsDelivery::SetSendingOn(on); });
}

}  // namespace tombeck
