/*
 * Turns JSON content into the fields of components and records. ReadFields matches a key to its
 * FieldInfo and calls that entry's read function, which leads to the FieldCodec of the member's
 * type; the codec of a nested record comes back to ReadFields. They share one LoadContext, which
 * takes the warnings and holds the path of the value being read. A false return leaves the warning
 * to the caller. References to objects are resolved later through Defer, so a field that holds one
 * must stay at its address until then.
 */
#include "engine/reflection.h"

#include "engine/prefab.h"
#include "engine/resources.h"

namespace engine {

bool ReadFields(const std::vector<FieldInfo>& fields, void* owner, const Json& object,
                LoadContext& ctx, const std::string& typeName) {
    // Kept because ctx.where grows with each level: a nested record starts from the path set here,
    // and its own call puts that path back before returning.
    const std::string base = ctx.where;
    for (auto& [key, value] : object.items()) {
        const FieldInfo* field = nullptr;
        for (const FieldInfo& f : fields) {
            if (f.name == key) {
                field = &f;
                break;
            }
        }
        if (!field) {
            ctx.Warn("unknown field '" + typeName + "." + key + "' at " + base);
            continue;
        }
        ctx.where = base + "." + key;
        // A refused value costs only its own field; the loop goes on with the other keys.
        if (!field->read(owner, value, ctx))
            ctx.Warn("bad value " + value.dump() + " for " + ctx.where);
    }
    ctx.where = base;
    return true;
}

// Number codecs return true after calling this, so ReadFields doesn't add a second "bad value"
// warning.
void WarnOutOfRange(const Json& j, const char* type, LoadContext& ctx) {
    ctx.Warn("value " + j.dump() + " for " + ctx.where + " does not fit " + type +
             "; the field keeps its value");
}

bool FieldCodec<glm::quat>::Read(const Json& j, glm::quat& q, LoadContext& ctx) {
    if (j.is_array() && j.size() == 4) {
        glm::vec4 v;
        if (!FieldCodec<glm::vec4>::Read(j, v, ctx)) return false;
        // Content puts w last but glm's constructor takes it first. Normalising lets content give
        // a quaternion that is not of unit length.
        q = glm::normalize(glm::quat(v.w, v.x, v.y, v.z));
        return true;
    }
    glm::vec3 e;
    if (!FieldCodec<glm::vec3>::Read(j, e, ctx)) return false;
    q = Transform::Euler(e);
    return true;
}

bool FieldCodec<Curve>::Read(const Json& j, Curve& c, LoadContext&) {
    // Accepts a bare list or an object holding it under "keys"; an object without "keys" fails the
    // array test below.
    const Json& keys = j.is_object() && j.contains("keys") ? j["keys"] : j;
    if (!keys.is_array()) return false;
    // Collected apart from `c`, so that a bad key halfway through leaves the old curve whole.
    std::vector<Keyframe> frames;
    for (const Json& k : keys) {
        if (!k.is_array() || (k.size() != 2 && k.size() != 4)) return false;
        float n[4] = {};
        for (size_t i = 0; i < k.size(); ++i) {
            const auto number = JsonNumberAs<float>(k[i]);
            if (!number) return false;
            n[i] = *number;
        }
        Keyframe f;
        f.time = n[0];
        f.value = n[1];
        // A two-number key such as [0, 1] sets time 0 and value 1 and leaves the tangents at
        // Keyframe's defaults.
        if (k.size() == 4) {
            f.inTangent = n[2];
            f.outTangent = n[3];
        }
        frames.push_back(f);
    }
    c = Curve(std::move(frames));
    return true;
}

bool FieldCodec<PrefabRef>::Read(const Json& j, PrefabRef& ref, LoadContext& ctx) {
    if (j.is_null()) {
        ref = PrefabRef();
        return true;
    }
    if (!j.is_string()) return false;
    ref = PrefabRef(j.get<std::string>());
    // A missing template only warns: the reference keeps its path and the field counts as read.
    if (!Resources::Exists(ref.path()))
        ctx.Warn("template '" + ref.path() + "' not found for " + ctx.where);
    return true;
}

std::shared_ptr<const Prefab> PrefabRef::get() const {
    // Loaded on first use, not while reading. A null result is not remembered, so the next call
    // tries again.
    if (!cached_ && !path_.empty()) cached_ = Resources::Load(path_);
    return cached_;
}

namespace {

// A whole number is an int and any other number a float; one that does not fit is refused.
bool ReadArg(const Json& j, Arg& arg) {
    if (j.is_null()) {
        arg = std::monostate{};
    } else if (j.is_boolean()) {
        arg = j.get<bool>();
    } else if (j.is_number_integer()) {
        // Must be tested before is_number(), which is true of whole numbers too: 1 becomes an int,
        // 1.0 a float.
        const auto i = JsonNumberAs<int>(j);
        if (!i) return false;
        arg = *i;
    } else if (j.is_number()) {
        const auto f = JsonNumberAs<float>(j);
        if (!f) return false;
        arg = *f;
    } else if (j.is_string()) {
        arg = j.get<std::string>();
    } else {
        return false;
    }
    return true;
}

}  // namespace

// [{"target": "Canvas/Panel", "call": "UIManager.Next", "arg": 1}, ...]
bool FieldCodec<WiredEvent>::Read(const Json& j, WiredEvent& e, LoadContext& ctx) {
    if (!j.is_array()) return false;
    // Sized once, before any target is read: the deferred lookup holds a reference to call.target,
    // which growing the vector would invalidate. A malformed entry stays as an empty call, so the
    // indices match the JSON.
    e.calls.assign(j.size(), WiredCall{});
    for (size_t i = 0; i < j.size(); ++i) {
        const Json& jc = j[i];
        WiredCall& call = e.calls[i];
        const std::string spec = jc.is_object() ? jc.value("call", std::string()) : std::string();
        const size_t dot = spec.find('.');
        if (dot == std::string::npos || !jc.contains("target")) {
            ctx.Warn("event call " + std::to_string(i) + " of " + ctx.where +
                     " needs \"target\" and \"call\": \"Type.Operation\"");
            continue;
        }
        // "UIManager.Next" has its first dot at 9, giving type "UIManager" and operation "Next".
        call.type = spec.substr(0, dot);
        call.operation = spec.substr(dot + 1);
        if (jc.contains("arg") && !ReadArg(jc["arg"], call.arg)) {
            ctx.Warn("bad argument for event call " + spec + " of " + ctx.where);
        }
        const TypeInfo* type = TypeRegistry::Find(call.type);
        // GameObject is handled apart from the registered types. These checks only warn; the call
        // keeps its names and its target is still read.
        if (call.type == "GameObject") {
            if (call.operation != "SetActive")
                ctx.Warn("event call of " + ctx.where + ": a GameObject can only SetActive");
        } else if (!type)
            ctx.Warn("event call of " + ctx.where + " names unknown type '" + call.type + "'");
        else if (!type->FindOperation(call.operation)) {
            ctx.Warn("event call of " + ctx.where + ": " + call.type + " has no operation '" +
                     call.operation + "'");
        }
        FieldCodec<Ref<GameObject>>::Read(jc["target"], call.target, ctx);
    }
    return true;
}

void FieldCodec<WiredEvent>::Remap(WiredEvent& e, const RemapTable& m) {
    for (WiredCall& call : e.calls)
        FieldCodec<Ref<GameObject>>::Remap(call.target, m);
}

}  // namespace engine
