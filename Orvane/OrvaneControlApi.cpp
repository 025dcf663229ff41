// The control's C interface, exported from liborvane.so.  No exception
// crosses it: a failure inside answers what a missing control would.
#include "Orvane/OrvaneControl.h"

#include "Orvane/COrvaneCtrl.h"
#include "Orvane/OrvaneRegistration.h"

#include <strings.h>

// The opaque C type is completed here, so new and delete construct and destroy the C++ control
// together with it.
struct OrvaneCtrl {
    quibo::orvane::COrvaneCtrl control;
};

namespace {

using quibo::orvane::COrvaneCtrl;

// Runs `body` on the control: `failed` for a null control or when anything
// is thrown.
template <typename Result, typename Body>
Result guarded(Result failed, Body body) noexcept
{
    // noexcept together with catch-all means no exception, bad_alloc included, ever unwinds into
    // the C caller.
    try {
        return body();
    } catch (...) {
        return failed;
    }
}

template <typename Result, typename Body>
Result onControl(OrvaneCtrl* control, Result failed, Body body) noexcept
{
    // A null control answers `failed` without calling `body`, so every exported method accepts
    // null.
    return control ? guarded(failed, [&] { return body(control->control); }) : failed;
}

template <typename Body>
void onControl(OrvaneCtrl* control, Body body) noexcept
{
    // The void overload uses 0 as a throwaway result, so void methods share the same null and
    // exception handling.
    onControl(control, 0, [&](COrvaneCtrl& c) {
        body(c);
        return 0;
    });
}

}  // namespace

extern "C" {

OrvaneCtrl* OrvaneCreateControl(void)
{
    // An allocation failure or a throwing constructor comes back as nullptr rather than an
    // exception.
    return guarded<OrvaneCtrl*>(nullptr, [] { return new OrvaneCtrl; });
}

void OrvaneDestroyWindow(OrvaneCtrl* control)
{
    onControl(control, [](COrvaneCtrl& c) { c.destroyWindow(); });
}

void OrvaneDestroyControl(OrvaneCtrl* control)
{
    // Deleting a null pointer does nothing, so destroying a null control is accepted.
    guarded(0, [&] {
        delete control;
        return 0;
    });
}

BOOL Iinitialize(OrvaneCtrl* control, const char* strDataFullPath)
{
    // A null control or a thrown exception answers 0, the same as a failed initialisation.
    return onControl(control, 0, [&](COrvaneCtrl& c) { return c.Iinitialize(strDataFullPath); });
}

void IsetUserQuestion(OrvaneCtrl* control, const char* strQuestion)
{
    onControl(control, [&](COrvaneCtrl& c) { c.IsetUserQuestion(strQuestion); });
}

BSTR IgetReplyInfo(OrvaneCtrl* control)
{
    // Failure answers a null BSTR, for which OrvaneBstrLength gives 0.
    return onControl<BSTR>(control, nullptr, [](COrvaneCtrl& c) { return c.IgetReplyInfo(); });
}

void IfreeReplyBstr(OrvaneCtrl* control)
{
    onControl(control, [](COrvaneCtrl& c) { c.IfreeReplyBstr(); });
}

BSTR IgetErrorMessage(OrvaneCtrl* control)
{
    return onControl<BSTR>(control, nullptr, [](COrvaneCtrl& c) { return c.IgetErrorMessage(); });
}

void IfreeErrorBstr(OrvaneCtrl* control)
{
    onControl(control, [](COrvaneCtrl& c) { c.IfreeErrorBstr(); });
}

BSTR IgetExtensionInfo(OrvaneCtrl* control, const char* lpszKey)
{
    return onControl<BSTR>(control, nullptr, [&](COrvaneCtrl& c) { return c.IgetExtensionInfo(lpszKey); });
}

void IfreeExtensionInfo(OrvaneCtrl* control)
{
    onControl(control, [](COrvaneCtrl& c) { c.IfreeExtensionInfo(); });
}

void AboutBox(OrvaneCtrl* control)
{
    onControl(control, [](COrvaneCtrl& c) { c.AboutBox(); });
}

void IexplainTurns(OrvaneCtrl* control, BOOL on)
{
    onControl(control, [&](COrvaneCtrl& c) { c.IexplainTurns(on); });
}

BSTR IgetExplanation(OrvaneCtrl* control)
{
    return onControl<BSTR>(control, nullptr, [](COrvaneCtrl& c) { return c.IgetExplanation(); });
}

void IfreeExplanation(OrvaneCtrl* control)
{
    onControl(control, [](COrvaneCtrl& c) { c.IfreeExplanation(); });
}

HRESULT DllRegisterServer(void)
{
    // Any exception during registration is reported as ORVANE_SELFREG_E_TYPELIB.
    return guarded<HRESULT>(ORVANE_SELFREG_E_TYPELIB,
                            [] { return quibo::orvane::registerServer(quibo::orvane::thisModulePath()); });
}

HRESULT DllUnregisterServer(void)
{
    return guarded<HRESULT>(ORVANE_SELFREG_E_TYPELIB, [] { return quibo::orvane::unregisterServer(); });
}

HRESULT DllGetClassObject(const char* classId, const OrvaneClassObject** classObject)
{
    // The table is filled by position, so its order must match the fields of OrvaneClassObject. It
    // is static, so the pointer handed out stays valid after the call returns.
    static const OrvaneClassObject table = {
        OrvaneCreateControl, OrvaneDestroyWindow, OrvaneDestroyControl, Iinitialize,
        IsetUserQuestion,    IgetReplyInfo,       IfreeReplyBstr,       IgetErrorMessage,
        IfreeErrorBstr,      IgetExtensionInfo,   IfreeExtensionInfo,   AboutBox,
        IexplainTurns,       IgetExplanation,     IfreeExplanation,
    };
    // A null out-pointer is refused before anything is written through it.
    if (!classObject) {
        return ORVANE_E_FAIL;
    }
    *classObject = nullptr;
    // strcasecmp matches the class id with the braces included and letters compared in either
    // case. A null id, or any other id, leaves *classObject null.
    if (!classId || strcasecmp(classId, ORVANE_CLSID) != 0) {
        return ORVANE_CLASS_E_CLASSNOTAVAILABLE;
    }
    *classObject = &table;
    return ORVANE_S_OK;
}

}  // extern "C"
