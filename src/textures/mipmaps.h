// The mipmap chain of a registered texture.
#pragma once
#include "textures/texture_store.h"

// Uploads the image and its whole mipmap chain into the bound GL_TEXTURE_2D,
// with the texels gluBuild2DMipmaps gives.
void uploadMipmaps(const WorkImage& image);
// The same through gluBuild2DMipmaps itself (the reference the tests compare
// against).
void uploadMipmapsWithGlu(const WorkImage& image);
