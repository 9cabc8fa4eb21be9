#version 120
// TexAndDispA: vertex program. The renderer drives the built-in matrices, the vertex colour and two
// texture-coordinate sets; unit 1 carries the sprite's rotation as (cosine, sine) of the
// negated angle (for the screen quads of the effects: the position on the screen, 0..1, y up).
// Displacement buffer (the capture's second colour buffer), shared by every program:
// red/green = refraction offset, 128 = none, (value * 255 - 128) / 127 * 32 pixels, red to
// the right, green up; blue = local blur 0..1; alpha = the writer's coverage (for blending).
void main() {
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  gl_FrontColor = gl_Color;
  gl_TexCoord[0] = gl_MultiTexCoord0;
  gl_TexCoord[1] = gl_MultiTexCoord1;
}
