/*
 * Collects quads and indexed vertices in two growing arrays and sends them to the driver in one
 * indexed draw. AddQuad, AddVertices and AddIndex append, DropQuad takes back the newest quad, and
 * Draw uploads both arrays into the two stream buffers, points the classic and generic vertex
 * arrays at them, draws and empties the batch. The constructor turns the client states and
 * attribute arrays on once; they stay on for the batch's lifetime, and the destructor turns them
 * off again.
 */
#include "zGLBatch.h"

#include <epoxy/gl.h>

#include <cstddef>

#include "zGLPlainProgram.h"

namespace {

// With a buffer bound, the array and draw calls read their pointer argument as a byte offset into
// that buffer, so offsets are passed as pointers.
const void* Offset(size_t aBytes) { return reinterpret_cast<const void*>(aBytes); }

}  // namespace

TzGLBatch::TzGLBatch() {
  glGenBuffers(1, &fVertexBuffer);
  glGenBuffers(1, &fIndexBuffer);
  fVertices.reserve(4096);
  fIndices.reserve(6144);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  // Unit 0 comes last so the active client texture unit is left at 0.
  for (GLenum unit : {GL_TEXTURE1, GL_TEXTURE0}) {
    glClientActiveTexture(unit);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  }
  for (GLuint a : {kAttribPosition, kAttribColor, kAttribTex0, kAttribTex1}) glEnableVertexAttribArray(a);
}

TzGLBatch::~TzGLBatch() {
  for (GLuint a : {kAttribPosition, kAttribColor, kAttribTex0, kAttribTex1}) glDisableVertexAttribArray(a);
  for (GLenum unit : {GL_TEXTURE1, GL_TEXTURE0}) {
    glClientActiveTexture(unit);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  }
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDeleteBuffers(1, &fVertexBuffer);
  glDeleteBuffers(1, &fIndexBuffer);
}

TzBatchVertex* TzGLBatch::AddQuad() {
  const auto base = static_cast<uint32_t>(fVertices.size());
  fVertices.resize(fVertices.size() + 4);
  // The diagonal from the second to the fourth corner, as the classic quad primitive splits.
  const uint32_t tri[6] = {base, base + 1, base + 3, base + 1, base + 2, base + 3};
  fIndices.insert(fIndices.end(), tri, tri + 6);
  ++fQuads;
  return &fVertices[base];
}

TzBatchVertex* TzGLBatch::AddVertices(size_t aCount, uint32_t& aBase) {
  aBase = static_cast<uint32_t>(fVertices.size());
  fVertices.resize(fVertices.size() + aCount);
  return &fVertices[aBase];
}

// Only valid right after AddQuad: it removes the last four vertices and six indices whatever added
// them.
void TzGLBatch::DropQuad() {
  fVertices.resize(fVertices.size() - 4);
  fIndices.resize(fIndices.size() - 6);
  --fQuads;
}

void TzGLBatch::PointArrays() {
  constexpr GLsizei stride = sizeof(TzBatchVertex);
  constexpr size_t pos = offsetof(TzBatchVertex, X), tex0 = offsetof(TzBatchVertex, U0),
                   tex1 = offsetof(TzBatchVertex, U1), color = offsetof(TzBatchVertex, Color);
  glVertexPointer(2, GL_FLOAT, stride, Offset(pos));
  glColorPointer(4, GL_UNSIGNED_BYTE, stride, Offset(color));
  glClientActiveTexture(GL_TEXTURE1);
  glTexCoordPointer(2, GL_FLOAT, stride, Offset(tex1));
  glClientActiveTexture(GL_TEXTURE0);
  glTexCoordPointer(2, GL_FLOAT, stride, Offset(tex0));
  glVertexAttribPointer(kAttribPosition, 2, GL_FLOAT, GL_FALSE, stride, Offset(pos));
  glVertexAttribPointer(kAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, Offset(color));
  glVertexAttribPointer(kAttribTex0, 2, GL_FLOAT, GL_FALSE, stride, Offset(tex0));
  glVertexAttribPointer(kAttribTex1, 2, GL_FLOAT, GL_FALSE, stride, Offset(tex1));
}

void TzGLBatch::Draw(uint32_t aMode, TzRenderCounters& aCounters) {
  // Vertices added without indices are thrown away here too, so the batch always starts the next
  // round empty.
  if (fIndices.empty()) {
    fVertices.clear();
    return;
  }
  glBindBuffer(GL_ARRAY_BUFFER, fVertexBuffer);
  // A fresh store each time: the driver never waits for the previous draw to finish with it.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(fVertices.size() * sizeof(TzBatchVertex)),
               fVertices.data(), GL_STREAM_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, fIndexBuffer);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(fIndices.size() * sizeof(uint32_t)),
               fIndices.data(), GL_STREAM_DRAW);
  PointArrays();
  glDrawElements(static_cast<GLenum>(aMode), static_cast<GLsizei>(fIndices.size()), GL_UNSIGNED_INT, Offset(0));
  // Unbound again, so code that draws from its own memory is not read as buffer offsets.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  ++aCounters.Draws;
  // fQuads counts only AddQuad calls, so geometry from AddVertices adds to Draws but not to Quads.
  aCounters.Quads += static_cast<uint32_t>(fQuads);
  fVertices.clear();
  fIndices.clear();
  fQuads = 0;
}
