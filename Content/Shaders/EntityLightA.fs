#version 120
// EntityLightA: as EntityLight, and the normal map also refracts: its refraction, with a
// strength that follows the vertex alpha, goes into the displacement buffer.
//
// Frames: the normal map's red points right, green up on the sprite; the renderer flips it
// with "NormalsScale" and unit 1 turns it by the sprite's rotation. "GlobalLightDirection" is
// the direction the global light travels (x right, y down, z into the screen); light
// "LightPosition" is (x, window height - y, height above the picture, highlight) in window
// pixels, "LightSpecular" (inner cone cosine, outer cone cosine, fall-off distance in pixels,
// highlight) with cosines of 3 for a light without a cone, "LightSpotDirection" the way the
// cone points (x right, y down). "MaxLightIndex" lights are read.
// Light = "GlobalMinimumLevel" + global colour x N.L x "GlobalHighlight" + for each light:
// colour x alpha x fall-off (linear to 0 at the distance) x cone (linear from the outer to the
// inner angle) x (N.L + a highlight of 0.1 x highlight x fall-off^2 x N.L^8); the light stands
// 0.3 x its distance above the picture plus its own height. The texture colour loses
// "ReduceSaturation" of its saturation first; "GlobalObjectHightlight" scales the light.
// Displacement buffer (the capture's second colour buffer), shared by every program:
// red/green = refraction offset, 128 = none, (value * 255 - 128) / 127 * 32 pixels, red to
// the right, green up; blue = local blur 0..1; alpha = the writer's coverage (for blending).
uniform sampler2D tex_0;
uniform sampler2D tex_1;
uniform vec2 NormalsScale;
uniform vec3 GlobalLightDirection;
uniform vec3 GlobalLightColor;
uniform float GlobalMinimumLevel;
uniform float GlobalHighlight;
uniform float GlobalObjectHightlight;
uniform float ReduceSaturation;
uniform float Blur;
uniform vec4 LightDiffuse[16];
uniform vec4 LightPosition[16];
uniform vec4 LightSpecular[16];
uniform vec3 LightSpotDirection[16];
uniform int MaxLightIndex;

const float kNeutral = 128.0 / 255.0;
const float kDispPixels = 32.0;
const float kNormalPixels = 16.0;

vec4 Displacement(vec2 aOffsetPixels, float aBlur, float aCoverage) {
  vec2 rg = kNeutral + clamp(aOffsetPixels / kDispPixels, -1.0, 1.0) * (127.0 / 255.0);
  return vec4(rg, clamp(aBlur, 0.0, 1.0), clamp(aCoverage, 0.0, 1.0));
}

vec3 SurfaceNormal(vec4 nm) {
  vec3 n;
  n.xy = (nm.xy * 2.0 - 1.0) * NormalsScale;
// Compressed normal maps keep only red and green: rebuild the third component.
#+C#  n.z = sqrt(max(1.0 - dot(n.xy, n.xy), 0.0));
#-C#  n.z = nm.z * 2.0 - 1.0;
  vec2 cs = gl_TexCoord[1].xy;
  n.xy = vec2(cs.x * n.x - cs.y * n.y, cs.y * n.x + cs.x * n.y);
  float len = length(n);
  return len > 0.0001 ? n / len : vec3(0.0, 0.0, 1.0);
}

void main() {
  vec4 c = texture2D(tex_0, gl_TexCoord[0].xy) * gl_Color;
  float grey = dot(c.rgb, vec3(0.299, 0.587, 0.114));
  c.rgb = mix(c.rgb, vec3(grey), clamp(ReduceSaturation, 0.0, 1.0));
  vec4 nm = texture2D(tex_1, gl_TexCoord[0].xy);
  vec3 n = SurfaceNormal(nm);

  vec3 light = vec3(max(GlobalMinimumLevel, 0.0));
  float globalLength = length(GlobalLightDirection);
  if (globalLength > 0.000001) {
    vec3 toLight = vec3(-GlobalLightDirection.x, GlobalLightDirection.y, GlobalLightDirection.z) / globalLength;
    light += GlobalLightColor * max(dot(n, toLight), 0.0) * max(GlobalHighlight, 0.0);
  }

  vec2 f = gl_FragCoord.xy;
  for (int i = 0; i < 16; ++i) {
    if (i >= MaxLightIndex) break;
    vec4 pos = LightPosition[i];
    vec4 lightSpec = LightSpecular[i];
    float reach = lightSpec.z;
    if (!(reach > 0.0)) continue;
    vec2 d = pos.xy - f;
    float dist = length(d);
    float falloff = clamp(1.0 - dist / reach, 0.0, 1.0);
    if (falloff <= 0.0) continue;
    float cone = 1.0;
    vec2 axis = LightSpotDirection[i].xy;
    if (lightSpec.x <= 1.0 && dist > 0.0 && length(axis) > 0.0) {
      float ca = dot(normalize(axis), vec2(-d.x, d.y) / dist);
      cone = lightSpec.x > lightSpec.y ? clamp((ca - lightSpec.y) / (lightSpec.x - lightSpec.y), 0.0, 1.0) : step(lightSpec.y, ca);
    }
    if (cone <= 0.0) continue;
    vec3 toLight = normalize(vec3(d, max(pos.z, 0.0) + 0.3 * reach));
    float ndl = max(dot(n, toLight), 0.0);
    float k = falloff * cone * clamp(LightDiffuse[i].a, 0.0, 100.0);
    light += LightDiffuse[i].rgb * k * (ndl + 0.1 * max(pos.w, 0.0) * falloff * falloff * pow(ndl, 8.0));
  }
  light *= max(GlobalObjectHightlight, 0.0);

  gl_FragData[0] = vec4(c.rgb * light, c.a);
  vec2 refraction = n.xy * kNormalPixels * gl_Color.a;
  gl_FragData[1] = Displacement(refraction, Blur, c.a);
}
