#version 120
// Shadow: a projected drop shadow (subtracted from the scene). Shape = the sprite's alpha in
// tex_0, softened by two rings of taps 4 and 8 texels out ("texel_size" = 1 / texture size);
// colour and strength come with the vertex colours. The displacement buffer is not written
// for this program (the renderer masks it).
// Displacement buffer (the capture's second colour buffer), shared by every program:
// red/green = refraction offset, 128 = none, (value * 255 - 128) / 127 * 32 pixels, red to
// the right, green up; blue = local blur 0..1; alpha = the writer's coverage (for blending).
uniform sampler2D tex_0;
uniform vec2 texel_size;

float AlphaAt(vec2 uv) {
  return texture2D(tex_0, uv).a;
}

float Ring(vec2 uv, vec2 r) {
  vec2 q = r * 0.7071;
  return (AlphaAt(uv + vec2(r.x, 0.0)) + AlphaAt(uv - vec2(r.x, 0.0)) + AlphaAt(uv + vec2(0.0, r.y))
        + AlphaAt(uv - vec2(0.0, r.y)) + AlphaAt(uv + q) + AlphaAt(uv - q) + AlphaAt(uv + vec2(q.x, -q.y))
        + AlphaAt(uv + vec2(-q.x, q.y))) * 0.125;
}

void main() {
  vec2 uv = gl_TexCoord[0].xy;
  float a = AlphaAt(uv) * 0.4 + Ring(uv, texel_size * 4.0) * 0.35 + Ring(uv, texel_size * 8.0) * 0.25;
  gl_FragData[0] = vec4(gl_Color.rgb, gl_Color.a * a);
  gl_FragData[1] = vec4(0.0);
}
