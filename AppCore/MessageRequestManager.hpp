#pragma once

#include "Platform/base/Object.hpp"
#include "Platform/base/ObserverList.hpp"
#include "Platform/base/Value.hpp"

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

/// Lets a screen reach screens it holds no reference to: listeners register, and a
/// message name ("selectTypeCallback:", the colon included) is performed with an object on
/// every registered listener that answers exactly that name. Main thread only.
///
/// Listeners follow the observer rule of base/ObserverList.hpp: held weakly (a screen that
/// goes away without unregistering is skipped and dropped, never kept alive to answer
/// later broadcasts), each at most once.
class MessageRequestManager {
 public:
  static MessageRequestManager& shareManager();

  // Holds the listener once, however often it registers; a repeated registration keeps
  // its place in the delivery order.
  void registerNotification(const std::shared_ptr<base::Object>& listener);
  // Unregistering what is not registered does nothing. Takes a plain pointer so a
  // listener may unregister from its destructor.
  void unregisterNotification(const base::Object* listener);
  // Performs `name` with `userInfo` on each live listener that answers it, in
  // registration order. Listeners registered during the delivery hear the next one;
  // listeners unregistered during it are not called afterwards.
  void executeMessage(std::string_view name, const base::Value& userInfo);

  // Empties the set of listeners.
  void initData();

  size_t listenerCountForTesting() const;

 private:
  MessageRequestManager() = default;

  base::ObserverList<base::Object> delegateSet_;
};
