#pragma once
// The process's one device component, shared by the control instances that
// live in the process at the same time.
//
// The first instance makes the component (the display is claimed, started
// and cleared); a second instance made while the first lives joins the same
// component instead of making its own: the display module can be claimed
// only once, and two components would each believe they own its stored
// frame. Every instance then sends its pictures and switch-offs to that one
// component, so the display shows whichever picture came last, and every
// instance receives every remote-control code (each raises OnKeyPress to
// its own client). The component, with the display's clearing and release,
// goes when the last instance leaves; the instances that remain keep the
// display as it is.
//
// Joining and leaving happen on the thread that creates the controls (they
// are apartment-threaded): that thread also receives the component's device
// changes, so the last instance must be released on it.

#include <functional>
#include <memory>

#include "platform/hid/Controller.h"
#include "server/TPixtor.h"

namespace orvane {

using ControllerConfigSource = std::function<hid::ControllerConfig()>;

class PixtorShare {
 public:
  // Joins the process's component, making it from `config` when there is
  // none yet (which fails when the component cannot be made).
  // `onIrCommand` receives every remote-control code on the reading thread
  // until this share is destroyed.
  static Expected<std::unique_ptr<PixtorShare>> Create(
      TIREvent onIrCommand, const ControllerConfigSource& config = hid::DefaultControllerConfig);
  // After it returns, `onIrCommand` runs no more and will not be called
  // again. The last share destroys the component.
  ~PixtorShare();
  PixtorShare(const PixtorShare&) = delete;
  PixtorShare& operator=(const PixtorShare&) = delete;

  TPixtor& Pixtor() const { return *m_pixtor; }

  // How many shares of the component live in this process.
  static int Users();

  // One share's key handler (the .cpp keeps the list of them).
  struct Listener;

 private:
  PixtorShare(TPixtor& pixtor, std::shared_ptr<Listener> listener);

  TPixtor* m_pixtor;
  std::shared_ptr<Listener> m_listener;
};

}  // namespace orvane
