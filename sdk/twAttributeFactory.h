#pragma once
// Attribute arrays by id.  An id always yields the same element type within
// one kind of set, so a set can create, and a file reader re-create, an
// attribute from its id alone.
//
// The base table (every indexed set) knows ids 0-26.  The point-set table
// (vertex sets of meshes, point clouds) knows ids 0-595 and takes 0-26 from
// the base table; a few ids in it have no array and are refused.  Id 72 of a
// point set is refused too: it names per-point integer lists, which the point
// set builds as a store of its own rather than as an array.
//
// Both factories return a new array of `count` elements (owned by the
// caller, released through its virtual destructor), or null for an id the
// table refuses.

#include "twAttribute.h"

#include <cstdint>

twAttribute* twCreateBaseAttribute(int id, uint32_t count);
twAttribute* twCreatePointSetAttribute(int id, uint32_t count);

// Bytes per element of the id's array in the base table or the point-set
// table; 0 when that table refuses the id.
int twAttributeElementSize(int id, bool pointSet);
