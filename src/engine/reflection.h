#pragma once

// Everything a component type's .cpp needs to describe and register itself: the JSON readers of
// field types and the registration macro.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/curve.h"
#include "engine/game_object.h"
#include "engine/json_text.h"
#include "engine/load_context.h"
#include "engine/object.h"
#include "engine/prefab_ref.h"
#include "engine/transform.h"
#include "engine/type_registry.h"
#include "engine/wired_event.h"

namespace engine {

using Json = nlohmann::json;

// Names of an enumeration's values in content files. Specialise with ENGINE_ENUM_NAMES.
template <class E>
struct EnumNames {
    static constexpr bool defined = false;
};

#define ENGINE_ENUM_NAMES(E, ...)                                            \
    template <>                                                              \
    struct engine::EnumNames<E> {                                            \
        static constexpr bool defined = true;                                \
        static constexpr std::pair<const char*, E> values[] = {__VA_ARGS__}; \
    }

// How a field type is read from JSON and how its references follow a clone. Specialise for new
// types; `Remap` may be left out when the type holds no references.
template <class T, class = void>
struct FieldCodec;

template <class T>
concept RemappableField = requires(T& v, const RemapTable& m) {
    FieldCodec<T>::Remap(v, m);
};

template <>
struct FieldCodec<bool> {
    static bool Read(const Json& j, bool& v, LoadContext&) {
        if (j.is_boolean())
            v = j.get<bool>();
        else if (j.is_number())
            v = j.get<double>() != 0.0;
        else
            return false;
        return true;
    }
};

// Warns about a number that the field's type cannot hold; the field keeps its value.
void WarnOutOfRange(const Json& j, const char* type, LoadContext& ctx);

template <class T>
constexpr const char* NumberTypeName() {
    if constexpr (std::is_floating_point_v<T>) return "a float";
    if constexpr (std::is_signed_v<T>) return "a signed whole number of its size";
    return "an unsigned whole number of its size";
}

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
    static bool Read(const Json& j, T& v, LoadContext& ctx) {
        if (j.is_number()) {
            if (const auto n = JsonNumberAs<T>(j))
                v = *n;
            else
                WarnOutOfRange(j, NumberTypeName<T>(), ctx);
        } else if (j.is_boolean()) {
            v = static_cast<T>(j.get<bool>());
        } else {
            return false;
        }
        return true;
    }
};

template <>
struct FieldCodec<std::string> {
    static bool Read(const Json& j, std::string& v, LoadContext&) {
        if (!j.is_string()) return false;
        v = j.get<std::string>();
        return true;
    }
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static bool Read(const Json& j, E& v, LoadContext& ctx) {
        if (j.is_number_integer()) {
            if (const auto n = JsonNumberAs<std::underlying_type_t<E>>(j))
                v = static_cast<E>(*n);
            else
                WarnOutOfRange(j, "a value of its enumeration", ctx);
            return true;
        }
        if constexpr (EnumNames<E>::defined) {
            if (j.is_string()) {
                const auto name = j.get<std::string>();
                for (const auto& [n, value] : EnumNames<E>::values) {
                    if (name == n) {
                        v = value;
                        return true;
                    }
                }
            }
        }
        return false;
    }
};

template <int N>
struct FieldCodec<glm::vec<N, float, glm::defaultp>> {
    static bool Read(const Json& j, glm::vec<N, float, glm::defaultp>& v, LoadContext&) {
        if (!j.is_array() || j.size() != N) return false;
        glm::vec<N, float, glm::defaultp> read;
        for (int i = 0; i < N; ++i) {
            const auto n = JsonNumberAs<float>(j[static_cast<size_t>(i)]);
            if (!n) return false;
            read[i] = *n;
        }
        v = read;
        return true;
    }
};

// A rotation is written as Euler angles in degrees [x, y, z] or as a quaternion [x, y, z, w].
template <>
struct FieldCodec<glm::quat> {
    static bool Read(const Json& j, glm::quat& q, LoadContext& ctx);
};

// A curve is a list of keys [time, value] or [time, value, inTangent, outTangent].
template <>
struct FieldCodec<Curve> {
    static bool Read(const Json& j, Curve& c, LoadContext& ctx);
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static bool Read(const Json& j, std::vector<T>& v, LoadContext& ctx) {
        if (!j.is_array()) return false;
        v.assign(j.size(), T{});
        for (size_t i = 0; i < j.size(); ++i) {
            if (!FieldCodec<T>::Read(j[i], v[i], ctx)) {
                ctx.Warn("bad element " + std::to_string(i) + " in " + ctx.where);
            }
        }
        return true;
    }
    static void Remap(std::vector<T>& v, const RemapTable& m) requires RemappableField<T> {
        for (auto& e : v)
            FieldCodec<T>::Remap(e, m);
    }
};

// A reference to an object of the same file is its path from the file's root ("" is the root);
// for a component reference, the object at the path must carry one of that type.
template <class T>
struct FieldCodec<Ref<T>> {
    static bool Read(const Json& j, Ref<T>& ref, LoadContext& ctx) {
        if (j.is_null()) {
            ref.reset();
            return true;
        }
        if (!j.is_string()) return false;
        ctx.Defer([&ref, path = j.get<std::string>(), &ctx, where = ctx.where] {
            GameObject* go = ctx.Resolve(path);
            if (!go) return;
            if constexpr (std::is_same_v<T, GameObject>) {
                ref = go;
            } else {
                T* c = go->GetComponent<T>();
                if (!c)
                    ctx.Warn("no component of the referenced type on '" + path + "' for " + where);
                ref = c;
            }
        });
        return true;
    }
    static void Remap(Ref<T>& ref, const RemapTable& m) {
        if (T* t = ref.get()) ref = Ref<T>(dynamic_cast<T*>(m.Map(t)));
    }
};

