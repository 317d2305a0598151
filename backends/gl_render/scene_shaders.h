// GLSL 3.30 core source of the scene renderer's programs. Attribute locations are fixed here and
// in scene_renderer.cpp: 0 position, 1 normal, 2 tint (shapes), 3..6 the instance's model
// matrix columns, 7 the instance's colour.
#pragma once

#include <string>
#include <string_view>

namespace tp::scene_shaders {

// The sun, sky light, shadow lookup and distance fog shared by every lit surface.
inline constexpr std::string_view kLighting = R"(
uniform vec3 uTowardSun;
uniform vec3 uSunColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uCameraPosition;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
uniform int uShadows;
uniform sampler2DShadow uShadowMap;
uniform mat4 uLightViewProjection;
uniform float uShadowTexel;
uniform float uShadowNormalOffset;

// How much of the sun reaches a point: one lookup of the shadow map, which the sampler filters
// over 2 x 2 texels, fading to fully lit towards the map's edge so the end of the shadowed area
// is not a visible line. (Each further lookup costs a software renderer dearly.)
float sunVisibility(vec3 worldPosition, vec3 normal) {
    if (uShadows == 0) return 1.0;
    vec4 light = uLightViewProjection * vec4(worldPosition + normal * uShadowNormalOffset, 1.0);
    vec3 p = light.xyz * 0.5 + 0.5;
    if (p.z >= 1.0) return 1.0;
    float lit = texture(uShadowMap, p);
    vec2 edge = abs(p.xy * 2.0 - 1.0);
    float fade = smoothstep(0.8, 1.0, max(edge.x, edge.y));
    return mix(lit, 1.0, fade);
}

vec3 lit(vec3 albedo, vec3 normal, vec3 worldPosition) {
    float facing = max(dot(normal, uTowardSun), 0.0);
    float sun = facing > 0.0 ? facing * sunVisibility(worldPosition, normal) : 0.0;
    vec3 ambient = mix(uGroundAmbient, uSkyAmbient, 0.5 + 0.5 * normal.y);
    return albedo * (ambient + uSunColor * sun);
}

vec3 fogged(vec3 color, vec3 worldPosition) {
    float d = distance(worldPosition, uCameraPosition);
    return mix(color, uFogColor, smoothstep(uFogRange.x, uFogRange.y, d));
}
)";

// Shapes, instanced: the model matrix and colour come per instance. The capsule's halves are
// pulled apart here so its caps stay round whatever its size.
inline constexpr std::string_view kShapeVertex = R"(#version 330 core
layout(location = 0) in vec4 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aTint;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 7) in vec4 aColor;
uniform mat4 uViewProjection;
uniform int uCapsule;
out vec3 vWorldPosition;
out vec3 vNormal;
out vec3 vAlbedo;
out float vAlpha;
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    mat3 linear = mat3(model);
    // Metres along each of the unit shape's axes; normals go through the inverse transpose,
    // which for rotation times scale is linear * (n / s^2).
    vec3 s = max(vec3(length(linear[0]), length(linear[1]), length(linear[2])), vec3(1e-6));
    vec3 p = aPosition.xyz;
    vec3 n;
    if (uCapsule != 0) {
        float radius = 0.5 * min(s.x, s.z);
        float capHeight = min(radius, 0.5 * s.y);
        float halfLength = 0.5 * s.y - capHeight;
        vec3 sized = vec3(p.x * s.x, p.y * 2.0 * capHeight + aPosition.w * halfLength, p.z * s.z);
        p = sized / s;
        vec3 sizedNormal = vec3(4.0 * aNormal.x / s.x, 2.0 * aNormal.y / capHeight,
                                4.0 * aNormal.z / s.z);
        n = linear * (sizedNormal / s);
    } else {
        n = linear * (aNormal / (s * s));
    }
    vec4 world = model * vec4(p, 1.0);
    vWorldPosition = world.xyz;
    vNormal = normalize(n);
    vAlbedo = aTint.rgb * mix(vec3(1.0), aColor.rgb, aTint.a);
    vAlpha = aColor.a;
    gl_Position = uViewProjection * world;
}
)";

