// Off-screen rendering for tests: one headless 800 x 600 display per test
// program, opened on first use, and pixel read-back.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The show's whole start-up on the headless display, no vsync, as `zyn
// --headless` runs it (tools and benchmarks that draw real frames). False
// when it fails; the reason is on stderr.
bool startHeadlessShow();

// Opens the EGL display once (later calls reuse it) and makes it current.
// Fails the calling test when no display can be opened.
void useHeadlessDisplay();
// The same on a context of the given API (the display is opened anew when
// the open one has the other); Es3 draws through the fixed-function layer.
void useHeadlessDisplayOn(bool es3);

// useHeadlessDisplay, then the bitmap font's texture, made again only with a
// new display (the scene, benchmark and frame-loop tests draw text).
void useHeadlessDisplayWithFont();

struct Rgba {
    uint8_t r, g, b, a;
    bool operator==(const Rgba&) const = default;
};

// The current colour buffer, 800 x 600, rows top to bottom (row 0 is the top
// of the screen), so pixel (x, y) is as a screenshot shows it.
std::vector<Rgba> readScreen();
Rgba screenPixel(const std::vector<Rgba>& screen, int x, int y);

// Writes RGBA rows (top first) as a PNG; false on failure.
bool writePng(const std::string& path, const uint8_t* rgba, int width, int height);
bool writeScreenPng(const std::string& path);

// A 4 x 4 texture of one colour, linear filtering, left bound.
uint32_t solidTexture(uint8_t r, uint8_t g, uint8_t b, uint8_t a);

// A whole file's bytes; empty when it cannot be read.
std::vector<uint8_t> readFileBytes(const std::string& path);

// Where tests put their artefacts (build/test-artefacts/), created on demand.
std::string artefactPath(const std::string& name);
// The source tree (for committed fixtures and assets).
std::string sourcePath(const std::string& relative);
