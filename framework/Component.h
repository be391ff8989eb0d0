#pragma once

#include <functional>
#include <string>

namespace framework {

// Anything a form description names: the form itself, its controls and the dialogs it owns.
class TComponent {
 public:
  explicit TComponent(std::string name) : name_(std::move(name)) {}
  virtual ~TComponent() = default;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  const std::string& Name() const { return name_; }

 private:
  std::string name_;
};

// An event handler; its one argument is the component that raised the event.
using TNotifyEvent = std::function<void(TComponent& sender)>;

// Runs an event handler so that whatever it throws goes to the application's error report
// instead of climbing into the Win32 callback that raised the event.
void RaiseEvent(const TNotifyEvent& handler, TComponent& sender) noexcept;

}  // namespace framework
