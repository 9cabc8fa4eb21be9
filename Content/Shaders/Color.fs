#version 120
// Color: untextured shapes in the capture. Colour = vertex colour; the displacement buffer
// gets no refraction and the blur "Blur", with coverage "PEColorAlpha" (so a darkening
// rectangle can blur fully while it tints only a little).
// Displacement buffer (the capture's second colour buffer), shared by every program:
// red/green = refraction offset, 128 = none, (value * 255 - 128) / 127 * 32 pixels, red to
// the right, green up; blue = local blur 0..1; alpha = the writer's coverage (for blending).
uniform float Blur;
uniform float PEColorAlpha;

const float kNeutral = 128.0 / 255.0;

void main() {
  gl_FragData[0] = gl_Color;
  gl_FragData[1] = vec4(kNeutral, kNeutral, clamp(Blur, 0.0, 1.0), clamp(PEColorAlpha, 0.0, 1.0));
}
