#pragma once
// Static batching: the props of a lot that never move, drawn in a few draw calls instead of one per
// part. combineStaticMeshes(root) merges the geometry of the renderers under `root` (root included) into
// a mesh in root's own space, a sub-mesh per look (shader, colours, numbers, texture), and hands it to a
// new renderer on a child "StaticBatch" of root (one for each pair of shadow flags the parts use, so
// mostly one); the merged renderers are marked
// drawnInBatch, so the render system skips them (they stay enabled, with their meshes and materials, for
// anything that reads them). A part whose material is transparent, or whose sub-meshes lack a
// material, is left to draw on its own.
//
// The contract: after the call nothing moves the merged parts relative to root, changes their
// materials, or shows or hides them; root itself may move, show and hide (the batch is its child).
// Parts under an inactive object or with a disabled renderer are not merged and keep drawing as they
// are. Cost: one pass over the merged vertices (a level's props: a few tens of thousands, about a
// millisecond); the merged mesh is a second copy of their geometry. Main thread.
#include <vector>

namespace platform {

class GameObject;

struct StaticBatchResult {
  int renderers = 0;                 // renderers merged
  int looks = 0;                     // sub-meshes of the merged meshes: the draw calls left
  std::vector<GameObject*> batches;  // the new children, none when nothing was merged
};

StaticBatchResult combineStaticMeshes(GameObject& root);

}  // namespace platform
