#pragma once

namespace testnode {

// The seeds built into the node, from seeds/*.json at build time.
extern const char *const demoSeedJson;
extern const char *const emptySeedJson;

} // namespace testnode
