#pragma once
// Mesh walk: rebuilds each mesh's neighbours, vertex fans and hole records
// from its vertex triples.  The hole tasks run it after an edit threw, so
// that whatever the edit left half done is consistent again.

#include "twMeshFunc.h"

class theRebuildMeshTopologyFunc : public twMeshFunc {
public:
  void Apply(int objectIndex) override;
};
