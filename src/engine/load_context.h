#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

class GameObject;
class Object;

// What a field reader needs while a prefab or scene file is read: warnings that name the file and
// the place in it, and references by path that are resolved once every object exists.
class LoadContext {
  public:
    virtual ~LoadContext() = default;
    virtual void Warn(const std::string& message) = 0;
    virtual void Defer(std::function<void()> fixup) = 0;
    // The object at `path` from the file's root; warns and returns null when nothing matches.
    virtual GameObject* Resolve(std::string_view path) = 0;
    // Where reading is now ("Level0/Road SplineAnimator.duration"), for messages.
    std::string where;
};

// Maps the objects and components of a template to those of its clone.
class RemapTable {
  public:
    virtual ~RemapTable() = default;
    // The clone of `original`, or `original` itself when it is not part of the template.
    virtual Object* Map(Object* original) const = 0;
};

}  // namespace engine
