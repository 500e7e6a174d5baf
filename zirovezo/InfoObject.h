#pragma once

#include <new>
#include <type_traits>
#include <vector>

#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "zirovezo/AutomationDescription.h"
#include "zirovezo/InfoObjectClasses.h"

// One property of a dual interface I: its declared type and its accessors reached by dispatch.
template <typename I> struct InfoProperty {
    const char* name;
    const char* type;
    HRESULT (*access)(I* object, bool put, const platform::com::DispatchArguments& args, platform::com::Variant& result);
};

// Writes or removes the class's registration in the user's class registry: served by library, and
// naming the control's AppID where the class asks for it.
bool registerInfoClass(const InfoClassIdentity& identity, bool install, const std::string& library, const GUID& appId);
// The interface description of a class from its properties, dispid 1 first.
platform::com::InterfaceDescription infoInterfaceDescription(
    const InfoClassIdentity& identity, const std::vector<std::pair<const char*, const char*>>& properties);

namespace info_detail {

template <typename M> struct Getter;
template <typename I, typename T> struct Getter<HRESULT (I::*)(T*)> {
    using Interface = I;
    using Type = T;
};

// The result slot is already typed as the member declares (and holds an empty text for BSTR).
template <typename T> void store(platform::com::Variant& result, T value) {
    if constexpr (std::is_same_v<T, BSTR>) {
        SysFreeString(result.bstrVal);
        result.bstrVal = value;
    } else if constexpr (std::is_same_v<T, int16_t>) {
        result.iVal = value;  // short and VARIANT_BOOL
    } else if constexpr (std::is_same_v<T, int32_t>) {
        result.lVal = value;
    } else if constexpr (std::is_same_v<T, uint32_t>) {
        result.ulVal = value;
    } else if constexpr (std::is_same_v<T, int64_t>) {
        result.llVal = value;
    } else {
        static_assert(std::is_same_v<T, DATE>);
        result.date = value;
    }
}

// The put's value, coerced to the member's type by the dispatch layer.
template <typename T> T argument(const platform::com::DispatchArguments& args) {
    if constexpr (std::is_same_v<T, BSTR>) {
        return args[0].bstrVal;
    } else if constexpr (std::is_same_v<T, int16_t>) {
        return args.i2(0);
    } else if constexpr (std::is_same_v<T, int32_t>) {
        return args.i4(0);
    } else {
        static_assert(std::is_same_v<T, uint32_t>);
        return args.ui4(0);
    }
}

} // namespace info_detail

// A property reached by dispatch through the interface's own accessors; a put of a read-only
// property is not a member.
template <auto GetterOf, auto SetterOf = nullptr>
HRESULT accessProperty(typename info_detail::Getter<decltype(GetterOf)>::Interface* object, bool put,
                       const platform::com::DispatchArguments& args, platform::com::Variant& result) {
    using T = typename info_detail::Getter<decltype(GetterOf)>::Type;
    if (put) {
        if constexpr (std::is_null_pointer_v<decltype(SetterOf)>) {
            return DISP_E_MEMBERNOTFOUND;
        } else {
            return (object->*SetterOf)(info_detail::argument<T>(args));
        }
    }
    T value{};
    HRESULT hr = (object->*GetterOf)(&value);
    if (SUCCEEDED(hr)) info_detail::store(result, value);
    return hr;
}

// An info object of class Derived with the dual interface I. Derived gives identity() and properties().
// Every object holds a unit of its module's count for its lifetime.
// The count is the first base, so that the last release deletes the object at its own address.
template <typename Derived, typename I>
class InfoObject : public platform::com::RefCounted, public platform::com::BasicDispatchObject<I> {
public:
    using Interface = I;

    explicit InfoObject(platform::com::ModuleCount& module)
        : RefCounted(&module), platform::com::BasicDispatchObject<I>(description(), typeLibraryEnumerations()) {}

    // The class id answers too, with the object itself: how the control knows its own objects.
    HRESULT QueryInterface(REFIID iid, void** object) override {
        const InfoClassIdentity& identity = Derived::identity();
        I* self = this;
        return platform::com::queryFromTable(iid, object, {{&platform::com::IID_IDispatch, self},
                                                            {&identity.iid, self},
                                                            {&identity.clsid, self}});
    }
    uint32_t AddRef() override { return addRef(); }
    uint32_t Release() override { return release(); }

    // The object when it is one of this module's objects of this class, else null; no reference is taken.
    static Derived* own(IUnknown* object) {
        void* found = nullptr;
        if (!object || FAILED(object->QueryInterface(Derived::identity().clsid, &found))) return nullptr;
        I* self = static_cast<I*>(found);
        self->Release();
        return static_cast<Derived*>(self);
    }

    // A new object made directly, with one reference for the caller.
    static HRESULT createInstance(platform::com::ModuleCount& module, Derived** object) {
        if (!object) return E_POINTER;
        *object = new (std::nothrow) Derived(module);
        return *object ? S_OK : E_OUTOFMEMORY;
    }

    // A new object made through the class registry by class id, as a host makes one; null on failure.
    static platform::com::ComPtr<Derived> createByClassId() {
        I* created = nullptr;
        const InfoClassIdentity& identity = Derived::identity();
        if (FAILED(CoCreateInstance(identity.clsid, nullptr, CLSCTX_INPROC_SERVER, identity.iid,
                                    reinterpret_cast<void**>(&created)))) {
            return {};
        }
        auto creation = platform::com::ComPtr<I>::attach(created);
        return platform::com::ComPtr<Derived>(own(created));
    }

    // The entry of the module's class table: the class object and the registration.
    static InfoObjectClass objectClass(platform::com::ModuleCount& module) {
        static platform::com::ClassFactory factory(module, [count = &module]() -> IUnknown* {
            I* created = new (std::nothrow) Derived(*count);
            return created;
        });
        return {&Derived::identity(), &factory};
    }

protected:
    ~InfoObject() override = default;

    HRESULT invokeMember(const platform::com::MemberDescription& member, bool put,
                         const platform::com::DispatchArguments& args, platform::com::Variant& result) override {
        const auto& properties = Derived::properties();
        size_t index = static_cast<size_t>(member.id - 1);
        return index < properties.size() ? properties[index].access(this, put, args, result) : DISP_E_MEMBERNOTFOUND;
    }

private:
    static const platform::com::InterfaceDescription& description() {
        static const platform::com::InterfaceDescription described = [] {
            std::vector<std::pair<const char*, const char*>> declared;
            for (const auto& property : Derived::properties()) declared.emplace_back(property.name, property.type);
            return infoInterfaceDescription(Derived::identity(), declared);
        }();
        return described;
    }
};
