#pragma once

// Parameter-change notifications: our stand-in for the system's parameter
// listener service.
//
// AUParameterListenerNotify may be called from any thread, the audio thread
// included: it never locks, waits or allocates; it puts the change on a
// bounded process-wide queue. Listeners receive the changes on the thread
// that calls AUListenerDispatch (a host's or view's user-interface thread),
// in the order they were notified. When the queue overflows, the changes that
// did not fit are replaced by one notice to every listener for each of its
// parameters, so a listener never misses the latest state.

#include "AudioUnitTypes.h"

struct QnlAUListener;
using AUParameterListenerRef = QnlAUListener*;

using AUParameterListenerProc = void (*)(void* refCon, void* object,
                                         const AudioUnitParameter* parameter,
                                         AudioUnitParameterValue value);

OSStatus AUListenerCreate(AUParameterListenerProc proc, void* refCon,
                          AUParameterListenerRef* outListener);
OSStatus AUListenerDispose(AUParameterListenerRef listener);
// `object` is handed back with each change of that parameter.
OSStatus AUListenerAddParameter(AUParameterListenerRef listener, void* object,
                                const AudioUnitParameter* parameter);
OSStatus AUListenerRemoveParameter(AUParameterListenerRef listener, void* object,
                                   const AudioUnitParameter* parameter);

// Tells every listener of the parameter (except `sendingListener` for
// `sendingObject`) that it changed. Any thread.
OSStatus AUParameterListenerNotify(AUParameterListenerRef sendingListener, void* sendingObject,
                                   const AudioUnitParameter* parameter);

// Sets the parameter on its unit and, when that succeeded, notifies the
// change as above (a view moving a control).
OSStatus AUParameterSet(AUParameterListenerRef sendingListener, void* sendingObject,
                        const AudioUnitParameter* parameter, AudioUnitParameterValue value,
                        UInt32 bufferOffset);

// Delivers the changes notified so far; returns how many callbacks ran. The
// value handed to a listener is read from the unit when delivered.
// Changes of units that have been closed meanwhile are dropped.
int AUListenerDispatch();
