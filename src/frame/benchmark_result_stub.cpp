// Until the layer lists land, the result screen of window 10 only clears.
#include "frame/benchmark.h"

#include <GL/gl.h>

void showResultScreen() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    resultPending = false;
}
