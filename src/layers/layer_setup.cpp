// The show fills its layer lists from the texture store.
#include "layers/layer_lists.h"
#include "textures/texture_store.h"

void fillShowLayerLists() { fillLayerLists(findTexture, textureState().captureTexture); }
void fillShowResultList() { fillResultList(findTexture); }
