// The bare OpenGL batch the renderer is measured against: its own minimal program, buffers,
// vertex array object and one texture; a frame clears, draws every quad in one call and waits
// for the driver (glFinish), so the software rasteriser's threads are part of it.
#pragma once

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdint>
#include <vector>

// A quad on the screen, in pixels.
struct BareQuad {
  // X and Y are the quad's top-left corner and W and H its size, all in screen pixels with y
  // growing downward; Frame turns them into the corners (X, Y) and (X + W, Y + H).
  float X, Y, W, H;
};

// Needs a current OpenGL context both when it is built and on each Frame. It owns one program,
// texture, vertex array and pair of buffers, and copies are deleted.
class BareGL {
 public:
  // aPixels: RGBA of an aSide x aSide texture; the screen is aWidth x aHeight pixels.
  BareGL(const std::vector<uint8_t>& aPixels, int aSide, int aWidth, int aHeight, int aMaxQuads) : fSide(aSide) {
    // Compiles one shader stage from source and returns its name.
    auto stage = [](GLenum aType, const char* aSource) {
      const GLuint s = glCreateShader(aType);
      glShaderSource(s, 1, &aSource, nullptr);
      glCompileShader(s);
      return s;
    };
    const GLuint vs = stage(GL_VERTEX_SHADER, kVertex), fs = stage(GL_FRAGMENT_SHADER, kFragment);
    fProgram = glCreateProgram();
    glAttachShader(fProgram, vs);
    glAttachShader(fProgram, fs);
    // Locations are bound before linking so that the attributes sit at 0, 1 and 2, the slots the
    // glVertexAttribPointer calls below fill.
    glBindAttribLocation(fProgram, 0, "Position");
    glBindAttribLocation(fProgram, 1, "Tex");
    glBindAttribLocation(fProgram, 2, "Color");
    glLinkProgram(fProgram);
    // The shaders are only flagged for deletion here; the linked program keeps them in use.
    glDeleteShader(vs);
    glDeleteShader(fs);
    glUseProgram(fProgram);
    glUniform1i(glGetUniformLocation(fProgram, "Texture"), 0);
    // The vertex shader computes x * Screen.x + Screen.z and y * Screen.y + Screen.w. At 1024 x
    // 768, x = 0 gives -1 and x = 1024 gives 1, while y = 0 gives 1 and y = 768 gives -1, so pixel
    // rows run from the top.
    glUniform4f(glGetUniformLocation(fProgram, "Screen"), 2.0f / static_cast<float>(aWidth),
                -2.0f / static_cast<float>(aHeight), -1, 1);
    glUseProgram(0);

    glGenTextures(1, &fTexture);
    glBindTexture(GL_TEXTURE_2D, fTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // aPixels must hold aSide * aSide * 4 bytes.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, aSide, aSide, 0, GL_RGBA, GL_UNSIGNED_BYTE, aPixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);

    glGenVertexArrays(1, &fVao);
    glBindVertexArray(fVao);
    glGenBuffers(1, &fVbo);
    glGenBuffers(1, &fIbo);
    std::vector<uint32_t> indices;
    // Each quad has four vertices (0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left) and two
    // triangles, 0-1-3 and 1-2-3. Quad 2 gives 8, 9, 11, 9, 10, 11. The buffer is filled once,
    // which is why Frame caps its count at fMaxQuads.
    for (uint32_t q = 0; q < static_cast<uint32_t>(aMaxQuads); ++q)
      for (uint32_t i : {0u, 1u, 3u, 1u, 2u, 3u}) indices.push_back(q * 4 + i);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, fIbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 4), indices.data(), GL_STATIC_DRAW);
    // The vertex array records the element buffer and also the array buffer bound at each
    // glVertexAttribPointer call, so fVbo must be bound before them.
    glBindBuffer(GL_ARRAY_BUFFER, fVbo);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(0));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(8));
    // The offsets 0, 8 and 16 follow Vertex: X and Y, then U and V, then the four colour bytes,
    // with a 20-byte stride. The colour is normalised, so 255 reads as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(16));
    // The vertex array is unbound first, so that it keeps fIbo as its element buffer.
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    fMaxQuads = aMaxQuads;
  }
  BareGL(const BareGL&) = delete;
  BareGL& operator=(const BareGL&) = delete;

  // Draws at most the quads the index buffer was made for.
  void Frame(const std::vector<BareQuad>& aQuads) {
    const size_t count = std::min(aQuads.size(), static_cast<size_t>(fMaxQuads));
    fVertices.clear();
    // The UVs are inset half a texel so that the corners sample the centres of the edge texels.
    // With aSide = 8, u0 = 0.0625 and u1 = 0.9375.
    const float u0 = 0.5f / static_cast<float>(fSide), u1 = (static_cast<float>(fSide) - 0.5f) / static_cast<float>(fSide);
    for (size_t i = 0; i < count; ++i) {
      const BareQuad& q = aQuads[i];
      const float l = q.X, t = q.Y, r = q.X + q.W, b = q.Y + q.H;
      // The vertices follow the corner order the index buffer assumes, and white leaves the
      // texture's colour as it is.
      fVertices.push_back({l, t, u0, u0, 255, 255, 255, 255});
      fVertices.push_back({r, t, u1, u0, 255, 255, 255, 255});
      fVertices.push_back({r, b, u1, u1, 255, 255, 255, 255});
      fVertices.push_back({l, b, u0, u1, 255, 255, 255, 255});
    }
    // Stencil testing is off only while this draw runs, and it is switched back on afterwards.
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_BLEND);
    // Colour blends by source alpha while destination alpha is added to.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(fProgram);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, fTexture);
    glBindVertexArray(fVao);
    glBindBuffer(GL_ARRAY_BUFFER, fVbo);
    // The vertex buffer is re-specified with all the quads on every frame.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(fVertices.size() * sizeof(Vertex)), fVertices.data(),
                 GL_STREAM_DRAW);
    // Six indices per quad; with zero quads nothing is drawn.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count * 6), GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
    glEnable(GL_STENCIL_TEST);
    // Waits until the driver has finished, so the frame's cost includes all of its GPU or
    // rasteriser work.
    glFinish();
  }

 private:
  struct Vertex {
    float X, Y, U, V;
    uint8_t R, G, B, A;
  };
  static constexpr const char* kVertex = R"(#version 120
uniform vec4 Screen;
attribute vec2 Position;
attribute vec2 Tex;
attribute vec4 Color;
varying vec2 vTex;
varying vec4 vColor;
void main() {
  gl_Position = vec4(Position.x * Screen.x + Screen.z, Position.y * Screen.y + Screen.w, 0.0, 1.0);
  vTex = Tex;
  vColor = Color;
}
)";
  static constexpr const char* kFragment = R"(#version 120
uniform sampler2D Texture;
varying vec2 vTex;
varying vec4 vColor;
void main() { gl_FragColor = texture2D(Texture, vTex) * vColor; }
)";

  int fSide;
  int fMaxQuads = 0;
  GLuint fProgram = 0, fVao = 0, fVbo = 0, fIbo = 0, fTexture = 0;
  std::vector<Vertex> fVertices;
};