// The shape program's fragment source comes in two parts so that kLighting can go between them:
// the #version line must stay ahead of everything but comments and blank space, and GLSL needs a
// function declared before it is called. This part alone has no main(). Its inputs must match
// kShapeVertex's outputs by name and type or the program does not link. uTime and vAlpha are read
// only in the water branch.
inline constexpr std::string_view kShapeFragmentHead = R"(#version 330 core
in vec3 vWorldPosition;
in vec3 vNormal;
in vec3 vAlbedo;
in float vAlpha;
out vec4 fragColor;
uniform int uWater;
uniform float uTime;
)";

// Interpolation shortens the normal, so it is made unit again, and it is turned round on back
// faces so that each side is lit as facing the viewer. Ripple stays within -1.5..1.5, which keeps
// the water's albedo factor within 0.80..1.04 and the glint's within 0.075..0.525. The power of
// 120 keeps the glint tight: a normal 10 degrees off the halfway direction gets about 16 percent
// of it. The glint is added after lit(), so albedo and shadow do not scale it, and before
// fogged(), so it fades with distance.
inline constexpr std::string_view kShapeFragmentBody = R"(
void main() {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 albedo = vAlbedo;
    float alpha = 1.0;
    vec3 glint = vec3(0.0);
    if (uWater != 0) {
        // Slow crossing ripples brighten and darken the surface; the sun glints on it.
        vec2 q = vWorldPosition.xz;
        float ripple = sin(q.x * 0.8 + uTime * 1.3) * sin(q.y * 0.6 - uTime * 0.9) +
                       0.5 * sin((q.x + q.y) * 1.7 + uTime * 2.1);
        albedo *= 0.92 + 0.08 * ripple;
        vec3 toEye = normalize(uCameraPosition - vWorldPosition);
        vec3 halfway = normalize(toEye + uTowardSun);
        glint = uSunColor * pow(max(dot(n, halfway), 0.0), 120.0) * (0.3 + 0.15 * ripple);
        alpha = vAlpha;
    }
    fragColor = vec4(fogged(lit(albedo, n, vWorldPosition) + glint, vWorldPosition), alpha);
}
)";

// There is no model matrix here: positions and normals pass straight through, so the terrain's
// vertices must already be in world space, with the normals in world directions. The two outputs
// carry the world position and normal that lit() and fogged() are given in the fragment stage.
inline constexpr std::string_view kTerrainVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uViewProjection;
out vec3 vWorldPosition;
out vec3 vNormal;
void main() {
    vWorldPosition = aPosition;
    vNormal = aNormal;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// uHeightRange holds the lowest height in x and the highest in y. The body turns a fragment's
// height into 0..1 over that range, with the divisor held at 0.001 or more so level terrain does
// not divide by zero. Light tops need a range above 8 metres and reach full weight at 30; a range
// of 19 gives them half.
inline constexpr std::string_view kTerrainFragmentHead = R"(#version 330 core
in vec3 vWorldPosition;
in vec3 vNormal;
out vec4 fragColor;
uniform vec2 uHeightRange;
)";

