/*
 * Runs an event handler under Guarded; an empty handler is skipped.
 */
#include "Component.h"

#include "Application.h"

namespace framework {

void RaiseEvent(const TNotifyEvent& handler, TComponent& sender) noexcept {
  if (handler) Guarded([&] { handler(sender); });
}

}  // namespace framework
