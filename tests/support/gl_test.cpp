#include "support/gl_test.h"

#include "frame/window.h"
#include "platform/display.h"

#include <GL/gl.h>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <png.h>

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
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, rgba + static_cast<size_t>(y) * width * 4);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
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
