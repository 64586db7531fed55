/*
 * Turns JSON text into a tree of template objects and makes clones of it for a scene. Parse reads
 * the nodes recursively, and work deferred by the fields runs once the whole tree stands, because
 * a reference may name an object that comes later in the file. Cloning has two passes as well:
 * CloneTree copies objects and records each original with its clone, then Remap redirects the
 * copied references. Trees are built detached, with active flags merely stored, and enter a scene
 * or a parent only at the end through Attach or InstantiateScene.
 */
#include "engine/prefab.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "engine/game_object.h"
#include "engine/json_text.h"
#include "engine/load_context.h"
#include "engine/log.h"
#include "engine/reflection.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/world.h"

namespace engine {

// Builds detached trees; the object model lets only the loader touch these internals.
class PrefabBuilder {
  public:
    // Writes the members directly instead of going through setters, as the component is not part
    // of a live object yet.
    static void InitComponent(Component& c, GameObject& go, const TypeInfo& type, bool enabled) {
        c.gameObject_ = &go;
        c.type_ = &type;
        c.enabled_ = enabled;
    }
    static void PushComponent(GameObject& go, std::unique_ptr<Component> c) {
        go.components_.push_back(std::move(c));
    }
    // The child's world pose now depends on the new parent, so its transform is marked dirty along
    // with the link.
    static void PushChild(GameObject& go, std::unique_ptr<GameObject> child) {
        child->parent_ = &go;
        child->transform_.MarkDirty();
        go.children_.push_back(std::move(child));
    }
    static void Reserve(GameObject& go, size_t components, size_t children) {
        go.components_.reserve(components);
        go.children_.reserve(children);
    }
    static void SetActiveFlag(GameObject& go, bool active) { go.activeSelf_ = active; }
    static void Wake(GameObject& go) { go.RefreshActive(); }
};

namespace {

// A structural fault of a file: the load fails.
struct LoadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Gathers fixups while nodes are read and resolves their paths afterwards. Resolve dereferences
// roots_, which is null until RunFixups sets it, so it may be called only from a fixup.
class FileContext final : public LoadContext {
  public:
    FileContext(std::string label, bool sceneMode)
        : label_(std::move(label)), sceneMode_(sceneMode) {}

    void Warn(const std::string& message) override { Log::Warning(label_ + ": " + message); }
    void Defer(std::function<void()> fixup) override { fixups_.push_back(std::move(fixup)); }

    GameObject* Resolve(std::string_view path) override {
        GameObject* found = nullptr;
        if (sceneMode_) {
            // In a scene the first segment names a root and the rest is searched below it:
            // "Car/Body/Wheel" looks for "Body/Wheel" under the root "Car". If several roots share
            // the name, they are tried in order until one has a match.
            const size_t slash = path.find('/');
            for (auto& r : *roots_) {
                if (r->name() != path.substr(0, slash)) continue;
                if (slash == std::string_view::npos) {
                    found = r.get();
                } else if (Transform* t = r->transform().Find(path.substr(slash + 1))) {
                    found = &t->gameObject();
                }
                if (found) break;
            }
        } else if (!roots_->empty()) {
            GameObject& root = *roots_->front();
            // In a single-object file paths are relative to the root, so its own name is not part
            // of them; an empty path or "." means the root itself.
            if (path.empty() || path == ".")
                found = &root;
            else if (Transform* t = root.transform().Find(path))
                found = &t->gameObject();
        }
        if (!found) Warn("reference path '" + std::string(path) + "' matches nothing");
        return found;
    }

    void RunFixups(ObjectList& roots) {
        roots_ = &roots;
        for (auto& fix : fixups_)
            fix();
        fixups_.clear();
    }

    const std::string& label() const { return label_; }

  private:
    std::string label_;
    bool sceneMode_;
    ObjectList* roots_ = nullptr;
    std::vector<std::function<void()>> fixups_;
};

// Builds the tree of clones; collects (clone, type) pairs for the remap pass. The originals are
// kept in a flat list, sorted once the tree is built: a car template is a few dozen objects, and a
// node per entry cost more than the lookups.
class CloneMap final : public RemapTable {
  public:
    // Anything that was not cloned comes back unchanged, so a reference that leaves the cloned
    // tree keeps its target. The binary search needs map_ sorted, which Remap sees to before it
    // calls this through RemapFields.
    Object* Map(Object* original) const override {
        const auto it = std::lower_bound(
            map_.begin(), map_.end(), original,
            [](const auto& entry, Object* o) { return std::less<>()(entry.first, o); });
        return it != map_.end() && it->first == original ? it->second : original;
    }

