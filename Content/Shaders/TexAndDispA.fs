#version 120
// TexAndDispA: as TexAndDisp, but the refraction strength follows the vertex alpha.
// Displacement buffer (the capture's second colour buffer), shared by every program:
// red/green = refraction offset, 128 = none, (value * 255 - 128) / 127 * 32 pixels, red to
// the right, green up; blue = local blur 0..1; alpha = the writer's coverage (for blending).
uniform sampler2D tex_0;
uniform sampler2D tex_1;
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
  vec4 c = texture2D(tex_0, gl_TexCoord[0].xy) * gl_Color;
  vec2 n = Turned(texture2D(tex_1, gl_TexCoord[0].xy).xy * 2.0 - 1.0);
  gl_FragData[0] = c;
  gl_FragData[1] = Displacement(n * kNormalPixels * gl_Color.a, Blur, c.a);
}
