#pragma once

#include <any>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "shell/core/event_id.h"

namespace shell {

// What a poster hands to the listeners: empty, or one value (an int amount, a
// std::string pack name, a pointer or handle to an object). Listeners read it
// with std::any_cast and ignore a payload of another type.
using EventPayload = std::any;

// One listener of the bus, with an identity so that it can be removed again.
// Two callbacks made from the same object and the same member function are
// equal, whichever copy is passed, so a component can register in OnShown and
// remove in OnHidden without keeping the callback around:
//
//   bus.RegisterListener(EventID::CHANGE_COIN, {this, &CoinLabel::OnCoinChanged});
//   bus.RemoveListener(EventID::CHANGE_COIN, {this, &CoinLabel::OnCoinChanged});
//
// A lambda either gets a name of the caller's choosing (target, operation), or
// none, in which case only copies of that very callback are equal to it.
class EventCallback {
 public:
  using Function = std::function<void(const EventPayload&)>;

  // A member function taking the payload, or one that ignores it.
  template <typename T>
  EventCallback(T* target, void (T::*method)(const EventPayload&))
      : target_(target), key_(MethodKey<T>(method)),
        function_([target, method](const EventPayload& payload) { (target->*method)(payload); }) {}
  template <typename T>
  EventCallback(T* target, void (T::*method)())
      : target_(target), key_(MethodKey<T>(method)),
        function_([target, method](const EventPayload&) { (target->*method)(); }) {}

  // A free function: equal to every callback made from the same function.
  EventCallback(void (*function)(const EventPayload&));

  // Any callable under a name the caller chooses: equal for the same target
  // and operation text.
  EventCallback(const void* target, std::string_view operation, Function function);

  // Any callable with an identity of its own: equal only to its copies.
  template <typename F>
    requires(std::is_invocable_v<F&, const EventPayload&> &&
             !std::is_same_v<std::remove_cvref_t<F>, EventCallback> &&
             !std::is_function_v<std::remove_pointer_t<std::decay_t<F>>>)
  EventCallback(F&& function) : key_(AnonymousKey()), function_(std::forward<F>(function)) {}

  void operator()(const EventPayload& payload) const { function_(payload); }

  bool operator==(const EventCallback& other) const {
    return target_ == other.target_ && key_ == other.key_;
  }

 private:
  template <typename T, typename M>
  static std::string MethodKey(M method) {
    // The bytes of a member-function pointer are the same for the same method
    // of the same class, so they name the operation; the class name keeps two
    // classes' methods apart.
    std::string key = "m:";
    key += typeid(T).name();
    key += ':';
    key.append(reinterpret_cast<const char*>(&method), sizeof(method));
    return key;
  }
  static std::string AnonymousKey();

  const void* target_ = nullptr;
  std::string key_;
  Function function_;
};

// The game's one signal bus: a poster names an EventID with an optional
// payload, and every callback registered for that id runs at once, on the
// poster's thread (the main thread), in registration order.
//
// The bus lives on an object of the active scene, made on first use and
// removed with that scene, so every listener is dropped at a scene change;
// components that outlive a scene register again after each load.
//
// A post works on the chain as it stood when the post began: a callback
// registered during a post is first called by the next post of that id, and a
// callback removed during a post is still called by the post under way if it
// comes later in the chain. A post from inside a callback runs completely
// before the outer one goes on. A callback that throws stops the post and the
// exception reaches the poster.
class EventDispatcher : public engine::Component {
 public:
  static constexpr const char* kObjectName = "Singleton - EventDispatcher";

  // The live bus; makes one in the active scene when there is none.
  static EventDispatcher& Instance();
  // The live bus, or nullptr: for callers that must not make one (removing a
  // listener while a scene is torn down).
  static EventDispatcher* Live();

  // Appends to the id's chain. No duplicate check: registered twice, called twice.
  void RegisterListener(EventID id, EventCallback callback);
  // Removes the last callback equal to this one from the id's chain. An
  // emptied chain keeps its entry until the next post of the id.
  void RemoveListener(EventID id, const EventCallback& callback);
  void PostEvent(EventID id, const EventPayload& payload = {});

  // Whether the id has an entry (possibly an empty chain), and its length.
  bool HasEntry(EventID id) const;
  size_t ListenerCount(EventID id) const;

 protected:
  void OnCreated() override;
  void OnRemoved() override;

 private:
  // The callbacks of one id in order. A removed one leaves a hole until holes
  // outnumber the live entries, so that a board's thousand birds leaving one
  // by one do not shift the rest each time.
  struct Chain {
    std::vector<std::optional<EventCallback>> entries;
    size_t live = 0;
  };

  // The chain to change: itself, or a copy while a post walks it, so that the
  // post goes on over the chain as it stood. A board's thousand birds each
  // register, so copying on every change would cost the square of them.
  static Chain& Writable(std::shared_ptr<Chain>& chain);

  // A post holds a second reference to the chain it walks.
  std::map<EventID, std::shared_ptr<Chain>> listeners_;
};

// The bus's operations reachable from any component. The component is only
// the receiver; the live bus does the work.
namespace EventDispatcherExtension {
void RegisterListener(const engine::Component& receiver, EventID id, EventCallback callback);
void PostEvent(const engine::Component& receiver, EventID id, const EventPayload& payload);
void PostEvent(const engine::Component& receiver, EventID id);
// Without a live bus there is nothing to remove, so none is made.
void RemoveListener(const engine::Component& receiver, EventID id, const EventCallback& callback);
}  // namespace EventDispatcherExtension

}  // namespace shell
