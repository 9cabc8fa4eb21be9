#version 120
#extension GL_ARB_texture_rectangle : enable
// PostEffects: composes the captured scene onto the screen.
// Units (rectangle textures, texel = pixel): tex_0 captured colour, tex_1 displacement,
// tex_2 previous composed frame (accumulation), tex_3 blurred quarter-size copy.
// Vertex colour = MulColor; unit 1 coordinates = position on the screen 0..1.
// Displacement buffer (the capture's second colour buffer), shared by every program:
// red/green = refraction offset, 128 = none, (value * 255 - 128) / 127 * 32 pixels, red to
// the right, green up; blue = local blur 0..1; alpha = the writer's coverage (for blending).
// Order: refraction, chromatic aberration, local blur, general blur, bloom, fade colours,
// accumulation, film noise. A bloom exponent (1 / gamma) outside 0.001..999 means the
// gamma was never set (0) or is unusable, and counts as 1.
uniform sampler2DRect tex_0;
uniform sampler2DRect tex_1;
uniform sampler2DRect tex_2;
uniform sampler2DRect tex_3;
uniform float NoiseValue;
uniform float NoiseSeed;
uniform float BloomValue;
uniform vec4 BloomSceneGamma;
uniform vec4 BloomGlowGamma;
uniform float BloomBackgroundReducing;
uniform float Accumulation;
uniform float ChromaticAberration;
uniform float GeneralBlur;
uniform vec4 AddColor;

const float kDispPixels = 32.0;
const float kAberrationPixels = 12.0;
const float kBlurPixels = 4.0;

float Hash(vec2 p) {
  return fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.5453);
}

float SafeExponent(float e) {
  return (e > 0.001 && e < 999.0) ? e : 1.0;
}

vec3 Ring(vec2 p, float r) {
  vec3 s = texture2DRect(tex_0, p + vec2(r, 0.0)).rgb + texture2DRect(tex_0, p - vec2(r, 0.0)).rgb
         + texture2DRect(tex_0, p + vec2(0.0, r)).rgb + texture2DRect(tex_0, p - vec2(0.0, r)).rgb;
  float q = r * 0.7071;
  s += texture2DRect(tex_0, p + vec2(q, q)).rgb + texture2DRect(tex_0, p - vec2(q, q)).rgb
     + texture2DRect(tex_0, p + vec2(q, -q)).rgb + texture2DRect(tex_0, p + vec2(-q, q)).rgb;
  return s * 0.125;
}

void main() {
  vec2 t = gl_TexCoord[0].xy;
  vec4 d = texture2DRect(tex_1, t);
  vec2 p = t + (floor(d.rg * 255.0 + 0.5) - 128.0) / 127.0 * kDispPixels;

  vec2 ab = (gl_TexCoord[1].xy - 0.5) * 2.0 * clamp(ChromaticAberration, 0.0, 4.0) * kAberrationPixels;
  vec3 c = vec3(texture2DRect(tex_0, p + ab).r, texture2DRect(tex_0, p).g, texture2DRect(tex_0, p - ab).b);

  vec3 quarter = texture2DRect(tex_3, p * 0.25).rgb;
  float localBlur = clamp(d.b, 0.0, 1.0);
  if (localBlur > 0.0) {
    vec3 near = (Ring(p, kBlurPixels * 0.5) + Ring(p, kBlurPixels)) * 0.5;
    c = mix(c, near, min(localBlur * 2.0, 1.0));
    c = mix(c, quarter, max(localBlur * 2.0 - 1.0, 0.0));
  }
  c = mix(c, quarter, clamp(GeneralBlur, 0.0, 1.0));

  if (BloomValue > 0.0) {
    vec3 glow = pow(clamp(quarter, 0.0, 1.0), vec3(SafeExponent(BloomGlowGamma.x)));
    float cut = clamp(BloomBackgroundReducing * 0.25, 0.0, 0.9);
    glow = max(glow - cut, 0.0) / (1.0 - cut);
    c = pow(clamp(c, 0.0, 1.0), vec3(SafeExponent(BloomSceneGamma.x))) + glow * min(BloomValue, 100.0) * 0.5;
  }

  c = c * gl_Color.rgb + AddColor.rgb;
  c = mix(clamp(c, 0.0, 1.0), texture2DRect(tex_2, t).rgb, clamp(Accumulation, 0.0, 1.0));
  if (NoiseValue > 0.0)
    c += (Hash(floor(t) + mod(NoiseSeed, 1000.0)) - 0.5) * 2.0 * min(NoiseValue, 1.0);
  gl_FragColor = vec4(c, 1.0);
}
