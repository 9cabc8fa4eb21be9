/*
 * Raises EzError naming the bad index and the container's size.
 */
#include "zHash.h"

#include <string>

void zHashIndexError(int32_t aIndex, size_t aCount) {
  throw EzError("List index out of bounds (" + std::to_string(aIndex) + " of " + std::to_string(aCount) + ")");
}
