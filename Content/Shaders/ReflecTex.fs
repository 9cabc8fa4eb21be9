#version 120
#extension GL_ARB_texture_rectangle : enable
// ReflecTex: a water strip reflecting the scene above the line "ReflectionGround" (window
// pixels from the top), squeezed by "ReflectionScale", each row jittered by "NoiseValue".
// The reflection is read from the previous composed frame (tex_2, rectangle, unit 2, size
// "reflection_size"), tinted by the water picture (tex_0 x vertex colour; white = clean).
// The sprite locks displacement and blur for this program.
// Displacement buffer (the capture's second colour buffer), shared by every program:
// red/green = refraction offset, 128 = none, (value * 255 - 128) / 127 * 32 pixels, red to
// the right, green up; blue = local blur 0..1; alpha = the writer's coverage (for blending).
uniform sampler2D tex_0;
uniform sampler2DRect tex_2;
uniform float ReflectionScale;
uniform float ReflectionGround;
uniform float NoiseValue;
uniform float NoiseSeed;
uniform vec2 reflection_size;


const float kNeutral = 128.0 / 255.0;
const float kDispPixels = 32.0;
// Refraction of a fully tilted normal, in pixels.
const float kNormalPixels = 16.0;

vec4 Displacement(vec2 aOffsetPixels, float aBlur, float aCoverage) {
  vec2 rg = kNeutral + clamp(aOffsetPixels / kDispPixels, -1.0, 1.0) * (127.0 / 255.0);
  return vec4(rg, clamp(aBlur, 0.0, 1.0), clamp(aCoverage, 0.0, 1.0));
}

// Normal-map direction (red right, green up) turned by the sprite's rotation (unit 1).
vec2 Turned(vec2 n) {
  vec2 cs = gl_TexCoord[1].xy;
  return vec2(cs.x * n.x - cs.y * n.y, cs.y * n.x + cs.x * n.y);
}

float Hash(vec2 p) {
  return fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.5453);
}

void main() {
  vec4 w = texture2D(tex_0, gl_TexCoord[0].xy) * gl_Color;
  vec2 f = gl_FragCoord.xy;
  float line = reflection_size.y - ReflectionGround;
  float below = max(line - f.y, 0.0);
  float wave = 0.0;
  float jitter = (Hash(vec2(floor(f.y), mod(NoiseSeed, 1000.0))) - 0.5) * clamp(NoiseValue, 0.0, 1.0) * 100.0;
  vec2 source = vec2(f.x + jitter + wave, line + below * ReflectionScale);
  source = clamp(source, vec2(0.5), max(reflection_size - 0.5, vec2(0.5)));
  vec3 r = texture2DRect(tex_2, source).rgb;
  gl_FragData[0] = vec4(r * w.rgb, w.a);
  gl_FragData[1] = Displacement(vec2(0.0), 0.0, w.a);
}
