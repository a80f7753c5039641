#include "support/gl_test.h"

#include "frame/startup.h"
#include "frame/window.h"
#include "platform/display.h"
#include "platform/media_files.h"

#include <GL/gl.h>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

bool startHeadlessShow() {
    static char name[] = "zyn";
    static char* args[] = {name, nullptr};
    ShowOptions options;
    options.headless = true;
    options.vsync = VsyncChoice::Off;
    readCommandLine(1, args);
    return startShow(options);
}

void useHeadlessDisplay() {
    if (platformDisplayIsOpen())
        return;
    DisplaySettings settings;
    settings.backend = DisplayBackend::Headless;
    ASSERT_TRUE(openDisplay(settings)) << platformDisplayError();
}

std::vector<Rgba> readScreen() {
    std::vector<Rgba> bottomUp(displayWidth * displayHeight);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, displayWidth, displayHeight, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<Rgba> screen(bottomUp.size());
    for (int y = 0; y < displayHeight; ++y)
        std::copy_n(&bottomUp[(displayHeight - 1 - y) * displayWidth], displayWidth, &screen[y * displayWidth]);
    return screen;
}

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

std::string artefactPath(const std::string& name) {
    std::filesystem::path dir = std::filesystem::current_path() / "test-artefacts";
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

std::string sourcePath(const std::string& relative) {
    const char* env = std::getenv("ZYN_SOURCE_DIR");
    return std::string(env ? env : ZYN_SOURCE_DIR) + "/" + relative;
}
