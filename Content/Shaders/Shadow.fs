#version 120
// Shadow: a projected drop shadow (subtracted from the scene). Shape = the sprite's alpha in
// tex_0, softened by a 5 x 5 box of taps 2 texels apart ("texel_size" = 1 / texture size);
// colour and strength come with the vertex colours. The displacement buffer is not written
// for this program (the renderer masks it).
// Displacement buffer (the capture's second colour buffer), shared by every program:
// red/green = refraction offset, 128 = none, (value * 255 - 128) / 127 * 32 pixels, red to
// the right, green up; blue = local blur 0..1; alpha = the writer's coverage (for blending).
uniform sampler2D tex_0;
uniform vec2 texel_size;

void main() {
  vec2 uv = gl_TexCoord[0].xy;
  float a = 0.0;
  for (int y = -2; y <= 2; ++y)
    for (int x = -2; x <= 2; ++x)
      a += texture2D(tex_0, uv + vec2(float(x), float(y)) * texel_size * 2.0).a;
  gl_FragData[0] = vec4(gl_Color.rgb, gl_Color.a * a / 25.0);
  gl_FragData[1] = vec4(0.0);
}