    // Room for `src` and everything under it, so the lists are not grown entry by entry.
    void Reserve(const GameObject& src) {
        size_t objects = 0, components = 0;
        // Components that are being destroyed are counted too although CloneTree skips them, so
        // the room is an upper bound.
        Count(src, objects, components);
        map_.reserve(map_.size() + objects + components);
        clones_.reserve(clones_.size() + components);
    }

    // Copies `src` and its descendants without a parent or scene. The entries go into map_ in tree
    // order, unsorted, so several trees can be cloned into one map before a single Remap.
    std::unique_ptr<GameObject> CloneTree(const GameObject& src) {
        std::unique_ptr<GameObject> go(
            new (src.children().empty() ? GameObject::Slab::kLeaf : GameObject::Slab::kInner)
                GameObject(src.name()));
        go->setTag(src.tag());
        Transform& t = go->transform();
        t.setLocalPosition(src.transform().localPosition());
        t.setLocalRotation(src.transform().localRotation());
        t.setLocalScale(src.transform().localScale());
        PrefabBuilder::Reserve(*go, src.components().size(), src.children().size());
        map_.emplace_back(const_cast<GameObject*>(&src), go.get());
        for (const auto& c : src.components()) {
            if (c->destroying()) continue;
            const TypeInfo& type = c->type();
            std::unique_ptr<Component> n = type.create();
            // Copied references still point at the originals here; the component is put into
            // clones_ so that Remap can redirect them.
            type.CopyFields(*c, *n);
            PrefabBuilder::InitComponent(*n, *go, type, c->enabled());
            map_.emplace_back(c.get(), n.get());
            clones_.push_back(n.get());
            PrefabBuilder::PushComponent(*go, std::move(n));
        }
        for (const auto& child : src.children())
            PrefabBuilder::PushChild(*go, CloneTree(*child));
        // Stores the flag only; activation is left to whoever places the finished tree.
        PrefabBuilder::SetActiveFlag(*go, src.activeSelf());
        return go;
    }

    // Run once, after the last CloneTree: a component may refer to an object that is cloned later,
    // so no reference can be redirected before the map is complete. std::less gives unrelated
    // pointers a consistent order, the same one Map searches by.
    void Remap() {
        std::sort(map_.begin(), map_.end(),
                  [](const auto& a, const auto& b) { return std::less<>()(a.first, b.first); });
        for (Component* c : clones_)
            c->type().RemapFields(*c, *this);
    }

  private:
    static void Count(const GameObject& o, size_t& objects, size_t& components) {
        ++objects;
        components += o.components().size();
        for (const auto& child : o.children())
            Count(*child, objects, components);
    }

