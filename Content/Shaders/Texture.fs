#version 120
// Texture: a textured sprite in the capture. Colour = tex_0 x vertex colour; the
// displacement buffer gets no refraction and the blur "Blur", by the sprite's coverage.
// Displacement buffer (the capture's second colour buffer), shared by every program:
// red/green = refraction offset, 128 = none, (value * 255 - 128) / 127 * 32 pixels, red to
// the right, green up; blue = local blur 0..1; alpha = the writer's coverage (for blending).
uniform sampler2D tex_0;
uniform float Blur;

const float kNeutral = 128.0 / 255.0;

void main() {
  vec4 c = texture2D(tex_0, gl_TexCoord[0].xy) * gl_Color;
  gl_FragData[0] = c;
  gl_FragData[1] = vec4(kNeutral, kNeutral, clamp(Blur, 0.0, 1.0), c.a);
}
