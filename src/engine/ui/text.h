#pragma once

#include <optional>
#include <string>

#include "engine/ui/graphic.h"

namespace engine {

// A text label, drawn by the renderer in its rectangle. Labels are not raycast targets unless
// made so: a label laid over a hold area or beside a button should not swallow the press.
class Text : public Graphic {
  public:
    enum class Alignment {
        UpperLeft,
        UpperCenter,
        UpperRight,
        MiddleLeft,
        MiddleCenter,
        MiddleRight,
        LowerLeft,
        LowerCenter,
        LowerRight
    };

    Text() : Graphic(false) {}

    const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }
    // What the renderer draws: the text, or for a while a passing figure of an animation (a
    // counter on its way to the text). The text stays what the game set, for everything that
    // reads the label.
    const std::string& shownText() const { return shown_ ? *shown_ : text_; }
    void setShownText(std::optional<std::string> shown) { shown_ = std::move(shown); }
    int fontSize() const { return fontSize_; }
    void setFontSize(int size) { fontSize_ = size; }
    Alignment alignment() const { return alignment_; }
    void setAlignment(Alignment a) { alignment_ = a; }

    static void Describe(TypeBuilder<Text>& t);

  private:
    std::string text_;
    std::optional<std::string> shown_;
    int fontSize_ = 40;
    Alignment alignment_ = Alignment::MiddleCenter;
};

}  // namespace engine
