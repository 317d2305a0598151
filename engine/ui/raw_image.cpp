/*
 * Registers the texture name and tint as RawImage's scene-data fields.
 */
#include "engine/ui/raw_image.h"

#include "engine/type_builder.h"

namespace tp {

void RawImage::describe(TypeBuilder<RawImage>& t) {
    t.field("texture", &RawImage::texture_).field("color", &RawImage::color_);
}

}  // namespace tp
