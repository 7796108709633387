/*
 * Handles switching a component on and off, and forwards its routines and delayed calls to the
 * runtime's scheduler. The component passes itself along as owner, which lets StopAllRoutines and
 * the CancelInvoke without a handle act on its own entries alone.
 */
#include "engine/scene/Component.h"

#include "engine/loop/Runtime.h"

namespace engine {

Component::~Component() = default;

Transform& Component::GetTransform() const {
    return _owner.GetTransform();
}
Runtime& Component::GetRuntime() const {
    return _owner.GetRuntime();
}

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) {
        return;
    }
    _enabled = enabled;
    // The new flag is already stored, so Activate can act on it once the object is active or
    // construction ends.
    if (!_owner.ActiveInHierarchy() || _awaitingConstruction || _destroyed) {
        return;
    }
    if (enabled) {
        GetRuntime().Activate(*this);
    } else if (_running) {
        // Cleared first, so IsActiveAndEnabled already answers false inside OnDisable.
        _running = false;
        OnDisable();
    }
}

RoutineHandle Component::StartRoutine(Routine routine) {
    // The enabled flag is not checked: a disabled component on an active object can still start a
    // routine.
    if (!_owner.ActiveInHierarchy() || _destroyed) {
        return {};
    }
    return GetRuntime().Routines().Start(*this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
    GetRuntime().Routines().Stop(handle);
}
void Component::StopAllRoutines() {
    GetRuntime().Routines().StopAll(*this);
}

InvokeHandle Component::Invoke(InlineFunction<void()> fn, float delaySeconds) {
    return GetRuntime().Routines().Invoke(*this, std::move(fn), delaySeconds, 0.0f);
}

InvokeHandle Component::InvokeRepeating(InlineFunction<void()> fn, float delaySeconds,
                                        float repeatSeconds) {
    return GetRuntime().Routines().Invoke(*this, std::move(fn), delaySeconds, repeatSeconds);
}

void Component::CancelInvoke(InvokeHandle handle) {
    GetRuntime().Routines().CancelInvoke(handle);
}
void Component::CancelInvoke() {
    GetRuntime().Routines().CancelInvokes(*this);
}
bool Component::IsInvoking() const {
    return GetRuntime().Routines().IsInvoking(*this);
}

}  // namespace engine