// Grass on flat ground, dirt on slopes, rock where it is steep, and light tops on the highest
// ground of hilly terrain.
inline constexpr std::string_view kTerrainFragmentBody = R"(
void main() {
    vec3 n = normalize(vNormal);
    float slope = 1.0 - n.y;
    float range = uHeightRange.y - uHeightRange.x;
    float height = (vWorldPosition.y - uHeightRange.x) / max(range, 0.001);
    vec2 q = vWorldPosition.xz;
    // Broad, irregular patches of lighter and darker grass: sines along three unrelated
    // directions, each tens of metres long, so no stripes show.
    float patchiness = 0.5 + 0.22 * sin(dot(q, vec2(0.131, 0.047))) +
                       0.16 * sin(dot(q, vec2(-0.061, 0.157)) + 1.7) +
                       0.12 * sin(dot(q, vec2(0.213, -0.173)) + 4.1);
    vec3 grass = mix(vec3(0.30, 0.50, 0.20), vec3(0.42, 0.58, 0.24), patchiness);
    vec3 dirt = vec3(0.50, 0.41, 0.29);
    vec3 rock = vec3(0.49, 0.48, 0.46);
    vec3 tops = vec3(0.80, 0.82, 0.72);
    vec3 albedo = mix(grass, dirt, smoothstep(0.08, 0.2, slope));
    albedo = mix(albedo, rock, smoothstep(0.28, 0.42, slope));
    float topWeight = smoothstep(0.82, 0.97, height) * (1.0 - smoothstep(0.3, 0.5, slope)) *
                      smoothstep(8.0, 30.0, range);
    albedo = mix(albedo, tops, topWeight);
    fragColor = vec4(fogged(lit(albedo, n, vWorldPosition), vWorldPosition), 1.0);
}
)";

// Depth only, for the shadow map.
inline constexpr std::string_view kDepthFragment = R"(#version 330 core
void main() {}
)";

// One triangle over the whole screen; each pixel's view ray picks the sky's colour.
// It lies on the far plane, so drawn after the opaque surfaces it shades only what they left
// uncovered. The view ray (far point minus near point) is affine across the screen, so it is
// made per corner and interpolated.
inline constexpr std::string_view kSkyVertex = R"(#version 330 core
uniform mat4 uInverseViewProjection;
out vec3 vRay;
void main() {
    vec2 ndc = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2) * 2.0 - 1.0;
    vec4 nearPoint = uInverseViewProjection * vec4(ndc, -1.0, 1.0);
    vec4 farPoint = uInverseViewProjection * vec4(ndc, 1.0, 1.0);
    vRay = farPoint.xyz / farPoint.w - nearPoint.xyz / nearPoint.w;
    gl_Position = vec4(ndc, 1.0, 1.0);
}
)";

// The interpolated ray is not of unit length, so it is normalized before its y serves as the sine
// of the elevation: the zenith colour is reached at 0.55, about 33 degrees up. The sun is two
// powers of the same cosine: the 900 one falls to half about 2.3 degrees from the centre and makes
// the disc, the 12 one at about 19 degrees and makes the glow. The cosine is held at 0 or above
// because pow() is undefined for a negative base. uTowardSun must be a unit vector.
inline constexpr std::string_view kSkyFragment = R"(#version 330 core
in vec3 vRay;
out vec4 fragColor;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uTowardSun;
uniform vec3 uSunColor;
void main() {
    vec3 ray = normalize(vRay);
    vec3 color = mix(uHorizon, uZenith, smoothstep(0.0, 0.55, ray.y));
    color = mix(color, uHorizon * 0.85, smoothstep(0.0, -0.25, ray.y));
    float toSun = max(dot(ray, uTowardSun), 0.0);
    color += uSunColor * (0.9 * pow(toSun, 900.0) + 0.18 * pow(toSun, 12.0));
    fragColor = vec4(color, 1.0);
}
)";

// Joins head, lighting and body in the one order that compiles. Each call builds a new string, so
// it belongs where the program is built, not in a frame's work. Uniform values belong to a
// program, so those kLighting declares have to be set on this program and on the terrain's
// separately.
inline std::string shapeFragment() {
    return std::string(kShapeFragmentHead) + std::string(kLighting) +
           std::string(kShapeFragmentBody);
}

inline std::string terrainFragment() {
    return std::string(kTerrainFragmentHead) + std::string(kLighting) +
           std::string(kTerrainFragmentBody);
}

}  // namespace tp::scene_shaders
