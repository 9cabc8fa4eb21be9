#version 120
#extension GL_ARB_texture_rectangle : enable
// Blur_2: vertical pass of the quarter-size blur (tex_0, rectangle): a 9-tap Gaussian,
// sigma 2 texels.
// Displacement buffer (the capture's second colour buffer), shared by every program:
// red/green = refraction offset, 128 = none, (value * 255 - 128) / 127 * 32 pixels, red to
// the right, green up; blue = local blur 0..1; alpha = the writer's coverage (for blending).
uniform sampler2DRect tex_0;

void main() {
  vec2 t = gl_TexCoord[0].xy;
  vec2 dir = vec2(0.0, 1.0);
  vec3 s = texture2DRect(tex_0, t).rgb * 0.2042;
  s += (texture2DRect(tex_0, t + dir).rgb + texture2DRect(tex_0, t - dir).rgb) * 0.1802;
  s += (texture2DRect(tex_0, t + dir * 2.0).rgb + texture2DRect(tex_0, t - dir * 2.0).rgb) * 0.1238;
  s += (texture2DRect(tex_0, t + dir * 3.0).rgb + texture2DRect(tex_0, t - dir * 3.0).rgb) * 0.0663;
  s += (texture2DRect(tex_0, t + dir * 4.0).rgb + texture2DRect(tex_0, t - dir * 4.0).rgb) * 0.0276;
  gl_FragColor = vec4(s, 1.0);
}
