#pragma once

#include <any>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"
#include "platform/engine/reactive/reactive.h"
#include "shell/core/event_id.h"

namespace shell {

// What a poster hands to the listeners: empty, or one value (an int amount, a
// std::string pack name, a pointer or handle to an object). Listeners read it
// with std::any_cast and ignore a payload of another type.
using EventPayload = std::any;

// One listener of the bus. A member function of a component is called only
// while that component is alive (not yet removed), whoever still holds the
// subscription; any other callable is called as it is:
//
//   coinChanged_ = bus.RegisterListener(EventID::CHANGE_COIN, {this, &CoinLabel::OnCoinChanged});
class EventCallback {
 public:
  using Function = std::function<void(const EventPayload&)>;

  // A member function taking the payload, or one that ignores it.
  template <typename T>
  EventCallback(T* target, void (T::*method)(const EventPayload&))
      : function_(Bound(target, [method](T& live, const EventPayload& payload) { (live.*method)(payload); })) {}
  template <typename T>
  EventCallback(T* target, void (T::*method)())
      : function_(Bound(target, [method](T& live, const EventPayload&) { (live.*method)(); })) {}

  // Any callable taking the payload (a lambda, a free function).
  template <typename F>
    requires(std::is_invocable_v<F&, const EventPayload&> &&
             !std::is_same_v<std::remove_cvref_t<F>, EventCallback>)
  EventCallback(F&& function) : function_(std::forward<F>(function)) {}

  void operator()(const EventPayload& payload) const { function_(payload); }

 private:
  template <typename T, typename Call>
  static Function Bound(T* target, Call call) {
    if constexpr (std::is_base_of_v<engine::Component, T>) {
      // Its subscription may sit in a member that lives until the end of the
      // frame; the component itself stops hearing the bus when it is removed.
      return [ref = target->template RefAs<T>(), call](const EventPayload& payload) {
        if (T* live = ref.get()) call(*live, payload);
      };
    } else {
      return [target, call](const EventPayload& payload) { call(*target, payload); };
    }
  }

  Function function_;
};

// The game's one signal bus: a poster names an EventID with an optional
// payload, and every callback registered for that id runs at once, on the
// poster's thread (the main thread), in registration order.
//
// Registering returns the listener's subscription: the listener holds it (a
// member, or Component::Keep) and is heard until it is disposed of or
// dropped, so a listener that is gone is never called and nobody removes one
// by hand. The same callback registered twice is called twice.
//
// The bus lives on an object of the active scene, made on first use and
// removed with that scene, so every listener is dropped at a scene change;
// components that outlive a scene register again after each load.
//
// A post works on the chain as it stood when the post began: a callback
// registered during a post is first called by the next post of that id. A
// listener disposed of during a post (or whose component is removed) is not
// called from then on, by that post either. A post from inside a callback
// runs completely before the outer one goes on. A callback that throws stops
// the post and the exception reaches the poster.
class EventDispatcher : public engine::Component {
 public:
  static constexpr const char* kObjectName = "Singleton - EventDispatcher";

  // The live bus; makes one in the active scene when there is none.
  static EventDispatcher& Instance();
  // The live bus, or nullptr: for callers that must not make one.
  static EventDispatcher* Live();

  // Appends to the id's chain until the subscription ends. A bus already
  // removed with its scene takes nothing: the subscription is empty.
  [[nodiscard]] engine::Subscription RegisterListener(EventID id, EventCallback callback);
  void PostEvent(EventID id, const EventPayload& payload = {});

  // Whether the id has an entry (possibly an empty chain: it is dropped by
  // the next post of the id), and its number of listeners.
  bool HasEntry(EventID id) const;
  size_t ListenerCount(EventID id) const;

 protected:
  void OnCreated() override;
  void OnRemoved() override;

 private:
  struct Entry {
    EventCallback callback;
    bool alive = true;
  };
  // The listeners of one id in order. One that leaves is flagged at once and
  // leaves a hole until holes outnumber the live entries, so that a board's
  // thousand birds leaving one by one do not shift the rest each time.
  struct Chain {
    std::vector<std::shared_ptr<Entry>> entries;
    size_t live = 0;
  };
  // The chains by id; subscriptions reach them through a weak reference, so
  // one that outlives the bus ends quietly.
  struct Book {
    std::map<EventID, std::shared_ptr<Chain>> chains;
  };

  // The chain to change: itself, or a copy while a post walks it, so that the
  // post goes on over the chain as it stood. A board's thousand birds each
  // register, so copying on every change would cost the square of them.
  static Chain& Writable(std::shared_ptr<Chain>& chain);
  static void Leave(Book& book, EventID id);

  // A post holds a second reference to the chain it walks.
  std::shared_ptr<Book> book_ = std::make_shared<Book>();
};

// The bus's operations reachable from any component. The component is only
// the receiver; the live bus does the work.
namespace EventDispatcherExtension {
[[nodiscard]] engine::Subscription RegisterListener(const engine::Component& receiver, EventID id,
                                                    EventCallback callback);
void PostEvent(const engine::Component& receiver, EventID id, const EventPayload& payload);
void PostEvent(const engine::Component& receiver, EventID id);
}  // namespace EventDispatcherExtension

}  // namespace shell
