// Template and scene files through the engine's loader with every component type of the game
// registered, then cloned as Instantiate and a scene load clone them (without waking them).
// CURBSIDE_FUZZ_WRITE_DICT=FILE writes a libFuzzer dictionary of the registered type, field and
// operation names and exits.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "engine/game_object.h"
#include "engine/prefab.h"
#include "engine/register_types.h"
#include "engine/type_registry.h"
#include "engine/world.h"
#include "game/register_types.h"
#include "support/fuzz_device.h"

namespace {

void WriteDictionary(const char* file) {
    std::set<std::string> words;
    for (const engine::TypeInfo* type : engine::TypeRegistry::All()) {
        words.insert(type->name);
        for (const engine::FieldInfo& field : type->fields)
            words.insert(field.name);
        for (const engine::OperationInfo& op : type->operations)
            words.insert(op.name);
    }
    std::ofstream out(file);
    for (const std::string& word : words)
        out << "\"\\\"" << word << "\\\"\"\n";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::RegisterTypes();
    game::RegisterTypes();
    if (const char* file = std::getenv("CURBSIDE_FUZZ_WRITE_DICT")) {
        WriteDictionary(file);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::FuzzDevice device;
    device.Reset();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::World world;
    std::shared_ptr<engine::Prefab> prefab = engine::Prefab::Parse(text, "fuzz.json");
    if (!prefab) return 0;
    for (const auto& root : prefab->roots())
        std::unique_ptr<engine::GameObject> clone = engine::Prefab::CloneDetached(*root);
    return 0;
}