    std::vector<std::pair<Object*, Object*>> map_;  // original, clone
    std::vector<Component*> clones_;
};

// [x, y, z], or one number for all three.
glm::vec3 ReadVec3(const Json& j, const char* what, const std::string& where, LoadContext& ctx) {
    glm::vec3 v;
    if (j.is_number()) {
        // A number that does not convert to float falls through to the LoadError at the end.
        if (const auto n = JsonNumberAs<float>(j)) return glm::vec3(*n);
    } else if (FieldCodec<glm::vec3>::Read(j, v, ctx)) {
        return v;
    }
    throw LoadError(std::string("'") + what + "' of " + where + " is not [x, y, z]");
}

// A component without a type name fails the whole load, while an unknown type only warns and is
// skipped, so the rest of the file still loads.
void ReadComponent(const Json& jc, GameObject& go, FileContext& ctx, const std::string& where) {
    if (!jc.is_object() || !jc.contains("type") || !jc["type"].is_string()) {
        throw LoadError("a component of " + where + " has no \"type\"");
    }
    const std::string typeName = jc["type"].get<std::string>();
    const TypeInfo* type = TypeRegistry::Find(typeName);
    if (!type) {
        ctx.Warn("unknown component type '" + typeName + "' on " + where);
        return;
    }
    std::unique_ptr<Component> c = type->create();
    bool enabled = true;
    // Collects the keys meant for the type's own fields; "type" and "enabled" are handled here and
    // kept out of what ReadFields sees.
    Json fields = Json::object();
    for (auto& [key, value] : jc.items()) {
        if (key == "type") continue;
        if (key == "enabled") {
            // A value that is not a boolean counts as enabled.
            enabled = value.is_boolean() ? value.get<bool>() : true;
            continue;
        }
        fields[key] = value;
    }
    PrefabBuilder::InitComponent(*c, go, *type, enabled);
    // Ownership moves to the object on the next line, so the pointer is taken first. The fields
    // are read only after that, when the component already belongs to its object.
    Component* raw = c.get();
    PrefabBuilder::PushComponent(go, std::move(c));
    ctx.where = where + " " + typeName;
    ReadFields(type->fields, type->self(raw), fields, ctx, typeName);
}

// Builds one object and, by recursion, everything under it. A LoadError at any depth abandons the
// file, and the partly built objects are freed by their unique_ptrs as it unwinds.
std::unique_ptr<GameObject> ReadNode(const Json& j, FileContext& ctx,
                                     const std::string& parentPath) {
    if (!j.is_object())
        throw LoadError("an object node under '" + parentPath + "' is not a JSON object");
    std::unique_ptr<GameObject> go;
    if (j.contains("name") && !j["name"].is_string())
        throw LoadError("\"name\" of an object under '" + parentPath + "' is not a text");
    std::string name = j.value("name", std::string());
    if (j.contains("prefab")) {
        if (!j["prefab"].is_string()) throw LoadError("\"prefab\" of '" + name + "' is not a path");
        const std::string path = j["prefab"].get<std::string>();
        auto nested = Resources::Load(path);
        if (!nested) throw LoadError("template '" + path + "' could not be loaded");
        // The node starts as a copy of the named template, and the keys below act on that copy:
        // name, tag, placement and active flag replace the template's, while components and
        // children are added to those it brought. Keys left out keep the template's values.
        go = Prefab::CloneDetached(nested->root());
        if (!name.empty()) go->setName(name);
    } else {
        go = std::make_unique<GameObject>(name.empty() ? "GameObject" : name);
    }
    // Built from the object's final name, which may come from the template. A child "Wheel" under
    // "Car/Body" gives "Car/Body/Wheel".
    const std::string where = parentPath.empty() ? go->name() : parentPath + "/" + go->name();
    ctx.where = where;
    if (j.contains("tag")) {
        if (!j["tag"].is_string()) throw LoadError("\"tag\" of " + where + " is not a text");
        go->setTag(j["tag"].get<std::string>());
    }
    Transform& t = go->transform();
    if (j.contains("position")) t.setLocalPosition(ReadVec3(j["position"], "position", where, ctx));
    if (j.contains("rotation")) {
        const Json& r = j["rotation"];
        glm::vec4 q;
        // Four elements are a quaternion; everything else goes to ReadVec3 as Euler angles, where
        // a lone number sets all three.
        if (!(r.is_array() && r.size() == 4)) {
            t.setLocalEulerAngles(ReadVec3(r, "rotation", where, ctx));
        } else if (FieldCodec<glm::vec4>::Read(r, q, ctx)) {
            // The file puts w last but glm's constructor takes it first: [0, 0, 0, 1] becomes
            // quat(1, 0, 0, 0), no rotation.
            t.setLocalRotation(glm::quat(q.w, q.x, q.y, q.z));
        } else {
            throw LoadError("'rotation' of " + where + " is not [x, y, z] or [x, y, z, w]");
        }
    }
    if (j.contains("scale")) t.setLocalScale(ReadVec3(j["scale"], "scale", where, ctx));
    if (j.contains("components")) {
        if (!j["components"].is_array())
            throw LoadError("\"components\" of " + where + " is not a list");
        for (const Json& jc : j["components"])
            ReadComponent(jc, *go, ctx, where);
    }
    if (j.contains("children")) {
        if (!j["children"].is_array())
            throw LoadError("\"children\" of " + where + " is not a list");
        for (const Json& jchild : j["children"])
            PrefabBuilder::PushChild(*go, ReadNode(jchild, ctx, where));
    }
    if (j.contains("active")) {
        if (!j["active"].is_boolean())
            throw LoadError("\"active\" of " + where + " is not true or false");
        PrefabBuilder::SetActiveFlag(*go, j["active"].get<bool>());
    }
    return go;
}

}  // namespace

Prefab::~Prefab() = default;

std::shared_ptr<Prefab> Prefab::LoadFile(const std::filesystem::path& file,
                                         const std::string& label) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Log::Error("Cannot read " + file.string() + " (" + label + ")");
        return nullptr;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    // The file's path, not `label`, becomes the prefab's label and the name in Parse's messages.
    return Parse(buffer.str(), file.string());
}

