/*
 * Gives the tests a headless display to draw on, plus helpers for pixels, textures and files. The
 * display is shared by the whole process: the helpers reuse an open one where it fits, so GL state
 * can carry over between tests. Reading the screen or making a texture needs an open display
 * first. Screens are handed out with the top row first, and the pixel lookup and the screenshot
 * writer rely on that.
 */
#include "support/gl_test.h"

#include "bitmap_font/bitmap_font.h"
#include "core/state.h"
#include "core/window.h"
#include "fixedgl/gl.h"
#include "platform/display/display.h"
#include "platform/media_files/media_files.h"
#include "show/startup.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

bool startHeadlessShow() {
    // Static storage keeps the argument strings valid after this function returns. The list ends
    // with a null pointer, as argv does.
    static char name[] = "zyn";
    static char* args[] = {name, nullptr};
    ShowOptions options;
    options.headless = true;
    options.vsync = VsyncChoice::Off;
    readCommandLine(1, args);
    return startShow(options);
}

void useHeadlessDisplay() {
    if (displayIsOpen())
        return;
    DisplaySettings settings;
    settings.backend = DisplayBackend::Headless;
    // A failed ASSERT leaves only this function and the caller carries on, so
    // useHeadlessDisplayWithFont asks again whether the display is open.
    ASSERT_TRUE(openDisplay(settings)) << displayError();
}

void useHeadlessDisplayWithFont() {
    // A display opened here is a new context: the font of an earlier one
    // (a test that ended with the teardown) is gone with it.
    const bool opening = !displayIsOpen();
    // opening must be worked out before this call, since afterwards the display is open in either
    // case.
    useHeadlessDisplay();
    static bool fontBuilt = false;
    // fontBuilt covers a display that was first opened through useHeadlessDisplay, without a font.
    if ((opening || !fontBuilt) && displayIsOpen()) {
        buildFontTexture();
        fontBuilt = true;
    }
}

void useHeadlessDisplayOn(bool es3) {
    const DisplayApi api = es3 ? DisplayApi::Es3 : DisplayApi::Gl11;
    if (displayIsOpen() && displayApi() == api)
        return;
    // A display with the other API has to be closed before a new one can take its place.
    if (displayIsOpen())
        releaseDisplay();
    DisplaySettings settings;
    settings.backend = DisplayBackend::Headless;
    settings.api = api;
    ASSERT_TRUE(openDisplay(settings)) << displayError();
}

std::vector<Rgba> readScreen() {
    std::vector<Rgba> bottomUp(displayWidth * displayHeight);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, displayWidth, displayHeight, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<Rgba> screen(bottomUp.size());
    // glReadPixels delivers the bottom row first, so row 0 of the result is copied from row
    // displayHeight - 1.
    for (int y = 0; y < displayHeight; ++y)
        std::copy_n(&bottomUp[(displayHeight - 1 - y) * displayWidth], displayWidth, &screen[y * displayWidth]);
    return screen;
}

// There is no range check: x and y must lie inside the display.
Rgba screenPixel(const std::vector<Rgba>& screen, int x, int y) { return screen[y * displayWidth + x]; }

bool writePng(const std::string& path, const uint8_t* rgba, int width, int height) {
    return writePngFile(path, rgba, width, height);
}

bool writeScreenPng(const std::string& path) {
    std::vector<Rgba> screen = readScreen();
    for (Rgba& p : screen)
        p.a = 255; // a screenshot: what the display shows, whatever the alpha
    return writePng(path, reinterpret_cast<const uint8_t*>(screen.data()), displayWidth, displayHeight);
}

uint32_t solidTexture(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    uint8_t texels[4 * 4 * 4];
    for (int i = 0; i < 16; ++i) {
        texels[4 * i] = r;
        texels[4 * i + 1] = g;
        texels[4 * i + 2] = b;
        texels[4 * i + 3] = a;
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // The default minifying filter expects mipmaps. With only level 0 loaded the texture would be
    // incomplete, so a plain filter is set.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    // The texture stays bound, and deleting it is left to the caller.
    return name;
}

std::vector<uint8_t> readFileBytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        uint8_t buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            bytes.insert(bytes.end(), buf, buf + n);
        std::fclose(f);
    }
    // A missing file and an empty one both give an empty vector.
    return bytes;
}

std::string artefactPath(const std::string& name) {
    std::filesystem::path dir = std::filesystem::current_path() / "test-artefacts";
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

std::string sourcePath(const std::string& relative) {
    // The environment variable takes precedence over the path compiled in under the same name.
    const char* env = std::getenv("ZYN_SOURCE_DIR");
    return std::string(env ? env : ZYN_SOURCE_DIR) + "/" + relative;
}
