// The streamed vertex buffer all of the renderer's geometry goes through: vertices and indices
// collect while the draw state stays the same and reach the driver in one draw.
#pragma once

#include <cstdint>
#include <vector>

#include "Core/zTypes.h"

struct TzBatchVertex {
  float X, Y;
  float U0, V0;
  float U1, V1;
  TzColor4b Color;
};

// Draws and quads sent to the driver.
struct TzRenderCounters {
  uint32_t Draws = 0;
  uint32_t Quads = 0;
};

class TzGLBatch {
 public:
  // Needs a current context: creates the buffers and points the vertex arrays (classic and
  // generic) into them.
  TzGLBatch();
  ~TzGLBatch();
  TzGLBatch(const TzGLBatch&) = delete;
  TzGLBatch& operator=(const TzGLBatch&) = delete;

  bool Empty() const { return fIndices.empty(); }
  size_t Quads() const { return fQuads; }

  // Four vertices of a quad (corners in drawing order) as two triangles.
  TzBatchVertex* AddQuad();
  // aCount vertices; the caller adds the indices (relative to the returned base).
  TzBatchVertex* AddVertices(size_t aCount, uint32_t& aBase);
  void AddIndex(uint32_t aIndex) { fIndices.push_back(aIndex); }
  // Takes back the last quad (one that turned out not to be drawable).
  void DropQuad();

  // Draws what was collected as aMode (GL_TRIANGLES, GL_LINES, GL_POINTS) and empties it.
  void Draw(uint32_t aMode, TzRenderCounters& aCounters);

 private:
  void PointArrays();

  std::vector<TzBatchVertex> fVertices;
  std::vector<uint32_t> fIndices;
  size_t fQuads = 0;
  uint32_t fVertexBuffer = 0, fIndexBuffer = 0;
};
