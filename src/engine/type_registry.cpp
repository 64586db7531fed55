/*
 * Keeps one process-wide table of component types, listed in registration order and looked up by
 * name, and runs the per-field copy and remap functions over component instances.
 */
#include "engine/type_registry.h"

#include <memory>

#include "engine/component.h"

namespace engine {
namespace {

struct Registry {
    std::vector<std::unique_ptr<TypeInfo>> owned;
    std::vector<TypeInfo*> all;
    std::unordered_map<std::string, TypeInfo*> byName;
};

Registry& R() {
    // Built on first use, so types may register during static initialisation of other source
    // files.
    static Registry r;
    return r;
}

}  // namespace

const FieldInfo* TypeInfo::FindField(std::string_view field) const {
    for (const FieldInfo& f : fields) {
        if (f.name == field) return &f;
    }
    return nullptr;
}

const OperationInfo* TypeInfo::FindOperation(std::string_view operation) const {
    for (const OperationInfo& op : operations) {
        if (op.name == operation) return &op;
    }
    return nullptr;
}

void TypeInfo::CopyFields(Component& from, Component& to) const {
    // Field functions expect the concrete type's pointer, which self derives from the Component
    // pointer; both instances must therefore be of this type.
    const void* a = self(&from);
    void* b = self(&to);
    for (const FieldInfo& f : fields)
        f.copy(a, b);
}

void TypeInfo::RemapFields(Component& c, const RemapTable& map) const {
    void* o = self(&c);
    for (const FieldInfo& f : fields) {
        if (f.remap) f.remap(o, map);
    }
}

TypeInfo& TypeRegistry::Add(std::type_index type, std::string name) {
    Registry& r = R();
    auto info = std::make_unique<TypeInfo>();
    info->name = name;
    info->cppType = type;
    // The count before insertion becomes the index, so the first type gets 0 and all[index] finds
    // it again.
    info->index = static_cast<uint32_t>(r.all.size());
    TypeInfo* raw = info.get();
    r.owned.push_back(std::move(info));
    r.all.push_back(raw);
    // emplace leaves an existing entry alone, so a duplicate name still finds the earlier type.
    r.byName.emplace(std::move(name), raw);
    return *raw;
}

void TypeRegistry::Rename(TypeInfo& info, std::string name) {
    Registry& r = R();
    // Erases the old name only if it leads to this type; another type may hold it.
    if (auto it = r.byName.find(info.name); it != r.byName.end() && it->second == &info)
        r.byName.erase(it);
    info.name = name;
    r.byName[std::move(name)] = &info;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) {
    Registry& r = R();
    auto it = r.byName.find(std::string(name));
    return it == r.byName.end() ? nullptr : it->second;
}

const std::vector<TypeInfo*>& TypeRegistry::All() {
    return R().all;
}

}  // namespace engine
