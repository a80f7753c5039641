// The layer lists of the show: lists 1 ... 13, filled once at start-up after
// the texture set, and the result list of the benchmark result screen, filled
// on its first frame. The lists are built from static tables (layer_lists.cpp)
// and never change afterwards.
#pragma once
#include "layers/layers.h"

#include <cstdint>

constexpr int layerListCount = 13;
constexpr int maxLayerKeys = 4;

// One row of a list table: the texture by its store key, or the capture
// texture when the key is null, and the keys written out in full.
struct LayerRow {
    const char* texture;
    uint8_t blend;
    int32_t keyCount;
    LayerKey keys[maxLayerKeys];
};

struct LayerTable {
    const LayerRow* rows;
    int32_t count;
};

// Tables 1 ... 13; number 0 is the result list.
LayerTable layerTable(int number);

// The show's layer lists, in one record: lists[1] ... lists[13] are layer
// list 1 ... 13 (entry 0 stays empty), result the result screen's.
struct ShowLayerLists {
    LayerList lists[layerListCount + 1];
    LayerList result;
};
ShowLayerLists& showLayerLists();

// Gives the GL name of a texture key (findTexture in the show; tests hand in
// their own).
using TextureLookup = uint32_t (*)(const char* key);

// Builds lists 1 ... 13 into their static storage: store keys through lookup,
// the capture rows with the capture texture name as it is now. Building again
// replaces the lists.
void fillLayerLists(TextureLookup lookup, uint32_t captureName);
// Builds the result list the same way ("result" must be registered first).
void fillResultList(TextureLookup lookup);

// The show's own set-up: the two calls above with findTexture and
// captureTexture (layer_setup.cpp).
void fillShowLayerLists();
void fillShowResultList();
