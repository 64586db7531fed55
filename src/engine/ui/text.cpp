/*
 * Gives reflection the names of the alignments and the label's fields, along with an operation
 * that sets the text.
 */
#include "engine/ui/text.h"

#include "engine/reflection.h"

ENGINE_ENUM_NAMES(engine::Text::Alignment, {"UpperLeft", engine::Text::Alignment::UpperLeft},
                  {"UpperCenter", engine::Text::Alignment::UpperCenter},
                  {"UpperRight", engine::Text::Alignment::UpperRight},
                  {"MiddleLeft", engine::Text::Alignment::MiddleLeft},
                  {"MiddleCenter", engine::Text::Alignment::MiddleCenter},
                  {"MiddleRight", engine::Text::Alignment::MiddleRight},
                  {"LowerLeft", engine::Text::Alignment::LowerLeft},
                  {"LowerCenter", engine::Text::Alignment::LowerCenter},
                  {"LowerRight", engine::Text::Alignment::LowerRight});

namespace engine {

// The shown_ override is not registered: it is a passing display state, and shownText() falls back
// to text_ whenever it is unset.
void Text::Describe(TypeBuilder<Text>& t) {
    t.Inherit<Graphic>()
        .Field("text", &Text::text_)
        .Field("fontSize", &Text::fontSize_)
        .Field("alignment", &Text::alignment_)
        .Op("SetText", &Text::setText);
}

}  // namespace engine
