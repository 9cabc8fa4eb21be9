#version 120
// Disp: writes only the displacement buffer (the colour buffer is masked): refraction from
// the normal map in tex_0 at full strength, blur "Blur", coverage = vertex alpha (the map's
// alpha is not read, so two-channel compressed maps work).
// Displacement buffer (the capture's second colour buffer), shared by every program:
// red/green = refraction offset, 128 = none, (value * 255 - 128) / 127 * 32 pixels, red to
// the right, green up; blue = local blur 0..1; alpha = the writer's coverage (for blending).
uniform sampler2D tex_0;
uniform float Blur;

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

void main() {
  vec4 nm = texture2D(tex_0, gl_TexCoord[0].xy);
  vec2 n = Turned(nm.xy * 2.0 - 1.0);
  gl_FragData[0] = vec4(0.0);
  gl_FragData[1] = Displacement(n * kNormalPixels * 1.0, Blur, gl_Color.a);
}
