#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Component.h"
#include "Control.h"
#include "FormDescription.h"
#include "Handles.h"

namespace framework {

// A top-level window built from its form description. A derived form publishes its control fields
// and its event handlers by name; Create binds them to what the description names.
class TForm : public TComponent {
 public:
  explicit TForm(const TFormDescription& description);
  ~TForm() override;

  // Creates the window (hidden) and its controls, laid out for the screen's density, and binds
  // the published fields and handlers. A name the form does not publish is an error.
  void Create();

  // The first time: raises the show event, then, unless the form was closed meanwhile, centres
  // the window on the desktop. Then makes it visible.
  void Show();

  // Closes the window as the close box does; closing the main form ends the message loop.
  void Close();

  // Offered every key press meant for one of the form's controls before the control sees it:
  // true when the form has handled it as a shortcut, which then goes no further.
  virtual bool IsShortCut(const MSG& message);

  // Takes ownership of a component, released with the form.
  template <class Component>
  Component& Own(std::unique_ptr<Component> component) {
    Component& owned = *component;
    owned_.push_back(std::move(component));
    return owned;
  }

  HWND Handle() const { return handle_; }
  int PixelsPerInch() const { return pixelsPerInch_; }
  const TFormDescription& Description() const { return description_; }

 protected:
  // A field that the description's control of that name is bound to.
  template <class Control>
  void PublishField(const std::string& name, Control*& field) {
    fields_[name] = [&field, name](TControl& control) {
      field = dynamic_cast<Control*>(&control);
      if (field == nullptr) throw std::logic_error("The control " + name + " has the wrong kind");
    };
  }

  // A method that the description's events of that name are bound to.
  template <class Derived>
  void PublishMethod(const std::string& name, void (Derived::*method)(TComponent&)) {
    methods_[name] = [this, method](TComponent& sender) {
      (static_cast<Derived*>(this)->*method)(sender);
    };
  }

  virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

 private:
  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void RegisterWindowClass() const;
  void CreateControls();
  TNotifyEvent MethodNamed(const std::string& name) const;
  void RestoreFocus();
  // Lays the window out for a new density, as Create did for the first one, in the bounds the
  // system suggests.
  void Rescale(int pixelsPerInch, const RECT& suggested);

  TFormDescription description_;
  HWND handle_ = nullptr;
  int pixelsPerInch_ = 96;
  TFontHandle font_;
  TNotifyEvent onShow_;
  bool shownBefore_ = false;
  HWND lastFocus_ = nullptr;
  std::vector<std::unique_ptr<TControl>> controls_;
  std::vector<std::unique_ptr<TComponent>> owned_;
  std::map<std::string, std::function<void(TControl&)>> fields_;
  std::map<std::string, TNotifyEvent> methods_;
};

}  // namespace framework
