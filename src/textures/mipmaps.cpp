#include "textures/mipmaps.h"

#include <GL/gl.h>
#include <GL/glu.h>

void uploadMipmapsWithGlu(const WorkImage& image) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gluBuild2DMipmaps(GL_TEXTURE_2D, 4, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels);
}

void uploadMipmaps(const WorkImage& image) { uploadMipmapsWithGlu(image); }
