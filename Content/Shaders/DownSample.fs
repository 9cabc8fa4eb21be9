#version 120
#extension GL_ARB_texture_rectangle : enable
// DownSample: the captured colour (tex_0, rectangle) into the quarter-size target. Texel
// coordinates arrive four times larger, so each target pixel covers a 4 x 4 block; four
// bilinear taps between its pixels average the block.
// Displacement buffer (the capture's second colour buffer), shared by every program:
// red/green = refraction offset, 128 = none, (value * 255 - 128) / 127 * 32 pixels, red to
// the right, green up; blue = local blur 0..1; alpha = the writer's coverage (for blending).
uniform sampler2DRect tex_0;

void main() {
  vec2 t = gl_TexCoord[0].xy;
  vec4 s = texture2DRect(tex_0, t + vec2(-1.0, -1.0)) + texture2DRect(tex_0, t + vec2(1.0, -1.0))
         + texture2DRect(tex_0, t + vec2(-1.0, 1.0)) + texture2DRect(tex_0, t + vec2(1.0, 1.0));
  gl_FragColor = vec4(s.rgb * 0.25, 1.0);
}
