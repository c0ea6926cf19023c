/*
 * Holds the process-wide set of openers, created on the first call and shared by reference.
 */
#include "AppCore/Openers.hpp"

#include "Platform/base/ResetRegistry.hpp"

Openers& openers() {
  static Openers* set = [] {
    // Assigns into the same object, so references already held stay valid.
    base::registerResetForTesting("openers", [] { openers() = Openers(); });
    return new Openers();  // never destroyed: no exit-time order
  }();
  return *set;
}
