// Compares a frame drawn at a larger size with the same frame at 800 x 600:
// the larger frame's picture (the largest 4:3 rectangle, centred) is
// box-downscaled by the factor between the two heights (each small pixel the
// mean of the large ones it covers, whole or in part), then both are
// compared as they are and after a Gaussian blur of sigma 1 (which forgives a
// line or a point that lands one pixel over), and by their mean luminance.
//
//   png_scaled SMALL.png LARGE.png
//
// Prints one line: "scale K psnr P blurredPsnr B luminance R bars N", the
// factor, the PSNR of the RGB channels in dB plain and blurred ("inf" when
// equal), the luminance of the downscaled picture over the small one's, and
// the pixels of the large frame outside its picture that are not black.
// Exit status 0 when both were read and one is the other scaled, 2 otherwise.
#include <png.h>

#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

namespace {
struct Picture {
    int width = 0, height = 0;
    std::vector<double> rgb; // three channels a pixel, rows from the top
};

bool readPicture(const char* path, Picture& picture, std::vector<png_byte>& rgba) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path))
        return false;
    image.format = PNG_FORMAT_RGBA;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr))
        return false;
    picture.rgb.resize(static_cast<size_t>(picture.width) * picture.height * 3);
    for (size_t i = 0, n = static_cast<size_t>(picture.width) * picture.height; i < n; ++i)
        for (int c = 0; c < 3; ++c)
            picture.rgb[i * 3 + c] = rgba[i * 4 + c];
    return true;
}

// Sigma 1, radius 3, the edges clamped; one direction at a time.
Picture blurred(const Picture& p) {
    double weights[7], sum = 0;
    for (int k = -3; k <= 3; ++k)
        sum += weights[k + 3] = std::exp(-0.5 * k * k);
    for (double& w : weights)
        w /= sum;
    Picture out = p, across = p;
    auto at = [](int v, int n) { return v < 0 ? 0 : v >= n ? n - 1 : v; };
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            for (int c = 0; c < 3; ++c) {
                double v = 0;
                for (int k = -3; k <= 3; ++k)
                    v += weights[k + 3] * p.rgb[(static_cast<size_t>(y) * p.width + at(x + k, p.width)) * 3 + c];
                across.rgb[(static_cast<size_t>(y) * p.width + x) * 3 + c] = v;
            }
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            for (int c = 0; c < 3; ++c) {
                double v = 0;
                for (int k = -3; k <= 3; ++k)
                    v += weights[k + 3] * across.rgb[(static_cast<size_t>(at(y + k, p.height)) * p.width + x) * 3 + c];
                out.rgb[(static_cast<size_t>(y) * p.width + x) * 3 + c] = v;
            }
    return out;
}

double psnr(const Picture& a, const Picture& b) {
    double squares = 0;
    for (size_t i = 0; i < a.rgb.size(); ++i)
        squares += (a.rgb[i] - b.rgb[i]) * (a.rgb[i] - b.rgb[i]);
    return squares > 0 ? 10.0 * std::log10(255.0 * 255.0 / (squares / static_cast<double>(a.rgb.size()))) : INFINITY;
}

double luminance(const Picture& p) {
    double sum = 0;
    for (size_t i = 0; i < p.rgb.size(); i += 3)
        sum += 0.2126 * p.rgb[i] + 0.7152 * p.rgb[i + 1] + 0.0722 * p.rgb[i + 2];
    return sum / static_cast<double>(p.rgb.size() / 3);
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: png_scaled SMALL.png LARGE.png\n");
        return 2;
    }
    Picture small, large;
    std::vector<png_byte> smallBytes, largeBytes;
    if (!readPicture(argv[1], small, smallBytes) || !readPicture(argv[2], large, largeBytes)) {
        std::fprintf(stderr, "png_scaled: cannot read %s\n", !small.width ? argv[1] : argv[2]);
        return 2;
    }
    // The large frame's picture, as the show places it.
    int pw = large.width, ph = large.width * 3 / 4;
    if (static_cast<long>(large.width) * 3 > static_cast<long>(large.height) * 4)
        ph = large.height, pw = large.height * 4 / 3;
    const int px = (large.width - pw) / 2, py = (large.height - ph) / 2;
    const double k = static_cast<double>(ph) / small.height;
    if (k < 1 || std::fabs(static_cast<double>(pw) / small.width - k) > 1e-9) {
        std::fprintf(stderr, "png_scaled: the picture of %s (%d x %d) is not %s scaled\n", argv[2], pw, ph, argv[1]);
        return 2;
    }
    long bars = 0;
    for (int y = 0; y < large.height; ++y)
        for (int x = 0; x < large.width; ++x) {
            if (x >= px && x < px + pw && y >= py && y < py + ph)
                continue;
            const png_byte* p = &largeBytes[(static_cast<size_t>(y) * large.width + x) * 4];
            bars += p[0] || p[1] || p[2];
        }
    // Each small pixel the mean of the large pixels it covers (parts of a
    // pixel by their share where the factor is not whole): one direction at
    // a time.
    auto spans = [k](int n) {
        std::vector<std::vector<std::pair<int, double>>> out(n);
        for (int x = 0; x < n; ++x) {
            const double from = x * k, to = (x + 1) * k;
            for (int i = static_cast<int>(from); i < to; ++i) {
                const double share = std::fmin(to, i + 1.0) - std::fmax(from, static_cast<double>(i));
                if (share > 0)
                    out[x].emplace_back(i, share / k);
            }
        }
        return out;
    };
    const auto columns = spans(small.width), rows = spans(small.height);
    std::vector<double> narrow(static_cast<size_t>(ph) * small.width * 3, 0.0);
    for (int y = 0; y < ph; ++y)
        for (int x = 0; x < small.width; ++x)
            for (const auto& [i, w] : columns[x])
                for (int c = 0; c < 3; ++c)
                    narrow[(static_cast<size_t>(y) * small.width + x) * 3 + c] +=
                        w * large.rgb[(static_cast<size_t>(py + y) * large.width + px + i) * 3 + c];
    Picture down = small;
    for (double& v : down.rgb)
        v = 0;
    for (int y = 0; y < small.height; ++y)
        for (const auto& [j, w] : rows[y])
            for (int x = 0; x < small.width; ++x)
                for (int c = 0; c < 3; ++c)
                    down.rgb[(static_cast<size_t>(y) * small.width + x) * 3 + c] +=
                        w * narrow[(static_cast<size_t>(j) * small.width + x) * 3 + c];
    const double plain = psnr(small, down), soft = psnr(blurred(small), blurred(down));
    const double ls = luminance(small), ld = luminance(down);
    std::printf("scale %g psnr %.2f blurredPsnr %.2f luminance %.4f bars %ld\n", k, plain, soft,
                ls > 0 ? ld / ls : (ld > 0 ? INFINITY : 1.0), bars);
    return 0;
}
