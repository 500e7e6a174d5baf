/*
 * Makes objects through the stored function: CreateInstance builds one, asks it for the wanted
 * interface and passes that on, while LockServer only moves the module's lock count.
 */
#include "platform/com/ClassFactory.h"

namespace platform::com {

HRESULT ClassFactory::QueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
        *object = static_cast<IClassFactory*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

HRESULT ClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    IUnknown* created = _create();
    if (!created) return E_OUTOFMEMORY;
    HRESULT hr = created->QueryInterface(iid, object);
    // Gives up the creation reference, so a successful query leaves the caller's pointer as the
    // owner and a failed one leaves none.
    created->Release();
    return hr;
}

HRESULT ClassFactory::LockServer(int lock) {
    if (lock) {
        _module.lock();
    } else {
        _module.unlock();
    }
    return S_OK;
}

} // namespace platform::com