// Returns null after logging on any failure caught here, so callers get a complete prefab or none.
std::shared_ptr<Prefab> Prefab::Parse(std::string_view text, const std::string& label) {
    std::string error;
    std::optional<Json> document = ParseJson(text, error);
    if (!document) {
        Log::Error("Malformed file " + label + " at " + error);
        return nullptr;
    }
    const Json& j = *document;
    // The key "objects" alone decides the form: with it the file is a scene with a list of roots,
    // without it the document itself is the one root. It also selects how Resolve reads paths.
    const bool sceneMode = j.is_object() && j.contains("objects");
    FileContext ctx(label, sceneMode);
    std::shared_ptr<Prefab> prefab(new Prefab());
    prefab->label_ = label;
    try {
        if (sceneMode) {
            if (!j["objects"].is_array()) throw LoadError("\"objects\" is not a list");
            for (const Json& node : j["objects"])
                prefab->roots_.push_back(ReadNode(node, ctx, ""));
        } else {
            prefab->roots_.push_back(ReadNode(j, ctx, ""));
        }
        // Waits until every root is in place, since a path may lead into a later one. It stays
        // inside the try block so that an exception from a fixup also fails the load.
        ctx.RunFixups(prefab->roots_);
    } catch (const LoadError& e) {
        Log::Error("Malformed file " + label + ": " + e.what());
        return nullptr;
    } catch (const std::exception& e) {
        // A LoadError carries its place in its text; other exceptions do not, so the last place
        // noted in ctx.where is added.
        Log::Error("Malformed file " + label + " at " + ctx.where + ": " + e.what());
        return nullptr;
    }
    // Only an empty "objects" list gets here, as the other form has pushed its root. A returned
    // prefab therefore has at least one root.
    if (prefab->roots_.empty()) {
        Log::Error("File " + label + " holds no object");
        return nullptr;
    }
    return prefab;
}

// References within the copied tree end up pointing at the copies, those to objects outside it
// stay as they are. The caller owns the result until Attach hands it over.
std::unique_ptr<GameObject> Prefab::CloneDetached(const GameObject& original) {
    CloneMap map;
    map.Reserve(original);
    auto clone = map.CloneTree(original);
    map.Remap();
    return clone;
}

// A parent takes precedence and `scene` is then ignored; with neither, the object becomes a root
// of the active scene.
GameObject* Prefab::Attach(std::unique_ptr<GameObject> object, Transform* parent, Scene* scene) {
    if (parent) return parent->gameObject().Adopt(std::move(object));
    if (!scene) scene = &World::Current().activeScene();
    return scene->AdoptRoot(std::move(object));
}

GameObject* Prefab::Clone(const GameObject& original, Transform* parent) {
    return Attach(CloneDetached(original), parent);
}

GameObject* Prefab::Instantiate(Transform* parent) const {
    return Clone(root(), parent);
}

// `position` and `rotation` are in world space even when there is a parent; the scale stays the
// template's local one.
GameObject* Prefab::Instantiate(const glm::vec3& position, const glm::quat& rotation,
                                Transform* parent) const {
    auto clone = CloneDetached(root());
    // World placement needs the parent's frame; the object is not awake yet, so nothing sees the
    // intermediate placement.
    if (parent) {
        const glm::mat4 inv = parent->worldToLocalMatrix();
        // The 1 in w lets the parent's translation count: under an unrotated, unscaled parent at
        // (10, 0, 0), world (12, 0, 0) becomes local (2, 0, 0).
        clone->transform().setLocalPosition(glm::vec3(inv * glm::vec4(position, 1.f)));
        // Undoing the parent's rotation first makes parent rotation times local rotation equal the
        // requested one.
        clone->transform().setLocalRotation(glm::inverse(parent->rotation()) * rotation);
    } else {
        clone->transform().setLocalPosition(position);
        clone->transform().setLocalRotation(rotation);
    }
    return Attach(std::move(clone), parent);
}

void Prefab::InstantiateScene(Scene& scene) const {
    // Clone all roots first, as one tree, so references between roots point at the clones.
    CloneMap map;
    std::vector<std::unique_ptr<GameObject>> clones;
    for (const auto& r : roots_)
        clones.push_back(map.CloneTree(*r));
    // Must follow the loop over all roots: remapping after each root would leave references to
    // later roots on the template's objects.
    map.Remap();
    std::vector<GameObject*> placed;
    for (auto& c : clones)
        placed.push_back(scene.AdoptRoot(std::move(c), false));
    // A second loop, so that whatever runs when a root wakes finds the other roots already adopted
    // by the scene. The scene owns the objects by now; `placed` only points at them.
    for (GameObject* go : placed)
        PrefabBuilder::Wake(*go);
}

}  // namespace engine
