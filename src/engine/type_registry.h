#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/arg.h"
#include "engine/component.h"

namespace engine {

class Component;
class Object;
class LoadContext;
class RemapTable;

// One design-time field of a component or a plain record, type-erased over a pointer to its
// owner (a T*, passed as void*).
struct FieldInfo {
    std::string name;
    // Reads the field from its JSON value; false (after a warning through `ctx`) when it can't.
    std::function<bool(void* owner, const nlohmann::json& value, LoadContext& ctx)> read;
    std::function<void(const void* from, void* to)> copy;
    // Points references to objects of a cloned template at their clones; null when the field
    // holds no reference.
    std::function<void(void* owner, const RemapTable& map)> remap;
};

// A public operation callable by name: no argument, or one int, float, string or bool. Its result,
// if any, comes back as an Arg.
struct OperationInfo {
    std::string name;
    bool takesArg = false;
    std::function<Arg(Component& self, const Arg& arg)> call;
};

struct TypeInfo {
    std::string name;
    uint32_t index = 0;    // dense, in order of registration; groups update lists by type
    std::size_t size = 0;  // of the C++ type
    std::type_index cppType = typeid(void);
    std::function<std::unique_ptr<Component>()> create;
    void* (*self)(Component*) = nullptr;  // Component* -> the T* that fields expect
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;
    bool hasUpdate = false;
    bool hasLateUpdate = false;
    // Asks for the memory an Update of the component will read beyond the component itself,
    // without waiting for it; for types that declare `void PrefetchUpdate() const`.
    void (*prefetchUpdate)(const Component*) = nullptr;

    const FieldInfo* FindField(std::string_view field) const;
    const OperationInfo* FindOperation(std::string_view operation) const;
    // Copies every design-time field from one instance to another of this type.
    void CopyFields(Component& from, Component& to) const;
    void RemapFields(Component& c, const RemapTable& map) const;
};

// Builds the field and operation tables of a component type or a record. A type describes itself
// in `static void Describe(engine::TypeBuilder<T>&)`.
template <class T>
class TypeBuilder {
  public:
    explicit TypeBuilder(std::vector<FieldInfo>& fields, std::vector<OperationInfo>* ops)
        : fields_(fields), ops_(ops) {}

    // A member of T or of a base class of T.
    template <class M, class C>
    TypeBuilder& Field(const char* name, M C::*member);

    template <class R, class C, class... A>
    TypeBuilder& Op(const char* name, R (C::*fn)(A...)) {
        static_assert(sizeof...(A) <= 1, "operations take no argument or one");
        static_assert(std::is_base_of_v<C, T>);
        OperationInfo op;
        op.name = name;
        op.takesArg = sizeof...(A) == 1;
        op.call = [fn](Component& self, const Arg& arg) -> Arg {
            T& t = static_cast<T&>(self);
            if constexpr (sizeof...(A) == 0) {
                (void)arg;
                if constexpr (std::is_void_v<R>) {
                    (t.*fn)();
                    return {};
                } else {
                    return Arg((t.*fn)());
                }
            } else {
                if constexpr (std::is_void_v<R>) {
                    (t.*fn)(ArgAs<std::decay_t<A>>(arg)...);
                    return {};
                } else {
                    return Arg((t.*fn)(ArgAs<std::decay_t<A>>(arg)...));
                }
            }
        };
        ops_->push_back(std::move(op));
        return *this;
    }

    // Adds the fields and operations that a base class describes.
    template <class Base>
    TypeBuilder& Inherit();

  private:
    std::vector<FieldInfo>& fields_;
    std::vector<OperationInfo>* ops_;
};

template <class T>
concept Describable = requires(TypeBuilder<T>& b) {
    T::Describe(b);
};

class TypeRegistry {
  public:
    // Registers (or renames a type first seen through Of<T>) under its design-time name.
    template <class T>
    static TypeInfo& Register(std::string name);

    // The type's table; a type used before registration gets one named after its C++ type.
    template <class T>
    static TypeInfo& Of() {
        static TypeInfo& info = Make<T>();
        return info;
    }

    static const TypeInfo* Find(std::string_view name);
    static const std::vector<TypeInfo*>& All();

  private:
    template <class T>
    static TypeInfo& Make() {
        static_assert(std::is_base_of_v<Component, T>);
        TypeInfo& info = Add(typeid(T), typeid(T).name());
        info.size = sizeof(T);
        info.create = [] { return std::unique_ptr<Component>(new (Of<T>()) T()); };
        info.self = [](Component* c) -> void* { return static_cast<T*>(c); };
        // A type that does not override a per-frame hook stays out of that hook's list.
        info.hasUpdate = !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
        info.hasLateUpdate = !std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>;
        if constexpr (requires(const T& t) { t.PrefetchUpdate(); })
            info.prefetchUpdate = [](const Component* c) {
                static_cast<const T*>(c)->PrefetchUpdate();
            };
        return info;
    }
    static TypeInfo& Add(std::type_index type, std::string name);
    static void Rename(TypeInfo& info, std::string name);
};

}  // namespace engine