template <>
struct FieldCodec<PrefabRef> {
    static bool Read(const Json& j, PrefabRef& ref, LoadContext& ctx);
};

template <>
struct FieldCodec<WiredEvent> {
    static bool Read(const Json& j, WiredEvent& e, LoadContext& ctx);
    static void Remap(WiredEvent& e, const RemapTable& m);
};

// A record that describes its fields (`static void Describe(TypeBuilder<T>&)`) is a JSON object
// of those fields.
template <class T>
requires(Describable<T> && !std::is_base_of_v<Component, T>) struct FieldCodec<T> {
    static const std::vector<FieldInfo>& Fields() {
        static const std::vector<FieldInfo> fields = [] {
            std::vector<FieldInfo> f;
            TypeBuilder<T> b(f, nullptr);
            T::Describe(b);
            return f;
        }();
        return fields;
    }
    static bool Read(const Json& j, T& v, LoadContext& ctx);
    static void Remap(T& v, const RemapTable& m) {
        for (const FieldInfo& f : Fields()) {
            if (f.remap) f.remap(&v, m);
        }
    }
};

// Reads the members of a JSON object into the fields of a table, warning about unknown names.
bool ReadFields(const std::vector<FieldInfo>& fields, void* owner, const Json& object,
                LoadContext& ctx, const std::string& typeName);

template <class T>
requires(Describable<T> &&
         !std::is_base_of_v<Component, T>) bool FieldCodec<T>::Read(const Json& j, T& v,
                                                                    LoadContext& ctx) {
    if (!j.is_object()) return false;
    return ReadFields(Fields(), &v, j, ctx, "record");
}

template <class T>
template <class M, class C>
TypeBuilder<T>& TypeBuilder<T>::Field(const char* name, M C::*member) {
    static_assert(std::is_base_of_v<C, T>);
    FieldInfo f;
    f.name = name;
    f.read = [member](void* owner, const Json& j, LoadContext& ctx) {
        return FieldCodec<M>::Read(j, static_cast<T*>(owner)->*member, ctx);
    };
    f.copy = [member](const void* from, void* to) {
        static_cast<T*>(to)->*member = static_cast<const T*>(from)->*member;
    };
    if constexpr (RemappableField<M>) {
        f.remap = [member](void* owner, const RemapTable& m) {
            FieldCodec<M>::Remap(static_cast<T*>(owner)->*member, m);
        };
    }
    fields_.push_back(std::move(f));
    return *this;
}

template <class T>
template <class Base>
TypeBuilder<T>& TypeBuilder<T>::Inherit() {
    static_assert(std::is_base_of_v<Base, T>);
    std::vector<FieldInfo> baseFields;
    std::vector<OperationInfo> baseOps;
    TypeBuilder<Base> b(baseFields, ops_ ? &baseOps : nullptr);
    Base::Describe(b);
    auto up = [](void* owner) -> void* { return static_cast<Base*>(static_cast<T*>(owner)); };
    auto cup = [](const void* owner) -> const void* {
        return static_cast<const Base*>(static_cast<const T*>(owner));
    };
    for (FieldInfo& f : baseFields) {
        FieldInfo d;
        d.name = f.name;
        d.read = [r = f.read, up](void* o, const Json& j, LoadContext& c) {
            return r(up(o), j, c);
        };
        d.copy = [cp = f.copy, up, cup](const void* from, void* to) { cp(cup(from), up(to)); };
        if (f.remap) d.remap = [r = f.remap, up](void* o, const RemapTable& m) { r(up(o), m); };
        fields_.push_back(std::move(d));
    }
    if (ops_) {
        for (OperationInfo& op : baseOps)
            ops_->push_back(std::move(op));
    }
    return *this;
}

template <class T>
TypeInfo& TypeRegistry::Register(std::string name) {
    TypeInfo& info = Of<T>();
    Rename(info, std::move(name));
    if constexpr (Describable<T>) {
        info.fields.clear();
        info.operations.clear();
        TypeBuilder<T> b(info.fields, &info.operations);
        T::Describe(b);
    }
    return info;
}

}  // namespace engine

// Registers a component type of a program's own sources (a test's recorders) under its C++ name,
// at start-up. A library lists its types in its RegisterTypes() instead: a static library's
// objects that nothing calls into are not linked, and their registrations with them.
#define ENGINE_REGISTER_COMPONENT(Type) ENGINE_REGISTER_COMPONENT_AT(Type, __LINE__)
#define ENGINE_REGISTER_COMPONENT_AT(Type, line) ENGINE_REGISTER_COMPONENT_AT2(Type, line)
#define ENGINE_REGISTER_COMPONENT_AT2(Type, line)                         \
    namespace {                                                           \
    [[maybe_unused]] const ::engine::TypeInfo& engine_registered_##line = \
        ::engine::TypeRegistry::Register<Type>(#Type);                    \
    }
