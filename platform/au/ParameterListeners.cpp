/*
 * Carries parameter changes from whichever thread makes them to callbacks on the dispatching
 * thread. Notify only pushes onto the queue; AUListenerDispatch drains it, matches the changes
 * against the registrations under one mutex, and runs the callbacks after letting that mutex go.
 * Registrations point at listeners, so both lists change under the same mutex. Where both locks
 * are held, dispatching is taken before mutex.
 */
#include "ParameterListeners.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "Components.h"
#include "EventQueue.h"

struct QnlAUListener {
  AUParameterListenerProc proc;
  void* refCon;
};

namespace {

struct Change {
  AudioUnitParameter parameter;
  AUParameterListenerRef sender;
  void* senderObject;
};

struct Registration {
  AUParameterListenerRef listener;
  void* object;
  AudioUnitParameter parameter;
};

struct Service {
  static constexpr std::size_t kQueueSize = 8192;
  rt::EventQueue<Change> queue{kQueueSize};
  std::mutex mutex;  // registrations and listeners (never taken by notify)
  std::vector<Registration> registrations;
  std::vector<AUParameterListenerRef> listeners;
  std::mutex dispatching;  // one consumer of the queue at a time
};

// Made when the library loads, so the first notification (perhaps on an
// audio thread) finds it ready.
Service* const gService = new Service();

Service& service() {
  return *gService;
}

bool same(const AudioUnitParameter& a, const AudioUnitParameter& b) {
  return a.mAudioUnit == b.mAudioUnit && a.mParameterID == b.mParameterID && a.mScope == b.mScope &&
         a.mElement == b.mElement;
}

thread_local bool insideDispatch = false;

}  // namespace

OSStatus AUListenerCreate(AUParameterListenerProc proc, void* refCon, AUParameterListenerRef* out) {
  if (proc == nullptr || out == nullptr) return paramErr;
  Service& s = service();
  auto* l = new QnlAUListener{proc, refCon};
  std::lock_guard<std::mutex> lock(s.mutex);
  s.listeners.push_back(l);
  *out = l;
  return noErr;
}

OSStatus AUListenerDispose(AUParameterListenerRef listener) {
  Service& s = service();
  std::lock_guard<std::mutex> lock(s.mutex);
  // The handle is only compared, not followed, so null or an unknown pointer ends in paramErr.
  const auto it = std::find(s.listeners.begin(), s.listeners.end(), listener);
  if (it == s.listeners.end()) return paramErr;
  s.listeners.erase(it);
  // Must happen before the delete and under the same lock, because dispatch reads proc and refCon
  // through r.listener.
  std::erase_if(s.registrations,
                [listener](const Registration& r) { return r.listener == listener; });
  delete listener;
  return noErr;
}

OSStatus AUListenerAddParameter(AUParameterListenerRef listener, void* object,
                                const AudioUnitParameter* p) {
  if (listener == nullptr || p == nullptr) return paramErr;
  Service& s = service();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (std::find(s.listeners.begin(), s.listeners.end(), listener) == s.listeners.end())
    return paramErr;
  // Adding the same listener, object and parameter twice succeeds but keeps one entry, so a change
  // still gives one call. The same parameter with another object is a separate entry with its own
  // call.
  for (const auto& r : s.registrations)
    if (r.listener == listener && r.object == object && same(r.parameter, *p)) return noErr;
  s.registrations.push_back({listener, object, *p});
  return noErr;
}

OSStatus AUListenerRemoveParameter(AUParameterListenerRef listener, void* object,
                                   const AudioUnitParameter* p) {
  if (listener == nullptr || p == nullptr) return paramErr;
  Service& s = service();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Finding nothing to remove counts as success too.
  std::erase_if(s.registrations, [&](const Registration& r) {
    return r.listener == listener && r.object == object && same(r.parameter, *p);
  });
  return noErr;
}

OSStatus AUParameterListenerNotify(AUParameterListenerRef sender, void* senderObject,
                                   const AudioUnitParameter* p) {
  if (p == nullptr) return paramErr;
  // Lock-free: a full queue is answered at dispatch by a full refresh.
  service().queue.push(Change{*p, sender, senderObject});
  return noErr;
}

OSStatus AUParameterSet(AUParameterListenerRef sender, void* senderObject,
                        const AudioUnitParameter* p, AudioUnitParameterValue value, UInt32 offset) {
  if (p == nullptr) return paramErr;
  // Set first, notify second: dispatch reads the value from the unit, so it must already be there.
  const OSStatus r =
      AudioUnitSetParameter(p->mAudioUnit, p->mParameterID, p->mScope, p->mElement, value, offset);
  if (r != noErr) return r;
  return AUParameterListenerNotify(sender, senderObject, p);
}

int AUListenerDispatch() {
  // Tested before locking, since the dispatching mutex is not recursive and this thread would wait
  // for itself.
  if (insideDispatch) return 0;  // a callback dispatching again
  Service& s = service();
  std::lock_guard<std::mutex> consumer(s.dispatching);
  insideDispatch = true;
  struct Call {
    AUParameterListenerProc proc;
    void* refCon;
    void* object;
    AudioUnitParameter parameter;
  };
  // Copies of what the calls need, so that callbacks run without the registration mutex and may
  // themselves add or remove parameters.
  std::vector<Call> calls;
  const auto collect = [&](const Change& c, bool all) {
    std::lock_guard<std::mutex> lock(s.mutex);
    for (const auto& r : s.registrations) {
      if (!all && !same(r.parameter, c.parameter)) continue;
      // Leaves out only the registration the change came from; the same listener with another
      // object is still told. A null sender matches no registration, so nobody is left out.
      if (!all && r.listener == c.sender && r.object == c.senderObject) continue;
      calls.push_back({r.listener->proc, r.listener->refCon, r.object, r.parameter});
    }
  };
  s.queue.drain([&](const Change& c) { collect(c, false); });
  // The empty Change is a placeholder: with all set, neither parameter nor sender is compared, so
  // the sender hears this round too.
  if (s.queue.takeOverflow()) collect(Change{}, true);

  int count = 0;
  for (const Call& c : calls) {
    // Checked right before the call, because an earlier callback may have closed the unit.
    if (!QnlComponentInstanceIsOpen(c.parameter.mAudioUnit)) continue;
    // Queued changes are not merged: a parameter set to 0.2 and then 0.7 before dispatch is
    // reported twice, both times as 0.7.
    AudioUnitParameterValue value = 0.0f;
    AudioUnitGetParameter(c.parameter.mAudioUnit, c.parameter.mParameterID, c.parameter.mScope,
                          c.parameter.mElement, &value);
    c.proc(c.refCon, c.object, &c.parameter, value);
    ++count;
  }
  insideDispatch = false;
  return count;
}
