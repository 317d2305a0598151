/*
 * Registers a label's scene fields, repairs a bad font size when the label awakes, and applies
 * later changes of text and size. Alignment words are turned into enum values by the codec here,
 * which is built on readNamedValue. Text changes made through setText can also be reported to the
 * trace.
 */
#include "engine/ui/label.h"

#include <array>
#include <string>
#include <utility>

#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/trace.h"
#include "engine/type_builder.h"
#include "engine/ui/named_value_codec.h"

namespace tp {

namespace {

constexpr std::array<NamedValue<TextAlignment>, 3> kAlignmentNames{{
    {"left", TextAlignment::Left},
    {"center", TextAlignment::Center},
    {"right", TextAlignment::Right},
}};

}  // namespace

// Specialized ahead of describe, because a template specialization must be declared before the
// first use that would instantiate it.
template <>
struct FieldCodec<TextAlignment> {
    static constexpr const char* expected = "\"left\", \"center\" or \"right\"";
    static Result<void> read(TextAlignment& out, const nlohmann::json& v, const LoadScope& s) {
        return readNamedValue<TextAlignment>(out, v, s, kAlignmentNames, expected);
    }
    static void copy(TextAlignment& d, const TextAlignment& s, const RefRemap&) { d = s; }
};

void Label::describe(TypeBuilder<Label>& t) {
    t.field("text", &Label::text_)
        .field("fontSize", &Label::fontSize_)
        .field("color", &Label::color_)
        .field("alignment", &Label::alignment_)
        .field("traced", &Label::traced_);
}

void Label::awake() {
    // Scene data can only be checked here, once the label knows its path: a size the renderer
    // cannot draw becomes the default rather than an invisible or broken label.
    if (fontSize_ < 1) {
        logWarning("label " + object().path() + ": font size " + std::to_string(fontSize_) +
                   " is below 1 pixel; using " + std::to_string(kDefaultFontSize));
        fontSize_ = kDefaultFontSize;
    }
}

void Label::setText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    // The event reads text_, as the parameter has been moved from by now.
    if (traced_ && trace().enabled())
        trace().emit("label_text", {{"path", object().path()}, {"text", text_}});
}

// Replaces a bad size without logging, unlike awake: 0 gives 24, not 1.
void Label::setFontSize(int pixels) {
    fontSize_ = pixels >= 1 ? pixels : kDefaultFontSize;
}

}  // namespace tp
