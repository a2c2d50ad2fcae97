#pragma once
// What the container writer asks of the creation progress window: it starts
// the display, moves it one page on, shows the result, and tells whether
// the user asked to cancel. The window implements it; tests record it.
#include <string>
#include <vector>

namespace folivant {

class CreateProgressWindow {
 public:
  virtual ~CreateProgressWindow() = default;

  // Starts the display for the container `archive` (the path the user
  // chose) of `count` pages (at least 1), the first being `first_name`.
  virtual void IniciarProgreso(const std::string& archive, const std::string& first_name, int count) = 0;
  // One page further; `name` is the page's entry name. The window yields
  // to the event loop here, so its Cancel button can be pressed.
  virtual void AumentarProgreso(const std::string& name) = 0;
  // Shows the result: an error, a cancel (the window knows its own cancel
  // request), or the container created. Called once at the end of every
  // run that was not ended by UnloadForFailure; after a successful run
  // only once the container is in place. A job without pages calls it
  // with true without IniciarProgreso.
  virtual void FinalizarProgreso(bool error) = 0;
  // m_bCreacionCancelada: the user pressed Cancel.
  virtual bool CreacionCancelada() const = 0;
  // A failure that is shown in a message box of its own (the archive could
  // not be made at all, the rar program could not be started): the window
  // closes before the box, and FinalizarProgreso is not called.
  virtual void UnloadForFailure() = 0;
};

}  // namespace folivant
